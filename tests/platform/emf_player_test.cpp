/*
 * Tests the EMF player by building enhanced metafiles byte by byte with TEmfBuilder and playing
 * them onto a logging canvas or a real painter canvas. The destination is twice the picture frame,
 * so every expected coordinate is the metafile coordinate doubled and shifted by the destination's
 * top-left corner. Played and Drawn strip the player's own clip save, intersect and restore,
 * leaving only the figure calls to compare. Further cases cover mapping modes, bitmaps and damaged
 * or unknown records, which must end playback without breaking the clip stack.
 */
#include "platform/emf_player.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QtEndian>

#include "platform/emf_log_canvas.h"
#include "platform/emf_reader.h"
#include "platform/painter_canvas.h"

namespace {

// Builds an enhanced metafile record by record. The header makes the
// picture frame 100 x 50 reference pixels (a reference device of 10 pixels
// per millimetre).
class TEmfBuilder {
 public:
  TEmfBuilder() {
    // The frame is 1000 x 500 hundredths of a millimetre, and the reference device is 1000 pixels
    // over 100 millimetres, so the picture is 100 x 50 reference pixels.
    Record(EMR_HEADER, {0, 0, 99, 49, 0, 0, 1000, 500, 0x464D4520, 0x10000, 0, 0, 0, 0, 0, 0, 1000, 1000, 100, 100});
  }
  TEmfBuilder& Record(quint32 Type, std::initializer_list<qint32> Values) {
    QByteArray Params;
    for (qint32 V : Values) Params += Int(V);
    return Raw(Type, Params);
  }
  TEmfBuilder& Raw(quint32 Type, const QByteArray& Params, int Size = -1) {
    // Each record is type, byte size and parameters; the size counts the 8 header bytes unless
    // Size overrides it, which lets a case write a size that disagrees with the data.
    FBytes += Int(qint32(Type)) + Int(Size < 0 ? qint32(8 + Params.size()) : Size) + Params;
    return *this;
  }
  // Points of 16 bits: bounds, count, points.
  TEmfBuilder& Poly16(quint32 Type, std::initializer_list<QPoint> Points) {
    // Four zero bounds, then the point count, then each point as two little-endian 16-bit halves,
    // x first.
    QByteArray Params = Int(0) + Int(0) + Int(0) + Int(0) + Int(qint32(Points.size()));
    for (QPoint P : Points) Params += Short(qint16(P.x())) + Short(qint16(P.y()));
    return Raw(Type, Params);
  }
  // Text with advances at (X, Y).
  TEmfBuilder& Text(int X, int Y, const QString& Text, const std::vector<int>& Dx) {
    // The string starts after the 8-byte record header, 7 ints (bounds, graphics mode and the two
    // scales) and the 10-int text block, which is where Chars is appended.
    const qint32 TextAt = 8 + 28 + 40;
    QByteArray Chars;
    for (QChar C : Text) Chars += Short(qint16(C.unicode()));
    while (Chars.size() % 4) Chars += '\0';
    QByteArray Params = Int(0) + Int(0) + Int(0) + Int(0) + Int(1) + Int(0) + Int(0);
    Params += Int(X) + Int(Y) + Int(qint32(Text.size())) + Int(TextAt) + Int(0) + Int(0) + Int(0) + Int(0) + Int(0);
    // The advance offset points just past the padded characters; with Dx empty it points at the
    // record's end, which the damaged-record test relies on.
    Params += Int(TextAt + qint32(Chars.size())) + Chars;
    for (int D : Dx) Params += Int(D);
    return Raw(EMR_EXTTEXTOUTW, Params);
  }
  // A font of the given height and face name into object slot Index.
  TEmfBuilder& Font(qint32 Index, qint32 Height, const QString& Name) {
    QByteArray Params = Int(Index) + Int(Height) + Int(0) + Int(0) + Int(0) + Int(400) + Int(0) + Int(0);
    // The face name field is 64 zero bytes, 32 UTF-16 units, so a shorter name ends at its first
    // zero unit.
    QByteArray Face(64, '\0');
    for (qsizetype I = 0; I < Name.size(); ++I) qToLittleEndian(Name[I].unicode(), Face.data() + 2 * I);
    return Raw(EMR_EXTCREATEFONTINDIRECTW, Params + Face);
  }
  // Appends an end record of 20 bytes with no palette entries, so Bytes() gives a finished
  // metafile while Unfinished() gives one without an end.
  QByteArray Bytes() const { return FBytes + Int(EMR_EOF) + Int(20) + Int(0) + Int(16) + Int(20); }
  QByteArray Unfinished() const { return FBytes; }

  static QByteArray Int(qint32 V) {
    QByteArray B(4, '\0');
    qToLittleEndian(V, B.data());
    return B;
  }
  static QByteArray Short(qint16 V) {
    QByteArray B(2, '\0');
    qToLittleEndian(V, B.data());
    return B;
  }

 private:
  QByteArray FBytes;
};

// A picture point (x, y) lands at (10 + 2x, 20 + 2y), so the metafile rectangle 5,5,25,15 becomes
// 20,30,60,50.
const TRect kDest{10, 20, 210, 120};  // twice the picture frame

std::vector<std::string> Played(const QByteArray& Metafile, bool* Intact = nullptr) {
  TLogCanvas Target;
  TEmfPlayer Player(Target, kDest);
  const bool Result = Player.Play(Metafile);
  if (Intact) *Intact = Result;
  // Every case, damaged ones included, must leave no clip behind, so the player has to undo its
  // own clip and any SaveDC clips.
  EXPECT_FALSE(Target.ClipRect().has_value()) << "the clip is restored";
  return Target.Log;
}

// The drawing calls between the player's own clip to the destination and
// its restore.
std::vector<std::string> Drawn(const std::vector<std::string>& Log) {
  // A log of fewer than 3 lines has no drawing between the player's save, intersect and restore,
  // so it counts as nothing drawn.
  if (Log.size() < 3) return {};
  return std::vector<std::string>(Log.begin() + 2, Log.end() - 1);
}

}  // namespace

TEST(EmfPlayerTest, DrawsFiguresLinesAndTextStretchedIntoTheDestination) {
  TEmfBuilder Emf;
  Emf.Record(EMR_CREATEPEN, {1, 0, 0, 0, 0x0000FF})
      .Record(EMR_SELECTOBJECT, {1})
      .Record(EMR_CREATEBRUSHINDIRECT, {2, 0, 0xFF0000, 0})
      .Record(EMR_SELECTOBJECT, {2})
      .Record(EMR_RECTANGLE, {5, 5, 25, 15})
      .Record(EMR_MOVETOEX, {0, 0})
      .Record(EMR_LINETO, {50, 25})
      .Poly16(EMR_POLYGON16, {{0, 0}, {10, 0}, {10, 10}})
      .Record(EMR_ELLIPSE, {40, 10, 60, 20})
      .Record(EMR_ROUNDRECT, {0, 0, 20, 10, 4, 6})
      .Record(EMR_POLYLINE, {0, 0, 0, 0, 2, 0, 0, 10, 10})
      // Two figures of 3 and 2 points, each point two 16-bit halves (x low).
      .Record(EMR_POLYPOLYGON16, {0, 0, 0, 0, 2, 5, 3, 2, 0, 10, 10 << 16, 20 | 20 << 16, 30 | 20 << 16})
      .Font(3, -10, "Tahoma")
      .Record(EMR_SELECTOBJECT, {3})
      .Record(EMR_SETTEXTCOLOR, {0x00FF00})
      .Record(EMR_SETBKMODE, {1})
      .Text(20, 30, "Hi", {5, 6});
  bool Intact = false;
  // Intact starts false so that a true result proves Play reported an intact playback.
  const std::vector<std::string> Log = Played(Emf.Bytes(), &Intact);
  EXPECT_TRUE(Intact);
  ASSERT_GE(Log.size(), 3u);
  EXPECT_EQ(Log[0], "SaveClip");
  EXPECT_EQ(Log[1], "IntersectClipRect 10,20,210,120");
  EXPECT_EQ(Log.back(), "RestoreClip");
  // The line from (0, 0) to (50, 25) maps to 10,20 110,70; the round-rect corner 4 x 6 doubles to
  // 8x12; text at (20, 30) with height -10 and advances 5, 6 maps to 50,80, -20 and 10 12.
  const std::vector<std::string> Want = {
      "Rectangle 20,30,60,50 pen=0000FF brush=FF0000",
      "Polyline 10,20 110,70 pen=0000FF brush=FF0000",
      "Polygon 10,20 30,20 30,40 pen=0000FF brush=FF0000",
      "Ellipse 90,40,130,60",
      "RoundRect 10,20,50,40 8x12",
      "Polyline 10,20 30,40 pen=0000FF brush=FF0000",
      "Polygon 10,20 30,20 10,40 pen=0000FF brush=FF0000",
      "Polygon 50,60 70,60 pen=0000FF brush=FF0000",
      "TextOut 50,80 Hi Tahoma -20 10 12",
  };
  EXPECT_EQ(Drawn(Log), Want);
}

TEST(EmfPlayerTest, MappingModesAndTheWorldTransformPlaceTheDrawing) {
  const struct {
    const char* Name;
    std::vector<std::pair<quint32, std::vector<qint32>>> Setup;
    // Each case only sets up the mapping; the same logical box 10,10,20,20 is drawn last and its
    // placed rectangle is compared.
    std::string Rectangle;  // of the logical box 10,10,20,20
  } Cases[] = {
      {"text mode ignores extents", {{EMR_SETWINDOWEXTEX, {200, 100}}}, "Rectangle 30,40,50,60"},
      {"anisotropic halves",
       {{EMR_SETMAPMODE, {8}}, {EMR_SETWINDOWEXTEX, {200, 100}}, {EMR_SETVIEWPORTEXTEX, {100, 50}}},
       "Rectangle 20,30,30,40"},
      {"window origin", {{EMR_SETWINDOWORGEX, {10, 5}}}, "Rectangle 10,30,30,50"},
      {"viewport origin", {{EMR_SETVIEWPORTORGEX, {5, 0}}}, "Rectangle 40,40,60,60"},
      // Scale 2 then move by (1, 2), as floats.
      {"world transform",
       {{EMR_SETWORLDTRANSFORM, {0x40000000, 0, 0, 0x40000000, 0x3F800000, 0x40000000}}},
       "Rectangle 52,64,92,104"},
      {"transform undone by RestoreDC",
       {{EMR_SAVEDC, {}}, {EMR_SETWINDOWORGEX, {10, 5}}, {EMR_RESTOREDC, {-1}}},
       "Rectangle 30,40,50,60"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TEmfBuilder Emf;
    for (const auto& [Type, Values] : Case.Setup) {
      QByteArray Params;
      for (qint32 V : Values) Params += TEmfBuilder::Int(V);
      Emf.Raw(Type, Params);
    }
    Emf.Record(EMR_RECTANGLE, {10, 10, 20, 20});
    std::vector<std::string> Log = Drawn(Played(Emf.Bytes()));
    // Clip lines are removed because SaveDC and RestoreDC cases add their own clip calls around
    // the drawing.
    std::erase_if(Log, [](const std::string& Line) { return Line.find("Clip") != std::string::npos; });
    ASSERT_EQ(Log.size(), 1u);
    // Only the text before " pen" is compared, so the case checks placement and not colours.
    EXPECT_EQ(Log[0].substr(0, Log[0].find(" pen")), Case.Rectangle);
  }
}

TEST(EmfPlayerTest, StretchDIBitsDrawsTheSourcePartOfItsBitmap) {
  // A 2 x 1 bitmap of 24 bits: blue, then red; the source is its right pixel.
  QByteArray Info = TEmfBuilder::Int(40) + TEmfBuilder::Int(2) + TEmfBuilder::Int(1);
  Info += TEmfBuilder::Short(1) + TEmfBuilder::Short(24) + QByteArray(24, '\0');
  const QByteArray Bits("\xFF\x00\x00\x00\x00\xFF\x00\x00", 8);
  // The bitmap info starts after the 8-byte header and the 18 ints of fixed parameters, 72 bytes.
  const qint32 InfoAt = 8 + 72;
  QByteArray Params;
  // The destination is 50,0 at 10 x 5 and the source is the 1 x 1 block at (1, 0); the destination
  // maps to 110,20,130,30.
  for (qint32 V : {0, 0, 0, 0, 50, 0, 1, 0, 1, 1, InfoAt, qint32(Info.size()), InfoAt + qint32(Info.size()),
                   qint32(Bits.size()), 0, 0x00CC0020, 10, 5})
    Params += TEmfBuilder::Int(V);
  TEmfBuilder Emf;
  Emf.Raw(EMR_STRETCHDIBITS, Params + Info + Bits);
  TLogCanvas Target;
  EXPECT_TRUE(TEmfPlayer(Target, kDest).Play(Emf.Bytes()));
  EXPECT_EQ(Drawn(Target.Log), std::vector<std::string>{"StretchDraw 110,20,130,30"});
  ASSERT_EQ(Target.LastImage.size(), QSize(1, 1));
  // Only the source pixel reaches the canvas, and its colour is read as red in RGB order.
  EXPECT_EQ(Target.LastImage.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
}

TEST(EmfPlayerTest, UnknownRecordsAreSkippedAndDamagedOnesEndThePlayback) {
  const QByteArray Rectangle = TEmfBuilder().Record(EMR_RECTANGLE, {0, 0, 10, 10}).Bytes();
  // Defaults of black pen and white brush apply here, as none is selected.
  const std::string Drawing = "Rectangle 10,20,30,40 pen=000000 brush=FFFFFF";
  const struct {
    const char* Name;
    QByteArray Metafile;
    bool Intact;
    std::vector<std::string> Drawn;
  } Cases[] = {
      {"unknown record",
       TEmfBuilder().Raw(4000, QByteArray(12, '\x55')).Record(EMR_RECTANGLE, {0, 0, 10, 10}).Bytes(),
       true,
       {Drawing}},
      {"record too short for its type",
       TEmfBuilder()
           .Record(EMR_RECTANGLE, {0, 0, 10, 10})
           .Record(EMR_RECTANGLE, {0, 0})
           .Record(EMR_RECTANGLE, {0, 0, 10, 10})
           .Bytes(),
       false,
       {Drawing}},
      {"record size past the data",
       TEmfBuilder().Record(EMR_RECTANGLE, {0, 0, 10, 10}).Raw(EMR_RECTANGLE, QByteArray(16, '\0'), 4000).Bytes(),
       false,
       {Drawing}},
      {"record size not a multiple of 4",
       TEmfBuilder().Raw(EMR_RECTANGLE, QByteArray(16, '\0'), 22).Record(EMR_RECTANGLE, {0, 0, 10, 10}).Bytes(),
       false,
       {}},
      {"polygon counting more points than it holds",
       TEmfBuilder().Record(EMR_POLYGON16, {0, 0, 0, 0, 1000, 0}).Bytes(),
       false,
       {}},
      {"text past its record", TEmfBuilder().Text(0, 0, "abc", {}).Record(EMR_SETBKMODE, {}).Bytes(), false, {}},
      {"no end record", TEmfBuilder().Record(EMR_RECTANGLE, {0, 0, 10, 10}).Unfinished(), true, {Drawing}},
      {"more RestoreDC than SaveDC",
       TEmfBuilder().Record(EMR_SAVEDC, {}).Record(EMR_RESTOREDC, {-5}).Record(EMR_RECTANGLE, {0, 0, 10, 10}).Bytes(),
       true,
       {"SaveClip", Drawing}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Intact starts opposite to the expected result, so each case proves Play set it.
    bool Intact = !Case.Intact;
    const std::vector<std::string> Log = Played(Case.Metafile, &Intact);
    EXPECT_EQ(Intact, Case.Intact);
    std::vector<std::string> Seen = Drawn(Log);
    // Restore lines vary with the number of saves, so only the other calls are compared.
    std::erase_if(Seen, [](const std::string& Line) { return Line == "RestoreClip"; });
    EXPECT_EQ(Seen, Case.Drawn);
  }
  // Not a metafile at all: nothing is drawn.
  bool Intact = true;
  // Dropping the first 8 bytes removes the header record's type and size, so the data is not a
  // metafile and not even the player's clip save appears.
  EXPECT_TRUE(Played(Rectangle.mid(8), &Intact).empty());
  EXPECT_FALSE(Intact);
}

TEST(EmfPlayerTest, PlaysOntoAnImageClippedToTheDestination) {
  // Red fill without outline; the second rectangle runs past the picture.
  TEmfBuilder Emf;
  Emf.Record(EMR_SELECTOBJECT, {qint32(0x80000008)})
      .Record(EMR_CREATEBRUSHINDIRECT, {1, 0, 0x0000FF, 0})
      .Record(EMR_SELECTOBJECT, {1})
      .Record(EMR_RECTANGLE, {10, 10, 30, 20})
      .Record(EMR_RECTANGLE, {90, 40, 200, 200});
  QImage Image(120, 70, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    QPainter Painter(&Image);
    TPainterCanvas Target(Painter);
    // The destination is the picture's own size, so metafile coordinates are only shifted by 10:
    // the first rectangle fills 20,20 up to but not including 39,29, one pixel less as fills
    // without a pen are.
    EXPECT_TRUE(TEmfPlayer(Target, TRect{10, 10, 110, 60}).Play(Emf.Bytes()));
  }
  const QRgb Red = qRgb(255, 0, 0), White = qRgb(255, 255, 255);
  const struct {
    int X, Y;
    QRgb Color;
  } Pixels[] = {
      {20, 20, Red},    {38, 28, Red},    {39, 20, White},  {19, 20, White},  // first rectangle, fill only
      {100, 50, Red},   {109, 59, Red},                                       // second, up to the clip
      {110, 59, White}, {109, 60, White}, {115, 65, White},
  };
  for (const auto& P : Pixels) EXPECT_EQ(Image.pixel(P.X, P.Y), P.Color) << P.X << "," << P.Y;
}
