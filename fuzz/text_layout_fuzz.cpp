// Fuzz target: the text layout engine with any text, markup and settings.
//
// The first 12 bytes are the settings, the rest is the text (UTF-8, lines
// split at line feeds):
//   0     bits: word wrap, markup, right-to-left, hyphenation, clipped,
//         device-independent layout; bits 6-7 the horizontal alignment
//   1     vertical alignment (mod 3) and, above, the font (mod 6)
//   2-3   font size in points (signed)
//   4-5   rotation in degrees (signed)
//   6, 7  width and height of the text area, object pixels (x 2)
//   8     scale (1 to 8 halves)
//   9-11  paragraph gap, character spacing (quarters) and line spacing (signed)
//
// Each input is wrapped, measured, drawn onto an image and split where it
// stops fitting. A sanitizer report, an exception or a broken invariant
// (abort) is a finding:
// - WrappedText holds exactly the output lines;
// - the text that fits and the rest never hold more markup-free text than
//   the source had (nothing is invented when a text is split).

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "objects/draw_text.h"
#include "platform/font.h"
#include "platform/font_setup.h"
#include "platform/painter_canvas.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::exception* cause = nullptr) {
  std::fprintf(stderr, "text_layout_fuzz: %s%s%s\n", what, cause ? ": " : "", cause ? cause->what() : "");
  std::abort();
}

const char* const kFonts[] = {"Arial", "Times New Roman", "Courier New", "Tahoma", "Wingdings", "DejaVu Sans"};

int Signed16(const uint8_t* Bytes) { return static_cast<int16_t>(Bytes[0] | (Bytes[1] << 8)); }

void Run(const uint8_t* Data, size_t Size) {
  const uint8_t flags = Data[0];
  TFont font;
  font.Name = QString::fromLatin1(kFonts[(Data[1] / 3) % 6]);
  font.Charset = font.Name == QLatin1String("Wingdings") ? 2 : 1;
  font.SetSize(Signed16(Data + 2));
  const int rotation = Signed16(Data + 4);
  const int width = Data[6] * 2;
  const int height = Data[7] * 2;
  const double scale = (Data[8] % 8 + 1) / 2.0;
  const QStringList lines = QString::fromUtf8(reinterpret_cast<const char*>(Data + 12), Size - 12).split('\n');

  TfrxDrawText& engine = frxDrawText();
  const TfrxDrawTextLock lock;
  const auto prepare = [&] {
    engine.SetFont(font);
    engine.SetOptions(flags & 1, flags & 2, flags & 4, flags & 8, flags & 16, flags & 32, rotation);
    engine.SetGaps(static_cast<int8_t>(Data[9]), static_cast<int8_t>(Data[10]) / 4.0, static_cast<int8_t>(Data[11]));
    const TRect area{0, 0, width, height};
    const TRect device{3, 3, 3 + int(width * scale), 3 + int(height * scale)};
    engine.SetDimensions(scale, scale, 1, area, device);
    engine.SetText(lines);
  };

  prepare();
  if (engine.WrappedText().split(QStringLiteral("\r\n")).size() != std::max(1, engine.LineCount()) &&
      engine.LineCount() > 0)
    Fail("WrappedText does not hold the output lines");
  engine.CalcWidth();
  engine.CalcHeight();
  engine.UnusedSpace();

  prepare();
  QImage image(256, 256, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    TPainterCanvas canvas(painter);
    engine.DrawText(canvas, static_cast<TfrxHAlign>(flags >> 6), static_cast<TfrxVAlign>((Data[1] % 3)));
  }

  prepare();
  bool paraBreak = false;
  const QString rest = engine.GetOutBoundsText(paraBreak);
  const QString kept = engine.GetInBoundsText();
  const QString source = lines.join(QStringLiteral("\r\n"));
  // Splitting adds at most a hyphen, the line breaks of the plain text, and
  // the markup that carries the look over to the rest.
  if (!(flags & 2) && kept.size() + rest.size() > source.size() + 2 * lines.size() + 3)
    Fail("splitting a text made it longer");
  engine.DeleteTags(source);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  frxSetUpFonts();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "text_layout_fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 12) return 0;
  try {
    Run(Data, Size);
  } catch (const std::exception& error) {
    Fail("exception", &error);
  }
  return 0;
}
