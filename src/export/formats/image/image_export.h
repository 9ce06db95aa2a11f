#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <memory>

#include "export/core/export_filter.h"
#include "export/formats/image/tiff_writer.h"

struct TfrxExportFormat;

struct TfrxImagePainter;

// Images are never made larger than this many pixels (400 MB of 32-bit
// pixels), so that a huge page or resolution ends with an error instead of
// exhausting memory.
inline constexpr double kMaxImagePixels = 100e6;

// Base of the exports that draw pages into raster images: every view of a
// page draws itself on a white bitmap at Resolution dots per inch; the
// bitmap is cut to what the objects cover when asked, and written in the
// format of the subclass, one file per page numbered as wide as the last
// number (report.1.bmp ... report.9.bmp, report.01.bmp ... report.12.bmp)
// or one tall image for all pages.
class TfrxCustomImageExport : public TfrxCustomExportFilter {
 public:
  ~TfrxCustomImageExport() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  int JPEGQuality = 90;
  // Cut each image to the area the objects cover.
  bool CropImages = false;
  // Black and white, one bit per pixel.
  bool Monochrome = false;
  int Resolution = 96;
  // One image per page; otherwise one image for all pages.
  bool SeparateFiles = true;
  // Write the image as page-sized images in one file (TIFF only).
  bool MultiImage = false;

  int ShowModal() override { return ShowFileDialog(); }
  bool Start() override;
  void StartPage(TfrxComponent& Page, int Index) override;
  void ExportObject(TfrxComponent& Obj) override;
  void FinishPage(TfrxComponent& Page, int Index) override;
  void Finish() override;

 protected:
  // A filter writing files with the extension Ext (with its dot), offered
  // in save dialogs as Desc.
  TfrxCustomImageExport(const char* Ext, const char* Desc);

  // The bytes of the finished image in the filter's format; Exception when
  // the image cannot be encoded.
  virtual QByteArray Encode(const QImage& Image) = 0;
  // Whether a failure to encode or write an image is reported by the
  // report's silent mode (and the export goes on) rather than ending it.
  virtual bool ReportsSaveErrors() const { return true; }
  // The paper size (millimetres) of the last finished page.
  double PaperWidth() const { return FPaperWidth; }
  double PaperHeight() const { return FPaperHeight; }

 private:
  void SetFormat(const char* Ext, const char* Desc);
  // A new white bitmap of the given size; EStreamError naming the size when
  // it is too large.
  void NewBitmap(double Width, double Height);
  void FinishImage();
  // The image as the options ask: cut to the covered area, one bit deep.
  QImage FinishedImage() const;
  void Save(const QByteArray& Data, const QString& Name);
  // Removes the files this export wrote (a failed export leaves none).
  void RemoveWrittenFiles();

  // Pixels per pixel of the page at scale 1 (96 dpi).
  double FScale = 1;
  QImage FBitmap;
  // Draws on FBitmap while a page or image is open.
  std::unique_ptr<TfrxImagePainter> FPainter;
  // The covered area in bitmap pixels: left, top, right, bottom; empty
  // (left > right) until an object is drawn.
  int FMinX = 0, FMinY = 0, FMaxX = 0, FMaxY = 0;
  double FOffsetY = 0;
  int FPageCount = 0;
  int FNumberWidth = 1;
  bool FFirstPage = true;
  double FPaperWidth = 0, FPaperHeight = 0;
};

// The page images as Windows bitmaps.
class TfrxBMPExport : public TfrxCustomImageExport {
 public:
  TfrxBMPExport();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override { return QStringLiteral("Imagen BMP"); }
  QString ShortName() const override { return QStringLiteral("bmp"); }

 protected:
  QByteArray Encode(const QImage& Image) override;
  bool ReportsSaveErrors() const override { return false; }
};

// The page images as JPEG files of quality JPEGQuality.
class TfrxJPEGExport : public TfrxCustomImageExport {
 public:
  TfrxJPEGExport();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override { return QStringLiteral("Imagen JPEG"); }
  QString ShortName() const override { return QStringLiteral("jpeg"); }

 protected:
  QByteArray Encode(const QImage& Image) override;
};

// The page images as TIFF files, uncompressed unless asked; with
// MultiImage each image is cut into paper-sized images of one file.
class TfrxTIFFExport : public TfrxCustomImageExport {
 public:
  TfrxTIFFExport();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TfrxTIFFCompression Compression = tcNone;
  QString GetDescription() const override { return QStringLiteral("Imagen TIFF"); }
  QString ShortName() const override { return QStringLiteral("tiff"); }

 protected:
  QByteArray Encode(const QImage& Image) override;
};

// The page images as GIF files of 256 colours.
class TfrxGIFExport : public TfrxCustomImageExport {
 public:
  TfrxGIFExport();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override { return QStringLiteral("Imagen Gif"); }
  QString ShortName() const override { return QStringLiteral("gif"); }

 protected:
  QByteArray Encode(const QImage& Image) override;
};

// The format as the window and the command line offer it (image_registration.cpp).
TfrxExportFormat frxBMPExportFormat();
TfrxExportFormat frxJPEGExportFormat();
TfrxExportFormat frxTIFFExportFormat();
TfrxExportFormat frxGIFExportFormat();
