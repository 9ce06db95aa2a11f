// The image files the command line writes, opened by Pillow, ImageMagick,
// the TIFF tools and gifsicle: every reader must see the size, depth and
// number of images we meant to write.

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "run_program.h"

namespace {

const QString kExamples = QStringLiteral(VISOR_EXAMPLES);

// The output of a program that must succeed.
QString Output(const QString& Program, const QStringList& Args) {
  const TRun run = RunProgram(Program, Args);
  EXPECT_EQ(run.Exit, 0) << Program.toStdString() << " " << Args.join(' ').toStdString() << ": "
                         << run.Out.toStdString();
  return run.Out;
}

// What every reader should find in one file.
struct TExpectedImage {
  QString File;
  int Width, Height;
  // Images in the file (TIFF pages).
  int Count = 1;
  bool OneBit = false;
};

struct TCase {
  QString Format, Example;
  QStringList Settings;
  std::vector<TExpectedImage> Images;
};

// Pillow: "width height mode frames" per file.
QString PillowLine(const QString& File) {
  const QString script = QStringLiteral(
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
      "print(im.size[0], im.size[1], im.mode, getattr(im, 'n_frames', 1))");
  // Debian's interpreter, which has Pillow, whatever else comes first in PATH.
  return Output("/usr/bin/python3", {"-c", script, File}).trimmed();
}

TEST(ImageInterop, ReadersSeeTheImagesWeWrote) {
  // Invoice: three A4 pages; listing: twenty.
  const std::vector<TCase> cases{
      {"bmp", "invoice", {}, {{"out.1.bmp", 794, 1123}, {"out.2.bmp", 794, 1123}, {"out.3.bmp", 794, 1123}}},
      {"bmp", "invoice", {"Monochrome=1", "--pages=2"}, {{"out.1.bmp", 794, 1123, 1, true}}},
      {"jpeg", "invoice", {"SeparateFiles=0", "Resolution=150"}, {{"out.jpg", 1241, qRound(3 * 1123 * 150 / 96.0)}}},
      {"tiff", "listing", {"SeparateFiles=0", "MultiImage=1", "Monochrome=1"}, {{"out.tif", 794, 1124, 20, true}}},
      {"tiff",
       "invoice",
       {"Resolution=200"},
       {{"out.1.tif", 1654, 2340}, {"out.2.tif", 1654, 2340}, {"out.3.tif", 1654, 2340}}},
      {"gif", "invoice", {"--pages=3"}, {{"out.1.gif", 794, 1123}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE((c.Format + " " + c.Example + " " + c.Settings.join(' ')).toStdString());
    QTemporaryDir dir;
    QStringList args{"export", c.Format, kExamples + "/" + c.Example + ".fp3", "-o", dir.filePath("out")};
    for (const QString& setting : c.Settings)
      args << (setting.startsWith("--") ? setting.split('=') : QStringList{"--set", setting});
    Output(VISOR_PROGRAM, args);
    QStringList expectedFiles;
    for (const TExpectedImage& image : c.Images) expectedFiles << image.File;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expectedFiles);

    for (const TExpectedImage& image : c.Images) {
      const QString file = dir.filePath(image.File);
      // Pillow reads a one-bit TIFF as mode "1", a one-bit BMP (black and
      // white in its colour table) and a GIF as palette "P".
      const QString mode = c.Format == "gif" || (image.OneBit && c.Format == "bmp") ? "P" : image.OneBit ? "1" : "RGB";
      EXPECT_EQ(
          PillowLine(file).toStdString(),
          QStringLiteral("%1 %2 %3 %4").arg(image.Width).arg(image.Height).arg(mode).arg(image.Count).toStdString());

      const QStringList identified =
          Output("identify", {"-format", "%w %h %z\\n", file}).split('\n', Qt::SkipEmptyParts);
      EXPECT_EQ(identified.size(), image.Count);
      // ImageMagick reports its own quantum for one-bit BMP files; the size
      // is what matters here.
      EXPECT_TRUE(identified.value(0).startsWith(QStringLiteral("%1 %2 ").arg(image.Width).arg(image.Height)))
          << identified.value(0).toStdString();

      if (c.Format == "tiff") {
        const QString info = Output("tiffinfo", {file});
        EXPECT_EQ(info.count("TIFF Directory at offset"), image.Count);
        EXPECT_TRUE(
            info.contains(QStringLiteral("Image Width: %1 Image Length: %2").arg(image.Width).arg(image.Height)));
        EXPECT_TRUE(info.contains(image.OneBit ? "Bits/Sample: 1" : "Bits/Sample: 8"));
        EXPECT_TRUE(info.contains(image.OneBit ? "min-is-black" : "RGB color"));
        EXPECT_FALSE(info.contains("Warning")) << info.toStdString();
      }
      if (c.Format == "gif") {
        const QString info = Output("gifsicle", {"--info", file});
        EXPECT_TRUE(info.contains(QStringLiteral("logical screen %1x%2").arg(image.Width).arg(image.Height)));
        EXPECT_TRUE(info.contains("1 image"));
        EXPECT_TRUE(info.contains("global color table [256]"));
      }
    }
  }
}

TEST(ImageInterop, CompressedTiffPagesReadAsTheUncompressedOnes) {
  // Pillow's and ImageMagick's digest of the pixels, and tiffinfo's
  // compression scheme, for a colour and a one-bit page in each way.
  const QString pillowDigest = QStringLiteral(
      "import sys, hashlib\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
      "print(hashlib.sha256(im.convert('RGB').tobytes()).hexdigest())");
  const struct {
    const char* Compression;
    const char* Scheme;
  } ways[] = {{"None", "Compression Scheme: None"},
              {"PackBits", "Compression Scheme: PackBits"},
              {"Deflate", "Compression Scheme: AdobeDeflate"}};
  for (const QString monochrome : {"0", "1"}) {
    QString pillowFirst, magickFirst;
    for (const auto& way : ways) {
      SCOPED_TRACE(QStringLiteral("%1 Monochrome=%2").arg(way.Compression, monochrome).toStdString());
      QTemporaryDir dir;
      const QString out = dir.filePath("page.tif");
      Output(VISOR_PROGRAM,
             {"export", "tiff", kExamples + "/invoice.fp3", "--pages", "1", "--set", "SeparateFiles=0", "--set",
              QStringLiteral("Compression=%1").arg(way.Compression), "--set", "Monochrome=" + monochrome, "-o", out});
      const QString info = Output("tiffinfo", {out});
      EXPECT_TRUE(info.contains(way.Scheme)) << info.toStdString();
      EXPECT_FALSE(info.contains("Warning")) << info.toStdString();
      const QString pillow = Output("/usr/bin/python3", {"-c", pillowDigest, out}).trimmed();
      const QString magick = Output("identify", {"-format", "%#", out}).trimmed();
      if (pillowFirst.isEmpty()) {
        pillowFirst = pillow;
        magickFirst = magick;
      }
      EXPECT_EQ(pillow, pillowFirst);
      EXPECT_EQ(magick, magickFirst);
      EXPECT_EQ(pillow.size(), 64);
    }
  }
}

}  // namespace
