#include "objects/rich_view.h"

#include "platform/property_builder.h"
#include "storage/code_page.h"
#include "storage/resources.h"

namespace {

const QString RichEditRecord = QStringLiteral("RichEdit");

}  // namespace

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

QString TfrxRichView::GetDescription() const { return frxResources().Get(QStringLiteral("obRich")); }

QString TfrxRichView::GetComponentText() const {
  if (!FRichText) return {};
  return DecodeCodePage(std::string_view(FRichText->constData(), size_t(FRichText->size())));
}

void TfrxRichView::DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const {
  TfrxStretcheable::DefineProperties(Records);
  if (FRichText) Records.emplace_back(RichEditRecord, *FRichText);
}

void TfrxRichView::ReadProperty(const QString& Name, QByteArrayView Value) {
  if (Name.compare(RichEditRecord, Qt::CaseInsensitive) == 0)
    FRichText = Value.toByteArray();
  else
    TfrxStretcheable::ReadProperty(Name, Value);
}
