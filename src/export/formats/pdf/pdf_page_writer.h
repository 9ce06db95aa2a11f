#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "export/formats/pdf/pdf_fonts.h"
#include "platform/colors.h"

class TfrxView;
class TfrxCustomMemoView;
class TfrxCustomLineView;
class TfrxShapeView;
class TfrxDrawText;
class TfrxFrame;
class TfrxFrameLine;
class TfrxPDFObjectWriter;
class TfrxPDFSecurity;
enum class TfrxFrameStyle;
struct TTextRecord;

// Settings of the export that change how objects are drawn.
struct TfrxPDFPageSettings {
  bool HTMLTags = true;
  bool Background = false;
  bool PrintOptimized = false;
  // Memos with markup as PDF text (each run in its own font, style, size
  // and colour, where the preview draws it) instead of a picture.
  bool RichTextAsText = false;
  // Barcodes as filled bars and PDF text instead of a picture: sharp at any
  // resolution and smaller.
  bool BarcodesAsVectors = false;
};

// A link annotation's target: a report page and a vertical position in
// points. The annotation names it; the document resolves the name to the
// exported page once every page object is known.
struct TfrxPDFLinkTarget {
  QByteArray Name;
  int PageIndex = 0;
  double Y = 0;
};

// Turns the objects of one page into content-stream operators: text as PDF
// text, lines and shapes as paths, everything else as a picture drawn by the
// object itself. Link annotations and pictures go straight into the file.
class TfrxPDFPageWriter {
 public:
  // Finds an anchor by name: its 0-based page and its top in pixels.
  using AnchorLookup = std::function<bool(const QString& Name, int& PageIndex, int& Top)>;

  TfrxPDFPageWriter(TfrxPDFObjectWriter& File, TfrxPDFFonts& Fonts);

  TfrxPDFPageSettings Settings;
  AnchorLookup FindAnchor;
  // Encrypts the picture streams of a protected document.
  const TfrxPDFSecurity* Security = nullptr;

  // Page size in points and the margin corrections.
  void StartPage(double Width, double Height, double MarginLeft, double MarginTop);
  void ExportObject(TfrxView& Obj);

  QByteArray TakeContent();
  QByteArray TakeAnnotations();
  // "/Im<n> <n> 0 R" lines of the pictures the page shows, for its resources.
  QByteArray TakeImages();
  // Every link target named by an annotation so far, each name once.
  const std::vector<TfrxPDFLinkTarget>& LinkTargets() const { return FLinkTargets; }
  void Clear();

  // The colour operand text of a colour, with a one-entry cache.
  QByteArray PdfColor(TColor Color);
  static QByteArray DashPattern(TfrxFrameStyle Style, double Width);

 private:
  struct Box;
  double X(double Value) const;
  double Y(double Value) const;
  void Line(QByteArrayView Text);
  // "/F0 10 Tf": the PDF font and its size in points.
  void SetFont(const QByteArray& Name, QByteArrayView Size);
  // Numbers separated by blanks, then the operator: "12.50 7.00 m".
  void Op(std::initializer_list<double> Numbers, const char* Operator);
  // A colour operand and its operator: "1 1 1 rg".
  void ColorOp(TColor Color, const char* Operator);

  void WriteLink(const TfrxView& Obj, const Box& B);
  void WriteFrameLines(const TfrxView& Obj, const Box& B);
  // The text path: clip, shadow, fill, frame, ruled lines, then each line
  // of the wrapped text at its aligned place.
  void WriteText(TfrxCustomMemoView& Memo, Box B);
  // The area the text is laid out in, in pixels: the object less its shadow.
  struct TextArea {
    double Width, Height;
  };
  // One line of a text: its index among Count lines, its width and the
  // line height in pixels, the font size in points.
  struct TextLine {
    int Index, Count;
    double Width, LineHeight, Size;
  };
  // Clips to the object's box grown by its frame width; the caller ends
  // the clip with "Q".
  void ClipToFrame(const TfrxView& Obj, const Box& B);
  void WriteFill(TColor Color, const Box& B);
  // Draws the shadow strips and shrinks B to the area they leave.
  void WriteShadow(const TfrxFrame& Frame, const TextArea& Area, Box& B);
  // Sets the engine up for the memo's text rectangle; returns the line height.
  double SetUpEngine(TfrxDrawText& Engine, const TfrxCustomMemoView& Memo, const Box& B);
  void WriteUnderlines(const TfrxCustomMemoView& Memo, const Box& B, double LineHeight);
  void RotateAboutCentre(int Rotation, const Box& B);
  void WriteTextLines(const TfrxCustomMemoView& Memo, TfrxDrawText& Engine, const Box& B, const TextArea& Area,
                      double LineHeight);
  // Where a line's text starts, in points: on the page, or relative to the
  // object's centre when the text is turned.
  QPointF UprightLineOrigin(const TfrxCustomMemoView& Memo, const Box& B, const TextArea& Area,
                            const TextLine& At) const;
  QPointF TurnedLineOrigin(const TfrxCustomMemoView& Memo, const TextArea& Area, const TextLine& At) const;
  void WriteMarkupText(TfrxCustomMemoView& Memo, const Box& B);
  struct TextReference;
  // A text run of a recorded drawing made at Scale, as PDF text where the
  // drawing put it, turned with its font's escapement.
  void WriteTextRun(const TTextRecord& Run, TextReference& Reference, double Scale);
  // The codes of FCodes, each run in its PDF font at Size; the font is set
  // only where it differs from Shown, which follows it.
  void ShowRuns(const QByteArray*& Shown, QByteArrayView Size);
  // An underline or strike-out of a text line: Width points from (X0, Y0).
  void WriteTextDecoration(TColor Color, double Size, double X0, double Y0, double Width);
  void WriteLine(const TfrxCustomLineView& LineView, const Box& B);
  void WriteArrow(const TfrxCustomLineView& LineView, double XT, double YT, double XO, double YO);
  void WriteShape(const TfrxShapeView& Shape, const Box& B);
  void WritePicture(TfrxView& Obj, const Box& B);
  // The object's own drawing as filled rectangles and text, then its frame;
  // false, having written nothing, when the drawing holds anything else.
  bool WriteVectorDrawing(TfrxView& Obj, const Box& B);
  // The resource name of an image object holding Jpeg; a picture that the
  // document already holds is not written again.
  QByteArray ImageObject(const QByteArray& Jpeg, int Width, int Height);

  TfrxPDFObjectWriter& FFile;
  TfrxPDFFonts& FFonts;
  QByteArray FContent;
  QByteArray FAnnots;
  QByteArray FImages;
  std::unordered_map<QByteArray, int> FImageObjects;  // by digest of data and size
  // A text line's codes and the runs of them each PDF font shows.
  std::vector<TfrxPDFTextRun> FRuns;
  QByteArray FCodes;
  std::vector<TfrxPDFLinkTarget> FLinkTargets;
  double FWidth = 0, FHeight = 0, FMarginLeft = 0, FMarginTop = 0;
  TColor FLastColor = 0;
  QByteArray FLastColorResult = "0 0 0";
};
