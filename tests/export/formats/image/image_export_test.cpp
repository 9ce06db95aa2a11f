// The image exports: file names, sizes, the pixels against the page drawn
// directly, the combined image, cropping, one-bit images, TIFF pages and
// the failures that must leave no file behind.

#include "export/formats/image/image_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>

#include "export/formats/image/tiff_reading.h"
#include "export/table_report.h"
#include "platform/exception.h"
#include "platform/painter_canvas.h"

namespace {

const std::vector<TMemoSpec> kPageOne{
    {"Factura 2026-0147", 40, 60, 300, 24, TfrxFormatKind::fkText, TfrxHAlign::haLeft, 15},
    {"1.234,50 €", 500, 300, 120, 20}};
const std::vector<TMemoSpec> kPageTwo{{"Total", 100, 900, 200, 30, TfrxFormatKind::fkText, TfrxHAlign::haRight, 15}};

// The page as the preview draws it, at Scale.
QImage Drawn(TTableReport& Report, int Index, double Scale) {
  const QSize paper = Report.Pages.GetPageSize(Index);
  QImage image(qRound(paper.width() * Scale), qRound(paper.height() * Scale), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TPainterCanvas canvas(painter);
  Report.Pages.DrawPage(Index, canvas, Scale, Scale, 0, 0);
  return image;
}

// Exports to files named after Base in a temporary folder; failures raise.
struct TImageRun {
  QTemporaryDir Dir;
  QString Base = Dir.filePath("informe");

  bool Run(TTableReport& Report, TfrxCustomImageExport& Filter) {
    Filter.FileName = Base + Filter.DefaultExt;
    Filter.ShowDialog = false;
    Filter.ShowProgress = false;
    Report.Report.EngineOptions.NewSilentMode = simReThrow;
    return Export(Report.Pages, &Filter);
  }
  QString File(const QString& Suffix) const { return Base + Suffix; }
  QStringList Entries() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }
};

TEST(ImageExport, OneFilePerPageHoldsThePageAsDrawn) {
  struct TCase {
    std::function<std::unique_ptr<TfrxCustomImageExport>()> Make;
    int Resolution;
    // Reads the file back.
    std::function<QImage(const QByteArray&)> Decode;
  };
  const auto qtDecode = [](const QByteArray& Data) {
    return QImage::fromData(Data).convertToFormat(QImage::Format_RGB32);
  };
  const std::vector<TCase> cases{
      {[] { return std::make_unique<TfrxBMPExport>(); }, 96, qtDecode},
      {[] { return std::make_unique<TfrxBMPExport>(); }, 150, qtDecode},
      {[] { return std::make_unique<TfrxTIFFExport>(); }, 200,
       [](const QByteArray& Data) { return TiffImage(Data, TiffDirectories(Data).at(0)); }},
  };
  TTableReport report({kPageOne, kPageTwo});
  for (const TCase& c : cases) {
    const auto filter = c.Make();
    filter->Resolution = c.Resolution;
    TImageRun run;
    ASSERT_TRUE(run.Run(report, *filter));
    EXPECT_EQ(run.Entries(), (QStringList{"informe.1" + filter->DefaultExt, "informe.2" + filter->DefaultExt}));
    for (int page = 0; page < 2; ++page) {
      QFile file(run.File(QStringLiteral(".%1").arg(page + 1) + filter->DefaultExt));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QImage image = c.Decode(file.readAll());
      const QImage expected = Drawn(report, page, c.Resolution / 96.0);
      EXPECT_EQ(image.size(), expected.size()) << c.Resolution;
      EXPECT_TRUE(image == expected) << filter->ShortName().toStdString() << " page " << page + 1 << " at "
                                     << c.Resolution;
    }
  }
}

TEST(ImageExport, JpegAndGifPagesLookLikeTheDrawnPage) {
  TTableReport report({kPageOne});
  const QImage expected = Drawn(report, 0, 1);
  TfrxJPEGExport jpeg;
  TfrxGIFExport gif;
  for (TfrxCustomImageExport* filter : std::initializer_list<TfrxCustomImageExport*>{&jpeg, &gif}) {
    TImageRun run;
    ASSERT_TRUE(run.Run(report, *filter));
    const QImage image = QImage(run.File(".1" + filter->DefaultExt)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), expected.size()) << filter->ShortName().toStdString();
    // Dark where the page has ink, light where it has none (the frame's
    // corner and the paper far from any object).
    EXPECT_LT(qGray(image.pixel(40, 60)), 100) << filter->ShortName().toStdString();
    EXPECT_GT(qGray(image.pixel(700, 1000)), 230) << filter->ShortName().toStdString();
    double difference = 0;
    for (int y = 0; y < image.height(); y += 3)
      for (int x = 0; x < image.width(); x += 3)
        difference += std::abs(qGray(image.pixel(x, y)) - qGray(expected.pixel(x, y)));
    EXPECT_LT(difference / (image.width() / 3.0 * image.height() / 3.0), 2.0) << filter->ShortName().toStdString();
  }
  // The quality setting reaches the encoder.
  qint64 sizes[2] = {};
  for (int i = 0; i < 2; ++i) {
    TImageRun run;
    jpeg.JPEGQuality = i == 0 ? 20 : 95;
    ASSERT_TRUE(run.Run(report, jpeg));
    sizes[i] = QFileInfo(run.File(".1.jpg")).size();
  }
  EXPECT_LT(sizes[0], sizes[1]);
}

TEST(ImageExport, CombinedImageStacksPagesUpToItsLimit) {
  // Three A4 pages at 96 dpi: the width of the paper, three page heights.
  TTableReport report({kPageOne, kPageTwo, kPageOne});
  TfrxBMPExport bmp;
  bmp.SeparateFiles = false;
  TImageRun run;
  ASSERT_TRUE(run.Run(report, bmp));
  EXPECT_EQ(run.Entries(), QStringList{"informe.bmp"});
  const QImage combined(run.File(".bmp"));
  EXPECT_EQ(combined.size(), QSize(794, 3 * 1123));
  // Each page lies below the one before it.
  const QImage second = Drawn(report, 1, 1);
  EXPECT_TRUE(combined.copy(0, 1123, 794, 1123).convertToFormat(QImage::Format_RGB32) == second);

  // Nine narrow pages at 300 dpi would be 9 x 3508 pixels high; the page is
  // 38 pixels wide at 96 dpi.
  TTableReport tall(std::vector<std::vector<TMemoSpec>>(9, std::vector<TMemoSpec>{{"x", 0, 0, 20, 20}}), "Page1",
                    QSizeF(10, 297));
  bmp.Resolution = 300;
  TImageRun tallRun;
  ASSERT_TRUE(tallRun.Run(tall, bmp));
  EXPECT_EQ(QImage(tallRun.File(".bmp")).size(), QSize(qRound(38 * 300 / 96.0), 30000));
}

TEST(ImageExport, CropKeepsTheCoveredRectangle) {
  // Objects from (40, 60) to (620, 320): the image reaches one pixel beyond.
  TTableReport report({kPageOne});
  TfrxBMPExport bmp;
  bmp.CropImages = true;
  TImageRun run;
  ASSERT_TRUE(run.Run(report, bmp));
  const QImage cropped = QImage(run.File(".1.bmp")).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(cropped.size(), QSize(620 - 40 + 1, 320 - 60 + 1));
  EXPECT_TRUE(cropped == Drawn(report, 0, 1).copy(40, 60, cropped.width(), cropped.height()));

  // A page without objects has nothing to crop to and stays whole.
  TTableReport empty(std::vector<std::vector<TMemoSpec>>(1));
  TImageRun emptyRun;
  ASSERT_TRUE(emptyRun.Run(empty, bmp));
  EXPECT_EQ(QImage(emptyRun.File(".1.bmp")).size(), QSize(794, 1123));
}

TEST(ImageExport, MonochromeAndMultiImageTiff) {
  TTableReport report({kPageOne, kPageTwo, kPageOne});
  TfrxTIFFExport tiff;
  tiff.Monochrome = true;
  tiff.SeparateFiles = false;
  tiff.MultiImage = true;
  TImageRun run;
  ASSERT_TRUE(run.Run(report, tiff));
  QFile file(run.File(".tif"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  const auto dirs = TiffDirectories(data);
  // Paper-sized tiles of 795 x 1124 pixels over the 794 x 3369 image.
  ASSERT_EQ(dirs.size(), 3u);
  const int heights[] = {1124, 1124, 3369 - 2 * 1124};
  for (size_t i = 0; i < dirs.size(); ++i) {
    EXPECT_EQ(dirs[i].size(), 14u);
    EXPECT_EQ(dirs[i].at(262).second, 1u);
    EXPECT_EQ(dirs[i].at(258).second, 1u);
    EXPECT_EQ(dirs[i].at(256).second, 794u);
    EXPECT_EQ(dirs[i].at(257).second, quint32(heights[i]));
  }
  // Black and white only, and black where the page has its framed title.
  const QImage first = TiffImage(data, dirs[0]);
  EXPECT_EQ(first.pixel(40, 60), qRgb(0, 0, 0));
  EXPECT_EQ(first.pixel(700, 1000), qRgb(255, 255, 255));
}

TEST(ImageExport, FailuresLeaveNoFiles) {
  TTableReport report({kPageOne, kPageTwo});
  struct TCase {
    const char* Name;
    std::function<void(TfrxBMPExport&, TImageRun&)> Arrange;
    QString Message;
  };
  const std::vector<TCase> cases{
      {"too large", [](TfrxBMPExport& F, TImageRun&) { F.Resolution = 100000; }, "too large to export"},
      {"missing folder", [](TfrxBMPExport& F, TImageRun& R) { F.FileName = R.Dir.filePath("falta/informe.bmp"); },
       "does not exist or is not writable"},
      {"no page in range", [](TfrxBMPExport& F, TImageRun&) { F.PageNumbers = "7"; }, "selects none"},
      // The second page's file cannot be made: the first one goes too.
      {"second file", [](TfrxBMPExport&, TImageRun& R) { QDir(R.Dir.path()).mkdir("informe.2.bmp"); }, "informe.2.bmp"},
  };
  for (const TCase& c : cases) {
    TfrxBMPExport bmp;
    TImageRun run;
    bmp.FileName = run.Base + ".bmp";
    bmp.ShowDialog = bmp.ShowProgress = false;
    report.Report.EngineOptions.NewSilentMode = simReThrow;
    c.Arrange(bmp, run);
    const QStringList before = run.Entries();
    try {
      Export(report.Pages, &bmp);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(c.Message)) << c.Name << ": " << e.Message().toStdString();
    }
    EXPECT_EQ(run.Entries(), before) << c.Name;
  }
}

TEST(ImageExport, JpegFailureGoesToTheSilentModeAndTheExportGoesOn) {
  TTableReport report({kPageOne, kPageTwo});
  TfrxJPEGExport jpeg;
  TImageRun run;
  QDir(run.Dir.path()).mkdir("informe.1.jpg");
  jpeg.FileName = run.Base + ".jpg";
  jpeg.ShowDialog = jpeg.ShowProgress = false;
  report.Report.EngineOptions.NewSilentMode = simSilent;
  EXPECT_TRUE(Export(report.Pages, &jpeg));
  EXPECT_TRUE(QFileInfo(run.File(".2.jpg")).isFile());
}

}  // namespace
