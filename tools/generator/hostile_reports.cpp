/*
 * Writes prepared-report text for each hostile kind straight to a file, gzip-compressing it only
 * for the gzip kind. WriteHostileReport checks the kind and its argument and picks a builder that
 * returns a TReportShape. Only then does it open a THostileOutput, so a rejected request creates
 * no file. WriteReport emits the fixed skeleton and calls the shape's writers at their places,
 * then appends the picture cache as hex. THostileOutput buffers the text, counts it before
 * compression, and needs Commit after the last Write to finish the gzip member and put the file in
 * place.
 */
#include "hostile_reports.h"

#include <zlib.h>

#include <QList>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "platform/exception.h"

namespace {

// Bytes go out in pieces of this size.
constexpr qsizetype kFlushSize = 1 << 20;

// The destination of a report's text: the file itself, or a gzip member
// written into it.
class THostileOutput {
 public:
  // QSaveFile replaces the target only on commit, so if an exception escapes before Commit, the
  // temporary copy is dropped with the object. FZ is already zeroed by its member initializer,
  // which leaves zlib its default allocators. Memory level 9 gives deflate its largest state.
  THostileOutput(const QString& FileName, bool Gzip) : FFile(FileName), FGzip(Gzip) {
    if (!FFile.open(QIODevice::WriteOnly))
      throw EStreamError(QStringLiteral("Cannot create \"%1\". %2").arg(FileName, FFile.errorString()));
    // Window bits 15 + 16: a gzip header and trailer around the deflate data.
    if (FGzip && deflateInit2(&FZ, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
      throw EStreamError(QStringLiteral("Cannot start the gzip member"));
  }
  // When the constructor throws, this destructor does not run, so deflateEnd is called only on a
  // stream that deflateInit2 set up.
  ~THostileOutput() {
    if (FGzip) deflateEnd(&FZ);
  }
  // A copy would share the z_stream's internal state and the open save file, so copying is
  // deleted.
  THostileOutput(const THostileOutput&) = delete;
  THostileOutput& operator=(const THostileOutput&) = delete;

  // Flush runs once at least kFlushSize bytes wait. A single large piece, such as a long memo's
  // text, goes through whole in one Flush.
  void Write(QByteArrayView Bytes) {
    FPending.append(Bytes);
    FWritten += Bytes.size();
    if (FPending.size() >= kFlushSize) Flush(false);
  }
  // Bytes of text written so far (before compression).
  qint64 Written() const { return FWritten; }

  // Call once, after the last Write. Flush(true) sends what is pending and, in gzip mode, the end
  // of the deflate data and the gzip trailer; commit then puts the finished file in place.
  void Commit() {
    Flush(true);
    if (!FFile.commit())
      throw EStreamError(QStringLiteral("Cannot write \"%1\". %2").arg(FFile.fileName(), FFile.errorString()));
  }

 private:
  // Sends all of FPending out. Plain output writes it as it is; gzip output feeds it to deflate
  // and drains the compressor through a buffer of kFlushSize bytes.
  void Flush(bool Finish) {
    if (!FGzip) {
      Put(FPending);
    } else {
      FZ.next_in = reinterpret_cast<Bytef*>(FPending.data());
      FZ.avail_in = static_cast<uInt>(FPending.size());
      QByteArray Out(kFlushSize, Qt::Uninitialized);
      int Code = Z_OK;
      // Repeats while deflate fills the whole output buffer, since more output may be waiting.
      // When finishing, it also repeats until deflate reports Z_STREAM_END, so the trailer is out.
      do {
        FZ.next_out = reinterpret_cast<Bytef*>(Out.data());
        FZ.avail_out = static_cast<uInt>(Out.size());
        Code = deflate(&FZ, Finish ? Z_FINISH : Z_NO_FLUSH);
        if (Code == Z_STREAM_ERROR) throw EStreamError(QStringLiteral("Deflate failed"));
        // Only the filled part of Out is written: its size minus what avail_out still leaves free.
        Put(QByteArrayView(Out).first(Out.size() - FZ.avail_out));
      } while (FZ.avail_out == 0 || (Finish && Code != Z_STREAM_END));
    }
    // The loop ends only with room left in Out, which means deflate has taken all of FPending, so
    // clearing it loses no text.
    FPending.clear();
  }

  // Any short write throws, so a full disk stops the report; the uncommitted QSaveFile then
  // discards the partial output.
  void Put(QByteArrayView Bytes) {
    if (FFile.write(Bytes.data(), Bytes.size()) != Bytes.size())
      throw EStreamError(QStringLiteral("Cannot write \"%1\". %2").arg(FFile.fileName(), FFile.errorString()));
  }

  QSaveFile FFile;
  bool FGzip;
  z_stream FZ{};
  // Text waiting for the next Flush; Write compares its size with kFlushSize.
  QByteArray FPending;
  qint64 FWritten = 0;
};

QByteArray Number(qint64 Value) { return QByteArray::number(Value); }

// The parts of a report that vary from kind to kind; the rest is shared.
struct TReportShape {
  // Goes into the ReportOptions.Name attribute without escaping, so it must hold no double quote,
  // ampersand or angle bracket.
  QByteArray Name;
  // Attributes of the source page: paper and margins in millimetres.
  QByteArray Paper = R"(PaperWidth="210" PaperHeight="297" PaperSize="256")";
  QByteArray Margins = R"(LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10")";
  // Extra attributes of the source memo (a narrow box, 1000 pixels high).
  QByteArray MemoAttributes;
  // Writes the items of `previewpages`, `outline` and `logicalpagenumbers`.
  std::function<void(THostileOutput&)> Pages;
  // Outline and LogicalPageNumbers may stay empty, which gives empty elements. Pages must be set,
  // because WriteReport calls it without checking.
  std::function<void(THostileOutput&)> Outline;
  std::function<void(THostileOutput&)> LogicalPageNumbers;
  // The bytes of the picture cache's entries.
  QList<QByteArray> Pictures;
};

// Writes the sections in one fixed order: report options, preview pages, the single source page
// with its band, memo and picture view, the dictionary that maps b1, m1 and p1 to those objects,
// outline, empty anchors, logical page numbers and picture cache.
void WriteReport(THostileOutput& Out, const TReportShape& Shape) {
  Out.Write(R"(<?xml version="1.0" encoding="utf-8" standalone="no"?><preparedreport><report>)");
  Out.Write(R"(<TfrxReport DotMatrixReport="0" PreviewOptions.OutlineVisible="0" )"
            R"(PreviewOptions.OutlineWidth="120" ReportOptions.Name=")");
  Out.Write(Shape.Name);
  Out.Write(R"("/></report><previewpages>)");
  Shape.Pages(Out);
  Out.Write("</previewpages><sourcepages><TfrxReportPage ");
  Out.Write(Shape.Paper);
  Out.Write(" ");
  Out.Write(Shape.Margins);
  Out.Write(R"(><TfrxMasterData Name="MasterData1" Height="1000" Left="0" Top="0" Width="718">)"
            R"(<TfrxMemoView Name="Memo1" Left="0" Top="0" Width="60" Height="1000" Font.Charset="1" )"
            R"(Font.Color="0" Font.Height="-13" Font.Name="Arial" Font.Style="0" ParentFont="False" )");
  // Lands between two spaces inside the memo's tag, so an empty value still leaves the tag well
  // formed.
  Out.Write(Shape.MemoAttributes);
  Out.Write(R"( Text=""/><TfrxPictureView Name="Picture1" Left="100" Top="0" Width="200" Height="150" )"
            R"(HightQuality="False" Transparent="False" TransparentColor="16777215"/>)"
            R"(</TfrxMasterData></TfrxReportPage></sourcepages><dictionary>)"
            R"(<b1 name="Page0.MasterData1"/><m1 name="Page0.Memo1"/><p1 name="Page0.Picture1"/></dictionary>)");
  Out.Write("<outline>");
  if (Shape.Outline) Shape.Outline(Out);
  Out.Write("</outline><anchors/><logicalpagenumbers>");
  if (Shape.LogicalPageNumbers) Shape.LogicalPageNumbers(Out);
  Out.Write("</logicalpagenumbers><picturecache>");
  // Each picture goes in as upper-case hex, two characters per byte, so a 1000-byte PNG takes 2000
  // characters. Entries follow the order of Pictures.
  for (const QByteArray& Picture : Shape.Pictures) {
    Out.Write(R"(<item stream=")");
    Out.Write(Picture.toHex().toUpper());
    Out.Write(R"("/>)");
  }
  Out.Write("</picturecache></preparedreport>");
}

// One page holding what Records writes inside its band record.
std::function<void(THostileOutput&)> OnePage(std::function<void(THostileOutput&)> Records) {
  // Records is moved into the lambda, so the returned writer owns it and can outlive the caller's
  // argument.
  return [Records = std::move(Records)](THostileOutput& Out) {
    Out.Write(R"(<page0><b1 t="0">)");
    Records(Out);
    Out.Write("</b1></page0>");
  };
}

// One logical page: n is its number and t the total, as ManyPages writes them.
void OneLogicalPage(THostileOutput& Out) { Out.Write(R"(<page n="1" t="1"/>)"); }

// Opens Depth m1 records inside one another, then closes them all; Depth 3 gives three opening
// tags followed by three closing tags. Each tag is its own Write, and the buffer gathers them into
// pieces of about 1 MiB.
TReportShape DeepNesting(qint64 Depth) {
  TReportShape Shape;
  Shape.Name = "Anidamiento de " + Number(Depth) + " niveles";
  Shape.Pages = OnePage([Depth](THostileOutput& Out) {
    for (qint64 I = 0; I < Depth; ++I) Out.Write(R"(<m1 u="d">)");
    for (qint64 I = 0; I < Depth; ++I) Out.Write("</m1>");
  });
  Shape.LogicalPageNumbers = OneLogicalPage;
  return Shape;
}

TReportShape ManyObjects(qint64 Count) {
  TReportShape Shape;
  Shape.Name = "Página de " + Number(Count) + " objetos";
  // A grid of small memos over the printable area, then again over it.
  Shape.MemoAttributes = R"(w="14")";
  Shape.Pages = OnePage([Count](THostileOutput& Out) {
    // Rows of 50 memos 14 apart, 70 rows 15 apart; from the 3501st memo on, the grid starts over.
    // For I = 3571: l = 21 × 14 = 294, t = (71 mod 70) × 15 = 15, u = 71.
    for (qint64 I = 0; I < Count; ++I)
      Out.Write(R"(<m1 l=")" + Number(I % 50 * 14) + R"(" t=")" + Number(I / 50 % 70 * 15) + R"(" h="15" u=")" +
                Number(I % 100) + R"("/>)");
  });
  Shape.LogicalPageNumbers = OneLogicalPage;
  return Shape;
}

TReportShape LongMemo(qint64 Bytes) {
  TReportShape Shape;
  Shape.Name = "Texto de " + Number(Bytes) + " bytes";
  Shape.Pages = OnePage([Bytes](THostileOutput& Out) {
    static const char* const kWords[] = {"la", "de", "el", "en", "y", "un", "su", "al", "es", "lo", "por", "con"};
    QByteArray Text;
    // Four bytes beyond Bytes is the most the loop can overshoot: the longest word with its space,
    // "por " or "con ", is four bytes.
    Text.reserve(Bytes + 4);
    // Cycles through the twelve words until Text reaches Bytes, and truncate then cuts it to
    // exactly Bytes. For Bytes = 5, "la " and "de " make 6 bytes, cut to "la de".
    for (int I = 0; Text.size() < Bytes; ++I) {
      Text.append(kWords[I % 12]);
      Text.append(' ');
    }
    Text.truncate(Bytes);
    Out.Write(R"(<m1 u=")");
    Out.Write(Text);
    Out.Write(R"("/>)");
  });
  Shape.LogicalPageNumbers = OneLogicalPage;
  return Shape;
}

// Count pages, each with a short memo.
TReportShape ManyPages(qint64 Count) {
  TReportShape Shape;
  Shape.Name = "Informe de " + Number(Count) + " páginas";
  Shape.Pages = [Count](THostileOutput& Out) {
    for (qint64 I = 1; I <= Count; ++I)
      Out.Write(R"(<page0><b1 t="0"><m1 u="Página )" + Number(I) + R"("/></b1></page0>)");
  };
  // The outline's page attribute counts from 0 while its text counts from 1: the third entry reads
  // Página 3 with page="2".
  Shape.Outline = [Count](THostileOutput& Out) {
    for (qint64 I = 0; I < Count; ++I)
      Out.Write(R"(<item text="Página )" + Number(I + 1) + R"(" page=")" + Number(I) + R"(" top="0"/>)");
  };
  // For Count = 5 the entries run from n="1" t="5" to n="5" t="5".
  Shape.LogicalPageNumbers = [Count](THostileOutput& Out) {
    for (qint64 I = 1; I <= Count; ++I) Out.Write(R"(<page n=")" + Number(I) + R"(" t=")" + Number(Count) + R"("/>)");
  };
  return Shape;
}

// As many identical pages as make the report text MinBytes long: text that
// deflate shrinks about a thousand times, as a compression bomb does.
TReportShape RepeatedPages(qint64 MinBytes) {
  TReportShape Shape;
  Shape.Name = "Informe comprimido";
  // Written counts every byte since the XML declaration. The loop therefore stops at the first
  // page that brings the total to MinBytes or more, and the closing sections make the text a
  // little longer still. No outline or logical page numbers are set, so those elements stay empty.
  Shape.Pages = [MinBytes](THostileOutput& Out) {
    while (Out.Written() < MinBytes) Out.Write(R"(<page0><b1 t="0"><m1 u="Página"/></b1></page0>)");
  };
  return Shape;
}

// Appends one PNG chunk. It writes the big-endian length of Data alone, the four-letter type,
// Data, and then a big-endian CRC-32 over type and Data. The CRC leaves out the length, which is
// why Start is taken after it.
void AppendPngChunk(QByteArray& Png, const char* Type, QByteArrayView Data) {
  char Length[4];
  qToBigEndian<quint32>(quint32(Data.size()), Length);
  Png.append(Length, 4);
  const qsizetype Start = Png.size();
  Png.append(Type, 4);
  Png.append(Data);
  char Crc[4];
  qToBigEndian<quint32>(
      quint32(crc32(0, reinterpret_cast<const Bytef*>(Png.constData() + Start), uInt(Png.size() - Start))), Crc);
  Png.append(Crc, 4);
}

// A PNG of 16-bit RGBA pixels, all zero but the first byte, whose rows make
// at least Megabytes megabytes once inflated, though the file is about a
// thousandth of that.
QByteArray PngBomb(qint64 Megabytes, char FirstByte = 0) {
  constexpr quint32 kWidth = 4096;
  constexpr qint64 kRowBytes = 1 + kWidth * 8;  // filter byte, then the pixels
  // Rows needed for Megabytes million bytes, rounded up, and at least one. Each row is 1 + 4096 ×
  // 8 = 32769 bytes, so 800 MB needs 24414 rows and 0 MB gives one row.
  const quint32 Height = quint32(std::max<qint64>(1, (Megabytes * 1000000 + kRowBytes - 1) / kRowBytes));
  QByteArray Header(13, '\0');
  qToBigEndian<quint32>(kWidth, Header.data());
  qToBigEndian<quint32>(Height, Header.data() + 4);
  // Header bytes 10 to 12 stay zero: deflate compression, adaptive filtering, no interlacing.
  Header[8] = 16;  // bit depth
  Header[9] = 6;   // colour type: RGBA
  QByteArray Png("\x89PNG\r\n\x1A\n", 8);
  AppendPngChunk(Png, "IHDR", Header);

  z_stream Z{};
  if (deflateInit(&Z, Z_BEST_COMPRESSION) != Z_OK) throw EStreamError(QStringLiteral("Cannot start deflate"));
  // Each row starts with filter byte 0, so the pixels are stored unfiltered. Only Row[1], the
  // first pixel byte, may be non-zero, and it is reset to zero after the first row.
  QByteArray Row(kRowBytes, '\0');
  Row[1] = FirstByte;
  QByteArray Data;
  QByteArray Out(1 << 16, Qt::Uninitialized);
  // Runs Height + 1 passes: each of the first Height passes feeds one row, and the extra pass
  // feeds nothing and only finishes the stream.
  for (quint32 Y = 0; Y <= Height; ++Y) {
    const bool Last = Y == Height;
    Z.next_in = reinterpret_cast<Bytef*>(Row.data());
    Z.avail_in = Last ? 0 : uInt(Row.size());
    int Code = Z_OK;
    do {
      Z.next_out = reinterpret_cast<Bytef*>(Out.data());
      Z.avail_out = uInt(Out.size());
      Code = deflate(&Z, Last ? Z_FINISH : Z_NO_FLUSH);
      Data.append(Out.constData(), Out.size() - Z.avail_out);
    } while (Z.avail_out == 0 || (Last && Code != Z_STREAM_END));
    Row[1] = 0;
  }
  deflateEnd(&Z);
  // All compressed rows go into one IDAT chunk, and IEND closes the file with no data.
  AppendPngChunk(Png, "IDAT", Data);
  AppendPngChunk(Png, "IEND", {});
  return Png;
}

// Three pages, each showing a picture of its own that inflates to Megabytes.
TReportShape PictureBomb(qint64 Megabytes) {
  constexpr int kPages = 3;
  TReportShape Shape;
  Shape.Name = "Imágenes de " + Number(Megabytes) + " MB";
  Shape.Pages = [](THostileOutput& Out) {
    for (int I = 1; I <= kPages; ++I)
      Out.Write(R"(<page0><b1 t="0"><p1 ImageIndex=")" + Number(I) + R"("/></b1></page0>)");
  };
  Shape.LogicalPageNumbers = [](THostileOutput& Out) {
    for (int I = 1; I <= kPages; ++I) Out.Write(R"(<page n=")" + Number(I) + R"(" t="3"/>)");
  };
  // Each picture gets a different first byte (1, 2, 3), so the three PNGs are not byte-identical.
  for (int I = 1; I <= kPages; ++I) Shape.Pictures.append(PngBomb(Megabytes, char(I)));
  return Shape;
}

// Bounds, spacings and gaps of Value, frames and shadows of Width and fonts
// of FontSize points (and its negative); the band itself placed at Value.
TReportShape BadObjects(const QByteArray& Value, const QByteArray& Width, const QByteArray& FontSize) {
  TReportShape Shape;
  Shape.Name = "Objetos de medidas " + Value;
  Shape.Pages = OnePage([=](THostileOutput& Out) {
    // l, t, w and h all take Value; the first memo and the first picture both use these bounds.
    const QByteArray Bounds = R"(l=")" + Value + R"(" t=")" + Value + R"(" w=")" + Value + R"(" h=")" + Value + '"';
    Out.Write("<m1 " + Bounds + R"( u="Medidas"/>)");
    // Four memos, one per frame style, each with Frame.Typ 15, a drop shadow and the same Width
    // for frame and shadow.
    for (const char* Style : {"0", "1", "5", "7"})  // solid, dash, double, squares
      Out.Write(R"(<m1 Color="255" Frame.Typ="15" Frame.Style=")" + QByteArray(Style) + R"(" Frame.Width=")" + Width +
                R"(" Frame.DropShadow="1" Frame.ShadowWidth=")" + Width + R"(" u="Marco"/>)");
    Out.Write(R"(<m1 GapX=")" + Value + R"(" GapY=")" + Value + R"(" LineSpacing=")" + Value + R"(" CharSpacing=")" +
              Value + R"(" ParagraphGap=")" + Value + R"(" u="Espacios y huecos"/>)");
    Out.Write(R"(<m1 Font.Size=")" + FontSize + R"(" u="Letra"/>)");
    // The font records sit at t of 0, 10 and 20. The negative size is FontSize with a minus sign
    // put in front of it.
    Out.Write(R"(<m1 t="10" Font.Size="-)" + FontSize + R"(" u="Letra negativa"/>)");
    Out.Write(R"(<m1 t="20" Font.Size=")" + FontSize + R"(" Rotation="90" u="Letra girada"/>)");
    Out.Write("<p1 " + Bounds + R"( ImageIndex="1"/>)");
    Out.Write(R"(<p1 Stretched="0" ImageIndex="1"/>)");
    // A band record nested inside the page's band record, placed at top Value.
    Out.Write(R"(<b1 t=")" + Value + R"("><m1 u="Banda"/></b1>)");
  });
  Shape.LogicalPageNumbers = OneLogicalPage;
  Shape.Pictures = {PngBomb(0)};  // one row: a tiny picture to stretch
  return Shape;
}

// Paper and margins of Value millimetres, and Extra page attributes.
TReportShape BadPaper(const QByteArray& Value, const QByteArray& Extra) {
  TReportShape Shape;
  Shape.Name = "Papel de medidas " + Value;
  // Extra follows PaperSize inside the page tag, and WriteReport then adds a space and Margins.
  // Only the left and top margins take Value; the right and bottom ones stay at 10.
  Shape.Paper = R"(PaperWidth=")" + Value + R"(" PaperHeight=")" + Value + R"(" PaperSize="256" )" + Extra;
  Shape.Margins = R"(LeftMargin=")" + Value + R"(" RightMargin="10" TopMargin=")" + Value + R"(" BottomMargin="10")";
  Shape.Pages = OnePage([](THostileOutput& Out) { Out.Write(R"(<m1 u="Papel"/>)"); });
  Shape.LogicalPageNumbers = OneLogicalPage;
  return Shape;
}

// Maps the four variant names to shapes: NaN or 1e300 paper with 2 or 2147483647 columns, and NaN
// or huge object measures with font size 2147483647. Any other name gives nullopt, which
// WriteHostileReport turns into false.
std::optional<TReportShape> GeometryShape(const QString& Variant) {
  if (Variant == "page-nan") return BadPaper("nan", R"(Columns="2")");
  if (Variant == "page-huge") return BadPaper("1e300", R"(Columns="2147483647")");
  if (Variant == "objects-nan") return BadObjects("nan", "nan", "2147483647");
  if (Variant == "objects-huge") return BadObjects("1e308", "2e9", "2147483647");
  return std::nullopt;
}

}  // namespace

// main passes a kind to WriteHostileReport only when it is in this list, so every kind handled
// there must appear here.
QStringList HostileKinds() { return {"deep", "objects", "memo", "pages", "gzip", "png", "geometry"}; }

bool WriteHostileReport(const QString& Kind, const QString& Arg, const QString& FileName) {
  std::optional<TReportShape> Shape;
  bool Gzip = false;
  if (Kind == "geometry") {
    Shape = GeometryShape(Arg);
  } else {
    bool Ok = false;
    const qint64 Size = Arg.toLongLong(&Ok);
    // Except for geometry, the argument must parse as a whole number from 1 to the largest int;
    // "0", "-3", "12x" and "3000000000" return false before any file is opened.
    if (!Ok || Size < 1 || Size > std::numeric_limits<int>::max()) return false;
    if (Kind == "deep") Shape = DeepNesting(Size);
    if (Kind == "objects") Shape = ManyObjects(Size);
    if (Kind == "memo") Shape = LongMemo(Size);
    if (Kind == "pages") Shape = ManyPages(Size);
    // The png kind also caps Size at 800; a larger Size leaves Shape empty.
    if (Kind == "png" && Size <= 800) Shape = PictureBomb(Size);
    if (Kind == "gzip") {
      Gzip = true;
      // gzip counts megabytes of uncompressed text, so Size 50 asks for at least 50000000 bytes.
      Shape = RepeatedPages(Size * 1000000);
    }
  }
  if (!Shape) return false;
  // The file is opened only here, after a shape was found. If writing throws, any existing file at
  // FileName stays as it was, because QSaveFile replaces it only on commit.
  THostileOutput Out(FileName, Gzip);
  WriteReport(Out, *Shape);
  Out.Commit();
  return true;
}
