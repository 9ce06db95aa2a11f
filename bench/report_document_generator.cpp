/*
 * Generates a synthetic prepared-report document of at least MinimumBytes bytes, using random word
 * and number choices from one fixed-seed engine, so the same size always gives the same bytes.
 * GenerateReportDocument writes the header and a report item. It then lets the Generator append
 * page items until the size limit is reached, followed by three source pages. A dictionary mapping
 * the short band and record names to full names and an outline complete the document.
 */
#include "report_document_generator.h"

#include <QString>
#include <random>

namespace {

// Accented words are multi-byte UTF-8, and the &, <, > and quote entries make Escape do work.
const char* const kWords[] = {
    "Cliente",  "Factura", "Distribuciones", "García",     "S.L.",   "Calle", "Mayor",   "Madrid",
    "Importe",  "Total",   "Descuento",      "Albarán",    "Pedido", "Fecha", "Almacén", "Envío",
    "Año",      "Señor",   "Núñez",          "Transporte", "IVA",    "Base",  "&",       "<urgente>",
    "\"nota\"", "Sevilla", "Barcelona",      "Valencia"};

class Generator {
 public:
  // Holds the caller's buffer by reference, so the buffer must outlive the generator.
  explicit Generator(QByteArray& out) : FOut(out) {}

  // Joins count words with single blanks and escapes the whole run; count 3 gives three words and
  // two blanks.
  QByteArray Words(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i) {
      if (i) text += ' ';
      text += kWords[Pick(std::size(kWords))];
    }
    return Escape(text);
  }
  // Uniform in [0, max), written with six significant digits.
  QByteArray Number(double max) {
    return QByteArray::number(std::uniform_real_distribution<>(0, max)(FRandom), 'g', 6);
  }
  // Returns 0 to n - 1 inclusive; every call advances the shared engine, so the order of calls
  // fixes the output.
  size_t Pick(size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(FRandom)); }

  // Works byte by byte; UTF-8 continuation bytes never equal these ASCII bytes, so accented words
  // pass through unchanged.
  static QByteArray Escape(const QByteArray& text) {
    QByteArray out;
    for (char c : text) {
      switch (c) {
        case '&':
          out += "&#38;";
          break;
        case '<':
          out += "&#60;";
          break;
        case '>':
          out += "&#62;";
          break;
        case '"':
          out += "&#34;";
          break;
        default:
          out += c;
      }
    }
    return out;
  }

  // Writes 12 bands 18.9 apart (tops 0, 18.9, 37.8, ...) with 4 records each, numbered band * 4 +
  // memo + 1, so the names m1 to m48 match the dictionary; kind 3 adds no extra attributes.
  void Page(int sourcePage) {
    FOut += "<page" + QByteArray::number(sourcePage) + " ld=\"0\">";
    double top = 0;
    for (int band = 0; band < 12; ++band) {
      FOut += "<b" + QByteArray::number(band + 1) + " t=\"" + QByteArray::number(top, 'g', 6) + "\">";
      for (int memo = 0; memo < 4; ++memo) {
        const int kind = int(Pick(4));
        FOut += "<m" + QByteArray::number(band * 4 + memo + 1);
        FOut += " l=\"" + Number(700) + "\"";
        if (kind == 0) FOut += " w=\"" + Number(300) + "\" h=\"18.9\"";
        if (kind == 1) FOut += " Font.Style=\"1\" Color=\"15790320\"";
        if (kind == 2) FOut += " Frame.Typ=\"15\" HAlign=\"haRight\" DisplayFormat.FormatStr=\"%2.2n\"";
        // Between 3 and 14 words.
        FOut += " Text=\"" + Words(3 + int(Pick(12))) + "\"/>";
      }
      FOut += "</b" + QByteArray::number(band + 1) + ">";
      top += 18.9;
    }
    FOut += "</page" + QByteArray::number(sourcePage) + ">";
  }

  // Fixed template with no random choices, giving the same 12 bands and 48 empty records each
  // time.
  void SourcePage() {
    FOut +=
        "<TfrxReportPage PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
        "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">";
    for (int band = 0; band < 12; ++band) {
      FOut += "<TfrxMasterData Name=\"MasterData" + QByteArray::number(band + 1) +
              "\" Height=\"18.89765\" Left=\"0\" Top=\"" + QByteArray::number(band * 18.9) +
              "\" Width=\"718.1107\" RowCount=\"0\">";
      for (int memo = 0; memo < 4; ++memo) {
        FOut += "<TfrxMemoView Name=\"Memo" + QByteArray::number(band * 4 + memo + 1) +
                "\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"18.89765\" Font.Charset=\"1\" "
                "Font.Color=\"0\" Font.Height=\"-13\" Font.Name=\"Arial\" Font.Style=\"0\" "
                "ParentFont=\"False\" Text=\"\"/>";
      }
      FOut += "</TfrxMasterData>";
    }
    FOut += "</TfrxReportPage>";
  }

 private:
  QByteArray& FOut;
  // The fixed seed makes the output depend only on MinimumBytes.
  std::mt19937_64 FRandom{20261216};
};

}  // namespace

QByteArray GenerateReportDocument(qint64 MinimumBytes) {
  QByteArray out;
  // The extra megabyte leaves room for the page that crosses the limit and for the trailing
  // sections.
  out.reserve(MinimumBytes + (1 << 20));
  Generator g(out);
  out += R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)";
  out +=
      "<preparedreport><report><TfrxReport DotMatrixReport=\"0\" PreviewOptions.OutlineVisible=\"1\" "
      "PreviewOptions.OutlineWidth=\"120\" ReportOptions.Name=\"Listado de facturas\"/></report>";
  out += "<previewpages>";
  int pages = 0;
  while (out.size() < MinimumBytes) g.Page(pages++ % 3);
  out += "</previewpages><sourcepages>";
  for (int i = 0; i < 3; ++i) g.SourcePage();
  out += "</sourcepages><dictionary>";
  for (int i = 1; i <= 12; ++i)
    out += "<b" + QByteArray::number(i) + " name=\"Page0.MasterData" + QByteArray::number(i) + "\"/>";
  for (int i = 1; i <= 48; ++i)
    out += "<m" + QByteArray::number(i) + " name=\"Page0.Memo" + QByteArray::number(i) + "\"/>";
  out += "</dictionary><outline>";
  // One item per ten pages: 25 pages give items at pages 0, 10 and 20, labelled 1, 11 and 21.
  for (int i = 0; i < pages; i += 10)
    out += "<item text=\"Página " + QByteArray::number(i + 1) + "\" page=\"" + QByteArray::number(i) + "\" top=\"0\"/>";
  out += "</outline><anchors/><logicalpagenumbers/><picturecache/></preparedreport>";
  return out;
}
