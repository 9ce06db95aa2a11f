/*
 * Finds an installed outline font through fontconfig, opens it in FreeType for its tables and in
 * HarfBuzz for shaping, and turns text either into glyph indices or into plain characters for PDF
 * output. The constructor opens the face and fills the metrics. After that, RemapString and
 * Characters share one HarfBuzz buffer, so glyph infos read after Shape hold only until the next
 * shaping call. RemapString records each glyph the first time it appears, in parallel lists with
 * FSlot as the reverse index. GetFontSubset and ToUnicodeText are built from those lists when the
 * font is written.
 */
#include "export/formats/pdf/pdf_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-subset.h>
#include <hb.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <new>

#include "export/formats/pdf/pdf_format.h"
#include "platform/exception.h"
#include "platform/font_setup.h"
#include "storage/code_page.h"

namespace {

// The library is initialised once, on the first call; if FT_Init_FreeType fails, the exception
// leaves the static uninitialised, so the next call tries again.
FT_Library FreeType() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw Exception(QStringLiteral("The font library could not be started"));
    return lib;
  }();
  return library;
}

struct Match {
  QString File;
  int Index = 0;
  bool Outline = false;
};

// Asks fontconfig for the best file for Family, with Style's bold and italic bits mapped to weight
// and slant. The match may be another family or a bitmap face; the caller rejects results without
// Outline or without a file. An empty Match comes back when fontconfig finds nothing.
Match FindFontFile(const QString& Family, int Style) {
  frxSetUpFonts();
  FcPattern* pattern = FcPatternCreate();
  // Bitmap faces cannot be measured or embedded.
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // The UTF-8 temporary lives until the end of this statement, and fontconfig keeps its own copy
  // of the string.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.toUtf8().constData()));
  FcPatternAddInteger(pattern, FC_WEIGHT, (Style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (Style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Configuration and default substitutions must run on the pattern before matching.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  Match match;
  if (!found) return match;
  FcChar8* file = nullptr;
  FcBool outline = FcFalse;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
    match.File = QString::fromUtf8(reinterpret_cast<const char*>(file));
  // FC_INDEX selects the face inside a collection file; it stays 0 when the match has none.
  FcPatternGetInteger(found, FC_INDEX, 0, &match.Index);
  FcPatternGetBool(found, FC_OUTLINE, 0, &outline);
  match.Outline = outline == FcTrue;
  FcPatternDestroy(found);
  return match;
}

// Characters that the shaper maps one to one onto their own glyphs, in any
// neighbourhood: the Latin ranges without combining marks, and punctuation,
// currency signs, letterlike symbols, arrows and the other symbol blocks
// (but not the invisible format and direction controls among them).
bool NeedsNoShaping(char16_t C) {
  // For example, U+2014 passes, while U+0301 and U+200F go to the shaper.
  return (C >= 0x20 && C < 0x300) || (C >= 0x2010 && C < 0x2028) || (C >= 0x2030 && C < 0x205F) ||
         (C >= 0x2070 && C < 0x2C00);
}

// Rounds font units to thousandths of an em: 1638 units at 2048 per em give 799.8, so 800.
int Thousandths(double Units, int UnitsPerEm) { return int(std::lround(Units * 1000.0 / UnitsPerEm)); }

}  // namespace

// Open fills these handles in order, so a Face dropped partway releases only what it got; the
// destructor frees them in reverse order of creation.
struct TfrxPDFFont::Face {
  FT_Face FT = nullptr;
  hb_blob_t* Blob = nullptr;
  hb_face_t* HBFace = nullptr;
  hb_font_t* HBFont = nullptr;
  hb_buffer_t* Buffer = nullptr;

  ~Face() {
    if (Buffer) hb_buffer_destroy(Buffer);
    if (HBFont) hb_font_destroy(HBFont);
    if (HBFace) hb_face_destroy(HBFace);
    if (Blob) hb_blob_destroy(Blob);
    if (FT) FT_Done_Face(FT);
  }
};

// FRequestedName keeps the report's name even after a fallback, because TfrxPDFFonts::Lookup
// matches on it.
TfrxPDFFont::TfrxPDFFont(const TFont& Font) : FRequestedName(Font.Name) {
  SourceFont.Assign(Font);
  // Glyph space of a PDF font is a 1000-unit em: measuring at 750 points
  // (1000 pixels) gives widths that need no scaling.
  SourceFont.SetSize(750);
  // On fallback SourceFont.Name becomes Arial, so GetFontName and the descriptor name the face
  // that was actually opened.
  if (!Open(SourceFont.Name)) {
    SourceFont.Name = QStringLiteral("Arial");
    if (!Open(SourceFont.Name))
      throw Exception(QStringLiteral("No outline font is installed for \"%1\" or \"Arial\"").arg(Font.Name));
  }
  FillOutlineTextMetrix();
}

TfrxPDFFont::~TfrxPDFFont() = default;

// Returns false when another face may be tried (no match, no outline, FreeType refusing the file,
// not an sfnt font) and throws for failures no other face would avoid. FFace and the per-face
// state change only on success; until then the new Face sits in a unique_ptr that frees it on any
// early return or exception.
bool TfrxPDFFont::Open(const QString& Family) {
  const Match match = FindFontFile(Family, SourceFont.Style);
  if (!match.Outline || match.File.isEmpty()) return false;
  auto face = std::make_unique<Face>();
  const QByteArray path = QFile::encodeName(match.File);
  const FT_Error error = FT_New_Face(FreeType(), path.constData(), match.Index, &face->FT);
  // Short of memory the face is there but cannot be opened: not a missing font.
  if (error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
  // Only sfnt faces have the OS/2, hhea and post tables read later, and only they can be shaped
  // and subset here.
  if (error != 0 || !FT_IS_SFNT(face->FT)) return false;
  // HarfBuzz reads the file on its own, using the same face index as FreeType.
  face->Blob = hb_blob_create_from_file_or_fail(path.constData());
  if (!face->Blob) throw Exception(QStringLiteral("The font file %1 could not be read").arg(match.File));
  face->HBFace = hb_face_create(face->Blob, unsigned(match.Index));
  face->HBFont = hb_font_create(face->HBFace);
  face->Buffer = hb_buffer_create();
  FFace = std::move(face);
  // A face with no Unicode character map is symbolic: Characters then refuses it, and the
  // descriptor gets the symbolic flag.
  FSymbolic = true;
  for (int i = 0; i < FFace->FT->num_charmaps; ++i)
    if (FFace->FT->charmaps[i]->encoding == FT_ENCODING_UNICODE) FSymbolic = false;
  FFileName = match.File;
  FFaceIndex = match.Index;
  // One slot per glyph index, all -1; a face reporting no glyphs still gets one slot.
  FSlot.assign(std::size_t(std::max<FT_Long>(FFace->FT->num_glyphs, 1)), -1);
  return true;
}

// Ascent and descent start from FreeType's values and are replaced by the OS/2 Windows values when
// that table is present; FreeType marks an absent OS/2 table with version 0xFFFF. With 2048 units
// per em, ascent 1854 and descent 434 give Ascent 905, Descent -212, CellHeight 1117 and
// InternalLeading 117.
void TfrxPDFFont::FillOutlineTextMetrix() {
  const FT_Face ft = FFace->FT;
  // A zero units-per-em would divide by zero in Thousandths, so 1000 is used instead.
  const int em = ft->units_per_EM ? ft->units_per_EM : 1000;
  TfrxPDFFontMetrics& m = FMetrics;
  m.BBoxLeft = Thousandths(ft->bbox.xMin, em);
  m.BBoxBottom = Thousandths(ft->bbox.yMin, em);
  m.BBoxRight = Thousandths(ft->bbox.xMax, em);
  m.BBoxTop = Thousandths(ft->bbox.yMax, em);
  int ascent = ft->ascender, descent = -ft->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
    m.Weight = os2->usWeightClass;
    m.AvgCharWidth = Thousandths(os2->xAvgCharWidth, em);
    // usDefaultChar exists from OS/2 version 2 on; a value of 0 keeps the space default.
    if (os2->version >= 2 && os2->usDefaultChar != 0) m.DefaultChar = QChar(os2->usDefaultChar);
  }
  m.Ascent = Thousandths(ascent, em);
  m.Descent = -Thousandths(descent, em);
  m.CellHeight = Thousandths(ascent + descent, em);
  m.InternalLeading = Thousandths(ascent + descent - em, em);
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA)))
    m.MaxCharWidth = Thousandths(hhea->advance_Width_Max, em);
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST)))
    m.ItalicAngle = post->italicAngle / 65536.0;
  // Without an OS/2 average width, AvgCharWidth is taken as half the widest advance.
  if (m.AvgCharWidth == 0) m.AvgCharWidth = m.MaxCharWidth / 2;
}

// Ignores glyph indices outside the face and glyphs already recorded, so each glyph appears once.
// FSlot[Glyph] gives the shared position of the glyph in FUsedAlphabet, FWidths and
// FUsedAlphabetUnicode. The advance is in font units, so 1139 at 2048 per em is stored as 556.
void TfrxPDFFont::Record(quint32 Glyph, const QString& Text) {
  if (Glyph >= FSlot.size() || FSlot[Glyph] >= 0) return;
  const int em = FFace->FT->units_per_EM ? FFace->FT->units_per_EM : 1000;
  FSlot[Glyph] = int(FUsedAlphabet.size());
  FUsedAlphabet.push_back(quint16(Glyph));
  FWidths.push_back(Thousandths(hb_font_get_glyph_h_advance(FFace->HBFont, Glyph), em));
  FUsedAlphabetUnicode.push_back(Text);
}

// Clears the shared buffer and adds the whole string as its own context. RTL forces right-to-left;
// otherwise the guess sets direction, script and language from the text.
unsigned TfrxPDFFont::Shape(const QString& Str, bool RTL) {
  hb_buffer_t* buffer = FFace->Buffer;
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(Str.utf16()), int(Str.size()), 0, int(Str.size()));
  if (RTL) hb_buffer_set_direction(buffer, HB_DIRECTION_RTL);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(FFace->HBFont, buffer, nullptr, 0);
  return hb_buffer_get_length(buffer);
}

QString TfrxPDFFont::RemapString(const QString& Str, bool RTL) {
  // Left-to-right text of characters that need no shaping maps character
  // by character; shaping would give the same glyphs, slower.
  if (!RTL) {
    // Each glyph index is stored as one 16-bit unit. The loop stops at the first character that
    // needs shaping, has no nominal glyph, or maps beyond the face's glyph count.
    QString glyphs(Str.size(), Qt::Uninitialized);
    bool simple = true;
    for (qsizetype i = 0; simple && i < Str.size(); ++i) {
      const char16_t c = Str[i].unicode();
      hb_codepoint_t glyph = 0;
      simple = NeedsNoShaping(c) && hb_font_get_nominal_glyph(FFace->HBFont, c, &glyph) && glyph < FSlot.size();
      glyphs[i] = QChar(char16_t(glyph));
    }
    if (simple) {
      for (qsizetype i = 0; i < Str.size(); ++i)
        if (FSlot[glyphs[i].unicode()] < 0) Record(glyphs[i].unicode(), Str.mid(i, 1));
      return glyphs;
    }
  }
  const unsigned count = Shape(Str, RTL);
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(FFace->Buffer, nullptr);
  // Each glyph stands for the characters of its cluster: from its cluster
  // start to the next larger cluster start. Of several glyphs in one
  // cluster only the first carries the text, so extraction does not repeat it.
  std::vector<unsigned> starts;
  starts.reserve(count);
  for (unsigned i = 0; i < count; ++i) starts.push_back(info[i].cluster);
  // Sorting lets right-to-left output, whose clusters fall as the glyphs advance, find the next
  // start the same way.
  std::sort(starts.begin(), starts.end());
  QString glyphs(qsizetype(count), Qt::Uninitialized);
  unsigned lastCluster = ~0u;
  for (unsigned i = 0; i < count; ++i) {
    const hb_codepoint_t gid = info[i].codepoint;
    glyphs[i] = QChar(char16_t(gid));
    const bool firstOfCluster = info[i].cluster != lastCluster;
    lastCluster = info[i].cluster;
    // Glyphs already recorded keep their first text; indices outside the face are written but not
    // recorded.
    if (gid >= FSlot.size() || FSlot[gid] >= 0) continue;
    QString text;
    if (firstOfCluster) {
      // With a ligature for "ffi" at cluster 0 and "x" at 3, the starts are {0, 3}, so the
      // ligature's text is the first three characters; the last cluster runs to the string's end.
      const auto next = std::upper_bound(starts.begin(), starts.end(), info[i].cluster);
      const unsigned end = next == starts.end() ? unsigned(Str.size()) : *next;
      text = Str.mid(info[i].cluster, end - info[i].cluster);
    }
    Record(gid, text);
  }
  return glyphs;
}

// Out may hold a partial list when the result is false; Encode reads it only after true.
bool TfrxPDFFont::Characters(const QString& Str, bool RTL, std::u32string& Out) {
  Out.clear();
  if (FSymbolic) return false;
  if (!RTL) {
    bool simple = true;
    // This fast path copies each character without asking the face for a glyph.
    for (QChar c : Str) {
      simple = NeedsNoShaping(c.unicode());
      if (!simple) break;
      Out.push_back(c.unicode());
    }
    if (simple) return true;
    Out.clear();
  }
  const unsigned count = Shape(Str, RTL);
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(FFace->Buffer, nullptr);
  qsizetype characters = 0;
  // A surrogate pair counts as one character and must match one glyph.
  for (QChar c : Str) characters += c.isLowSurrogate() ? 0 : 1;
  if (qsizetype(count) != characters) return false;
  // As many glyphs as characters, each in a cluster of its own: each shows
  // the character its cluster starts with, if it is that character's glyph.
  std::vector<bool> seen(std::size_t(Str.size()) + 1, false);
  for (unsigned i = 0; i < count; ++i) {
    const unsigned at = info[i].cluster;
    // A second glyph in one cluster, or a cluster outside the string, means glyphs and characters
    // are not one to one.
    if (at >= unsigned(Str.size()) || seen[at]) return false;
    seen[at] = true;
    const char32_t ch = QChar::isHighSurrogate(Str[at].unicode()) && at + 1 < unsigned(Str.size())
                            ? QChar::surrogateToUcs4(Str[at], Str[at + 1])
                            : char32_t(Str[at].unicode());
    hb_codepoint_t nominal = 0;
    hb_font_get_nominal_glyph(FFace->HBFont, ch, &nominal);
    // A contextual form, such as a joined Arabic letter, differs from the nominal glyph and sends
    // the line to glyph indices.
    if (info[i].codepoint != nominal) return false;
    Out.push_back(ch);
  }
  return true;
}

// Glyph 0 is measured when the face has no glyph for Ch, so a missing character takes the width of
// the face's .notdef glyph.
int TfrxPDFFont::CharWidth(char32_t Ch) const {
  hb_codepoint_t glyph = 0;
  hb_font_get_nominal_glyph(FFace->HBFont, Ch, &glyph);
  const int em = FFace->FT->units_per_EM ? FFace->FT->units_per_EM : 1000;
  return Thousandths(hb_font_get_glyph_h_advance(FFace->HBFont, glyph), em);
}

int TfrxPDFFont::DescriptorFlags() const {
  enum { kFixedPitch = 1, kSerif = 2, kSymbolic = 4, kNonsymbolic = 32, kItalic = 64 };
  int flags = FSymbolic ? kSymbolic : kNonsymbolic;
  if (FT_IS_FIXED_WIDTH(FFace->FT)) flags |= kFixedPitch;
  // Panose: Latin text (family kind 2) with a serif style from cove (2) to
  // rounded (10); 11 to 13 are the sans serif styles.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(FFace->FT, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF && os2->panose[0] == 2 && os2->panose[1] >= 2 && os2->panose[1] <= 10)
    flags |= kSerif;
  // The requested italic style counts too, so a face that fontconfig picked without a slant is
  // still flagged italic.
  if (FMetrics.ItalicAngle != 0 || (SourceFont.Style & fsItalic)) flags |= kItalic;
  return flags;
}

// Every byte of 128 or more and every reserved character becomes # and two capital hex digits:
// bold "Times New Roman" gives "Times#20New#20Roman,Bold", and bold italic appends ",BoldItalic".
QByteArray TfrxPDFFont::GetFontName() const {
  const std::string face = EncodeCodePage(SourceFont.Name);
  QByteArray name;
  auto append = [&name](unsigned char c) {
    static const char kReserved[] = " ()%<>[]{}/";
    if (c >= 128 || std::char_traits<char>::find(kReserved, sizeof kReserved - 1, char(c)))
      name += '#' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    else
      name += char(c);
  };
  for (char c : face) append(static_cast<unsigned char>(c));
  if (SourceFont.Style & (fsBold | fsItalic)) {
    name += ',';
    if (SourceFont.Style & fsBold) name += "Bold";
    if (SourceFont.Style & fsItalic) name += "Italic";
  }
  return name;
}

QByteArray TfrxPDFFont::GetFontFile() const {
  QFile file(FFileName);
  // An unreadable file also gives an empty array, and WriteComposite then falls back to a subset.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray data = file.readAll();
  const QByteArray tag = data.left(4);
  // The file is returned only for face 0 of a file that starts with a TrueType sfnt tag.
  if (FFaceIndex != 0 || (tag != QByteArray("\0\1\0\0", 4) && tag != "true")) return {};
  return data;
}

QByteArray TfrxPDFFont::GetFontSubset() const {
  // Every recorded glyph goes into the subset; failing to create the input or the subset gives an
  // empty array.
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) return {};
  hb_set_t* glyphs = hb_subset_input_glyph_set(input);
  for (quint16 glyph : FUsedAlphabet) hb_set_add(glyphs, glyph);
  // The content streams already name the glyphs by their indices in the face.
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
  hb_face_t* subset = hb_subset_or_fail(FFace->HBFace, input);
  hb_subset_input_destroy(input);
  if (!subset) return {};
  hb_blob_t* blob = hb_face_reference_blob(subset);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  // The bytes are copied before the blob and the subset face are released.
  QByteArray file(data, qsizetype(length));
  hb_blob_destroy(blob);
  hb_face_destroy(subset);
  const QByteArray tag = file.left(4);
  // The same tag check as in GetFontFile, so a CFF-based face yields an empty array.
  return tag == QByteArray("\0\1\0\0", 4) || tag == "true" ? file : QByteArray();
}

// Maps each recorded glyph index, as four hex digits, to the UTF-16 units of its text: glyph 36
// showing "A" gives "<0024> <0041>". Glyphs with empty text, the later glyphs of a cluster, get no
// entry. The two-byte code space matches the composite font's codes.
QByteArray TfrxPDFFont::ToUnicodeText() const {
  std::vector<QByteArray> entries;
  for (std::size_t i = 0; i < FUsedAlphabet.size(); ++i) {
    if (FUsedAlphabetUnicode[i].isEmpty()) continue;
    const QChar gid(char16_t(FUsedAlphabet[i]));
    entries.push_back("<" + PdfHexUnits(QStringView(&gid, 1)) + "> <" + PdfHexUnits(FUsedAlphabetUnicode[i]) + ">\r\n");
  }
  QByteArray cmapName = GetFontName();
  cmapName.replace(',', '+');
  return PdfToUnicodeCMap(cmapName, "<0000> <FFFF>", entries);
}
