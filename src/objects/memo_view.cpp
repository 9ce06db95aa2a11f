/*
 * Publishes the text objects to the property system and builds their difference text for prepared
 * pages. The shared property entries live in frx_memo_props: TfrxMemoView publishes all of them
 * together with view and component entries, and TfrxSysMemoView publishes a subset. Diff compares
 * the memo with a source memo, or with a default one, and writes each changed setting and always
 * the text. It then moves the paragraph-break flags on to the next part, so its calls must follow
 * the order of the parts. GetComponentText fills in the page total.
 */
#include "objects/memo_view.h"

#include <optional>

#include "platform/property_builder.h"
#include "storage/resources.h"
#include "storage/value_text.h"
#include "storage/xml_escape.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxHAlign>() {
  // Diff writes HAlign and VAlign as their integer values, not by these names.
  static const TEnumInfo info{{"haLeft", "haRight", "haCenter", "haBlock"}};
  return info;
}

template <>
const TEnumInfo& EnumInfoOf<TfrxVAlign>() {
  static const TEnumInfo info{{"vaTop", "vaBottom", "vaCenter"}};
  return info;
}

namespace {

// Booleans in the difference text are 1 or 0.
QString Flag(bool Value) { return Value ? QStringLiteral("1") : QStringLiteral("0"); }

// The text as one string without its final line break.
QString JoinedLines(const TfrxWideStrings& Lines) { return Lines.Lines().join(QStringLiteral("\r\n")); }

}  // namespace

// --- TfrxMemoLines ---

const TClassInfo& TfrxMemoLines::StaticClassInfo() {
  // It has no parent and no factory: the object exists only as a memo's FMemoLines, bound to that
  // memo's FMemo, and reading or setting Text goes straight to those lines.
  static const TClassInfo info{"TfrxMemoLines",
                               nullptr,
                               nullptr,
                               {TProperty<TfrxMemoLines>::Accessors(
                                   "Text", [](const TfrxMemoLines& m) { return m.Lines().Text(); },
                                   [](TfrxMemoLines& m, const QString& Value) { m.Lines().SetText(Value); })}};
  return info;
}

// --- property entries ---

namespace frx_memo_props {
using P = TProperty<TfrxCustomMemoView>;
using M = TfrxCustomMemoView;
// Each Default equals the field's initializer, and a bool default is 1 where the field starts
// true.
TPropInfo AutoWidth() { return P::Field("AutoWidth", &M::AutoWidth).Default(0); }
TPropInfo AllowExpressions() { return P::Field("AllowExpressions", &M::AllowExpressions).Default(1); }
TPropInfo AllowHTMLTags() { return P::Field("AllowHTMLTags", &M::AllowHTMLTags).Default(0); }
TPropInfo CharSpacing() {
  // Double fields take a StoredWhen test instead and are written only when they differ from the
  // initializer: CharSpacing 0, GapX 2, GapY 1, LineSpacing 2, ParagraphGap 0.
  return P::Field("CharSpacing", &M::CharSpacing).StoredWhen<M>([](const M& m) { return m.CharSpacing != 0; });
}
TPropInfo Clipped() { return P::Field("Clipped", &M::Clipped).Default(1); }
TPropInfo DisplayFormat() {
  // An accessor without a setter: the reader loads into the memo's own format object.
  return P::Accessors("DisplayFormat", [](const M& m) { return const_cast<TfrxFormat*>(&m.DisplayFormat()); });
}
TPropInfo ExpressionDelimiters() {
  return P::Field("ExpressionDelimiters", &M::ExpressionDelimiters).StoredWhen<M>([](const M& m) {
    return m.ExpressionDelimiters != QLatin1StringView("[,]");
  });
}
TPropInfo FirstParaBreak() {
  return P::Accessors("FirstParaBreak", &M::FirstParaBreak, &M::SetFirstParaBreak).Default(0);
}
// Written as a reference to another memo, not as that memo's contents.
TPropInfo FlowTo() { return P::Accessors("FlowTo", &M::FlowTo, &M::SetFlowTo).AsReference(); }
TPropInfo GapX() {
  return P::Field("GapX", &M::GapX).StoredWhen<M>([](const M& m) { return m.GapX != 2; });
}
TPropInfo GapY() {
  return P::Field("GapY", &M::GapY).StoredWhen<M>([](const M& m) { return m.GapY != 1; });
}
TPropInfo HAlign() { return P::Field("HAlign", &M::HAlign).Default(0); }
TPropInfo HideZeros() { return P::Field("HideZeros", &M::HideZeros).Default(0); }
TPropInfo Highlight() {
  // Stored only when Condition holds non-blank text, so a highlight with an empty or all-space
  // condition is not stored at all, Active included.
  return P::Accessors("Highlight", [](const M& m) { return const_cast<TfrxHighlight*>(&m.Highlight()); })
      .StoredWhen<M>([](const M& m) { return !m.Highlight().Condition.trimmed().isEmpty(); });
}
TPropInfo LastParaBreak() { return P::Accessors("LastParaBreak", &M::LastParaBreak, &M::SetLastParaBreak).Default(0); }
TPropInfo LineSpacing() {
  return P::Field("LineSpacing", &M::LineSpacing).StoredWhen<M>([](const M& m) { return m.LineSpacing != 2; });
}
TPropInfo Memo() {
  // The text travels as the Text attribute of text objects.
  return P::Accessors("Memo", [](const M& m) { return &const_cast<M&>(m).MemoLines(); }).StoredWhen<M>([](const M&) {
    return false;
  });
}
TPropInfo ParagraphGap() {
  return P::Field("ParagraphGap", &M::ParagraphGap).StoredWhen<M>([](const M& m) { return m.ParagraphGap != 0; });
}
// Loading goes through SetRotation, which keeps the value modulo 360: 450 is read as 90, while -90
// stays -90 because the C++ remainder keeps the sign.
TPropInfo Rotation() { return P::Accessors("Rotation", &M::Rotation, &M::SetRotation).Default(0); }
TPropInfo RTLReading() { return P::Field("RTLReading", &M::RTLReading).Default(0); }
TPropInfo Style() { return P::Field("Style", &M::Style); }
TPropInfo SuppressRepeated() { return P::Field("SuppressRepeated", &M::SuppressRepeated).Default(0); }
TPropInfo Underlines() { return P::Field("Underlines", &M::Underlines).Default(0); }
TPropInfo UseDefaultCharset() { return P::Field("UseDefaultCharset", &M::UseDefaultCharset).Default(0); }
TPropInfo VAlign() { return P::Field("VAlign", &M::VAlign).Default(0); }
TPropInfo WordBreak() { return P::Field("WordBreak", &M::WordBreak).Default(0); }
TPropInfo WordWrap() { return P::Field("WordWrap", &M::WordWrap).Default(1); }
TPropInfo Wysiwyg() { return P::Field("Wysiwyg", &M::Wysiwyg).Default(1); }
}  // namespace frx_memo_props

// --- TfrxCustomMemoView ---

TfrxCustomMemoView::TfrxCustomMemoView() { frComponentStyle &= ~csDefaultDiff; }

const TClassInfo& TfrxCustomMemoView::StaticClassInfo() {
  // Only the stretch mode is published here; the subclasses list the rest.
  static const TClassInfo info{"TfrxCustomMemoView",
                               &TfrxStretcheable::StaticClassInfo(),
                               [] { return std::make_unique<TfrxCustomMemoView>(); },
                               {frx_view_props::StretchMode()}};
  return info;
}

QString TfrxCustomMemoView::GetDescription() const { return frxResources().Get(QStringLiteral("obText")); }

// Only the first match is replaced, and the search ignores case. With TotalPages 12, "Page
// [TotalPages]" becomes "Page 12", but a second placeholder stays as written. A TotalPages left at
// 0 gives 0.
QString TfrxCustomMemoView::GetComponentText() const {
  QString text = Text();
  if (AllowExpressions) {
    static const QString placeholder = QStringLiteral("[TOTALPAGES]");
    const qsizetype at = text.indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (at >= 0) text.replace(at, placeholder.size(), QString::number(TotalPages));
  }
  return text;
}

QString TfrxCustomMemoView::ComponentLevelDiff(const TfrxComponent& Source) const {
  // AutoWidth recomputes the width at every drawing.
  return ComponentDiff(Source, false, !AutoWidth);
}

QString TfrxCustomMemoView::Diff(const TfrxComponent* Source) const {
  // A null source gives an empty text and leaves the paragraph-break flags as they are.
  if (!Source) return {};
  QString s = TfrxStretcheable::Diff(Source);
  // A source of another kind is compared with a memo's defaults.
  std::optional<TfrxCustomMemoView> defaults;
  const auto* source = dynamic_cast<const TfrxCustomMemoView*>(Source);
  if (!source) source = &defaults.emplace();

  // Each setting is written only when it differs from the source: doubles go through FloatToStr
  // and enums as their integer values.
  if (AutoWidth != source->AutoWidth) frxAppendDiff(s, u"AutoWidth", Flag(AutoWidth));
  if (CharSpacing != source->CharSpacing) frxAppendDiff(s, u"CharSpacing", FloatToStr(CharSpacing));
  if (GapX != source->GapX) frxAppendDiff(s, u"GapX", FloatToStr(GapX));
  if (GapY != source->GapY) frxAppendDiff(s, u"GapY", FloatToStr(GapY));
  if (HAlign != source->HAlign) frxAppendDiff(s, u"HAlign", QString::number(int(HAlign)));
  // Of the highlight, only Active is compared and written.
  if (FHighlight.Active != source->FHighlight.Active) frxAppendDiff(s, u"Highlight.Active", Flag(FHighlight.Active));
  if (LineSpacing != source->LineSpacing) frxAppendDiff(s, u"LineSpacing", FloatToStr(LineSpacing));
  if (UseDefaultCharset != source->UseDefaultCharset) frxAppendDiff(s, u"UseDefaultCharset", Flag(UseDefaultCharset));
  // The text is written whatever the source holds. Its lines are joined by CR LF with no final
  // break and escaped for an attribute, so lines a and b give a, CR LF, b.
  frxAppendDiff(s, u"u", EscapeAttributeText(JoinedLines(FMemo)));
  if (ParagraphGap != source->ParagraphGap) frxAppendDiff(s, u"ParagraphGap", FloatToStr(ParagraphGap));
  if (FRotation != source->FRotation) frxAppendDiff(s, u"Rotation", QString::number(FRotation));
  if (RTLReading != source->RTLReading) frxAppendDiff(s, u"RTLReading", Flag(RTLReading));
  if (Underlines != source->Underlines) frxAppendDiff(s, u"Underlines", Flag(Underlines));
  if (VAlign != source->VAlign) frxAppendDiff(s, u"VAlign", QString::number(int(VAlign)));
  if (WordWrap != source->WordWrap) frxAppendDiff(s, u"WordWrap", Flag(WordWrap));
  const TfrxFormat& format = FDisplayFormat;
  const TfrxFormat& sourceFormat = source->FDisplayFormat;
  // The separators and the format string are escaped like the text; Kind goes out as its integer,
  // with fkText as 0.
  if (format.Kind != sourceFormat.Kind) frxAppendDiff(s, u"DisplayFormat.Kind", QString::number(int(format.Kind)));
  if (format.DecimalSeparator != sourceFormat.DecimalSeparator)
    frxAppendDiff(s, u"DisplayFormat.DecimalSeparator", EscapeAttributeText(format.DecimalSeparator));
  if (format.ThousandSeparator != sourceFormat.ThousandSeparator)
    frxAppendDiff(s, u"DisplayFormat.ThousandSeparator", EscapeAttributeText(format.ThousandSeparator));
  if (format.FormatStr != sourceFormat.FormatStr)
    frxAppendDiff(s, u"DisplayFormat.FormatStr", EscapeAttributeText(format.FormatStr));
  // These two are written whenever they are set, with no comparison against the source.
  if (FFirstParaBreak) frxAppendDiff(s, u"FirstParaBreak", Flag(true));
  if (FLastParaBreak) frxAppendDiff(s, u"LastParaBreak", Flag(true));

  // Diff is const, hence the mutable flags. A part that ended inside a paragraph makes the next
  // Diff write FirstParaBreak, and LastParaBreak is written only once, so calling Diff twice on
  // one part gives different texts.
  FFirstParaBreak = FLastParaBreak;
  FLastParaBreak = false;
  return s;
}

// --- TfrxMemoView ---

const TClassInfo& TfrxMemoView::StaticClassInfo() {
  namespace c = frx_component_props;
  namespace v = frx_view_props;
  namespace m = frx_memo_props;
  // Publishes every entry of frx_memo_props together with the view and component entries.
  static const TClassInfo info{"TfrxMemoView",
                               &TfrxCustomMemoView::StaticClassInfo(),
                               [] { return std::make_unique<TfrxMemoView>(); },
                               {m::FirstParaBreak(),
                                m::LastParaBreak(),
                                v::Cursor(),
                                v::TagStr(),
                                v::URL(),
                                m::AutoWidth(),
                                m::AllowExpressions(),
                                m::AllowHTMLTags(),
                                v::BrushStyle(),
                                m::CharSpacing(),
                                m::Clipped(),
                                v::Color(),
                                v::DataField(),
                                v::DataSet(),
                                v::DataSetName(),
                                m::DisplayFormat(),
                                m::ExpressionDelimiters(),
                                m::FlowTo(),
                                c::Font(),
                                v::Frame(),
                                m::GapX(),
                                m::GapY(),
                                m::HAlign(),
                                m::HideZeros(),
                                m::Highlight(),
                                m::LineSpacing(),
                                m::Memo(),
                                m::ParagraphGap(),
                                c::ParentFont(),
                                m::Rotation(),
                                m::RTLReading(),
                                m::Style(),
                                m::SuppressRepeated(),
                                m::Underlines(),
                                m::UseDefaultCharset(),
                                m::WordBreak(),
                                m::WordWrap(),
                                m::Wysiwyg(),
                                m::VAlign()}};
  return info;
}

// --- TfrxSysMemoView ---

const TClassInfo& TfrxSysMemoView::StaticClassInfo() {
  namespace c = frx_component_props;
  namespace v = frx_view_props;
  namespace m = frx_memo_props;
  // Leaves out AllowExpressions, AllowHTMLTags, ExpressionDelimiters, FlowTo, both paragraph
  // breaks, Clipped, LineSpacing, ParagraphGap, Underlines, UseDefaultCharset, WordBreak and
  // Wysiwyg, which all keep their initializers. AllowExpressions therefore stays true, and
  // GetComponentText still fills in the page total.
  static const TClassInfo info{
      "TfrxSysMemoView",
      &TfrxCustomMemoView::StaticClassInfo(),
      [] { return std::make_unique<TfrxSysMemoView>(); },
      {m::AutoWidth(), v::BrushStyle(), m::CharSpacing(), v::Color(),      m::DisplayFormat(), c::Font(),
       v::Frame(),     m::GapX(),       m::GapY(),        m::HAlign(),     m::HideZeros(),     m::Highlight(),
       m::Memo(),      c::ParentFont(), m::Rotation(),    m::RTLReading(), m::Style(),         m::SuppressRepeated(),
       m::VAlign(),    m::WordWrap()}};
  return info;
}

QString TfrxSysMemoView::GetDescription() const { return frxResources().Get(QStringLiteral("obSysText")); }
