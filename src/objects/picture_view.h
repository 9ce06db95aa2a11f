#pragma once

#include <QString>

#include "objects/view.h"
#include "platform/picture.h"

// A picture as a stored sub-object: it has no named properties, and its
// graphic travels as the custom record "Data" (TPicture::DataRecordValue).
class TfrxPictureProperty : public TPersistent {
 public:
  explicit TfrxPictureProperty(TPicture& Picture) : FPicture(Picture) {}
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TPicture& Picture() const { return FPicture; }

  void DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const override;
  void ReadProperty(const QString& Name, QByteArrayView Value) override;

 private:
  TPicture& FPicture;
};

// A picture; also the background of every report page.
class TfrxPictureView : public TfrxView {
 public:
  TfrxPictureView();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  TPicture& Picture() { return FPicture; }
  const TPicture& Picture() const { return FPicture; }
  // The picture as its table entry sees it.
  TfrxPictureProperty& PictureProperty() { return FPictureProperty; }

  // When the picture changes, Width and Height take its natural size.
  bool AutoSize = false;
  bool Center = false;
  QString FileLink;
  // 1-based entry of the prepared pages' picture cache; 0 = none.
  int ImageIndex = 0;
  bool KeepAspectRatio = true;
  bool Stretched = true;
  bool HightQuality = false;
  // Pixels of TransparentColor are not drawn, and the fill is none.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TColor TransparentColor = clWhite;

  // Whether the table writes ImageIndex (prepared pages) and Picture
  // (templates).
  bool IsImageIndexStored = false;
  bool IsPictureStored = true;
  // Set by every change of the picture; the report engine then puts the
  // picture into the picture cache.
  bool PictureChanged = false;

  void FetchCachedPicture(TfrxPictureCache& Cache) override;

  // One blank, the view difference, then ImageIndex always, Transparent when
  // set and TransparentColor when not white.
  QString Diff(const TfrxComponent* Source) const override;

  // The fill, the picture (stretched, centred or at its natural size) and
  // the frame.
  void Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;

 private:
  void PictureUpdated();
  // Draws the graphic scaled into Dest, leaving out pixels of
  // TransparentColor when Transparent.
  void DrawGraphic(const TGraphic& Graphic, const TRect& Dest);

  TPicture FPicture;
  TfrxPictureProperty FPictureProperty{FPicture};
  bool FTransparent = false;
};
