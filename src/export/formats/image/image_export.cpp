/*
 * Renders report pages onto a white RGB32 bitmap through a painter canvas, then encodes the
 * finished bitmap with the subclass's Encode and saves it. The calls go in the order Start, then
 * StartPage, ExportObject and FinishPage for each page, then Finish. With SeparateFiles each page
 * gets its own bitmap and numbered file. Without it, one bitmap sized for the whole report stacks
 * the pages, using FOffsetY as the running top. The object bounds FMinX to FMaxY feed cropping,
 * and Files lists the written files so that a failed export can remove them.
 */
#include "export/formats/image/image_export.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "export/core/page_range.h"
#include "export/core/preview_pages_export.h"
#include "export/formats/image/gif_writer.h"
#include "export/formats/image/tiff_writer.h"
#include "objects/report_page.h"
#include "objects/view.h"
#include "platform/exception.h"
#include "platform/jpeg_encoder.h"
#include "platform/painter_canvas.h"
#include "platform/property_builder.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// Combined images are cut to this many pixels each way.
constexpr double kMaxCombinedSide = 30000;

// The screen resolution that scale 1 stands for.
constexpr double kScreenDpi = 96;

// lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int Round(double Value) { return int(std::lround(Value)); }

}  // namespace

// Draws on the bitmap for as long as it lives; the painter must end before
// the bitmap is read or resized.
struct TfrxImagePainter {
  // Members are built in declaration order, so Painter exists before Canvas takes it.
  explicit TfrxImagePainter(QImage& Image) : Painter(&Image), Canvas(Painter) {}
  QPainter Painter;
  TPainterCanvas Canvas;
};

TfrxCustomImageExport::TfrxCustomImageExport(const char* Ext, const char* Desc) { SetFormat(Ext, Desc); }

TfrxCustomImageExport::~TfrxCustomImageExport() = default;

void TfrxCustomImageExport::SetFormat(const char* Ext, const char* Desc) {
  DefaultExt = QString::fromUtf8(Ext);
  FilterDesc = QString::fromUtf8(Desc);
}

const TClassInfo& TfrxCustomImageExport::StaticClassInfo() {
  using P = TProperty<TfrxCustomImageExport>;
  static const TClassInfo info{"TfrxCustomImageExport",
                               &TfrxCustomExportFilter::StaticClassInfo(),
                               nullptr,
                               {
                                   P::Field("CropImages", &TfrxCustomImageExport::CropImages).Default(0),
                                   P::Field("Monochrome", &TfrxCustomImageExport::Monochrome).Default(0),
                                   P::Field("Resolution", &TfrxCustomImageExport::Resolution).Default(96),
                                   P::Field("SeparateFiles", &TfrxCustomImageExport::SeparateFiles).Default(1),
                               }};
  return info;
}

bool TfrxCustomImageExport::Start() {
  // A slave export always produces one combined image.
  if (SlaveExport) SeparateFiles = false;
  if (!ResolveFileName()) return false;
  FPageCount = 0;
  // The width is the digit count of the number of selected pages. For example, 12 pages give 2, so
  // the files end in ".01" to ".12". Without a report the width is 1.
  FNumberWidth =
      Report ? int(QString::number(CountSelectedPages(PageNumbers, Report->PreviewPages().Count())).size()) : 1;
  FOffsetY = 0;
  FFirstPage = true;
  Files.clear();
  FPainter.reset();
  FBitmap = QImage();
  if (Resolution < 1) throw Exception(QStringLiteral("The resolution must be at least 1 dpi, not %1").arg(Resolution));
  // For example, 192 dpi gives a scale of 2, so a page 794 units wide is drawn 1588 pixels wide.
  FScale = Resolution / kScreenDpi;
  // A missing or read-only folder fails once here rather than on every page.
  if (!Stream) {
    const QFileInfo folder(QFileInfo(FileName).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
      throw EStreamError(
          QStringLiteral("Cannot create file \"%1\": the folder \"%2\" does not exist or is not writable")
              .arg(FileName, folder.filePath()));
  }
  return true;
}

void TfrxCustomImageExport::NewBitmap(double Width, double Height) {
  // The painter is ended before the old bitmap is released.
  FPainter.reset();
  FBitmap = QImage();
  // The negated form also rejects NaN sizes.
  if (!(Width >= 1 && Height >= 1 && Width * Height <= kMaxImagePixels))
    throw EStreamError(QStringLiteral("An image of %1 x %2 pixels is too large to export; choose a lower resolution")
                           .arg(Width)
                           .arg(Height));
  FBitmap = QImage(int(Width), int(Height), QImage::Format_RGB32);
  // Qt gives a null image when the memory for it cannot be had.
  if (FBitmap.isNull()) throw std::bad_alloc();
  FBitmap.fill(Qt::white);
  // For example, 96 dpi gives 96 / 0.0254 = 3779.5, which rounds to 3780 dots per metre.
  const int dotsPerMeter = Round(Resolution / 0.0254);
  FBitmap.setDotsPerMeterX(dotsPerMeter);
  FBitmap.setDotsPerMeterY(dotsPerMeter);
  FPainter = std::make_unique<TfrxImagePainter>(FBitmap);
  // The bounds start inverted, so a bitmap that receives no object keeps an empty covered area.
  FMinX = FBitmap.width();
  FMinY = FBitmap.height();
  FMaxX = FMaxY = 0;
}

void TfrxCustomImageExport::StartPage(TfrxComponent& Page, int) {
  ++FPageCount;
  if (SeparateFiles) {
    NewBitmap(std::round(Page.Width() * FScale), std::round(Page.Height() * FScale));
  } else if (FFirstPage) {
    // Only the first page allocates. Because FOffsetY grows only for exported pages, the room
    // reserved for pages that are left out stays white below the last one.
    FFirstPage = false;
    // Room for every page of the report, whichever are exported.
    TfrxPreviewPages& pages = Report->PreviewPages();
    double width = 0, height = 0;
    for (int i = 0; i < pages.Count(); ++i) {
      const QSize size = pages.GetPageSize(i);
      width = std::max(width, double(size.width()));
      height += size.height();
    }
    NewBitmap(std::min(std::round(width * FScale), kMaxCombinedSide),
              std::min(std::round(height * FScale), kMaxCombinedSide));
  }
}

void TfrxCustomImageExport::ExportObject(TfrxComponent& Obj) {
  auto* view = dynamic_cast<TfrxView*>(&Obj);
  // Objects that are not views, objects arriving while no bitmap exists, and non-printable views
  // that are not asked for are all skipped.
  if (!view || !FPainter || (!view->Printable && !ExportNotPrintable)) return;
  // The page background is still drawn but does not widen the bounds, so cropping trims to the
  // real content.
  if (view->Name() != kPageBackgroundName) {
    const double left = view->AbsLeft(), top = view->AbsTop();
    FMinX = std::min(FMinX, Round(left * FScale));
    FMinY = std::min(FMinY, Round(top * FScale + FOffsetY));
    // The +1 makes the maxima exclusive. For example, left 10 and width 20 at scale 2 give a
    // minimum of 20 and a maximum of 61.
    FMaxX = std::max(FMaxX, Round((left + view->Width()) * FScale) + 1);
    FMaxY = std::max(FMaxY, Round((top + view->Height()) * FScale + FOffsetY) + 1);
  }
  view->Draw(FPainter->Canvas, FScale, FScale, 0, FOffsetY);
}

void TfrxCustomImageExport::FinishPage(TfrxComponent& Page, int) {
  if (const auto* reportPage = dynamic_cast<const TfrxReportPage*>(&Page)) {
    // The last page's paper size is kept for the TIFF tiling in Encode.
    FPaperWidth = reportPage->PaperWidth();
    FPaperHeight = reportPage->PaperHeight();
  }
  if (SeparateFiles) {
    FinishImage();
  } else {
    FOffsetY += std::round(Page.Height() * FScale);
  }
}

void TfrxCustomImageExport::Finish() {
  // A failed export writes no combined image. The painter and bitmap are released in both cases
  // before the failure handling.
  if (!ExportFailed() && !SeparateFiles) FinishImage();
  FPainter.reset();
  FBitmap = QImage();
  if (ExportFailed()) {
    RemoveWrittenFiles();
    return;
  }
  // This check runs only after cleanup, and only when nothing failed.
  if (FPageCount == 0) throw Exception(QStringLiteral("No page was exported: the page range selects none"));
}

QImage TfrxCustomImageExport::FinishedImage() const {
  QImage image = FBitmap;
  // A page without objects has nothing to crop to and stays whole.
  const QRect covered = QRect(QPoint(FMinX, FMinY), QPoint(FMaxX - 1, FMaxY - 1)).intersected(image.rect());
  if (CropImages && !covered.isEmpty()) image = image.copy(covered);
  if (Monochrome) image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::AvoidDither);
  return image;
}

void TfrxCustomImageExport::FinishImage() {
  // With no painter there is no bitmap to write: either no page has started one, or it is already
  // finished.
  if (!FPainter) return;
  FPainter.reset();
  const QImage image = FinishedImage();
  FBitmap = QImage();
  // Numbers as wide as the last one, so that listings sort pages in order.
  const QString suffix =
      SeparateFiles ? QStringLiteral(".%1").arg(FPageCount, FNumberWidth, 10, QLatin1Char('0')) : QString();
  try {
    Save(Encode(image), ChangeFileExt(FileName, suffix + DefaultExt));
  } catch (const Exception& E) {
    // When the report asks for save errors to be reported, the error is shown and the export
    // continues with the next page. Otherwise it is raised as it came.
    if (!ReportsSaveErrors()) throw;
    ReportError(E);
  }
}

void TfrxCustomImageExport::Save(const QByteArray& Data, const QString& Name) {
  // A caller's stream receives the bytes directly, and no name is recorded for removal.
  if (Stream) {
    if (Stream->write(Data) != Data.size())
      throw EStreamError(QStringLiteral("Cannot write the image: %1").arg(Stream->errorString()));
    return;
  }
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves nothing under Name.
  QSaveFile file(Name);
  if (!file.open(QIODevice::WriteOnly) || file.write(Data) != Data.size() || !file.commit())
    throw EStreamError(QStringLiteral("Cannot write file \"%1\": %2").arg(Name, file.errorString()));
  // A name is recorded once even when it is written again.
  if (!Files.contains(Name)) Files << Name;
}

void TfrxCustomImageExport::RemoveWrittenFiles() {
  for (const QString& name : Files) QFile::remove(name);
  Files.clear();
}

// --- the four formats ---

TfrxBMPExport::TfrxBMPExport() : TfrxCustomImageExport(".bmp", "Imagen BMP (*.bmp)|*.bmp") {}

const TClassInfo& TfrxBMPExport::StaticClassInfo() {
  static const TClassInfo info{"TfrxBMPExport", &TfrxCustomImageExport::StaticClassInfo(), nullptr, {}};
  return info;
}

QByteArray TfrxBMPExport::Encode(const QImage& Image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!Image.save(&buffer, "BMP")) throw Exception(QStringLiteral("The image could not be written as BMP"));
  return data;
}

TfrxJPEGExport::TfrxJPEGExport() : TfrxCustomImageExport(".jpg", "Imagen Jpeg (*.jpg)|*.jpg") {}

const TClassInfo& TfrxJPEGExport::StaticClassInfo() {
  using P = TProperty<TfrxJPEGExport>;
  static const TClassInfo info{"TfrxJPEGExport",
                               &TfrxCustomImageExport::StaticClassInfo(),
                               nullptr,
                               {P::Field("JPEGQuality", &TfrxJPEGExport::JPEGQuality).Default(90)}};
  return info;
}

// The quality is clamped, so 0 is sent as 1 and 150 as 100.
QByteArray TfrxJPEGExport::Encode(const QImage& Image) { return EncodeJpeg(Image, std::clamp(JPEGQuality, 1, 100)); }

template <>
const TEnumInfo& EnumInfoOf<TfrxTIFFCompression>() {
  // The names are listed in the order of the enumeration's values, and that order must match the
  // enumerators.
  static const TEnumInfo info{{"None", "PackBits", "Deflate"}};
  return info;
}

TfrxTIFFExport::TfrxTIFFExport() : TfrxCustomImageExport(".tif", "Imagen Tiff (*.tif)|*.tif") {}

const TClassInfo& TfrxTIFFExport::StaticClassInfo() {
  using P = TProperty<TfrxTIFFExport>;
  static const TClassInfo info{"TfrxTIFFExport",
                               &TfrxCustomImageExport::StaticClassInfo(),
                               nullptr,
                               {P::Field("MultiImage", &TfrxTIFFExport::MultiImage).Default(0),
                                P::Field("Compression", &TfrxTIFFExport::Compression).Default(tcNone)}};
  return info;
}

QByteArray TfrxTIFFExport::Encode(const QImage& Image) {
  TfrxTIFFWriter writer(Resolution, Compression);
  // Tiles the size of the last page's paper at screen resolution, left to
  // right, then top to bottom.
  const int tileWidth = Round(PaperWidth() / 25.4 * kScreenDpi) + 1;
  const int tileHeight = Round(PaperHeight() / 25.4 * kScreenDpi) + 1;
  // A missing paper size gives tiles under 2 pixels, and then one image is written as with
  // MultiImage off.
  if (!MultiImage || tileWidth < 2 || tileHeight < 2) {
    writer.Add(Image);
    return writer.Data();
  }
  for (int y = 0; y < Image.height(); y += tileHeight)
    for (int x = 0; x < Image.width(); x += tileWidth)
      writer.Add(Image.copy(QRect(x, y, tileWidth, tileHeight).intersected(Image.rect())));
  return writer.Data();
}

TfrxGIFExport::TfrxGIFExport() : TfrxCustomImageExport(".gif", "Archivo Gif (*.gif)|*.gif") {}

const TClassInfo& TfrxGIFExport::StaticClassInfo() {
  static const TClassInfo info{"TfrxGIFExport", &TfrxCustomImageExport::StaticClassInfo(), nullptr, {}};
  return info;
}

// The GIF writer reduces the image to 256 colours itself.
QByteArray TfrxGIFExport::Encode(const QImage& Image) { return frxWriteGif(Image); }
