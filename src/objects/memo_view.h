#pragma once

#include <QString>
#include <optional>

#include "objects/component_ref.h"
#include "objects/draw_text.h"
#include "objects/memo_parts.h"
#include "objects/text_align.h"
#include "objects/view.h"
#include "storage/wide_strings.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxHAlign>();
template <>
const TEnumInfo& EnumInfoOf<TfrxVAlign>();

// The memo's lines as a sub-object of its property table, so that a reader
// can set them through "Memo.Text". They are written only as the memo's own
// Text attribute, never through this object.
class TfrxMemoLines : public TPersistent {
 public:
  explicit TfrxMemoLines(TfrxWideStrings& Lines) : FLines(Lines) {}
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TfrxWideStrings& Lines() const { return FLines; }

 private:
  TfrxWideStrings& FLines;
};

// A text object: the text with its font, spacing and alignment settings, a
// conditional appearance (Highlight) and a display format. Prepared pages
// keep it by its own difference text.
class TfrxCustomMemoView : public TfrxStretcheable {
 public:
  TfrxCustomMemoView();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  // --- the text ---
  TfrxWideStrings& Memo() { return FMemo; }
  const TfrxWideStrings& Memo() const { return FMemo; }
  TfrxMemoLines& MemoLines() { return FMemoLines; }
  // Every line followed by CR LF.
  QString Text() const { return FMemo.Text(); }
  void SetText(const QString& Value) { FMemo.SetText(Value); }
  bool IsTextObject() const override { return true; }
  QString MemoText() const override { return Text(); }
  void SetMemoText(const QString& Value) override { SetText(Value); }

  // --- settings ---
  bool AutoWidth = false;
  bool AllowExpressions = true;
  bool AllowHTMLTags = false;
  double CharSpacing = 0;
  bool Clipped = true;
  TfrxFormat& DisplayFormat() { return FDisplayFormat; }
  const TfrxFormat& DisplayFormat() const { return FDisplayFormat; }
  QString ExpressionDelimiters = QStringLiteral("[,]");
  TfrxCustomMemoView* FlowTo() const { return FFlowTo.Get(); }
  void SetFlowTo(TfrxCustomMemoView* Value) { FFlowTo.Set(Value); }
  double GapX = 2;
  double GapY = 1;
  TfrxHAlign HAlign = TfrxHAlign::haLeft;
  bool HideZeros = false;
  TfrxHighlight& Highlight() { return FHighlight; }
  const TfrxHighlight& Highlight() const { return FHighlight; }
  double LineSpacing = 2;
  double ParagraphGap = 0;
  int Rotation() const { return FRotation; }
  // Keeps the value modulo 360.
  void SetRotation(int Value) { FRotation = Value % 360; }
  bool RTLReading = false;
  QString Style;
  bool SuppressRepeated = false;
  bool Underlines = false;
  bool UseDefaultCharset = false;
  bool WordBreak = false;
  bool WordWrap = true;
  bool Wysiwyg = true;
  TfrxVAlign VAlign = TfrxVAlign::vaTop;
  // The text starts / ends inside a paragraph (a part of a split text).
  bool FirstParaBreak() const { return FFirstParaBreak; }
  void SetFirstParaBreak(bool Value) { FFirstParaBreak = Value; }
  bool LastParaBreak() const { return FLastParaBreak; }
  void SetLastParaBreak(bool Value) { FLastParaBreak = Value; }

  // Set by the page-drawing caller: the number of pages of the prepared
  // report, the copy being printed and the print scale (1 on the screen).
  int TotalPages = 0;
  int CopyNo = 0;
  double PrintScale = 1;
  // The rectangle left for the text by the last drawing, device pixels.
  TRect TextRect;

  // Writes TotalPages in place of the first "[TOTALPAGES#]" and the copy
  // name in place of the first "[COPYNAME#]" (any case) into the text, when
  // AllowExpressions. Drawing does it first; exports, which show the text
  // without drawing it, call it themselves.
  void ReplacePlaceholders();
  // Fill, frame, underlines and the text through the layout engine; fills
  // in the page-total and copy-name placeholders first.
  void Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
  // Height and width the text needs, insets included, whole pixels.
  double CalcHeight() override;
  double CalcWidth();
  // The lines as the engine wraps them (WrapWords), or the text without
  // its markup.
  QString WrapText(bool WrapWords);
  // Splitting the text over pages: InitPart keeps the whole text to place;
  // each DrawPart keeps what fits in Height as the memo's text and the rest
  // for the next part, and returns the height left unused.
  void InitPart() override;
  double DrawPart() override;

  // The text; with AllowExpressions the first "[TOTALPAGES]" (any case)
  // shows TotalPages.
  QString GetComponentText() const override;

  // A memo that sizes its own width never writes w.
  QString ComponentLevelDiff(const TfrxComponent& Source) const override;
  // The view difference, then the memo's own settings and always the text
  // (u). Afterwards the next part of a split text starts inside the
  // paragraph: FirstParaBreak takes LastParaBreak, which is cleared.
  QString Diff(const TfrxComponent* Source) const override;

 protected:
  void PrepareDraw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;

 private:
  // Sets up the layout engine with the memo's font, options, gaps, text and
  // text area at the given scale (Area, when given, replaces the area).
  TfrxDrawText& PrepareDrawText(double ScaleX, double ScaleY, double OffsetX, double OffsetY,
                                const std::optional<TRect>& Area = std::nullopt);
  // The space the frame, gaps and shadow take, object pixels.
  double HorizontalInset() const;
  double VerticalInset() const;
  TRect TextRectAt(double ScaleX, double ScaleY, double OffsetX, double OffsetY) const;
  void ApplyAutoWidth(TfrxDrawText& Engine);
  void DrawUnderlines(const TfrxDrawText& Engine);

  QString FPartText;
  TfrxWideStrings FMemo;
  TfrxMemoLines FMemoLines{FMemo};
  TfrxFormat FDisplayFormat;
  TfrxHighlight FHighlight;
  TfrxComponentRef<TfrxCustomMemoView> FFlowTo;
  int FRotation = 0;
  // Diff moves them on to the next part, hence mutable.
  mutable bool FFirstParaBreak = false;
  mutable bool FLastParaBreak = false;
};

// The general text object.
class TfrxMemoView : public TfrxCustomMemoView {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// A text object for system texts (page numbers, dates): fewer stored
// settings, the others keep their defaults.
class TfrxSysMemoView : public TfrxCustomMemoView {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;
};

// Property entries of the text objects, for the tables of the memo classes,
// which decide which of these they publish and where.
namespace frx_memo_props {
TPropInfo AutoWidth();
TPropInfo AllowExpressions();
TPropInfo AllowHTMLTags();
TPropInfo CharSpacing();
TPropInfo Clipped();
TPropInfo DisplayFormat();
TPropInfo ExpressionDelimiters();
TPropInfo FirstParaBreak();
TPropInfo FlowTo();
TPropInfo GapX();
TPropInfo GapY();
TPropInfo HAlign();
TPropInfo HideZeros();
TPropInfo Highlight();
TPropInfo LastParaBreak();
TPropInfo LineSpacing();
TPropInfo Memo();
TPropInfo ParagraphGap();
TPropInfo Rotation();
TPropInfo RTLReading();
TPropInfo Style();
TPropInfo SuppressRepeated();
TPropInfo Underlines();
TPropInfo UseDefaultCharset();
TPropInfo VAlign();
TPropInfo WordBreak();
TPropInfo WordWrap();
TPropInfo Wysiwyg();
}  // namespace frx_memo_props
