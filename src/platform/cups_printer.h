#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/printer.h"

class QPainter;
class QPdfWriter;
class QSaveFile;
class QTemporaryFile;
class TPainterCanvas;

// A CUPS destination. Its papers, trays, resolution and margins come from
// the destination's capabilities; a document is drawn into a PDF at the
// destination's resolution (what the CUPS filters take) and handed to CUPS
// as one job when it ends, or written to FFileName instead. Paper sizes may
// change from page to page; tray, duplex and copies are the job's, as set
// for its first page.
class TfrxPrinter final : public TfrxCustomPrinter {
 public:
  TfrxPrinter(QString Name, QString Port);
  ~TfrxPrinter() override;

  void Init() override;
  void Abort() override;
  void BeginDoc() override;
  void BeginPage() override;
  void EndDoc() override;
  void EndPage() override;
  void SetViewParams(int APaperSize, TPrinterOrientation AOrientation, double APaperWidth,
                     double APaperHeight) override;
  void SetPrintParams(int APaperSize, TPrinterOrientation AOrientation, double APaperWidth, double APaperHeight,
                      int ABin, TfrxDuplexMode ADuplex, int ACopies) override;
  Canvas& GetCanvas() override;
  // A job of the raw format on the destination (or FFileName), its bytes
  // streamed to CUPS as they come.
  void BeginRAWDoc() override;
  void WriteRAWDoc(const QByteArray& Buffer) override;
  void EndRAWDoc() override;

 private:
  // A paper of the destination: its CUPS name, portrait size and margins.
  struct TMedia {
    int Number = 0;
    QString Keyword;
    double Width = 0, Height = 0;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
  };
  // The sheets of free size the destination takes, as they lie in it.
  struct TCustomRange {
    double MinWidth = 0, MinLength = 0, MaxWidth = 0, MaxLength = 0;
    bool Holds(double Width, double Length) const {
      return Width >= MinWidth && Width <= MaxWidth && Length >= MinLength && Length <= MaxLength;
    }
  };
  // A tray of the destination and its CUPS name.
  struct TTray {
    int Number = 0;
    QString Keyword;
  };

  void ReadCapabilities();
  const TMedia* MediaByNumber(int Number) const;
  // The CUPS media of a sheet of Width x Height as it lies.
  QString MediaForSheet(double Width, double Height) const;
  // Makes a paper current: size and margins for the orientation.
  void SelectMedia(const TMedia& Media, TPrinterOrientation AOrientation);
  void ApplyPageLayout();
  void Submit();
  void CloseDocument();

  std::vector<TMedia> FMedia;
  std::vector<TTray> FTrays;
  // Empty when the destination takes only the papers it lists.
  std::optional<TCustomRange> FCustomSizes;
  // What the job asks of CUPS: taken from SetPrintParams before the first page.
  QString FJobMedia;
  QString FJobTray;
  int FJobDuplex = 0;
  int FJobCopies = 1;
  bool FPageOpen = false;
  int FPagesDone = 0;
  std::unique_ptr<QTemporaryFile> FSpool;
  std::unique_ptr<QPdfWriter> FWriter;
  std::unique_ptr<QPainter> FPainter;
  std::unique_ptr<TPainterCanvas> FCanvas;
  // The raw document being written: a CUPS job, or the output file.
  int FRawJob = 0;
  std::unique_ptr<QSaveFile> FRawFile;
};

// The CUPS destinations in CUPS's order, its default destination current.
std::unique_ptr<TfrxPrinters> frxCupsPrinters();
