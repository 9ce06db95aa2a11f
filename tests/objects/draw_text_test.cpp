#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

#include "objects/draw_text.h"
#include "objects/hyphenation.h"
#include "platform/canvas_test_fonts.h"
#include "platform/font.h"
#include "platform/recording_canvas.h"

namespace {

// Liberation Mono gives every character the same advance: 1229/2048 of the
// em, so 50 layout units (1/600 inch) at 10 points (83 units per em).
constexpr int kMonoAdvance = 50;
// Layout units per object pixel.
constexpr double K = 6.25;

// The object width, in pixels, that holds exactly Chars monospaced characters.
int WidthFor(int Chars) { return static_cast<int>(std::ceil(Chars * kMonoAdvance / K)); }

struct TEngineSetup {
  QString FontName = QStringLiteral("Liberation Mono");
  int FontSize = 10;
  int FontStyle = 0;
  int Width = 100;
  int Height = 100;
  bool WordWrap = true;
  bool Tags = false;
  bool RTL = false;
  bool WordBreak = false;
  bool Wysiwyg = true;
  int Rotation = 0;
  double ParagraphGap = 0;
  double CharSpacing = 0;
  double LineSpacing = 2;
  double Scale = 1;
  QPoint Origin{0, 0};
};

class DrawTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureFontDatabase(); }

  TfrxDrawText& Prepare(const TEngineSetup& Setup, const QStringList& Lines) {
    TFont Font;
    Font.Name = Setup.FontName;
    Font.SetSize(Setup.FontSize);
    Font.Style = Setup.FontStyle;
    TfrxDrawText& Engine = *FEngine;
    Engine.SetFont(Font);
    Engine.SetOptions(Setup.WordWrap, Setup.Tags, Setup.RTL, Setup.WordBreak, true, Setup.Wysiwyg, Setup.Rotation);
    Engine.SetGaps(Setup.ParagraphGap, Setup.CharSpacing, Setup.LineSpacing);
    const TRect Object{0, 0, Setup.Width, Setup.Height};
    const TRect Device{Setup.Origin.x(), Setup.Origin.y(),
                       Setup.Origin.x() + static_cast<int>(std::lrint(Setup.Width * Setup.Scale)),
                       Setup.Origin.y() + static_cast<int>(std::lrint(Setup.Height * Setup.Scale))};
    Engine.SetDimensions(Setup.Scale, Setup.Scale, 1, Object, Device);
    Engine.SetText(Lines);
    return Engine;
  }

  QStringList Wrapped(const TEngineSetup& Setup, const QStringList& Lines) {
    return Prepare(Setup, Lines).WrappedText().split(QStringLiteral("\r\n"));
  }

  // The texts put out when drawing, in order.
  std::vector<TTextRecord> Drawn(const TEngineSetup& Setup, const QStringList& Lines,
                                 TfrxHAlign HAlign = TfrxHAlign::haLeft, TfrxVAlign VAlign = TfrxVAlign::vaTop) {
    TRecordingCanvas Recording;
    Prepare(Setup, Lines).DrawText(Recording, HAlign, VAlign);
    std::vector<TTextRecord> Texts;
    for (const TCanvasRecord& Record : Recording.Records())
      if (const auto* Text = std::get_if<TTextRecord>(&Record)) Texts.push_back(*Text);
    return Texts;
  }

  std::unique_ptr<TfrxDrawText> FEngine = std::make_unique<TfrxDrawText>();
};

int Sum(const std::vector<int>& Values) {
  int Total = 0;
  for (int V : Values) Total += V;
  return Total;
}

}  // namespace

// --- markup ---

TEST_F(DrawTextTest, MarkupIsRemovedAndEachCharacterKeepsItsLook) {
  TEngineSetup Setup;
  Setup.Tags = true;
  Setup.FontSize = 12;
  Setup.Width = 1000;
  struct TCase {
    QString Source;
    QString Plain;
    int Index;  // character to look at
    int Position;
    int Style;
    TColor Color;
    int Size;
    int AddY;
  };
  const TCase Cases[] = {
      {"<b>Hola</b> mundo", "Hola mundo", 0, 4, fsBold, clBlack, 12, 0},
      // The removed tags still count in the positions.
      {"<b>Hola</b> mundo", "Hola mundo", 5, 13, 0, clBlack, 12, 0},
      {"H<sub>2</sub>O", "H2O", 1, 7, 0, clBlack, 8, 1},
      {"x<sup>2</sup>", "x2", 1, 7, 0, clBlack, 8, 0},
      {"<font color=\"#FF0000\">rojo</font>", "rojo", 0, 23, 0, 0x0000FF, 12, 0},
      {"<font color=red>rojo", "rojo", 0, 17, 0, 0x0000FF, 12, 0},
      {"<font color=Navy>a</font>b", "ab", 1, 26, 0, clBlack, 12, 0},
      {"<I><U>a</U></I>", "a", 0, 7, fsItalic | fsUnderline, clBlack, 12, 0},
      {"<strike>x</strike>", "x", 0, 9, fsStrikeOut, clBlack, 12, 0},
      // Unknown three-letter tags vanish; two letters stay as text.
      {"<sip>a", "a", 0, 6, 0, clBlack, 12, 0},
      {"<ab>a", "<ab>a", 4, 5, 0, clBlack, 12, 0},
      // A quoted colour name is no colour: the whole tag stays.
      {"<font color=\"red\">a", "<font color=\"red\">a", 18, 19, 0, clBlack, 12, 0},
      {"<font color=\"#GG0000\">a", "<font color=\"#GG0000\">a", 0, 1, 0, clBlack, 12, 0},
      {"<font color=\"#00000000FF0000\">a", "a", 0, 31, 0, 0x0000FF, 12, 0},
      // A colour tag ends at the first '>' after its '='; one that names no
      // colour stays text, even when a later tag shares its '='.
      {"<font color=<font color=red>x", "<font color=x", 12, 29, 0, 0x0000FF, 12, 0},
      {"<font color<font color=red>x", "x", 0, 28, 0, 0x0000FF, 12, 0},
      // Markup only: one space.
      {"<b></b>", " ", 0, 8, 0, clBlack, 12, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Source.toStdString());
    TfrxDrawText& Engine = Prepare(Setup, {Case.Source});
    ASSERT_EQ(Engine.LineCount(), 1);
    EXPECT_EQ(Engine.Line(0), Case.Plain);
    const TfrxHTMLTag& Tag = Engine.HTMLTags()[0][Case.Index];
    EXPECT_EQ(Tag.Position, Case.Position);
    EXPECT_EQ(Tag.Style, Case.Style);
    EXPECT_EQ(Tag.Color, Case.Color);
    EXPECT_EQ(Tag.Size, Case.Size);
    EXPECT_EQ(Tag.AddY, Case.AddY);
    EXPECT_EQ(Tag.Small, Case.Size != 12);
  }
}

TEST_F(DrawTextTest, MarkupStaysTextWhenNotAllowed) {
  TEngineSetup Setup;
  Setup.Width = 1000;
  TfrxDrawText& Engine = Prepare(Setup, {"<b>a</b>"});
  EXPECT_EQ(Engine.Line(0), "<b>a</b>");
  EXPECT_EQ(Engine.HTMLTags()[0][3].Style, 0);
  EXPECT_EQ(Engine.DeleteTags("<b>a</b>"), "<b>a</b>");
}

TEST_F(DrawTextTest, DeleteTagsRemovesMarkup) {
  TEngineSetup Setup;
  Setup.Tags = true;
  EXPECT_EQ(Prepare(Setup, {}).DeleteTags("<b>uno</b> <font color=red>dos</font>"), "uno dos");
}

// --- wrapping ---

TEST_F(DrawTextTest, LinesBreakWhereTheRulesSay) {
  struct TCase {
    const char* Name;
    QStringList Source;
    int Chars;  // line width in monospaced characters
    bool Tags;
    bool WordBreak;
    double ParagraphGap;
    QStringList Expected;
  };
  const QString Word6 = QString::fromUtf8("ÁÀÁÀÁÀ");
  const TCase Cases[] = {
      {"at the last space that fits", {"aaa bbb ccc"}, 7, false, false, 0, {"aaa bbb", "ccc"}},
      {"a space that does not fit breaks there", {"aaa bbb ccc"}, 3, false, false, 0, {"aaa", "bbb", "ccc"}},
      {"a long word is cut where it stops fitting", {"abcdefghij"}, 4, false, false, 0, {"abcd", "efgh", "ij"}},
      {"a character wider than the line stands alone", {"abc"}, 0, false, false, 0, {"a", "b", "c"}},
      {"spaces inside nowrap never break", {"aaa <nowrap>bbb ccc</nowrap>"}, 9, true, false, 0, {"aaa", "bbb ccc"}},
      {"without nowrap the same text breaks later", {"aaa bbb ccc"}, 9, true, false, 0, {"aaa bbb", "ccc"}},
      {"each source line is a paragraph", {"aa bb", "", "cc"}, 10, false, false, 0, {"aa bb", " ", "cc"}},
      // 20 pixels of indent = 125 units, less than three characters.
      {"the first line wraps earlier by the indent", {"aaa bbb ccc ddd"}, 11, false, false, 20, {"aaa bbb", "ccc ddd"}},
      {"no wrap without WordWrap in the words", {"aaaa bbbb"}, 4, false, true, 0, {"aaaa", "bbbb"}},
      {"a word breaks at a syllable before a hyphen", {Word6}, 5, false, true, 0, {"ÁÀÁÀ-", "ÁÀ"}},
      {"after a space the next word's syllable joins the line", {"x " + Word6}, 5, false, true, 0, {"x ÁÀ-", "ÁÀÁÀ"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TEngineSetup Setup;
    Setup.Width = Case.Chars == 0 ? 1 : WidthFor(Case.Chars);
    Setup.Tags = Case.Tags;
    Setup.WordBreak = Case.WordBreak;
    Setup.ParagraphGap = Case.ParagraphGap;
    QStringList Expected;
    for (const QString& Line : Case.Expected) Expected << QString::fromUtf8(Line.toUtf8());
    EXPECT_EQ(Wrapped(Setup, Case.Source), Expected);
  }
}

TEST_F(DrawTextTest, WrappedLinesCarryParagraphFlags) {
  TEngineSetup Setup;
  Setup.Width = WidthFor(3);
  TfrxDrawText& Engine = Prepare(Setup, {"aaa bbb ccc", "ddd"});
  ASSERT_EQ(Engine.LineCount(), 4);
  EXPECT_EQ(Engine.LineFlags(0), TfrxDrawText::ParagraphStart);
  EXPECT_EQ(Engine.LineFlags(1), 0);
  EXPECT_EQ(Engine.LineFlags(2), TfrxDrawText::ParagraphEnd);
  EXPECT_EQ(Engine.LineFlags(3), TfrxDrawText::ParagraphStart | TfrxDrawText::ParagraphEnd);
  Engine.SetParaBreaks(true, true);
  EXPECT_EQ(Engine.LineFlags(0), 0);
  EXPECT_EQ(Engine.LineFlags(3), TfrxDrawText::ParagraphStart);
}

TEST_F(DrawTextTest, ProportionalTextBreaksByItsGlyphWidths) {
  // Liberation Sans has Arial's advances: "i" 455 and "W" 1933 of 2048 per
  // em, so at 10 points (83 units per em) 18.4 and 78.3 units.
  TEngineSetup Setup;
  Setup.FontName = QStringLiteral("Liberation Sans");
  Setup.Width = 40;  // 250 units: thirteen "i" or three "W"
  EXPECT_EQ(Wrapped(Setup, {"iiiiiiiiiiiiii"}), QStringList({"iiiiiiiiiiiii", "i"}));
  EXPECT_EQ(Wrapped(Setup, {"WWWW"}), QStringList({"WWW", "W"}));
}

TEST_F(DrawTextTest, LinesLongerThanTheOldBufferWrap) {
  TEngineSetup Setup;
  Setup.Width = WidthFor(100);
  const QString Long = QString(40000, QLatin1Char('a'));
  TfrxDrawText& Engine = Prepare(Setup, {Long});
  EXPECT_EQ(Engine.LineCount(), 400);
  Setup.WordWrap = false;
  TRecordingCanvas Recording;
  Prepare(Setup, {Long}).DrawText(Recording, TfrxHAlign::haBlock, TfrxVAlign::vaTop);
  EXPECT_FALSE(Recording.Records().empty());
}

TEST(Hyphenation, BreakPointsNeedAVowelOnBothSides) {
  struct TCase {
    const char* Word;
    std::vector<int> Points;
  };
  const TCase Cases[] = {
      {"ÁÀÁÀÁÀ", {2, 4}}, {"ÁÀÁ", {}},  // three characters never break
      {"ÁÁÀÁÁÀ", {4}},                  // a consonant before a consonant may end a syllable
      {"ÀÁÁÀÁÀ", {2, 4}},               // a doubled consonant splits between its letters
      {"ÁÀÉÁÀÁ", {3}},                  // the short vowel stays with the vowel before it
      {"ABCDEF", {}},                   // letters outside the syllable sets
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Word);
    EXPECT_EQ(FindHyphenPoints(QString::fromUtf8(Case.Word)), Case.Points);
  }
}

// --- long texts ---

namespace {

// Heap bytes handed out by operator new and not yet returned, and their
// peak: the memory the engine's structures take, independent of time.
std::atomic<std::size_t> GLiveBytes{0};
std::atomic<std::size_t> GPeakBytes{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

// The largest number of heap bytes in use at once while Work runs, beyond
// what was in use before.
std::size_t PeakHeapOf(const std::function<void()>& Work) {
  const std::size_t Before = GLiveBytes;
  GPeakBytes = Before;
  Work();
  return GPeakBytes - Before;
}

}  // namespace

void* operator new(std::size_t Size) {
  void* Block = std::malloc(Size + kHeader);
  if (!Block) throw std::bad_alloc();
  *static_cast<std::size_t*>(Block) = Size;
  const std::size_t Live = GLiveBytes += Size;
  std::size_t Peak = GPeakBytes;
  while (Live > Peak && !GPeakBytes.compare_exchange_weak(Peak, Live)) {
  }
  return static_cast<char*>(Block) + kHeader;
}

void operator delete(void* Pointer) noexcept {
  if (!Pointer) return;
  void* Block = static_cast<char*>(Pointer) - kHeader;
  GLiveBytes -= *static_cast<std::size_t*>(Block);
  std::free(Block);
}

void operator delete(void* Pointer, std::size_t) noexcept { operator delete(Pointer); }

// The library's temporary buffers come from the non-throwing form; left to
// the default (or to a sanitizer's), its blocks would lack the header.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return operator new(Size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void operator delete(void* Pointer, const std::nothrow_t&) noexcept { operator delete(Pointer); }

// A long text breaks into the same lines as its pieces, and the engine's
// memory grows with the text, not with the text times its line count.
TEST_F(DrawTextTest, LongTextsWrapLikeTheirPiecesInLinearMemory) {
  struct TCase {
    const char* Name;
    QString Unit;  // repeated to make the text
    int Chars;     // line width in monospaced characters
    bool Tags;
    bool WordBreak;
    int Rotation;
    QString Tail;  // after the repeated units
    QString Line;  // every output line but the last
    QString Last;
  };
  const QString Syllables = QString::fromUtf8("ÁÀÁÀ");
  const TCase Cases[] = {
      {"short words", "ab ", 2, false, false, 0, "", "ab", "ab"},
      {"short words turned sideways", "ab ", 2, false, false, 90, "", "ab", "ab"},
      {"short words in markup", "<b>ab</b> ", 2, true, false, 0, "", "ab", "ab"},
      {"one long word", "xxxx", 4, false, false, 0, "xy", "xxxx", "xy"},
      {"one long word with syllables", Syllables, 5, false, true, 270, Syllables.left(2), Syllables + "-",
       Syllables.left(2)},
      {"markup tags only", "<i></i>", 2, true, false, 0, "", "", " "},
  };
  constexpr int Repeats = 2000;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TEngineSetup Setup;
    Setup.Width = Setup.Height = WidthFor(Case.Chars);
    Setup.Tags = Case.Tags;
    Setup.WordBreak = Case.WordBreak;
    Setup.Rotation = Case.Rotation;
    const QString Text = Case.Unit.repeated(Repeats) + Case.Tail;
    // A new engine, its fonts warmed up on a short text: what it holds
    // afterwards is what the long text needs.
    FEngine = std::make_unique<TfrxDrawText>();
    Prepare(Setup, {Case.Unit + Case.Tail});
    QStringList Lines;
    const std::size_t Peak = PeakHeapOf([&] {
      TfrxDrawText& Engine = Prepare(Setup, {Text});
      Lines = Engine.WrappedText().split(QStringLiteral("\r\n"));
      Engine.CalcWidth();
      bool ParaBreak = false;
      Engine.GetOutBoundsText(ParaBreak);
    });
    // A few hundred bytes per character; the copies of the rest of the
    // markup kept per line took tens of kilobytes.
    EXPECT_LT(Peak, 300 * std::size_t(Text.size()));
    QStringList Expected{Case.Last};
    if (!Case.Line.isEmpty()) {
      EXPECT_EQ(Lines.size(), Repeats + (Case.Tail.isEmpty() ? 0 : 1));
      Expected = QStringList(Lines.size() - 1, Case.Line) << Case.Last;
    }
    EXPECT_EQ(Lines, Expected);
  }
}

TEST_F(DrawTextTest, LongMarkedUpTextKeepsEveryLinesOwnEntries) {
  TEngineSetup Setup;
  Setup.Tags = true;
  Setup.Width = WidthFor(2);
  constexpr int Repeats = 500;
  TfrxDrawText& Engine = Prepare(Setup, {QStringLiteral("<b>ab</b> <i>cd</i> ").repeated(Repeats)});
  ASSERT_EQ(Engine.LineCount(), 2 * Repeats);
  for (int I = 0; I < Engine.LineCount(); ++I) {
    SCOPED_TRACE(I);
    // Each line holds its two letters and the space it broke at.
    ASSERT_EQ(Engine.HTMLTags()[I].size(), 3u);
    EXPECT_EQ(Engine.HTMLTags()[I][0].Position, 1 + 10 * I + 3);
    EXPECT_EQ(Engine.HTMLTags()[I][1].Style, I % 2 ? fsItalic : fsBold);
    EXPECT_EQ(Engine.HTMLTags()[I][2].Style, 0);
  }
}

// --- questions about the text ---

TEST_F(DrawTextTest, HeightWidthAndUnusedSpace) {
  TEngineSetup Setup;
  Setup.Width = WidthFor(3);
  Setup.Height = 40;
  TfrxDrawText& Engine = Prepare(Setup, {"aaa bbb", "cc"});
  // 83 units per em = 13.28 pixels, plus 2 of spacing.
  EXPECT_DOUBLE_EQ(Engine.TextHeight(), 13.28);
  EXPECT_DOUBLE_EQ(Engine.LineHeight(), 15.28);
  EXPECT_DOUBLE_EQ(Engine.CalcHeight(), 3 * 15.28);
  EXPECT_DOUBLE_EQ(Engine.CalcWidth(), 3 * kMonoAdvance / K);
  // 41 pixels hold two lines.
  EXPECT_NEAR(Engine.UnusedSpace(), 41 - 2 * 15.28, 1e-9);
  Setup.LineSpacing = -3;
  EXPECT_DOUBLE_EQ(Prepare(Setup, {"a"}).CalcHeight(), 13.28);
  Setup.Width = WidthFor(10);
  Setup.ParagraphGap = 10;
  Setup.CharSpacing = 1;
  // Each character one pixel wider (12.5 units for two, rounded to even),
  // the first line of a paragraph ten pixels (62.5 units) more.
  EXPECT_DOUBLE_EQ(Prepare(Setup, {"ab"}).CalcWidth(), (2 * kMonoAdvance + 12 + 62) / K);
  EXPECT_EQ(Prepare(Setup, {}).CalcHeight(), 0);
}

TEST_F(DrawTextTest, OutOfBoundsTextContinuesWithItsLook) {
  TEngineSetup Setup;
  Setup.Tags = true;
  Setup.Width = WidthFor(5);
  Setup.Height = 62;  // four lines of 15.28 fit in 63 pixels
  QStringList Source;
  for (int I = 0; I < 9; ++I) Source << QStringLiteral("line%1").arg(I);
  Source << QStringLiteral("<b><i>bold<font color=red> red</font></i></b>");
  Source[4] = QStringLiteral("<u><b>four</b></u>");
  Source[3] = QStringLiteral("<b>thr ee</b>");
  TfrxDrawText& Engine = Prepare(Setup, Source);
  bool ParaBreak = false;
  const QString Rest = Engine.GetOutBoundsText(ParaBreak);
  // Line 3 wraps in two, so the fifth output line is the second half of it:
  // the rest starts inside that paragraph, bold, without the space.
  EXPECT_TRUE(ParaBreak);
  EXPECT_TRUE(Rest.startsWith("<font color=\"#000000\"><b>ee</b>\r\n<u><b>four</b></u>\r\n")) << Rest.toStdString();
  EXPECT_TRUE(Rest.endsWith("<b><i>bold<font color=red> red</font></i></b>\r\n"));
  EXPECT_EQ(Engine.GetInBoundsText(), "line0\r\nline1\r\nline2\r\n<b>thr");
  EXPECT_EQ(Engine.LineCount(), 4);
}

TEST_F(DrawTextTest, OutOfBoundsTextInsideAParagraph) {
  TEngineSetup Setup;
  Setup.Width = WidthFor(3);
  Setup.Height = 20;  // one line fits
  TfrxDrawText& Engine = Prepare(Setup, {"aaa bbb ccc"});
  bool ParaBreak = false;
  EXPECT_EQ(Engine.GetOutBoundsText(ParaBreak), "bbb ccc\r\n");
  EXPECT_TRUE(ParaBreak);
  EXPECT_EQ(Engine.GetInBoundsText(), "aaa");
}

// --- drawing ---

TEST_F(DrawTextTest, RunsAreDrawnInTheirOwnStyleSizeAndPlace) {
  TEngineSetup Setup;
  Setup.Tags = true;
  Setup.FontName = QStringLiteral("Liberation Sans");
  Setup.FontSize = 12;
  Setup.Width = 400;
  const std::vector<TTextRecord> Texts = Drawn(Setup, {"<b>Total</b> H<sub>2</sub>O x<sup>3</sup>"});
  ASSERT_EQ(Texts.size(), 5u);
  EXPECT_EQ(Texts[0].Text, "Total");
  EXPECT_EQ(Texts[0].Font.Style, fsBold);
  EXPECT_EQ(Texts[0].Font.Height, -16);
  EXPECT_EQ(Texts[1].Text, " H");
  EXPECT_EQ(Texts[1].Font.Style, 0);
  EXPECT_EQ(Texts[2].Text, "2");
  EXPECT_EQ(Texts[2].Font.Height, -11);  // 8 points
  EXPECT_EQ(Texts[2].Origin.y(), Texts[1].Origin.y() + 8);
  EXPECT_EQ(Texts[4].Text, "3");
  EXPECT_EQ(Texts[4].Origin.y(), Texts[1].Origin.y());
  // Each run starts where the advances of the one before end.
  for (std::size_t I = 1; I < Texts.size(); ++I)
    EXPECT_EQ(Texts[I].Origin.x(), Texts[I - 1].Origin.x() + Sum(Texts[I - 1].Options.Advances));
}

TEST_F(DrawTextTest, ColourTagsColourTheirRuns) {
  TEngineSetup Setup;
  Setup.Tags = true;
  Setup.Width = 400;
  const std::vector<TTextRecord> Texts = Drawn(Setup, {"<font color=\"#FF8000\">a</font><font color=blue>b"});
  ASSERT_EQ(Texts.size(), 2u);
  EXPECT_EQ(Texts[0].Font.Color, 0x0080FF);
  EXPECT_EQ(Texts[1].Font.Color, 0xFF0000);
}

TEST_F(DrawTextTest, JustifiedLinesFillTheWidthButTheLastStaysLeft) {
  TEngineSetup Setup;
  Setup.FontName = QStringLiteral("Liberation Sans");
  Setup.Width = 100;
  Setup.Origin = {10, 5};
  const std::vector<TTextRecord> Texts =
      Drawn(Setup, {"uno dos tres cuatro cinco seis siete", "ochonuevediez"}, TfrxHAlign::haBlock);
  ASSERT_GE(Texts.size(), 3u);
  for (std::size_t I = 0; I + 2 < Texts.size(); ++I) {
    EXPECT_EQ(Texts[I].Origin.x(), 10);
    EXPECT_EQ(Sum(Texts[I].Options.Advances), 100) << Texts[I].Text.toStdString();
  }
  const TTextRecord& LastOfParagraph = Texts[Texts.size() - 2];
  EXPECT_LT(Sum(LastOfParagraph.Options.Advances), 100);
  // A line without spaces is drawn left-aligned.
  EXPECT_EQ(Texts.back().Origin.x(), 10);
}

TEST_F(DrawTextTest, RightAlignedAndCentredLines) {
  TEngineSetup Setup;
  Setup.Width = WidthFor(10);  // 80 pixels
  Setup.Origin = {100, 0};
  const int TextWidth = 4 * kMonoAdvance / K;  // 32 pixels
  const std::vector<TTextRecord> Right = Drawn(Setup, {"abcd"}, TfrxHAlign::haRight);
  ASSERT_EQ(Right.size(), 1u);
  EXPECT_EQ(Right[0].Origin.x(), 100 + 80 - TextWidth);
  const std::vector<TTextRecord> Centre = Drawn(Setup, {"abcd"}, TfrxHAlign::haCenter);
  EXPECT_EQ(Centre[0].Origin.x(), 100 + (80 - TextWidth) / 2);
}

TEST_F(DrawTextTest, ParagraphIndentAndLineSteps) {
  TEngineSetup Setup;
  Setup.Width = WidthFor(7) + 20;
  Setup.ParagraphGap = 20;
  Setup.Origin = {0, 100};
  const std::vector<TTextRecord> Texts = Drawn(Setup, {"aaa bbb ccc"});
  ASSERT_EQ(Texts.size(), 2u);
  EXPECT_EQ(Texts[0].Origin, QPoint(20, 100));
  // Lines of 13 + 2 pixels; the two lines ideally take 2 x 15.28 = 30.56,
  // rounded 31, and the missing pixel goes to the one gap.
  EXPECT_EQ(Texts[1].Origin, QPoint(0, 116));
  Setup.Scale = 2;
  const std::vector<TTextRecord> Double = Drawn(Setup, {"aaa bbb ccc"});
  EXPECT_EQ(Double[0].Origin, QPoint(40, 100));
  // 27 + 4 per line against an ideal block of 61: the gap loses a pixel.
  EXPECT_EQ(Double[1].Origin.y(), 100 + 30);
}

TEST_F(DrawTextTest, RotatedTextStartsWhereTheBlockIsPlaced) {
  struct TCase {
    int Rotation;
    QPoint Start;
    int Escapement;
  };
  // Area (10, 20)-(110, 70); one line of 10 points is 15 pixels high.
  const TCase Cases[] = {
      {0, {10, 20}, 0},
      {90, {10, 70}, 900},
      {180, {110, 70}, 1800},
      {270, {110, 20}, 2700},
      // w = round((100 - sin 20 x 15) / cos 20) = 101; y = 20 + round(sin 20 x 101)
      {20, {10, 55}, 200},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Rotation);
    TEngineSetup Setup;
    Setup.Origin = {10, 20};
    Setup.Width = 100;
    Setup.Height = 50;
    Setup.Rotation = Case.Rotation;
    const std::vector<TTextRecord> Texts = Drawn(Setup, {"ab"});
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_EQ(Texts[0].Origin, Case.Start);
    EXPECT_EQ(Texts[0].Font.Escapement, Case.Escapement);
  }
}

TEST_F(DrawTextTest, RotatedLinesFollowEachOtherAcrossTheBaseline) {
  TEngineSetup Setup;
  Setup.Origin = {10, 20};
  Setup.Width = 100;
  Setup.Height = 50;
  Setup.Rotation = 90;
  const std::vector<TTextRecord> Texts = Drawn(Setup, {"ab", "cd"});
  ASSERT_EQ(Texts.size(), 2u);
  EXPECT_EQ(Texts[1].Origin, QPoint(Texts[0].Origin.x() + 16, 70));
  // Bottom alignment of text turned by 90 degrees moves it to the right.
  const std::vector<TTextRecord> Bottom = Drawn(Setup, {"ab"}, TfrxHAlign::haLeft, TfrxVAlign::vaBottom);
  EXPECT_EQ(Bottom[0].Origin, QPoint(10 + 100 - 15, 70));
}

TEST_F(DrawTextTest, WithoutWysiwygTheDeviceAdvancesAreUsed) {
  TEngineSetup Setup;
  Setup.Wysiwyg = false;
  Setup.Width = 300;
  const std::vector<TTextRecord> Texts = Drawn(Setup, {"abc", "def"});
  ASSERT_EQ(Texts.size(), 2u);
  EXPECT_TRUE(Texts[0].Options.Advances.empty());
  EXPECT_EQ(Texts[1].Origin.y() - Texts[0].Origin.y(), 13 + 2);
}

TEST_F(DrawTextTest, DrawingIsClippedToTheArea) {
  TEngineSetup Setup;
  Setup.Origin = {5, 6};
  Setup.Width = 30;
  Setup.Height = 10;
  const std::vector<TTextRecord> Texts = Drawn(Setup, {"abcdef"});
  ASSERT_FALSE(Texts.empty());
  ASSERT_TRUE(Texts[0].Options.ClipRect.has_value());
  EXPECT_EQ(*Texts[0].Options.ClipRect, (TRect{5, 6, 35, 16}));
}

TEST_F(DrawTextTest, NothingToDrawForNoText) {
  TEngineSetup Setup;
  EXPECT_TRUE(Drawn(Setup, {}).empty());
}
