/*
 * Provides a report view that holds RTF bytes and shows them through a TfrxRichTextLayout. The
 * layout is built lazily and cached by text width and resolution. The cached layout supplies
 * height, plain text and drawing. The bytes are stored as a separate RichEdit record beside the
 * regular properties. Setting new text discards the cached layout.
 */
#include "objects/rich_view.h"

#include <cmath>

#include "objects/draw_text.h"
#include "objects/rich_text_layout.h"
#include "platform/property_builder.h"
#include "storage/code_page.h"
#include "storage/resources.h"

namespace {

const QString RichEditRecord = QStringLiteral("RichEdit");

}  // namespace

// Built once. ExpressionDelimiters is written only when it differs from "[,]".
const TClassInfo& TfrxRichView::StaticClassInfo() {
  namespace v = frx_view_props;
  using P = TProperty<TfrxRichView>;
  using R = TfrxRichView;
  static const TClassInfo info{
      "TfrxRichView",
      &TfrxStretcheable::StaticClassInfo(),
      [] { return std::make_unique<TfrxRichView>(); },
      {
          P::Field("AllowExpressions", &R::AllowExpressions).Default(1),
          P::Field("ExpressionDelimiters", &R::ExpressionDelimiters).StoredWhen<R>([](const R& r) {
            return r.ExpressionDelimiters != QLatin1StringView("[,]");
          }),
          v::BrushStyle(),
          v::Color(),
          v::Cursor(),
          v::Frame(),
          v::TagStr(),
          v::URL(),
          v::DataField(),
          v::DataSet(),
          v::DataSetName(),
          P::Accessors("FlowTo", &R::FlowTo, &R::SetFlowTo).AsReference(),
          P::Field("GapX", &R::GapX),
          P::Field("GapY", &R::GapY),
          P::Field("Wysiwyg", &R::Wysiwyg).Default(1),
          v::StretchMode(),
      }};
  return info;
}

TfrxRichView::TfrxRichView() = default;
TfrxRichView::~TfrxRichView() = default;

QString TfrxRichView::GetDescription() const { return frxResources().Get(QStringLiteral("obRich")); }

void TfrxRichView::SetRichText(std::optional<QByteArray> Value) {
  // The cached layout is dropped so the next use rebuilds it from the new bytes.
  FRichText = std::move(Value);
  FLayout.reset();
}

QString TfrxRichView::GetComponentText() const {
  if (!FRichText) return {};
  // With PlainText set, the layout's text is returned with CRLF line ends. Otherwise the raw RTF
  // bytes are decoded.
  if (PlainText) return Layout().PlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return DecodeCodePage(std::string_view(FRichText->constData(), size_t(FRichText->size())));
}

const TfrxRichTextLayout& TfrxRichView::Layout() const {
  // The cache is rebuilt whenever the width inside the gaps or the resolution chosen by Wysiwyg
  // changes.
  const double width = Width() - 2 * GapX;
  const int dpi = Wysiwyg ? TfrxDrawText::DefPPI : TfrxDrawText::ScrPPI;
  if (!FLayout || width != FLayoutWidth || dpi != FLayoutDpi) {
    FLayout = std::make_unique<TfrxRichTextLayout>(FRichText.value_or(QByteArray()), width, dpi);
    FLayoutWidth = width;
    FLayoutDpi = dpi;
  }
  return *FLayout;
}

// Without rich text, the view keeps its current height.
double TfrxRichView::CalcHeight() { return FRichText ? Layout().Height() + 2 * GapY : Height(); }

void TfrxRichView::Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  PrepareDraw(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
  DrawBackground();
  if (FRichText) {
    // The document stays inside the view's rectangle.
    ACanvas.SaveClip();
    ACanvas.IntersectClipRect({FX, FY, FX1, FY1});
    // The text starts inside the gaps, scaled to the device.
    Layout().Draw(ACanvas, FX + int(std::lround(GapX * ScaleX)), FY + int(std::lround(GapY * ScaleY)), ScaleX, ScaleY);
    ACanvas.RestoreClip();
  }
  DrawFrame();
}

void TfrxRichView::DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const {
  TfrxStretcheable::DefineProperties(Records);
  if (FRichText) Records.emplace_back(RichEditRecord, *FRichText);
}

void TfrxRichView::ReadProperty(const QString& Name, QByteArrayView Value) {
  // The record name matches without regard to case. Other names go to the base class.
  if (Name.compare(RichEditRecord, Qt::CaseInsensitive) == 0)
    SetRichText(Value.toByteArray());
  else
    TfrxStretcheable::ReadProperty(Name, Value);
}
