/*
 * Keeps one TfrxPDFFont per requested face name and style and writes each as a Type0 font with
 * Identity-H encoding. Its single CIDFontType2 descendant lists the widths of the recorded glyphs
 * and points to a font descriptor, which may point to the embedded TrueType file, and a ToUnicode
 * CMap maps the glyphs back to text. Lookup adds fonts as pages need them, ReserveReferences fixes
 * the numbers pages refer to, and Write, after the pages, emits the objects.
 */
#include "export/pdf/pdf_fonts.h"

#include <cmath>

#include "export/pdf/pdf_format.h"
#include "export/pdf/pdf_object_writer.h"
#include "export/pdf/pdf_security.h"

namespace {

// A stream object whose dictionary gives the original length too.
int WriteDataStream(TfrxPDFObjectWriter& File, const QByteArray& Data, bool Compressed,
                    const TfrxPDFSecurity* Security) {
  // Length is the size of the stored body before encryption (compressed when asked), Length1 the
  // size of Data. Encrypt takes the object number, so it is allocated first.
  const int number = File.Allocate();
  File.BeginObject(number);
  QByteArray body = Compressed ? PdfDeflate(Data) : Data;
  const QByteArray length = QByteArray::number(body.size());
  const QByteArray length1 = QByteArray::number(Data.size());
  if (Security) body = Security->Encrypt(number, body);
  File.WriteStreamBody(Compressed ? "<< /Length " + length + "  /Filter /FlateDecode /Length1 " + length1 + " >>"
                                  : "<< /Length " + length + " /Length1 " + length1 + " >>",
                       body);
  return number;
}

QByteArray Int(int Value) { return QByteArray::number(Value); }

}  // namespace

// Linear search on requested name and style. A new font is named by its position, so the third
// becomes "/F2" and names never repeat within the list.
int TfrxPDFFonts::Lookup(const TFont& Font) {
  for (std::size_t i = 0; i < FFonts.size(); ++i) {
    const TFont& known = FFonts[i]->SourceFont;
    // A font that fell back to another face is still found by the name asked for.
    if (known.Style == Font.Style && FFonts[i]->RequestedName() == Font.Name) return int(i);
  }
  auto font = std::make_unique<TfrxPDFFont>(Font);
  font->Name = "/F" + QByteArray::number(qsizetype(FFonts.size()));
  FFonts.push_back(std::move(font));
  return int(FFonts.size()) - 1;
}

// Saved marks a reserved number, so calls after each page reserve only fonts added since.
void TfrxPDFFonts::ReserveReferences(TfrxPDFObjectWriter& File) {
  for (auto& font : FFonts) {
    if (font->Saved) continue;
    font->Reference = File.Allocate();
    font->Saved = true;
  }
}

QByteArray TfrxPDFFonts::PageResources() const {
  QByteArray line = "/Font << ";
  for (const auto& font : FFonts) line += font->Name + " " + PdfRef(font->Reference) + " ";
  return line + ">>";
}

void TfrxPDFFonts::Write(TfrxPDFObjectWriter& File, bool Embedded, bool Compressed,
                         const TfrxPDFSecurity* Security) {
  for (auto& font : FFonts) WriteFont(File, *font, Embedded, Compressed, Security);
}

// Objects come in the order they refer to each other: font file, descriptor, ToUnicode stream,
// system info, descendant, and last the top-level font. An empty font file leaves the font
// unembedded.
void TfrxPDFFonts::WriteFont(TfrxPDFObjectWriter& File, TfrxPDFFont& Font, bool Embedded, bool Compressed,
                             const TfrxPDFSecurity* Security) {
  const QByteArray name = Font.GetFontName();
  int fontFile = 0;
  if (Embedded) {
    const QByteArray data = Font.GetFontFile();
    if (!data.isEmpty()) fontFile = WriteDataStream(File, data, Compressed, Security);
  }

  const TfrxPDFFontMetrics& m = Font.Metrics();
  const int descriptor = File.Allocate();
  File.BeginObject(descriptor);
  File.Line("<<");
  File.Line("/Type /FontDescriptor");
  File.Line("/FontName /" + name);
  File.Line("/FontFamily /" + name);
  // The value 32 is the PDF nonsymbolic flag.
  File.Line("/Flags 32");
  File.Line("/FontBBox [" + Int(m.BBoxLeft) + " " + Int(m.BBoxBottom) + " " + Int(m.BBoxRight) + " " +
            Int(m.BBoxTop) + " ]");
  File.Line("/ItalicAngle " + Int(int(std::lround(m.ItalicAngle))));
  File.Line("/Ascent " + Int(m.Ascent));
  File.Line("/Descent " + Int(m.Descent));
  File.Line("/Leading " + Int(m.InternalLeading));
  File.Line("/CapHeight " + Int(m.CellHeight));
  // Derived from the weight class: 400 gives 50 + round(37.87) = 88, and 700 gives 50 + 116 = 166.
  File.Line("/StemV " + Int(50 + int(std::lround(std::pow(m.Weight / 65.0, 2)))));
  File.Line("/AvgWidth " + Int(m.AvgCharWidth));
  File.Line("/MxWidth " + Int(m.MaxCharWidth));
  File.Line("/MissingWidth " + Int(m.AvgCharWidth));
  if (fontFile) File.Line("/FontFile2 " + PdfRef(fontFile));
  File.Line(">>");
  File.EndObject();

  const int toUnicode = WriteDataStream(File, Font.ToUnicodeText(), Compressed, Security);

  const int systemInfo = File.Allocate();
  File.BeginObject(systemInfo);
  File.Line("<<");
  File.Line("/Registry (Adobe) /Ordering (Identity) /Supplement 0");
  File.Line(">>");
  File.EndObject();

  const int descendant = File.Allocate();
  File.BeginObject(descendant);
  File.Line("<<");
  File.Line("/Type /Font");
  File.Line("/Subtype /CIDFontType2");
  File.Line("/BaseFont /" + name);
  File.Line("/CIDSystemInfo " + PdfRef(systemInfo));
  File.Line("/FontDescriptor " + PdfRef(descriptor));
  // One entry per recorded glyph in first-use order, each "gid [width]", for example "/W [ 36
  // [722] 68 [556] ]".
  QByteArray widths = "/W [ ";
  for (std::size_t i = 0; i < Font.UsedAlphabet().size(); ++i)
    widths += Int(Font.UsedAlphabet()[i]) + " [" + Int(Font.Widths()[i]) + "] ";
  File.Line(widths);
  File.Line("]");
  File.Line(">>");
  File.EndObject();

  // The top-level object goes under the number ReserveReferences gave the font, which page
  // resources already name; that call must have run for this font.
  File.MoveOffsetHere(Font.Reference);
  File.BeginObject(Font.Reference);
  File.Line("<<");
  File.Line("/Type /Font");
  File.Line("/Subtype /Type0");
  File.Line("/BaseFont /" + name);
  File.Line("/Encoding /Identity-H");
  File.Line("/DescendantFonts [" + PdfRef(descendant) + "]");
  File.Line("/ToUnicode " + PdfRef(toUnicode));
  File.Line(">>");
  File.EndObject();
}
