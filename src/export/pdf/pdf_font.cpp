/*
 * Finds an installed outline face for a requested family and style through fontconfig, opens it
 * with both FreeType and HarfBuzz, and keeps the glyphs that exported text uses. The constructor
 * picks the face, falling back to Arial, and reads its metrics in thousandths of an em.
 * RemapString turns each string into glyph ids and records every new glyph once. FSlot maps a
 * glyph id to its position in the parallel lists FUsedAlphabet, FWidths and FUsedAlphabetUnicode,
 * or holds -1 while the glyph is unused. GetFontName, GetFontFile and ToUnicodeText read that
 * state to give the PDF name, the embeddable file and the ToUnicode CMap.
 */
#include "export/pdf/pdf_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <QFile>
#include <algorithm>
#include <cmath>

#include "platform/exception.h"
#include "platform/font_setup.h"
#include "export/pdf/pdf_format.h"
#include "storage/code_page.h"

namespace {

// One FreeType handle for every font, started on the first call and never released; if starting
// throws, the static stays unset and the next call tries again.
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

// FcFontMatch returns the closest installed face, which may belong to another family, so the
// caller still checks Outline. Of Style only fsBold and fsItalic matter, as bold or regular weight
// and italic or roman slant.
Match FindFontFile(const QString& Family, int Style) {
  frxSetUpFonts();
  FcPattern* pattern = FcPatternCreate();
  // Bitmap faces cannot be measured or embedded.
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.toUtf8().constData()));
  FcPatternAddInteger(pattern, FC_WEIGHT, (Style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (Style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  Match match;
  if (!found) return match;
  FcChar8* file = nullptr;
  FcBool outline = FcFalse;
  // The file string belongs to found, so it is copied before found is destroyed below.
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) match.File = QString::fromUtf8(reinterpret_cast<const char*>(file));
  FcPatternGetInteger(found, FC_INDEX, 0, &match.Index);
  FcPatternGetBool(found, FC_OUTLINE, 0, &outline);
  match.Outline = outline == FcTrue;
  FcPatternDestroy(found);
  return match;
}

// Font units to thousandths of an em, rounded to nearest: 1456 units at 2048 per em give 710.9, so
// 711.
int Thousandths(double Units, int UnitsPerEm) { return int(std::lround(Units * 1000.0 / UnitsPerEm)); }

}  // namespace

// Owns one face's FreeType and HarfBuzz objects; any pointer may still be null when Open stopped
// partway, and the destructor frees only those set.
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

// FRequestedName keeps the name asked for even after the fallback below, so TfrxPDFFonts::Lookup
// still finds this font by it.
TfrxPDFFont::TfrxPDFFont(const TFont& Font) : FRequestedName(Font.Name) {
  SourceFont.Assign(Font);
  // Glyph space of a PDF font is a 1000-unit em: measuring at 750 points
  // (1000 pixels) gives widths that need no scaling.
  SourceFont.SetSize(750);
  if (!Open(SourceFont.Name)) {
    SourceFont.Name = QStringLiteral("Arial");
    if (!Open(SourceFont.Name))
      throw Exception(QStringLiteral("No outline font is installed for \"%1\" or \"Arial\"").arg(Font.Name));
  }
  FillOutlineTextMetrix();
}

TfrxPDFFont::~TfrxPDFFont() = default;

// Replaces the open face only on full success. On each failure (no outline match, a file FreeType
// cannot open or that is not SFNT, a file HarfBuzz cannot read) it returns false and the partly
// built Face is freed by its unique_ptr. Both libraries open the same file and face index, so
// shaped and measured glyph ids agree.
bool TfrxPDFFont::Open(const QString& Family) {
  const Match match = FindFontFile(Family, SourceFont.Style);
  if (!match.Outline || match.File.isEmpty()) return false;
  auto face = std::make_unique<Face>();
  const QByteArray path = QFile::encodeName(match.File);
  if (FT_New_Face(FreeType(), path.constData(), match.Index, &face->FT) != 0 || !FT_IS_SFNT(face->FT)) return false;
  face->Blob = hb_blob_create_from_file_or_fail(path.constData());
  if (!face->Blob) return false;
  face->HBFace = hb_face_create(face->Blob, unsigned(match.Index));
  face->HBFont = hb_font_create(face->HBFace);
  face->Buffer = hb_buffer_create();
  FFace = std::move(face);
  FFileName = match.File;
  FFaceIndex = match.Index;
  FSlot.assign(std::size_t(std::max<FT_Long>(FFace->FT->num_glyphs, 1)), -1);
  return true;
}

void TfrxPDFFont::FillOutlineTextMetrix() {
  const FT_Face ft = FFace->FT;
  const int em = ft->units_per_EM ? ft->units_per_EM : 1000;
  TfrxPDFFontMetrics& m = FMetrics;
  m.BBoxLeft = Thousandths(ft->bbox.xMin, em);
  m.BBoxBottom = Thousandths(ft->bbox.yMin, em);
  m.BBoxRight = Thousandths(ft->bbox.xMax, em);
  m.BBoxTop = Thousandths(ft->bbox.yMax, em);
  int ascent = ft->ascender, descent = -ft->descender;
  // The OS/2 Windows ascent and descent replace FreeType's ascender and descender when the table
  // is there; version 0xFFFF is treated as no table, and usDefaultChar is read only from version
  // 2.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
    m.Weight = os2->usWeightClass;
    m.AvgCharWidth = Thousandths(os2->xAvgCharWidth, em);
    if (os2->version >= 2 && os2->usDefaultChar != 0) m.DefaultChar = QChar(os2->usDefaultChar);
  }
  m.Ascent = Thousandths(ascent, em);
  m.Descent = -Thousandths(descent, em);
  // With em 2048, ascent 1854 and descent 434: Ascent 905, Descent -212, CellHeight 1117 and
  // InternalLeading (2288 - 2048 units) 117.
  m.CellHeight = Thousandths(ascent + descent, em);
  m.InternalLeading = Thousandths(ascent + descent - em, em);
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA)))
    m.MaxCharWidth = Thousandths(hhea->advance_Width_Max, em);
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST)))
    m.ItalicAngle = post->italicAngle / 65536.0;
  if (m.AvgCharWidth == 0) m.AvgCharWidth = m.MaxCharWidth / 2;
}

// Ids beyond the face and glyphs already recorded are ignored, so the first text seen for a glyph
// is the one kept. The three lists grow together and FSlot stores their shared index; the width is
// the HarfBuzz advance in thousandths of the metrics' em.
void TfrxPDFFont::Record(quint32 Glyph, const QString& Text) {
  if (Glyph >= FSlot.size() || FSlot[Glyph] >= 0) return;
  const int em = FFace->FT->units_per_EM ? FFace->FT->units_per_EM : 1000;
  FSlot[Glyph] = int(FUsedAlphabet.size());
  FUsedAlphabet.push_back(quint16(Glyph));
  FWidths.push_back(Thousandths(hb_font_get_glyph_h_advance(FFace->HBFont, Glyph), em));
  FUsedAlphabetUnicode.push_back(Text);
}

QString TfrxPDFFont::RemapString(const QString& Str, bool RTL) {
  // Left-to-right text of the Latin ranges without combining marks maps
  // character by character; shaping would give the same glyphs, slower.
  if (!RTL) {
    QString glyphs(Str.size(), Qt::Uninitialized);
    bool simple = true;
    for (qsizetype i = 0; simple && i < Str.size(); ++i) {
      const char16_t c = Str[i].unicode();
      hb_codepoint_t glyph = 0;
      // A character below 0x20, from U+0300 on, or without a glyph in the font sends the whole
      // string to shaping instead.
      simple = c >= 0x20 && c < 0x300 && hb_font_get_nominal_glyph(FFace->HBFont, c, &glyph) && glyph < FSlot.size();
      glyphs[i] = QChar(char16_t(glyph));
    }
    if (simple) {
      for (qsizetype i = 0; i < Str.size(); ++i)
        if (FSlot[glyphs[i].unicode()] < 0) Record(glyphs[i].unicode(), Str.mid(i, 1));
      return glyphs;
    }
  }
  hb_buffer_t* buffer = FFace->Buffer;
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(Str.utf16()), int(Str.size()), 0, int(Str.size()));
  if (RTL) hb_buffer_set_direction(buffer, HB_DIRECTION_RTL);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(FFace->HBFont, buffer, nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  // Each glyph stands for the characters of its cluster: from its cluster
  // start to the next larger cluster start. Of several glyphs in one
  // cluster only the first carries the text, so extraction does not repeat it.
  std::vector<unsigned> starts;
  starts.reserve(count);
  for (unsigned i = 0; i < count; ++i) starts.push_back(info[i].cluster);
  // Sorted because right-to-left output lists clusters in decreasing order. For a fi ligature in
  // "fix", the glyph at cluster 0 takes the text up to the next start, 2, that is "fi".
  std::sort(starts.begin(), starts.end());
  QString glyphs(qsizetype(count), Qt::Uninitialized);
  unsigned lastCluster = ~0u;
  for (unsigned i = 0; i < count; ++i) {
    const hb_codepoint_t gid = info[i].codepoint;
    glyphs[i] = QChar(char16_t(gid));
    const bool firstOfCluster = info[i].cluster != lastCluster;
    lastCluster = info[i].cluster;
    if (gid >= FSlot.size() || FSlot[gid] >= 0) continue;
    QString text;
    if (firstOfCluster) {
      const auto next = std::upper_bound(starts.begin(), starts.end(), info[i].cluster);
      const unsigned end = next == starts.end() ? unsigned(Str.size()) : *next;
      text = Str.mid(info[i].cluster, end - info[i].cluster);
    }
    // A later glyph of a cluster is recorded with empty text: it gets a width but no ToUnicode
    // entry.
    Record(gid, text);
  }
  return glyphs;
}

// Face name bytes from EncodeCodePage, with bytes of 128 or more, space and the PDF delimiters
// written as #XX, then ",Bold", ",Italic" or ",BoldItalic": "Times New Roman" in bold gives
// "Times#20New#20Roman,Bold". After a fallback it is the name of the face used.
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

// The whole file only for face index 0 of a file starting with the TrueType tag 00 01 00 00 or
// "true"; collections, CFF-based OpenType and unreadable files give an empty array, and the font
// is then not embedded.
QByteArray TfrxPDFFont::GetFontFile() const {
  QFile file(FFileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray data = file.readAll();
  const QByteArray tag = data.left(4);
  if (FFaceIndex != 0 || (tag != QByteArray("\0\1\0\0", 4) && tag != "true")) return {};
  return data;
}

// A type 2 CMap mapping each recorded glyph id, as a two-byte code, to its text in UTF-16 hex;
// glyphs with empty text get no entry. 250 entries make blocks of 100, 100 and 50.
QByteArray TfrxPDFFont::ToUnicodeText() const {
  // Readers accept at most 100 entries per "beginbfchar" block.
  std::vector<QByteArray> entries;
  for (std::size_t i = 0; i < FUsedAlphabet.size(); ++i) {
    if (FUsedAlphabetUnicode[i].isEmpty()) continue;
    const QChar gid(char16_t(FUsedAlphabet[i]));
    entries.push_back("<" + PdfHexUnits(QStringView(&gid, 1)) + "> <" + PdfHexUnits(FUsedAlphabetUnicode[i]) + ">\r\n");
  }
  QByteArray blocks;
  for (std::size_t first = 0; first < entries.size(); first += 100) {
    const std::size_t last = std::min(entries.size(), first + 100);
    blocks += QByteArray::number(qulonglong(last - first)) + " beginbfchar\r\n";
    for (std::size_t i = first; i < last; ++i) blocks += entries[i];
    blocks += "endbfchar\r\n";
  }
  QByteArray cmapName = GetFontName();
  // The style comma becomes a plus in the CMap name: "Arial,Bold" gives "Arial+Bold".
  cmapName.replace(',', '+');
  return "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n/CIDSystemInfo\r\n"
         "<< /Registry (Adobe)\r\n/Ordering (UCS)\r\n/Supplement 0\r\n>> def\r\n/CMapName /" +
         cmapName + " def\r\n/CMapType 2 def\r\n1 begincodespacerange\r\n<0000> <FFFF>\r\nendcodespacerange\r\n" +
         blocks + "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend\r\nend\r\n";
}
