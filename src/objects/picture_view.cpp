#include "objects/picture_view.h"

#include "storage/picture_cache.h"
#include "storage/resources.h"

// --- TfrxPictureProperty ---

const TClassInfo& TfrxPictureProperty::StaticClassInfo() {
  static const TClassInfo info{"TPicture", nullptr, nullptr, {}};
  return info;
}

void TfrxPictureProperty::DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const {
  QByteArray data = FPicture.DataRecordValue();
  if (!data.isEmpty()) Records.emplace_back(QStringLiteral("Data"), std::move(data));
}

void TfrxPictureProperty::ReadProperty(const QString& Name, QByteArrayView Value) {
  if (Name == u"Data") FPicture.ReadDataRecordValue(Value);
}

// --- TfrxPictureView ---

TfrxPictureView::TfrxPictureView() {
  frComponentStyle &= ~csDefaultDiff;
  SetColor(clWhite);
  FPicture.OnChange = [this] { PictureUpdated(); };
}

const TClassInfo& TfrxPictureView::StaticClassInfo() {
  namespace v = frx_view_props;
  using P = TProperty<TfrxPictureView>;
  using W = TfrxPictureView;
  static const TClassInfo info{
      "TfrxPictureView",
      &TfrxView::StaticClassInfo(),
      [] { return std::make_unique<TfrxPictureView>(); },
      {
          v::Cursor(),
          P::Field("AutoSize", &W::AutoSize).Default(0),
          P::Field("Center", &W::Center).Default(0),
          v::DataField(),
          v::DataSet(),
          v::DataSetName(),
          v::Frame(),
          P::Field("FileLink", &W::FileLink),
          P::Field("ImageIndex", &W::ImageIndex).StoredWhen<W>([](const W& w) { return w.IsImageIndexStored; }),
          P::Field("KeepAspectRatio", &W::KeepAspectRatio).Default(1),
          P::Accessors("Picture", [](const W& w) { return const_cast<TfrxPictureProperty*>(&w.FPictureProperty); })
              .StoredWhen<W>([](const W& w) { return w.IsPictureStored; }),
          P::Field("Stretched", &W::Stretched).Default(1),
          v::TagStr(),
          v::URL(),
          P::Field("HightQuality", &W::HightQuality),
          P::Accessors("Transparent", &W::Transparent, &W::SetTransparent),
          P::Field("TransparentColor", &W::TransparentColor),
      }};
  return info;
}

QString TfrxPictureView::GetDescription() const { return frxResources().Get(QStringLiteral("obPicture")); }

void TfrxPictureView::SetTransparent(bool Value) {
  FTransparent = Value;
  SetColor(Value ? clNone : clWhite);
}

void TfrxPictureView::PictureUpdated() {
  if (AutoSize && FPicture.HasGraphic()) {
    SetWidth(FPicture.Width());
    SetHeight(FPicture.Height());
  }
  PictureChanged = true;
}

void TfrxPictureView::FetchCachedPicture(TfrxPictureCache& Cache) {
  // A picture of the view's own (a source object's) is never replaced.
  if (FPicture.HasGraphic()) return;
  Cache.GetPicture(ImageIndex, FPicture);
  // The picture came from the cache: nothing new to put there.
  PictureChanged = false;
}

QString TfrxPictureView::Diff(const TfrxComponent* Source) const {
  QString s = u' ' + TfrxView::Diff(Source);
  frxAppendDiff(s, u"ImageIndex", QString::number(ImageIndex));
  if (FTransparent) frxAppendDiff(s, u"Transparent", QStringLiteral("1"));
  if (TransparentColor != clWhite) frxAppendDiff(s, u"TransparentColor", QString::number(TransparentColor));
  return s;
}
