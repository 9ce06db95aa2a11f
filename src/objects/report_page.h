#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "objects/component_ref.h"
#include "objects/frame.h"
#include "platform/colors.h"
#include "platform/picture.h"
#include "platform/print_settings.h"
#include "platform/property_builder.h"
#include "platform/string_list.h"
#include "storage/component.h"
#include "storage/print_options.h"

class TfrxPictureView;
class TfrxSubreport;

template <>
const TEnumInfo& EnumInfoOf<TPrinterOrientation>();

// Base of pages.
class TfrxPage : public TfrxComponent {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool IsPage() const override { return true; }
  // Applies the Align settings of the child views (frxAlignChildViews).
  void AlignChildren() override;
};

// A printed page: paper, margins, columns and the background of its
// printable area. Objects on it are placed relative to the top-left margin
// corner. Width and Height are the paper size in pixels, derived from the
// paper, never stored.
class TfrxReportPage : public TfrxPage {
 public:
  TfrxReportPage();
  ~TfrxReportPage() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  // --- paper, millimetres ---
  TPrinterOrientation Orientation() const { return FOrientation; }
  // Exchanges the paper's width and height and turns the margins with it.
  void SetOrientation(TPrinterOrientation Value);
  double PaperWidth() const { return FPaperWidth; }
  double PaperHeight() const { return FPaperHeight; }
  int PaperSize() const { return FPaperSize; }
  // A standard number sets the dimensions (exchanged in landscape); 256 and
  // unknown numbers keep them.
  virtual void SetPaperSize(int Value);
  // Rounded to 8 decimals; the paper becomes a custom size (256). NaN and
  // lengths below 0 give 0, lengths beyond a kilometre a kilometre.
  virtual void SetPaperWidth(double Value);
  virtual void SetPaperHeight(double Value);
  // Stores all three as given (dimensions taken as by SetPaperWidth).
  void SetSizeAndDimensions(int ASize, double AWidth, double AHeight);
  // Margins of 10 mm and the default printer's paper (A4 portrait).
  virtual void SetDefaults();
  // Width and Height from the paper, rounded to whole pixels.
  void UpdateDimensions();

  double LeftMargin = 0;
  double RightMargin = 0;
  double TopMargin = 0;
  double BottomMargin = 0;
  bool MirrorMargins = false;

  // --- page columns ---
  int Columns() const { return FColumns; }
  // Also sets ColumnWidth and ColumnPositions from the printable width.
  // Counts beyond 1000 are taken as 1000.
  void SetColumns(int Value);
  double ColumnWidth = 0;  // millimetres
  TStringList& ColumnPositions() { return FColumnPositions; }
  const TStringList& ColumnPositions() const { return FColumnPositions; }

  // --- printing ---
  int Bin = 7;  // platform paper bin; 7 = automatic
  int BinOtherPages = 7;
  TfrxDuplexMode Duplex = TfrxDuplexMode::dmNone;
  int PageCount() const { return FPageCount; }
  // Values of 0 and below are ignored.
  void SetPageCount(int Value);

  // --- background of the printable area ---
  TfrxPictureView& Background() { return *FBackground; }
  const TfrxPictureView& Background() const { return *FBackground; }
  TPicture& BackPicture();
  const TPicture& BackPicture() const;
  bool BackPictureVisible = true;
  bool BackPicturePrintable = true;
  TColor Color() const;
  void SetColor(TColor Value);
  TfrxFrame& Frame();
  const TfrxFrame& Frame() const;

  // --- report engine and designer settings, kept and written back ---
  TfrxComponent* DataSet() const { return FDataSet.Get(); }
  void SetDataSet(TfrxComponent* Value) { FDataSet.Set(Value); }
  QString DataSetName;
  bool EndlessHeight = false;
  bool EndlessWidth = false;
  bool LargeDesignHeight = false;
  QString OutlineText;
  bool PrintIfEmpty = true;
  bool PrintOnPreviousPage = false;
  bool ResetPageNumbers = false;
  bool TitleBeforeHeader = true;
  TStringList& HGuides() { return FHGuides; }
  TStringList& VGuides() { return FVGuides; }
  QString OnAfterPrint;
  QString OnBeforePrint;
  QString OnManualBuild;

  // The sub-report whose body this page is, if any (set by
  // TfrxSubreport::SetPage).
  TfrxSubreport* SubReport() const { return FSubReport.Get(); }
  void SetSubReport(TfrxSubreport* Value);
  bool IsSubReport() const { return SubReport() != nullptr; }

  // The first direct child of the class BandClass or of a subclass, or null.
  TfrxComponent* FindBand(const TClassInfo& BandClass) const;

  // Lays the bands out over the printable area (column width for the bands
  // that repeat per column) and aligns each band's views.
  void AlignChildren() override;

  // The background of the printable area: fill, stretched picture and frame,
  // drawn as a picture view. The offsets are those of the paper's corner.
  void Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY);
  // The page with its views, clipped to the paper unless printing; the
  // margins are exchanged on odd pages when MirrorMargins is set.
  void DrawPreparedPage(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY, bool OddIndex,
                        const TPageDrawState& State) override;

 private:
  double PrintableWidth() const { return FPaperWidth - LeftMargin - RightMargin; }
  double PrintableHeight() const { return FPaperHeight - TopMargin - BottomMargin; }

  TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
  double FPaperWidth = 0;
  double FPaperHeight = 0;
  int FPaperSize = 0;
  int FColumns = 0;
  TStringList FColumnPositions;
  int FPageCount = 1;
  std::unique_ptr<TfrxPictureView> FBackground;  // owned, outside the tree
  TfrxComponentRef<TfrxComponent> FDataSet;
  TStringList FHGuides;
  TStringList FVGuides;
  TfrxComponentRef<TfrxSubreport> FSubReport;
};

// The named custom data records of a class whose records the viewer does not
// interpret: kept as read and written back unchanged.
class TfrxCarriedRecords {
 public:
  void Define(std::vector<std::pair<QString, QByteArray>>& Records) const;
  void Read(const QString& Name, QByteArrayView Value);

 private:
  std::vector<std::pair<QString, QByteArray>> FRecords;
};

// A dialog form of a report. The viewer never shows it; it loads and saves
// it with its custom data.
class TfrxDialogPage : public TfrxPage {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool IsDialogPage() const override { return true; }

  void DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const override;
  void ReadProperty(const QString& Name, QByteArrayView Value) override;

 private:
  TfrxCarriedRecords FCustomData;
};

// The page that holds a report's data components.
class TfrxDataPage : public TfrxPage {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};
