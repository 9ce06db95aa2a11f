/*
 * Checks the PDF writer's building blocks layer by layer: number and string formatting with zlib
 * packing, the object writer's cross-reference table, the security handler's permission and key
 * values, single fonts with their glyph remapping, ToUnicode maps and subsets, and the font
 * collection that turns text into runs of simple or composite fonts. The font tests share one
 * static TFont through MakeFont, so each PDF font is built from it before the next MakeFont call
 * changes it. Outputs are compared byte for byte, including the CR LF line ends the writer uses.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <charconv>
#include <clocale>

#include "export/formats/pdf/pdf_font.h"
#include "export/formats/pdf/pdf_fonts.h"
#include "export/formats/pdf/pdf_format.h"
#include "export/formats/pdf/pdf_object_writer.h"
#include "export/formats/pdf/pdf_security.h"
#include "export/formats/pdf/pdf_simple_encodings.h"
#include "platform/canvas_test_fonts.h"

namespace {

// Numbers in a PDF file must not follow a comma-decimal locale.
class CommaLocale {
 public:
  // The name setlocale reports is copied into a string at once, because a later setlocale call may
  // overwrite the buffer it points into.
  CommaLocale() : FSaved(std::setlocale(LC_NUMERIC, nullptr)) {
    // The first of these locales that the system has installed is kept; if none is, the saved
    // locale stays in force and the test runs without a comma locale.
    for (const char* name : {"es_ES.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"})
      if (std::setlocale(LC_NUMERIC, name)) return;
  }
  // Restores the saved locale so later tests format numbers under the one the run started with.
  ~CommaLocale() { std::setlocale(LC_NUMERIC, FSaved.c_str()); }

 private:
  std::string FSaved;
};

TEST(PdfFormat, NumbersHaveTwoDecimalsAndAPointInAnyLocale) {
  CommaLocale locale;
  // -0.001 must give 0.00 with no minus sign, 0.005001 rounds up to 0.01, and 1e7 / 3 shows that
  // large values keep all their integer digits rather than switching to exponent form.
  const struct {
    double Value;
    const char* Text;
  } cases[] = {{12.5, "12.50"},         {0, "0.00"},       {-0.001, "0.00"}, {-3.456, "-3.46"}, {841.89, "841.89"},
               {1e7 / 3, "3333333.33"}, {0.005001, "0.01"}};
  for (const auto& c : cases) EXPECT_EQ(PdfFloat(c.Value), QByteArray(c.Text)) << c.Value;
}

// Whatever shortcut the formatting takes, it rounds as the exact decimal
// conversion does, ties included.
TEST(PdfFormat, NumbersRoundLikeTheExactConversion) {
  // The three series cover multiples of 0.005 that sit on or beside half-cent points, multiples of
  // 0.0075 shifted by 1e-9 to fall just past them, and spread values whose magnitude reaches about
  // 35271 (20000 * 12.345 / 7).
  for (int i = -20000; i <= 20000; ++i) {
    for (double value : {i * 0.005, i * 0.0075 + 1e-9, i * 12.345 / 7}) {
      char buffer[64];
      // std::to_chars in fixed format with precision 2 gives the correctly rounded decimal of the
      // binary value, which serves as the reference.
      auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
      ASSERT_EQ(error, std::errc());
      QByteArray exact(buffer, int(end - buffer));
      // to_chars keeps the sign of small negatives that round to zero, but PdfFloat writes no
      // negative zero, so the reference drops it too.
      if (exact == "-0.00") exact = "0.00";
      ASSERT_EQ(PdfFloat(value), exact) << value;
    }
  }
}

TEST(PdfFormat, LiteralStringEscapes) {
  // The input is 12 bytes: parentheses and the backslash gain a backslash, LF and CR become
  // backslash-n and backslash-r, and byte 0x01 passes unchanged, which makes 17 bytes.
  EXPECT_EQ(PdfEscape(QByteArray("a(b)c\\d\ne\rf\x01", 12)), QByteArray("a\\(b\\)c\\\\d\\ne\\rf\x01", 17));
  // Each UTF-16 unit becomes four uppercase hex digits: A, ñ and € give 0041, 00F1 and 20AC.
  EXPECT_EQ(PdfHexUnits(u"A\u00F1\u20AC"), "004100F120AC");
}

TEST(PdfFormat, DeflateGivesAZlibStream) {
  const QByteArray data(5000, 'x');
  const QByteArray packed = PdfDeflate(data);
  ASSERT_GT(packed.size(), 2);
  // zlib header: deflate with a window of at most 32 KB, check bits right.
  const int cmf = quint8(packed[0]), flg = quint8(packed[1]);
  // The low four bits of CMF name the method, 8 for deflate; the high four are the log2 window
  // size minus 8, at most 7 for 32 KB.
  EXPECT_EQ(cmf & 0x0f, 8);
  EXPECT_LE(cmf >> 4, 7);
  // FLG is chosen so that CMF * 256 + FLG is a multiple of 31.
  EXPECT_EQ((cmf * 256 + flg) % 31, 0);
  // qUncompress expects a four-byte big-endian length before the zlib data; prefixing one lets the
  // packed stream be inflated with Qt and compared with the input.
  EXPECT_EQ(qUncompress(QByteArray::fromHex("00001388") + packed), data);
}

// Every object offset points at its "n 0 obj" line, every table entry is 20
// bytes, and a number reserved early points where the object really starts.
TEST(PdfObjectWriter, CrossReferenceOffsetsPointAtTheirObjects) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TfrxPDFObjectWriter file(buffer);
  file.Line("%PDF-1.5");
  // The object reserved first is written last, after another object, so its table entry must come
  // from MoveOffsetHere rather than from the order of writing.
  const int reserved = file.Allocate();
  const int second = file.Allocate();
  file.BeginObject(second);
  file.WriteStreamBody("<< /Length 3 >>", "abc");
  // Records the current position as the reserved object's offset; without it the entry would not
  // point at its obj line.
  file.MoveOffsetHere(reserved);
  file.BeginObject(reserved);
  file.Line("<< >>");
  file.EndObject();
  const qint64 xref = file.WriteCrossReference();
  const QByteArray out = buffer.data();

  // The cross-reference section starts at the returned offset: a header line, then one subsection
  // of three entries, object 0 included.
  EXPECT_TRUE(out.mid(xref).startsWith("xref\r\n0 3\r\n"));
  EXPECT_TRUE(out.contains("stream\r\nabc\r\nendstream\r\nendobj\r\n"));
  // 11 bytes skip the two header lines; an exact size of 60 shows the writer emits nothing after
  // the table.
  const QByteArray table = out.mid(xref + 11);
  ASSERT_EQ(table.size(), 3 * 20);
  // Entry 0 is the head of the free list, with generation 65535.
  EXPECT_EQ(table.left(20), "0000000000 65535 f\r\n");
  for (int n = 1; n <= 2; ++n) {
    const QByteArray entry = table.mid(n * 20, 20);
    EXPECT_TRUE(entry.endsWith(" 00000 n\r\n")) << entry.constData();
    // Each entry is a ten-digit byte offset, a five-digit generation and the n flag, padded to 20
    // bytes by CR LF.
    const qint64 offset = entry.left(10).toLongLong();
    EXPECT_TRUE(out.mid(offset).startsWith(QByteArray::number(n) + " 0 obj\r\n")) << n;
  }
}

// With no flag set, every bit from 7 up is set and bits 1 to 6 are clear, giving -64; print adds 4
// (-60), copy and annotate together add 48 (-16), and all four flags add 60 (-4).
TEST(PdfSecurity, PermissionValueSetsTheFlagBitsAndAllHighBits) {
  const struct {
    int Flags;
    int P;
  } cases[] = {{ePrint | eModify | eCopy | eAnnot, -4}, {0, -64}, {ePrint, -60}, {eCopy | eAnnot, -16}};
  for (const auto& c : cases) EXPECT_EQ(TfrxPDFSecurity::PermissionValue(c.Flags), c.P) << c.Flags;
}

// Values a widely used PDF tool wrote for these passwords, permissions and
// file identifier (128-bit RC4, revision 3).
TEST(PdfSecurity, OwnerAndUserValuesMatchAnIndependentWriter) {
  const QByteArray id = QByteArray::fromHex("31415926535897932384626433832795");
  const TfrxPDFSecurity security("owner", "user", -3376, id);
  EXPECT_EQ(security.O().toHex(), "0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671");
  // Only the first 16 bytes of U are compared because under revision 3 the last 16 are arbitrary
  // padding; the length must still be 32.
  EXPECT_EQ(security.U().left(16).toHex(), "07a6f0110d2ed217dd7ec3b4cf5dccf0");
  EXPECT_EQ(security.U().size(), 32);
  // Encryption is symmetric and depends on the object number.
  const QByteArray plain = "stream data";
  // RC4 with a key mixed from the object number means encrypting twice under the same number
  // returns the input, while another number gives another keystream.
  EXPECT_EQ(security.Encrypt(7, security.Encrypt(7, plain)), plain);
  EXPECT_NE(security.Encrypt(7, plain), security.Encrypt(8, plain));
}

TEST(PdfSecurity, EmptyOwnerPasswordTakesTheUserPassword) {
  const QByteArray id = QByteArray::fromHex("00112233445566778899aabbccddeeff");
  // An empty owner password is replaced by the user password, so both O values must be equal.
  EXPECT_EQ(TfrxPDFSecurity("", "secret", -4, id).O(), TfrxPDFSecurity("secret", "secret", -4, id).O());
}

// A report font; the returned reference stays valid until the next call.
const TFont& MakeFont(const QString& Name, int Style, int Size = 10) {
  // One static font is reused: each call overwrites it, so a caller must build its PDF font from
  // it before calling again.
  static TFont font;
  font.Name = Name;
  font.Style = Style;
  font.SetSize(Size);
  return font;
}

// Face names become PDF names: space and each delimiter turn into # and two hex digits, ñ is
// written from its one-byte code F1, bold and italic add a suffix, and underline adds nothing.
TEST(PdfFont, NamesEscapeReservedCharactersAndCarryTheStyle) {
  const struct {
    const char16_t* Face;
    int Style;
    const char* Name;
  } cases[] = {{u"Arial", 0, "Arial"},
               {u"Times New Roman", fsBold | fsItalic, "Times#20New#20Roman,BoldItalic"},
               {u"Courier New", fsItalic | fsUnderline, "Courier#20New,Italic"},
               {u"A(b)/[c]{d}<e>%", 0, "A#28b#29#2F#5Bc#5D#7Bd#7D#3Ce#3E#25"},
               {u"Peque\u00F1a", fsBold, "Peque#F1a,Bold"}};
  for (const auto& c : cases) {
    TfrxPDFFont font(MakeFont(QString::fromUtf16(c.Face), c.Style));
    EXPECT_EQ(font.GetFontName(), QByteArray(c.Name));
  }
}

TEST(PdfFont, ArialResolvesToAMetricCompatibleOutlineFace) {
  TfrxPDFFont font(MakeFont("Arial", 0));
  EXPECT_TRUE(font.FileName().contains("LiberationSans-Regular")) << font.FileName().toStdString();
  const TfrxPDFFontMetrics& m = font.Metrics();
  EXPECT_EQ(m.Ascent, 905);  // Arial's own values, which Liberation Sans copies
  EXPECT_EQ(m.Descent, -212);
  // Metrics are in 1000-unit glyph space: the bounding box reaches left of the origin and above
  // the ascent.
  EXPECT_LT(m.BBoxLeft, 0);
  EXPECT_GT(m.BBoxTop, m.Ascent);
  // The italic style alone sets an italic angle of -12.
  EXPECT_EQ(TfrxPDFFont(MakeFont("Arial", fsItalic)).Metrics().ItalicAngle, -12);
}

TEST(PdfFont, RemapRecordsEachGlyphOnceWithWidthAndText) {
  TfrxPDFFont font(MakeFont("Arial", 0));
  // RemapString returns one glyph index per character as a QChar and records each new glyph with
  // its width and the text it stands for.
  const QString glyphs = font.RemapString("Hola ola", false);
  ASSERT_EQ(glyphs.size(), 8);
  EXPECT_EQ(glyphs[1], glyphs[5]);            // both "o"
  ASSERT_EQ(font.UsedAlphabet().size(), 5u);  // H o l a space
  EXPECT_EQ(font.UsedAlphabetUnicode()[0], "H");
  EXPECT_EQ(font.Widths()[0], 722);  // Arial's H
  EXPECT_EQ(font.Widths()[4], 278);  // space
  // Glyphs already recorded are not added again, so H, a and l leave the count at 5.
  font.RemapString("Hal", false);
  EXPECT_EQ(font.UsedAlphabet().size(), 5u);

  const QByteArray cmap = font.ToUnicodeText();
  // The glyph index of H, written as a hex unit, must map to U+0048; the five recorded glyphs fit
  // in one bfchar block.
  const QByteArray gidH = PdfHexUnits(glyphs.left(1));
  EXPECT_TRUE(cmap.contains("5 beginbfchar\r\n<" + gidH + "> <0048>\r\n")) << cmap.constData();
  EXPECT_TRUE(cmap.contains("/CMapName /Arial def"));
}

// Right-to-left text comes out in visual order, each glyph mapped to the
// character it shows.
TEST(PdfFont, RightToLeftTextIsShapedInVisualOrder) {
  TfrxPDFFont font(MakeFont("DejaVu Sans", 0));
  const QString word = QString::fromUtf16(u"\u05E9\u05DC\u05D5\u05DD");  // shalom
  // true asks for right-to-left shaping: glyphs come back in visual order, so the first recorded
  // glyph is the word's last letter.
  const QString glyphs = font.RemapString(word, true);
  ASSERT_EQ(glyphs.size(), 4);
  ASSERT_EQ(font.UsedAlphabetUnicode().size(), 4u);
  EXPECT_EQ(font.UsedAlphabetUnicode().front(), word.right(1));
  EXPECT_EQ(font.UsedAlphabetUnicode().back(), word.left(1));
}

TEST(PdfFont, ToUnicodeSplitsIntoBlocksOfAHundred) {
  TfrxPDFFont font(MakeFont("DejaVu Sans", fsBold));
  QString text;
  // 94 ASCII signs (0x21 to 0x7E) and 64 Cyrillic letters (0x410 to 0x44F) give 158 glyphs,
  // written as a block of 100 and one of 58.
  for (char16_t c = 0x21; c <= 0x7E; ++c) text += QChar(c);
  for (char16_t c = 0x410; c <= 0x44F; ++c) text += QChar(c);
  font.RemapString(text, false);
  const QByteArray cmap = font.ToUnicodeText();
  EXPECT_TRUE(cmap.contains("100 beginbfchar")) << cmap.left(400).constData();
  EXPECT_TRUE(cmap.contains("58 beginbfchar"));
  // The CMap name carries the escaped face and a +Bold style suffix.
  EXPECT_TRUE(cmap.contains("/CMapName /DejaVu#20Sans+Bold def"));
}

TEST(PdfFonts, SameFaceAndStyleShareOneFontWhateverTheSize) {
  TfrxPDFFonts fonts;
  // Lookup returns an index per face and style, with size playing no part, and Font(n).Name is /F
  // followed by that index.
  EXPECT_EQ(fonts.Lookup(MakeFont("Arial", 0, 8)), 0);
  EXPECT_EQ(fonts.Lookup(MakeFont("Arial", 0, 20)), 0);
  EXPECT_EQ(fonts.Lookup(MakeFont("Arial", fsBold, 8)), 1);
  EXPECT_EQ(fonts.Lookup(MakeFont("Times New Roman", 0, 8)), 2);
  EXPECT_EQ(fonts.Font(1).Name, "/F1");
}

TEST(PdfFont, UnknownFaceFallsBackToAnOutlineFont) {
  // An unknown face still resolves to some outline file and yields glyphs.
  TfrxPDFFont font(MakeFont("No Such Face 12345", 0));
  EXPECT_FALSE(font.FileName().isEmpty());
  EXPECT_FALSE(font.RemapString("x", false).isEmpty());
}

TEST(PdfSimpleEncodings, WindowsCodesOfWesternLettersAndSigns) {
  // WinAnsiCode gives the Windows-1252 code: ASCII and Latin-1 letters keep their value, signs
  // such as €, Œ, ™ and Ÿ take codes 0x80 to 0x9F, and characters outside the set, the undefined
  // 0x81, DEL, controls and characters beyond the BMP give -1.
  const struct {
    char32_t Ch;
    int Code;
  } cases[] = {{U'A', 0x41},      {U'~', 0x7E},      {U'\u00F1', 0xF1}, {U'\u00BA', 0xBA}, {U'\u00B2', 0xB2},
               {U'\u20AC', 0x80}, {U'\u0152', 0x8C}, {U'\u2122', 0x99}, {U'\u0178', 0x9F}, {U'\u00A0', 0xA0},
               {U'\u2192', -1},   {U'\u0081', -1},   {U'\u007F', -1},   {U'\t', -1},       {U'\U0001F600', -1}};
  for (const auto& c : cases)
    EXPECT_EQ(TfrxPDFSimpleEncodings::WinAnsiCode(c.Ch), c.Code) << std::hex << unsigned(c.Ch);
}

// Characters without a Windows code fill further fonts, 254 each (code 32
// stays free), named by their glyph names; each font widths its own codes.
TEST(PdfSimpleEncodings, FurtherFontsNameTheirGlyphs) {
  TfrxPDFSimpleEncodings encodings;
  // Widths are Ch % 1000 so each can be traced: € (8364) gives 364, → (8594) 594, U+1D11E (119070)
  // 70, and U+0400 (1024) 24.
  const auto width = [](char32_t Ch) { return int(Ch % 1000); };
  // € has a Windows code, so it stays in slot 0 at 0x80.
  EXPECT_EQ(encodings.Encode(U'\u20AC', width).Code, 0x80);
  const auto arrow = encodings.Encode(U'\u2192', width);
  EXPECT_EQ(arrow.Slot, 1);
  EXPECT_EQ(arrow.Code, 1);
  EXPECT_EQ(encodings.Encode(U'\U0001D11E', width).Code, 2);
  EXPECT_EQ(encodings.Encode(U'\u2192', width).Code, 1);  // known: same code
  // Slot 1 already holds two characters at codes 1 and 2; 252 more fill codes 3 to 255 except 32,
  // the 254 codes it can hold.
  for (char32_t ch = 0x400; ch < 0x400 + 252; ++ch) encodings.Encode(ch, width);
  EXPECT_EQ(encodings.SlotCount(), 2);
  // With slot 1 full, the next new character opens slot 2 at code 1.
  const auto next = encodings.Encode(U'\u2190', width);
  EXPECT_EQ(next.Slot, 2);
  EXPECT_EQ(next.Code, 1);

  // Slot 0 lists only the codes used, here 128 alone.
  const std::vector<QByteArray> winAnsi = encodings.FontEntries(0);
  EXPECT_EQ(winAnsi, (std::vector<QByteArray>{"/FirstChar 128", "/LastChar 128", "/Widths [364 ]",
                                              "/Encoding /WinAnsiEncoding"}));
  const std::vector<QByteArray> first = encodings.FontEntries(1);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0], "/FirstChar 1");
  EXPECT_EQ(first[1], "/LastChar 255");
  EXPECT_TRUE(first[2].startsWith("/Widths [594 70 24 25 "));
  // Glyph names are uniXXXX inside the BMP and uXXXXX beyond it.
  EXPECT_TRUE(
      first[3].startsWith("/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [ 1 "
                          "/uni2192 /u1D11E /uni0400 "))
      << first[3].constData();
  // Code 31 holds U+041C (0x400 + 28); 32 is skipped, so U+041D takes 33.
  EXPECT_TRUE(first[3].contains("/uni041C 33 /uni041D ")) << first[3].constData();
  EXPECT_TRUE(first[3].endsWith("/uni04FB ] >>")) << first[3].constData();
  const QByteArray cmap = encodings.ToUnicodeText(1, "Arial-1");
  // U+1D11E maps to its UTF-16 surrogate pair, and the 254 entries go out as blocks of 100, 100
  // and 54.
  EXPECT_TRUE(cmap.contains("<00> <FF>\r\nendcodespacerange\r\n100 beginbfchar\r\n<01> <2192>\r\n<02> <D834DD1E>\r\n"))
      << cmap.left(400).constData();
  EXPECT_TRUE(cmap.contains("54 beginbfchar"));
}

// Text written without embedding: simple fonts for what readers can draw
// from their own copy of the face, an embedded subset for joined scripts.
TEST(PdfFonts, FontsOfADocumentWithoutEmbedding) {
  EnsureFontDatabase();
  // false means no embedding, so characters with a Windows code are written as one-byte codes of a
  // simple font.
  TfrxPDFFonts fonts(false);
  std::vector<TfrxPDFTextRun> runs;
  QByteArray hex;
  const int arial = fonts.Lookup(MakeFont("Arial", 0));
  fonts.Encode(arial, QString::fromUtf8("A\u00F1o \u20AC"), false, runs, hex);
  // A, ñ, o, space and € give 41, F1, 6F, 20 and 80.
  EXPECT_EQ(hex, "41F16F2080");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(*runs[0].Name, "/F0");
  // Greek has no Windows code, so the letters go to Arial's further font /F0.1 at codes 1 and 2;
  // each Encode call replaces runs and hex rather than adding to them.
  fonts.Encode(arial, QString::fromUtf8("\u03B1\u03B2"), false, runs, hex);
  EXPECT_EQ(hex, "0102");
  EXPECT_EQ(*runs[0].Name, "/F0.1");
  // Arabic letters join: their glyphs come from the shaper.
  const int dejaVu = fonts.Lookup(MakeFont("DejaVu Sans", 0));
  // Shaped Arabic goes to the composite font /F1 as two-byte glyph indices, four hex digits each.
  fonts.Encode(dejaVu, QString::fromUtf8("\u0633\u0644\u0627\u0645"), true, runs, hex);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(*runs[0].Name, "/F1");
  EXPECT_EQ(hex.size() % 4, 0);
  // Hebrew letters do not: right to left, in simple codes.
  fonts.Encode(dejaVu, QString::fromUtf8("\u05E9\u05DC"), true, runs, hex);
  EXPECT_EQ(hex, "0102");
  EXPECT_EQ(*runs[0].Name, "/F1.1");

  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TfrxPDFObjectWriter file(buffer);
  // References are reserved before PageResources can name object numbers; the four fonts take 1 to
  // 4 in the order they were created.
  fonts.ReserveReferences(file);
  EXPECT_EQ(fonts.PageResources(), "/Font << /F0 1 0 R /F0.1 2 0 R /F1 3 0 R /F1.1 4 0 R >>");
  fonts.Write(file, false, nullptr);
  const QByteArray out = buffer.data();
  EXPECT_TRUE(
      out.contains("1 0 obj\r\n<<\r\n/Type /Font\r\n/Subtype /TrueType\r\n/BaseFont /Arial\r\n/FirstChar 32\r\n"
                   "/LastChar 241\r\n/Widths [278 0 "))
      << out.constData();
  EXPECT_TRUE(out.contains("/Encoding /WinAnsiEncoding\r\n"));
  EXPECT_TRUE(out.contains("/Differences [ 1 /uni03B1 /uni03B2 ] >>\r\n"));
  EXPECT_TRUE(out.contains("/Differences [ 1 /uni05DC /uni05E9 ] >>\r\n"));
  EXPECT_EQ(out.count("/Type /FontDescriptor"), 3);  // Arial's simple fonts share one
  // Only the composite DejaVu font embeds a font file.
  EXPECT_EQ(out.count("/FontFile2"), 1);
  EXPECT_TRUE(out.contains("/Subtype /Type0\r\n/BaseFont /BAAAAA+DejaVu#20Sans\r\n/Encoding /Identity-H"));
  // Flags 32 is the nonsymbolic bit alone.
  EXPECT_TRUE(out.contains("/Flags 32\r\n"));
}

TEST(PdfFonts, EmbeddedDocumentsUseCompositeFontsOnly) {
  // true makes every font composite, so even plain Latin letters become two-byte glyph indices.
  TfrxPDFFonts fonts(true);
  std::vector<TfrxPDFTextRun> runs;
  QByteArray hex;
  fonts.Encode(fonts.Lookup(MakeFont("Arial", fsItalic)), QString::fromUtf8("a\u2192"), false, runs, hex);
  ASSERT_EQ(runs.size(), 1u);
  // Two characters at four hex digits each.
  EXPECT_EQ(hex.size(), 8);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TfrxPDFObjectWriter file(buffer);
  fonts.ReserveReferences(file);
  fonts.Write(file, true, nullptr);
  const QByteArray out = buffer.data();
  EXPECT_FALSE(out.contains("/TrueType"));
  EXPECT_TRUE(out.contains("/Subtype /Type0\r\n/BaseFont /Arial,Italic\r\n"));
  EXPECT_TRUE(out.contains("/Flags 96\r\n"));  // nonsymbolic, italic
  EXPECT_EQ(out.count("/FontFile2"), 1);
}

// The subset keeps the used glyphs under their own indices, with their
// outlines and advances, and drops the rest.
TEST(PdfFont, SubsetKeepsTheUsedGlyphsUnderTheirIndices) {
  EnsureFontDatabase();
  TfrxPDFFont font(MakeFont("DejaVu Sans", 0));
  // The returned string holds glyph indices, read back below as QChar values.
  const QString used = font.RemapString(QString::fromUtf8("Ab\u0633"), false);
  const QByteArray subset = font.GetFontSubset();
  ASSERT_FALSE(subset.isEmpty());
  // Dropping unused outlines must leave under a fifth of the full file.
  EXPECT_LT(subset.size(), font.GetFontFile().size() / 5);
  // Both fonts load at 100 pixels so their advances compare directly.
  QRawFont original(font.GetFontFile(), 100), part(subset, 100);
  ASSERT_TRUE(part.isValid());
  for (QChar glyph : used) {
    const quint32 index = glyph.unicode();
    EXPECT_EQ(part.pathForGlyph(index).elementCount(), original.pathForGlyph(index).elementCount()) << index;
    EXPECT_EQ(part.advancesForGlyphIndexes(QList<quint32>{index}),
              original.advancesForGlyphIndexes(QList<quint32>{index}));
  }
  // Z was never remapped: it has an outline in the full font and none in the subset, though its
  // index still exists there.
  const quint32 z = original.glyphIndexesForString("Z").value(0);
  EXPECT_GT(original.pathForGlyph(z).elementCount(), 0);
  EXPECT_EQ(part.pathForGlyph(z).elementCount(), 0);
}

}  // namespace
