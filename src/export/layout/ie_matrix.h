#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "export/core/preview_pages_export.h"
#include "objects/frame.h"
#include "objects/memo_parts.h"
#include "objects/text_align.h"
#include "platform/brush_style.h"
#include "platform/colors.h"
#include "platform/font.h"
#include "platform/print_settings.h"

class TfrxComponent;
class TfrxCustomMemoView;
class TfrxReport;
class TfrxView;

// The appearance of a cell: font, number format, alignment, spacing, frame
// and fill. The matrix keeps each distinct appearance once.
class TfrxIEMStyle {
 public:
  TFont Font;
  TfrxFormat DisplayFormat;
  double LineSpacing = 0;
  TfrxVAlign VAlign = TfrxVAlign::vaTop;
  TfrxHAlign HAlign = TfrxHAlign::haLeft;
  int FrameTyp = 0;  // TfrxFrameType bits
  double FrameWidth = 0;
  TColor FrameColor = clBlack;
  TfrxFrameStyle FrameStyle = TfrxFrameStyle::fsSolid;
  TColor Color = clNone;
  int Rotation = 0;
  TBrushStyle BrushStyle = TBrushStyle::bsSolid;
  double ParagraphGap = 0;
  double GapX = 0;
  double GapY = 0;
  double CharSpacing = 0;
  bool WordBreak = false;
  // The western set unless the object's font says otherwise.
  int Charset = 0;
  bool WordWrap = false;

  void Assign(const TfrxIEMStyle& Source);
  // Equal for the matrix's de-duplication: every field above but the
  // display format's thousand separator and the font's pitch and quality.
  bool SameAs(const TfrxIEMStyle& Other) const;
};

// What a writer reads of a cell's owner: a text (lines), a picture or an
// empty cell, its style, link and place in grid pixels.
class TfrxIEMObject {
 public:
  QString Name;
  QStringList Memo;
  // An anchor link "#name" becomes "@page".
  QString URL;
  int StyleIndex = -1;
  TfrxIEMStyle* Style = nullptr;
  bool IsText = true;
  bool IsRichText = false;
  double Left = 0, Top = 0, Width = 0, Height = 0;
  // The rendered object (pictures only).
  QImage Image;
  // For a fragment: the object it was cut from.
  TfrxIEMObject* Parent = nullptr;
  // Writers mark objects they wrote.
  int Counter = 0;
  bool RTL = false;
  // The object lies in the page-header or page-footer band set on the matrix.
  bool Header = false;
  bool Footer = false;
  // The text may carry markup tags.
  bool HTMLTags = false;
};

// One placed object or fragment: its top-left cell and its span.
struct TfrxIEMObjectList {
  std::unique_ptr<TfrxIEMObject> Obj;
  int x = 0, y = 0, dx = 1, dy = 1;
  // The entry covers exactly its rectangle of cells.
  bool Exist = false;
};

// A page added to the matrix: where it ends in the grid (Value, pixels) and
// its paper.
struct TfrxIEMPage {
  double Value = 0;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
  double Width = 0, Height = 0;  // millimetres
  double LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
  bool MirrorMargin = false;
  bool PrintOnPreviousPage = false;
  QString PageName;
};

// How the layout matrix builds its grid; a writer fills one value and hands
// it to the matrix whole.
struct TfrxIEMatrixSettings {
  bool ShowProgress = true;
  // Row (column) gaps larger than this are split; 0 for no limit.
  double MaxCellHeight = 0;
  double MaxCellWidth = 0;
  // Boundaries closer than this merge.
  double Inaccuracy = 0;
  bool RotatedAsImage = false;
  // Rich-text objects are text cells rather than pictures: their plain text
  // (PlainRich) or their RTF document as the text (IsRichText).
  bool RichText = false;
  bool PlainRich = true;
  bool AreaFill = false;
  bool CropAreaFill = false;
  bool FramesOptimization = false;
  bool DeleteHTMLTags = false;
  bool BackgroundImage = false;
  bool Background = false;
  // Turns anchor links into page links.
  TfrxReport* Report = nullptr;
  bool Printable = true;
  // Non-text objects are rendered into pictures.
  bool Images = true;
  // Every text object's text is wrapped as displayed.
  bool WrapText = false;
  // False removes the rows that hold no object.
  bool EmptyLines = true;
  // Text objects with a hatched brush are treated as pictures.
  bool BrushAsBitmap = true;
  // Fonts of styles are 9 points.
  bool DotMatrix = false;
  // When set, objects lie as if their page's top edge were here (pixels)
  // rather than where the export walk placed the page; the page itself is
  // not moved, since the preview may be showing it.
  std::optional<double> PageTop;
  // The objects wait in a temporary file instead of memory, and the grid is
  // built a band of pages at a time as the writer reads its rows downwards:
  // memory holds the boundaries, the styles and the bands being read. The
  // grid read is the one the whole matrix would give. Ignored with AreaFill,
  // whose fill spans every page.
  bool Stream = false;
};

// The layout matrix of the table writers: the free-placed objects of every
// exported page turned into one grid of rows and columns. Every object's
// edges become candidate boundaries, boundaries closer than Inaccuracy
// merge, each object covers a rectangle of cells, objects partly covered
// by later ones are cut into rectangular fragments, and appearances are
// kept once as styles. Pages stack downwards; their ends are page records.
//
// A writer adds objects with AddObject, closes each page with AddPage,
// calls Prepare once, then reads the grid. Positions are pixels.
class TfrxIEMatrix : public TfrxIEMatrixSettings {
 public:
  TfrxIEMatrix();
  explicit TfrxIEMatrix(const TfrxIEMatrixSettings& Settings);
  ~TfrxIEMatrix();
  TfrxIEMatrix(const TfrxIEMatrix&) = delete;
  TfrxIEMatrix& operator=(const TfrxIEMatrix&) = delete;

  // --- results ---
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  double MaxWidth() const { return FMaxWidth; }
  double MaxHeight() const { return FMaxHeight; }
  double MinLeft() const { return FMinLeft; }
  double MinTop() const { return FMinTop; }
  double Left() const { return FLeft; }
  double Top() const { return FTop; }

  // --- building ---
  void AddObject(TfrxComponent& Obj);
  // Closes the page: the next objects go below everything added so far.
  // Margins in millimetres; with MirrorMargins on an odd Index the left and
  // right margins are exchanged.
  void AddPage(TPrinterOrientation Orientation, double PageWidth, double PageHeight, double LeftMargin,
               double TopMargin, double RightMargin, double BottomMargin, bool MirrorMargins, int Index);
  void Prepare();
  void SetPageHeader(const TfrxComponent* Band) { FPageHeader = Band; }
  void SetPageFooter(const TfrxComponent* Band) { FPageFooter = Band; }
  // Removes grid row y; the rows below move up by its height.
  void DeleteMatrixLine(int y);
  void Clear();

  // --- the grid (out of range: -1 or null) ---
  int GetCell(int x, int y) const;
  TfrxIEMObject* GetObject(int x, int y) const;
  TfrxIEMStyle* GetStyle(int x, int y) const;
  TfrxIEMObject* GetObjectById(int ObjIndex) const;
  void GetObjectPos(int ObjIndex, int& x, int& y, int& dx, int& dy) const;
  TfrxIEMStyle* GetStyleById(int StyleIndex) const;
  double GetCellXPos(int x) const { return GetXPosById(x); }
  double GetCellYPos(int y) const { return GetYPosById(y); }
  double GetXPosById(int PosIndex) const;
  double GetYPosById(int PosIndex) const;
  int GetObjectsCount() const;
  int GetStylesCount() const { return int(FIDStyles.size()); }
  int GetPagesCount() const { return int(FPages.size()); }
  // Some text object may carry markup tags.
  bool HasMarkupText() const { return FMarkupText; }

  // --- pages (0 or null out of range) ---
  double GetPageBreak(int Page) const;
  const TfrxIEMPage* GetPageInfo(int Index) const;
  // The record AddPage added last, for the writer to name; null before.
  TfrxIEMPage* LastPage() { return FPages.empty() ? nullptr : &FPages.back(); }
  double GetPageWidth(int Page) const;
  double GetPageHeight(int Page) const;
  double GetPageLMargin(int Page) const;
  double GetPageTMargin(int Page) const;
  double GetPageRMargin(int Page) const;
  double GetPageBMargin(int Page) const;
  bool GetPageMirrorMargin(int Page) const;
  TPrinterOrientation GetPageOrientation(int Page) const;

  // The character set of a font face, cached per face name.
  int GetFontCharset(const TFont& Font);

 private:
  void AddMemo(TfrxCustomMemoView& Memo);
  // Source: the report object Obj stands for (its band marks the item as
  // page header or footer); Obj itself when null.
  void AddView(TfrxView& Obj, const TfrxComponent* Source = nullptr);
  // A rich-text object as a temporary text object of its plain text.
  void AddPlainRich(TfrxView& Rich);
  void AddPicture(TfrxView& Obj, TfrxIEMObject& Item);
  void AddTemporaryMemo(const QString& Name, double Left, double Top, double Width, double Height, TColor Fill,
                        const TfrxFrame* Frame);
  void AddTemporaryLine(const TfrxView& Shape, double Left, double Top, double Width, double Height);
  // Places Item (positions already set) in the lists.
  void AddItem(std::unique_ptr<TfrxIEMObject> Item, const TfrxComponent& Source);
  // The object's absolute top, its page's top replaced by PageTop when set.
  double TopOf(const TfrxComponent& Obj) const;
  // The style of a view (Memo: the view as a text object, or null;
  // StraightLine: a horizontal or vertical line).
  int StyleForObject(TfrxView& Obj, TfrxCustomMemoView* Memo, bool StraightLine);
  // The index of the style equal to Style, added when there is none.
  int FindOrAddStyle(const TfrxIEMStyle& Style);
  // A copy of a style changed by Change, found or added.
  template <class Change>
  int StyleVariant(int StyleIndex, Change Apply);
  void MergeBoundaries();
  void PlaceObjects();
  void BuildGrid();
  void SplitCoveredObjects();
  void CutFragment(int Index, int x, int y, int dx, int dy);
  // Removes every row but the last that holds no object.
  void DeleteEmptyRows();
  void DropSharedBorders();
  // The cell of grid row y as held: rows from FRowBase.
  int& Cell(int x, int y) { return FMatrix[size_t(y - FRowBase) * size_t(FWidth) + size_t(x)]; }

  // --- streaming ---
  struct TLoadedBand;
  bool Streaming() const { return Stream && !AreaFill; }
  void SpoolItem(const TfrxIEMObject& Item);
  void PrepareStreamed();
  void MakeBands();
  // Builds band b's objects, cells and fragments into FIDObjects/FMatrix.
  void BuildBand(size_t b);
  // The band holding built grid row y, built when it is not held.
  const TLoadedBand* BandOfRow(int y) const;
  const TLoadedBand* HeldBand(size_t b) const;
  // The entry of an object id; null out of range.
  const TfrxIEMObjectList* EntryById(int ObjIndex) const;
  void RenumberStreamedStyles();
  // Grid rows before empty rows went: where fragments are cut.
  const std::vector<double>& GridY() const;

  std::vector<TfrxIEMObjectList> FIDObjects;
  // The first grid row FMatrix holds, and how many rows it holds.
  int FRowBase = 0;
  int FRows = 0;
  // The band being built and the id of its first object.
  size_t FBand = 0;
  int FBandFirstObject = 0;
  std::vector<std::unique_ptr<TfrxIEMStyle>> FIDStyles;
  // Styles by a hash of what makes them equal.
  std::unordered_multimap<size_t, int> FStyleIndex;
  TfrxIEMStyle FCandidate;
  std::vector<double> FXPos, FYPos;
  std::vector<TfrxIEMPage> FPages;
  std::vector<int> FMatrix;
  QHash<QString, int> FFontCharsets;
  int FWidth = 0, FHeight = 0;
  double FMaxWidth = 0, FMaxHeight = 0;
  double FMinLeft = 99999, FMinTop = 99999;
  double FLeft = 0, FTop = 0;
  double FDeltaY = 0;
  const TfrxComponent* FPageHeader = nullptr;
  const TfrxComponent* FPageFooter = nullptr;
  bool FMarkupText = false;

  // Streaming state: the spool of objects, its pages (segments) and bands,
  // the grid's rows before empty rows went, and the bands held for reading.
  struct TStream;
  std::unique_ptr<TStream> FStream;
};
