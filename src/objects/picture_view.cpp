/*
 * Stores, loads and draws a picture view. TfrxPictureProperty writes the graphic as one "Data"
 * record and reads it back into the view's TPicture. The picture's OnChange callback resizes the
 * view under AutoSize and sets PictureChanged; FetchCachedPicture fills an empty picture from the
 * prepared pages' cache and clears that flag. Draw fits the picture into the view's rectangle, and
 * DrawGraphic replays metafiles or draws raster images, colour-keyed when Transparent.
 */
#include "objects/picture_view.h"

#include "platform/emf_player.h"
#include "storage/picture_cache.h"
#include "storage/resources.h"

// --- TfrxPictureProperty ---

const TClassInfo& TfrxPictureProperty::StaticClassInfo() {
  static const TClassInfo info{"TPicture", nullptr, nullptr, {}};
  return info;
}

void TfrxPictureProperty::DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const {
  QByteArray data = FPicture.DataRecordValue();
  // An empty picture writes no record at all.
  if (!data.isEmpty()) Records.emplace_back(QStringLiteral("Data"), std::move(data));
}

void TfrxPictureProperty::ReadProperty(const QString& Name, QByteArrayView Value) {
  // Records of any other name are ignored.
  if (Name == u"Data") FPicture.ReadDataRecordValue(Value);
}

// --- TfrxPictureView ---

TfrxPictureView::TfrxPictureView() {
  frComponentStyle &= ~csDefaultDiff;
  SetColor(clWhite);
  // Every change the picture reports goes through PictureUpdated.
  FPicture.OnChange = [this] { PictureUpdated(); };
}

const TClassInfo& TfrxPictureView::StaticClassInfo() {
  namespace v = frx_view_props;
  using P = TProperty<TfrxPictureView>;
  using W = TfrxPictureView;
  // ImageIndex and Picture are written only as IsImageIndexStored and IsPictureStored allow;
  // Transparent goes through SetTransparent, so reading it also sets the fill.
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
  // Turning transparency off resets the fill to white, whatever colour was set before.
  SetColor(Value ? clNone : clWhite);
}

void TfrxPictureView::PictureUpdated() {
  // Without a graphic the size is kept; PictureChanged is set either way.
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
  // Starts with a blank before the base class's difference; ImageIndex is written even when 0.
  QString s = u' ' + TfrxView::Diff(Source);
  frxAppendDiff(s, u"ImageIndex", QString::number(ImageIndex));
  if (FTransparent) frxAppendDiff(s, u"Transparent", QStringLiteral("1"));
  if (TransparentColor != clWhite) frxAppendDiff(s, u"TransparentColor", QString::number(TransparentColor));
  return s;
}

void TfrxPictureView::Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  PrepareDraw(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
  DrawBackground();
  const TGraphic* graphic = FPicture.Graphic();
  // A missing or empty graphic leaves only the fill and the frame.
  if (graphic && !graphic->Empty()) {
    const int pw = graphic->Width();
    const int ph = graphic->Height();
    TRect r{FX, FY, FX1, FY1};
    if (Stretched) {
      // Scales by the smaller ratio: with a 200 by 100 area and a 400 by 100 picture, kx is 0.5
      // and ky 1, so the height becomes 50.
      if (KeepAspectRatio) {
        const double kx = double(FDX) / pw;
        const double ky = double(FDY) / ph;
        if (ky > kx)
          r.Bottom = r.Top + frxRound(ph * kx);
        else
          r.Right = r.Left + frxRound(pw * ky);
        // Centring splits the space left over: here dy is (100 - 50) / 2 = 25 and dx is 0.
        if (Center) {
          const int dx = (FDX + r.Left - r.Right) / 2;
          const int dy = (FDY + r.Top - r.Bottom) / 2;
          r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
        }
      }
      DrawGraphic(*graphic, r);
    } else {
      // At its natural size the picture may be larger than the object: it
      // never leaves the object's rectangle.
      ACanvas.SaveClip();
      ACanvas.IntersectClipRect({FX, FY, FX1, FY1});
      // The natural size follows only the drawing scale; a picture larger than the area gets a
      // negative centring offset and is clipped on both sides.
      const int w = frxRound(ScaleX * pw);
      const int h = frxRound(ScaleY * ph);
      if (Center) {
        r.Left += (FDX - w) / 2;
        r.Top += (FDY - h) / 2;
      }
      r.Right = r.Left + w;
      r.Bottom = r.Top + h;
      DrawGraphic(*graphic, r);
      ACanvas.RestoreClip();
    }
  }
  DrawFrame();
}

void TfrxPictureView::DrawGraphic(const TGraphic& Graphic, const TRect& Dest) {
  Canvas& canvas = *FCanvas;
  // The white solid brush is set before either kind of graphic is drawn.
  canvas.SetBrush({clWhite, TBrushStyle::bsSolid});
  if (dynamic_cast<const TMetafile*>(&Graphic)) {
    // Metafiles are replayed into Dest and are never colour-keyed.
    TEmfPlayer(canvas, Dest).Play(Graphic.Data());
    return;
  }
  const QImage image = Graphic.Image();
  if (image.isNull()) return;  // damaged data: fill and frame only
  if (!FTransparent) {
    // Printing and high quality scale through a smoothing (halftone) stretch.
    canvas.StretchDraw(Dest, image, HightQuality || IsPrinting || canvas.IsPrinter());
    return;
  }
  // Pixels of the transparent colour become fully transparent and are
  // scaled without smoothing, so that the canvas shows through them exactly
  // and nowhere else.
  const TColor key = ColorToRGB(TransparentColor);
  // TColor holds red in its low byte, then green, then blue; qRgb takes them separately.
  const QRgb keyRgb = qRgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF);
  QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
  // Alpha is forced to opaque before the comparison, so any pixel whose RGB equals the key is
  // cleared to fully transparent.
  for (int y = 0; y < keyed.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x)
      if ((row[x] | 0xFF000000u) == keyRgb) row[x] = 0;
  }
  // No smoothing, so cleared pixels do not blend into their neighbours.
  canvas.StretchDraw(Dest, keyed, false);
}
