/*
 * Keeps the document's faces, turns text lines into hexadecimal codes split into runs per PDF
 * font, and writes the font objects at the end. Lookup yields a face index, and Encode chooses for
 * each line between the face's composite font and its simple fonts, creating each PDF font
 * resource on first use. ReserveReferences then numbers new resources, PageResources lists every
 * numbered one, and Write emits them. A resource created after the last ReserveReferences keeps
 * reference 0, and PageResources and Write leave it out.
 */
#include "export/formats/pdf/pdf_fonts.h"

#include <cmath>

#include "export/formats/pdf/pdf_format.h"
#include "export/formats/pdf/pdf_object_writer.h"
#include "export/formats/pdf/pdf_security.h"

namespace {

// A stream object whose dictionary gives the original length too.
int WriteDataStream(TfrxPDFObjectWriter& File, const QByteArray& Data, bool Compressed,
                    const TfrxPDFSecurity* Security) {
  // The number is allocated first because Encrypt takes it for this stream.
  const int number = File.Allocate();
  File.BeginObject(number);
  QByteArray body = Compressed ? PdfDeflate(Data) : Data;
  const QByteArray length = QByteArray::number(body.size());
  // Length1 is the size of the data before compression.
  const QByteArray length1 = QByteArray::number(Data.size());
  if (Security) body = Security->Encrypt(number, body);
  File.WriteStreamBody(Compressed ? "<< /Length " + length + "  /Filter /FlateDecode /Length1 " + length1 + " >>"
                                  : "<< /Length " + length + " /Length1 " + length1 + " >>",
                       body);
  return number;
}

QByteArray Int(int Value) { return QByteArray::number(Value); }

// Six capital letters that mark the font of a face as a subset, one tag per face.
QByteArray SubsetTag(int Index) {
  QByteArray tag(6, 'A');
  // Base-26 digits, least significant first: index 0 gives AAAAAA and 27 gives BBAAAA.
  for (int i = 0; i < 6; ++i, Index /= 26) tag[i] = char('A' + Index % 26);
  return tag;
}

// Name serves as both font name and family; FontFile is the object number of the font program, or
// 0 for none.
int WriteDescriptor(TfrxPDFObjectWriter& File, const TfrxPDFFont& Font, const QByteArray& Name, int FontFile) {
  const TfrxPDFFontMetrics& m = Font.Metrics();
  const int descriptor = File.Allocate();
  File.BeginObject(descriptor);
  File.Line("<<");
  File.Line("/Type /FontDescriptor");
  File.Line("/FontName /" + Name);
  File.Line("/FontFamily /" + Name);
  File.Line("/Flags " + Int(Font.DescriptorFlags()));
  File.Line("/FontBBox [" + Int(m.BBoxLeft) + " " + Int(m.BBoxBottom) + " " + Int(m.BBoxRight) + " " + Int(m.BBoxTop) +
            " ]");
  File.Line("/ItalicAngle " + Int(int(std::lround(m.ItalicAngle))));
  File.Line("/Ascent " + Int(m.Ascent));
  File.Line("/Descent " + Int(m.Descent));
  File.Line("/Leading " + Int(m.InternalLeading));
  File.Line("/CapHeight " + Int(m.CellHeight));
  // StemV grows with the weight: 400 gives 50 + round(6.15 squared) = 88, and 700 gives 166.
  File.Line("/StemV " + Int(50 + int(std::lround(std::pow(m.Weight / 65.0, 2)))));
  File.Line("/AvgWidth " + Int(m.AvgCharWidth));
  File.Line("/MxWidth " + Int(m.MaxCharWidth));
  // Characters with no width in the font take the average width.
  File.Line("/MissingWidth " + Int(m.AvgCharWidth));
  if (FontFile) File.Line("/FontFile2 " + PdfRef(FontFile));
  File.Line(">>");
  File.EndObject();
  return descriptor;
}

// A top-level font object, under the number reserved for it.
void WriteFontObject(TfrxPDFObjectWriter& File, int Reference, const char* Subtype, const QByteArray& Name,
                     const std::vector<QByteArray>& Entries, int ToUnicode) {
  // The object goes under the number ReserveReferences gave the resource, not a fresh one.
  File.MoveOffsetHere(Reference);
  File.BeginObject(Reference);
  File.Line("<<");
  File.Line("/Type /Font");
  File.Line(QByteArray("/Subtype /") + Subtype);
  File.Line("/BaseFont /" + Name);
  for (const QByteArray& entry : Entries) File.Line(entry);
  File.Line("/ToUnicode " + PdfRef(ToUnicode));
  File.Line(">>");
  File.EndObject();
}

}  // namespace

// A linear search over the faces; a new face's resource name uses its index, so /F0, /F1 and so
// on.
int TfrxPDFFonts::Lookup(const TFont& Font) {
  for (std::size_t i = 0; i < FFaces.size(); ++i) {
    const TfrxPDFFont& known = *FFaces[i]->Font;
    // A font that fell back to another face is still found by the name asked for.
    if (known.SourceFont.Style == Font.Style && known.RequestedName() == Font.Name) return int(i);
  }
  auto face = std::make_unique<TFace>();
  face->Font = std::make_unique<TfrxPDFFont>(Font);
  face->Font->Name = "/F" + QByteArray::number(qsizetype(FFaces.size()));
  FFaces.push_back(std::move(face));
  return int(FFaces.size()) - 1;
}

// Returns the index in Face.Resources of the font for Slot, or of the composite font when Slot is
// -1, creating it on first use. Face 2's fonts are named /F2, /F2.1, /F2.2 in order of creation.
// Resources is a deque, so names that earlier runs point at do not move.
int TfrxPDFFonts::Resource(TFace& Face, int Slot) {
  // A slot beyond the table grows it with -1 entries.
  if (Slot >= int(Face.SlotResource.size())) Face.SlotResource.resize(std::size_t(Slot) + 1, -1);
  int& index = Slot < 0 ? Face.Composite : Face.SlotResource[std::size_t(Slot)];
  if (index < 0) {
    // The face's first PDF font carries the face's own resource name.
    const qsizetype n = qsizetype(Face.Resources.size());
    Face.Resources.push_back({n == 0 ? Face.Font->Name : Face.Font->Name + "." + QByteArray::number(n), 0, Slot});
    index = int(n);
  }
  return index;
}

void TfrxPDFFonts::Encode(int Index, const QString& Line, bool RTL, std::vector<TfrxPDFTextRun>& Runs,
                          QByteArray& Hex) {
  static const char kDigits[] = "0123456789ABCDEF";
  Runs.clear();
  Hex.clear();
  TFace& face = *FFaces.at(std::size_t(Index));
  TfrxPDFFont& font = *face.Font;
  // Embedded fonts, and lines that Characters rejects, become one run of four-digit glyph indices
  // in the composite font.
  if (FEmbedded || !font.Characters(Line, RTL, FCharacters)) {
    Hex = PdfHexUnits(font.RemapString(Line, RTL));
    Runs.push_back({&face.Resources[std::size_t(Resource(face, -1))].Name, Hex.size()});
    return;
  }
  int slot = -1;
  // Consecutive characters of one slot share a run, which closes at the Hex size reached before
  // the next slot's first code. Codes in slots 0, 0, 1 give six digits and runs ending at 4 and 6.
  for (char32_t ch : FCharacters) {
    // The face's CharWidth is passed to the encodings as the width measure for each character.
    const auto code = face.Simple.Encode(ch, [&font](char32_t c) { return font.CharWidth(c); });
    if (code.Slot != slot) {
      if (slot >= 0) Runs.push_back({&face.Resources[std::size_t(Resource(face, slot))].Name, Hex.size()});
      slot = code.Slot;
    }
    // Each code is written as two hex digits, high nibble first.
    Hex += kDigits[code.Code >> 4];
    Hex += kDigits[code.Code & 15];
  }
  // The last slot's run closes at the end of Hex; an empty line makes no run.
  if (slot >= 0) Runs.push_back({&face.Resources[std::size_t(Resource(face, slot))].Name, Hex.size()});
}

// Resources that already have numbers keep them, so calling this after every page numbers only the
// new fonts.
void TfrxPDFFonts::ReserveReferences(TfrxPDFObjectWriter& File) {
  for (auto& face : FFaces)
    for (TResource& resource : face->Resources)
      if (resource.Reference == 0) resource.Reference = File.Allocate();
}

// Every numbered resource of every face is listed, so a page also names fonts that only earlier
// pages used.
QByteArray TfrxPDFFonts::PageResources() const {
  QByteArray line = "/Font << ";
  for (const auto& face : FFaces)
    for (const TResource& resource : face->Resources)
      if (resource.Reference != 0) line += resource.Name + " " + PdfRef(resource.Reference) + " ";
  return line + ">>";
}

void TfrxPDFFonts::Write(TfrxPDFObjectWriter& File, bool Compressed, const TfrxPDFSecurity* Security) {
  for (std::size_t i = 0; i < FFaces.size(); ++i) {
    TFace& face = *FFaces[i];
    // A face's composite font is written only when it was used and numbered.
    if (face.Composite >= 0 && face.Resources[std::size_t(face.Composite)].Reference != 0)
      WriteComposite(File, face, face.Resources[std::size_t(face.Composite)], int(i), Compressed, Security);
    WriteSimple(File, face, Compressed, Security);
  }
}

void TfrxPDFFonts::WriteComposite(TfrxPDFObjectWriter& File, TFace& Face, const TResource& Resource, int Index,
                                  bool Compressed, const TfrxPDFSecurity* Security) {
  TfrxPDFFont& font = *Face.Font;
  QByteArray name = font.GetFontName();
  // With embedding the whole file is tried first, and a subset follows when that is empty.
  QByteArray data = FEmbedded ? font.GetFontFile() : QByteArray();
  // Glyph indices need the font program: without embedding, and for a
  // face that cannot be embedded whole, a subset of it goes into the file.
  if (data.isEmpty()) {
    data = font.GetFontSubset();
    // The tag prefixes the base font name, as in AAAAAA+Arial.
    if (!data.isEmpty()) name = SubsetTag(Index) + "+" + name;
  }
  // With neither file nor subset, the descriptor gets no FontFile2.
  const int fontFile = data.isEmpty() ? 0 : WriteDataStream(File, data, Compressed, Security);
  const int descriptor = WriteDescriptor(File, font, name, fontFile);
  const int toUnicode = WriteDataStream(File, font.ToUnicodeText(), Compressed, Security);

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
  // Each recorded glyph gets its own entry, its index and then its width in brackets, such as "36
  // [556]".
  QByteArray widths = "/W [ ";
  for (std::size_t i = 0; i < font.UsedAlphabet().size(); ++i)
    widths += Int(font.UsedAlphabet()[i]) + " [" + Int(font.Widths()[i]) + "] ";
  File.Line(widths);
  File.Line("]");
  File.Line(">>");
  File.EndObject();

  // Identity-H makes each two-byte code a glyph index, which is how RemapString writes them.
  WriteFontObject(File, Resource.Reference, "Type0", name,
                  {"/Encoding /Identity-H", "/DescendantFonts [" + PdfRef(descendant) + "]"}, toUnicode);
}

// Writes one TrueType font for each numbered simple resource of the face; a face without any
// writes no descriptor either.
void TfrxPDFFonts::WriteSimple(TfrxPDFObjectWriter& File, TFace& Face, bool Compressed,
                               const TfrxPDFSecurity* Security) {
  const QByteArray name = Face.Font->GetFontName();
  int descriptor = 0;
  for (const TResource& resource : Face.Resources) {
    if (resource.Slot < 0 || resource.Reference == 0) continue;
    // One descriptor serves every simple font of the face.
    if (!descriptor) descriptor = WriteDescriptor(File, *Face.Font, name, 0);
    QByteArray cmapName = name;
    cmapName.replace(',', '+');
    // Slot 0 uses the plain name and other slots add a suffix: slot 2 of "Arial,Bold" gives
    // "Arial+Bold-2".
    if (resource.Slot > 0) cmapName += "-" + Int(resource.Slot);
    const int toUnicode =
        WriteDataStream(File, Face.Simple.ToUnicodeText(resource.Slot, cmapName), Compressed, Security);
    std::vector<QByteArray> entries = Face.Simple.FontEntries(resource.Slot);
    entries.push_back("/FontDescriptor " + PdfRef(descriptor));
    WriteFontObject(File, resource.Reference, "TrueType", name, entries, toUnicode);
  }
}
