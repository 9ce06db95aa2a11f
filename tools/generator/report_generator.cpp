/*
 * Builds three example prepared reports through the object model: an invoice, a listing and a
 * dot-matrix delivery note. Each generator makes a template page with bands and objects using Make
 * and Memo, then adds it to a TReportRun. It then prints bands page by page, setting the texts of
 * a band's memos before each PrintBand. Page breaks are decided here by comparing CurY plus the
 * next band's height with the top of the footer, and footers are placed with PrintBandAt. Pictures
 * are drawn in memory, loaded into their views and entered in the preview pages' picture cache.
 */
#include "report_generator.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <memory>

#include "objects/bands.h"
#include "objects/barcode_view.h"
#include "objects/dot_matrix.h"
#include "objects/line_view.h"
#include "objects/memo_view.h"
#include "objects/picture_view.h"
#include "objects/report_page.h"
#include "objects/rich_view.h"
#include "objects/shape_view.h"
#include "report_run.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// Creates a T, names and places it, and hands it to Parent, which owns it from then on. The
// returned reference stays valid as long as Parent holds the object.
template <class T>
T& Make(TfrxComponent& Parent, const QString& Name, double Left, double Top, double Width, double Height) {
  auto object = std::make_unique<T>();
  T& made = *object;
  made.SetName(Name);
  made.SetBounds(Left, Top, Width, Height);
  Parent.Add(std::move(object));
  return made;
}

TfrxMemoView& Memo(TfrxComponent& Parent, const QString& Name, double Left, double Top, double Width, double Height,
                   const QString& Text) {
  auto& memo = Make<TfrxMemoView>(Parent, Name, Left, Top, Width, Height);
  memo.SetText(Text);
  return memo;
}

// Replaces the whole font of Object with one built from these values; Style and Color default to
// 0.
void SetFont(TfrxComponent& Object, const QString& Name, int Size, int Style = 0, int Color = 0) {
  TFont font;
  font.Name = Name;
  font.SetSize(Size);
  font.Style = Style;
  font.Color = Color;
  Object.SetFont(font);
}

// A page of A4 paper with 10 mm margins.
std::unique_ptr<TfrxReportPage> A4Page(const QString& Name) {
  auto page = std::make_unique<TfrxReportPage>();
  page->SetName(Name);
  page->SetDefaults();
  return page;
}

// Paper height less the top and bottom margins, scaled by fr01cm into the units that bounds use.
// The run's positions are compared with it.
double PrintableHeight(const TfrxReportPage& Page) {
  return (Page.PaperHeight() - Page.TopMargin - Page.BottomMargin) * fr01cm;
}

// The same across, less the left and right margins; every band here is made this wide.
double PrintableWidth(const TfrxReportPage& Page) {
  return (Page.PaperWidth() - Page.LeftMargin - Page.RightMargin) * fr01cm;
}

// Encoded picture files drawn here, so that the examples need no sample files.
QByteArray Encode(const QImage& Image, const char* Format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  Image.save(&buffer, Format, 85);
  return bytes;
}

// A transparent 120 × 60 picture, the size of the Logo view: a rounded square holding two letters,
// with a circle to its right.
QByteArray LogoPng() {
  QImage image(120, 60, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x1f, 0x4e, 0x79));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(2, 2, 56, 56, 10, 10);
  p.setBrush(QColor(0xf2, 0x8c, 0x28));
  p.drawEllipse(64, 8, 44, 44);
  p.setPen(Qt::white);
  p.setFont(QFont("Sans", 22, QFont::Bold));
  p.drawText(QRect(2, 2, 56, 56), Qt::AlignCenter, "VF");
  p.end();
  return Encode(image, "PNG");
}

QByteArray PhotoJpeg() {
  QImage image(160, 120, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(90 + x / 2, 140 + y / 2, 200 - (x + y) / 4));
  QPainter p(&image);
  p.setBrush(QColor(0x3a, 0x6b, 0x35));
  p.setPen(Qt::NoPen);
  p.drawEllipse(20, 60, 120, 90);
  p.end();
  return Encode(image, "JPEG");
}

void LoadPicture(TfrxPictureView& View, const QByteArray& Bytes) {
  // QBuffer needs a non-const QByteArray, hence the copy of Bytes.
  QByteArray copy = Bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  View.Picture().LoadFromStream(buffer);
}

// In prepared pages a picture travels through the picture cache: the source
// copy keeps no picture bytes, and each record names its cache entry.
void StorePicture(TfrxPreviewPages& Pages, TfrxPictureView& View) {
  // ImageIndex is the cache entry AddPicture returns for the picture already in the view, so
  // LoadPicture must come first.
  View.IsPictureStored = false;
  View.IsImageIndexStored = true;
  View.ImageIndex = Pages.AddPicture(View.Picture());
}

struct TArticle {
  QString Code, Description;
  int Quantity;
  double Price;
};

// A fixed article for index i, with names repeating every eight. For i = 3 the code is ART-1021,
// the name is the fourth one, the quantity is 1 + 111 mod 25 = 12, and the price is 1.5 + 159 / 4
// = 41.25.
TArticle Article(int i) {
  static const char* const names[] = {"Tornillo hexagonal M8",  "Arandela plana",         "Tuerca autoblocante",
                                      "Brida de acero",         "Junta tórica",           "Rodamiento 6204",
                                      "Cable flexible 2,5 mm²", "Interruptor diferencial"};
  return {QStringLiteral("ART-%1").arg(1000 + i * 7), QString::fromUtf8(names[i % 8]), 1 + (i * 37) % 25,
          1.5 + ((i * 53) % 400) / 4.0};
}

// Two decimals with a decimal comma and a euro sign, and no thousands separator: 41.25 gives
// "41,25 €" and 1234.5 gives "1234,50 €".
QString Money(double Value) { return QString::number(Value, 'f', 2).replace('.', ',') + QStringLiteral(" €"); }

}  // namespace

// Prints 100 articles over as many pages as the layout needs. It adds outline entries per page,
// per 25 articles and for the totals, anchors at the start and at the totals, and one summary band
// whose total includes 21 % tax.
void GenerateInvoice(TfrxReport& Report) {
  Report.ReportOptions.Name = QStringLiteral("Factura 2026-0147");
  Report.DotMatrixReport = false;
  Report.PreviewOptions.OutlineVisible = true;
  Report.PreviewOptions.OutlineWidth = 160;

  auto page = A4Page("Page1");
  const double width = PrintableWidth(*page);
  SetFont(*page, "Arial", 10);

  auto& header = Make<TfrxPageHeader>(*page, "PageHeader1", 0, 0, width, 128);
  auto& logo = Make<TfrxPictureView>(header, "Logo", 0, 4, 120, 60);
  LoadPicture(logo, LogoPng());
  auto& company = Memo(header, "Empresa", 130, 4, 355, 26, "Suministros Industriales del Norte, S.L.");
  // Colours are integers with red in the low byte: 0x794E1F is the logo's blue (0x1f, 0x4e, 0x79),
  // and the link colour 0xFF0000 is blue too.
  SetFont(company, "Arial", 14, fsBold, 0x794E1F);
  auto& address = Memo(header, "Direccion", 130, 32, 300, 36,
                       "Polígono Las Arenas, nave 12\r\n48950 Erandio (Bizkaia) · CIF B-48123456");
  SetFont(address, "Arial", 8);
  auto& title = Memo(header, "Titulo", width - 230, 4, 230, 40,
                     "<b>FACTURA</b> nº <font color=\"#C00000\">2026-0147</font>\r\n<i>Fecha: 16/12/2026</i>");
  title.AllowHTMLTags = true;
  title.HAlign = TfrxHAlign::haRight;
  SetFont(title, "Arial", 12);
  auto& box = Make<TfrxShapeView>(header, "Recuadro", width - 230, 48, 230, 44);
  box.Shape = TfrxShapeKind::skRoundRectangle;
  box.Curve = 2;
  auto& web = Memo(header, "Web", width - 226, 52, 222, 18, "www.suministros-norte.example");
  web.URL = QStringLiteral("https://www.suministros-norte.example/");
  SetFont(web, "Arial", 9, fsUnderline, 0xFF0000);
  auto& mail = Memo(header, "Correo", width - 226, 70, 222, 18, "facturas@suministros-norte.example");
  mail.URL = QStringLiteral("mailto:facturas@suministros-norte.example");
  SetFont(mail, "Arial", 9, fsUnderline, 0xFF0000);
  const char* const columns[] = {"Código", "Descripción", "Cant.", "Precio", "Importe"};
  // Five adjacent columns that fill width. The lefts 0, 90, width − 250, width − 180 and width −
  // 100 match the widths 90, width − 340, 70, 80 and 100, so the description takes what the four
  // fixed columns leave.
  const double columnLeft[] = {0, 90, width - 250, width - 180, width - 100};
  const double columnWidth[] = {90, width - 340, 70, 80, 100};
  for (int c = 0; c < 5; ++c) {
    auto& head = Memo(header, QStringLiteral("Cabecera%1").arg(c + 1), columnLeft[c], 104, columnWidth[c], 22,
                      QString::fromUtf8(columns[c]));
    head.SetColor(0xE6D8C8);
    head.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    SetFont(head, "Arial", 9, fsBold);
  }
  // The rule has no height and sits at 98, just above the headings at 104; what shows is its top
  // frame line, 2 wide.
  auto& rule = Make<TfrxLineView>(header, "Linea1", 0, 98, width, 0);
  rule.Frame().Typ = ftTop;
  rule.Frame().SetWidth(2);

  auto& row = Make<TfrxMasterData>(*page, "MasterData1", 0, 0, width, 20);
  // The row's cells are kept as pointers so the loop can set their texts before each print; cells
  // 2 to 4 are right-aligned numbers.
  TfrxMemoView* cells[5];
  for (int c = 0; c < 5; ++c) {
    cells[c] = &Memo(row, QStringLiteral("Celda%1").arg(c + 1), columnLeft[c], 0, columnWidth[c], 20, {});
    cells[c]->Frame().Typ = ftLeft | ftRight | ftBottom;
    if (c >= 2) cells[c]->HAlign = TfrxHAlign::haRight;
  }

  // 452 high, enough for the photo, the total, the conditions and two rows of EAN codes whose
  // names end at 382 + 52 + 14 = 448.
  auto& photoBand = Make<TfrxReportSummary>(*page, "ReportSummary1", 0, 0, width, 452);
  auto& photo = Make<TfrxPictureView>(photoBand, "Foto", 0, 10, 160, 120);
  LoadPicture(photo, PhotoJpeg());
  auto& total = Memo(photoBand, "Total", width - 260, 10, 260, 26, {});
  total.HAlign = TfrxHAlign::haRight;
  total.AllowHTMLTags = true;
  SetFont(total, "Arial", 12);
  auto& thanks = Memo(photoBand, "Gracias", 180, 40, width - 180, 60,
                      "Gracias por su confianza. Condiciones de pago: transferencia a 30 días. Consulte el "
                      "<u>detalle de envíos</u> en la página 1 o vuelva a los <b>totales</b>.");
  thanks.AllowHTMLTags = true;
  auto& back = Memo(photoBand, "Volver", 180, 104, 200, 18, "Volver al principio");
  back.URL = QStringLiteral("@1");
  SetFont(back, "Arial", 9, fsUnderline, 0xFF0000);
  auto& oval = Make<TfrxShapeView>(photoBand, "Sello", width - 120, 60, 110, 70);
  oval.Shape = TfrxShapeKind::skEllipse;
  oval.Frame().SetColor(0x0000C0);
  // Conditions of sale as formatted text: bold and coloured words.
  auto& conditions = Make<TfrxRichView>(photoBand, "Condiciones", 0, 142, width - 130, 58);
  conditions.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
  conditions.SetRichText(QByteArray(
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
      "{\\colortbl;\\red192\\green0\\blue0;\\red31\\green78\\blue121;}\r\n"
      "\\pard\\sa60\\f0\\fs18\\b\\cf2 Condiciones de venta\\b0\\cf0\\par\r\n"
      "\\pard\\qj\\fs16 Los precios incluyen el \\b IVA del 21 %\\b0 . La mercanc\\'eda viaja por cuenta del "
      "cliente; las reclamaciones se atender\\'e1n en un plazo de \\cf1\\b 15 d\\'edas\\cf0\\b0  desde la "
      "entrega. \\i Le agradecemos su pedido.\\i0\\par\r\n}"));
  // The invoice number in Code 128 and the article codes in EAN-13, each
  // as wide as its symbol; the check digits are computed.
  auto& codesTitle = Memo(photoBand, "CodigosTitulo", 0, 212, width, 18,
                          "Número de factura (Code 128) y códigos de los artículos (EAN-13)");
  SetFont(codesTitle, "Arial", 9, fsBold);
  auto& invoiceCode = Make<TfrxBarCodeView>(photoBand, "CodigoFactura", 0, 236, 100, 60);
  invoiceCode.BarType = TfrxBarcodeType::bcCode128B;
  invoiceCode.Text = QStringLiteral("2026-0147");
  invoiceCode.FollowSymbol();
  for (int i = 0; i < 8; ++i) {
    // Four codes per row, a quarter of width apart, in two rows 72 apart. For i = 5, column 1 and
    // row 1 give left 12 + width/4 and top 382, with the name 52 below.
    const double left = 12 + (i % 4) * (width / 4), top = 310 + (i / 4) * 72;
    auto& code = Make<TfrxBarCodeView>(photoBand, QStringLiteral("EAN%1").arg(i + 1), left, top, 95, 50);
    code.BarType = TfrxBarcodeType::bcCodeEAN13;
    code.CalcCheckSum = true;
    // Twelve digits, "84123450" followed by 1000 + 7i, so i = 2 gives 841234501014; CalcCheckSum
    // supplies the thirteenth digit.
    code.Text = QStringLiteral("84123450%1").arg(1000 + i * 7);
    code.FollowSymbol();
    auto& name = Memo(photoBand, QStringLiteral("EANNombre%1").arg(i + 1), left, top + 52, width / 4 - 16, 14,
                      Article(i).Description);
    SetFont(name, "Arial", 7);
  }

  auto& footer = Make<TfrxPageFooter>(*page, "PageFooter1", 0, 0, width, 24);
  auto& pageNo = Memo(footer, "Pagina", width - 200, 4, 200, 18, {});
  pageNo.HAlign = TfrxHAlign::haRight;
  auto& toTotals = Memo(footer, "IrTotales", 0, 4, 200, 18, "Ir a los totales");
  // Points to the anchor of that name, added just before the summary band is printed.
  toTotals.URL = QStringLiteral("#Totales");
  SetFont(toTotals, "Arial", 9, fsUnderline, 0xFF0000);

  TfrxPreviewPages& pages = Report.PreviewPages();
  TReportRun run(Report);
  // Both pictures enter the cache after LoadPicture and before AddTemplate, so the template is
  // added with each picture view already naming its cache entry.
  StorePicture(pages, logo);
  StorePicture(pages, photo);
  run.AddTemplate(*page);

  const int articles = 100;
  // pageCount is fixed at 3 rather than counted, so every footer reads "de 3".
  const int pageCount = 3;
  // Where the footer starts: the printable height less the footer's 24. The footer is printed
  // there on every page, and no other band may pass it.
  const double bottom = PrintableHeight(*page) - footer.Height();
  double sum = 0;
  int pageNumber = 0;
  // Closes the current page with its numbered footer, except before the first page. It then starts
  // a page, adds a level-0 outline entry and prints the header, so every page opens with the
  // column headings.
  auto newPage = [&] {
    if (pageNumber > 0) {
      pageNo.SetText(QStringLiteral("Página %1 de %2").arg(pageNumber).arg(pageCount));
      run.PrintBandAt(footer, bottom);
    }
    run.StartPage(*page);
    ++pageNumber;
    run.AddOutline(QStringLiteral("Página %1").arg(pageNumber), 0);
    run.PrintBand(header);
  };
  newPage();
  run.AddAnchor("Inicio");
  for (int i = 0; i < articles; ++i) {
    // Breaks the page when the next 20-high row would pass bottom.
    if (run.CurY() + row.Height() > bottom) newPage();
    const TArticle a = Article(i);
    const double amount = a.Quantity * a.Price;
    sum += amount;
    cells[0]->SetText(a.Code);
    cells[0]->URL = QStringLiteral("https://www.suministros-norte.example/articulo/%1").arg(a.Code);
    cells[1]->SetText(a.Description);
    cells[2]->SetText(QString::number(a.Quantity));
    cells[3]->SetText(Money(a.Price));
    cells[4]->SetText(Money(amount));
    // A level-1 outline entry every 25 articles, the upper end capped at articles: i = 75 gives
    // "Artículos 76 a 100".
    if (i % 25 == 0) run.AddOutline(QStringLiteral("Artículos %1 a %2").arg(i + 1).arg(qMin(i + 25, articles)), 1);
    run.PrintBand(row);
  }
  // The summary band is kept whole: if its 452 do not fit below the last row, it goes on a new
  // page.
  if (run.CurY() + photoBand.Height() > bottom) newPage();
  total.SetText(QStringLiteral("<b>Total: %1</b>").arg(Money(sum * 1.21)));
  run.AddAnchor("Totales");
  run.AddOutline("Totales", 1);
  run.PrintBand(photoBand);
  // newPage prints a footer only when a further page starts, so the last page's footer is printed
  // here.
  pageNo.SetText(QStringLiteral("Página %1 de %2").arg(pageNumber).arg(pageCount));
  run.PrintBandAt(footer, bottom);
  run.Finish();
}

// Prints Pages pages, each with a header, as many 18.9-high rows as fit above the footer, and a
// footer reading "Página p de Pages". Record numbers run on from page to page.
void GenerateListing(TfrxReport& Report, int Pages) {
  Report.ReportOptions.Name = QStringLiteral("Listado de movimientos");
  Report.DotMatrixReport = false;
  Report.PreviewOptions.OutlineVisible = false;

  auto page = A4Page("Page1");
  const double width = PrintableWidth(*page);
  auto& header = Make<TfrxPageHeader>(*page, "PageHeader1", 0, 0, width, 30);
  auto& heading = Memo(header, "Encabezado", 0, 4, width, 22, "Listado de movimientos de almacén");
  SetFont(heading, "Arial", 12, fsBold);
  auto& row = Make<TfrxMasterData>(*page, "MasterData1", 0, 0, width, 18.9);
  const double columnWidth = width / 5;
  TfrxMemoView* cells[5];
  for (int c = 0; c < 5; ++c)
    cells[c] = &Memo(row, QStringLiteral("Campo%1").arg(c + 1), c * columnWidth, 0, columnWidth, 18.9, {});
  auto& footer = Make<TfrxPageFooter>(*page, "PageFooter1", 0, 0, width, 22);
  auto& pageNo = Memo(footer, "Pagina", 0, 2, width, 18, {});
  pageNo.HAlign = TfrxHAlign::haCenter;

  TReportRun run(Report);
  run.AddTemplate(*page);
  const double bottom = PrintableHeight(*page) - footer.Height();
  // Rounded down, so the last row on a page ends at or above bottom; pages break by count here,
  // not by CurY.
  const int rowsPerPage = int((bottom - header.Height()) / row.Height());
  int record = 0;
  for (int p = 1; p <= Pages; ++p) {
    run.StartPage(*page);
    run.AddOutline(QStringLiteral("Página %1").arg(p), 0);
    run.PrintBand(header);
    for (int r = 0; r < rowsPerPage; ++r, ++record) {
      cells[0]->SetText(QString::number(100000 + record));
      // The day cycles from 1 to 28 and the month moves on every 28 records: record 30 gives
      // 3/2/2026.
      cells[1]->SetText(QStringLiteral("%1/%2/2026").arg(1 + record % 28).arg(1 + record / 28 % 12));
      cells[2]->SetText(QStringLiteral("Almacén %1").arg(1 + record % 9));
      cells[3]->SetText(QString::number((record * 7919) % 1000));
      // For record 2: 209458 mod 100000 = 9458, shown as "94,58 €".
      cells[4]->SetText(Money(((record * 104729) % 100000) / 100.0));
      run.PrintBand(row);
    }
    pageNo.SetText(QStringLiteral("Página %1 de %2").arg(p).arg(Pages));
    run.PrintBandAt(footer, bottom);
  }
  run.Finish();
}

// Builds a one-page delivery note. It has a header with a printer command, a title and three
// framed headings, then 30 article rows, then a summary with a line and a note. No page break is
// checked.
void GenerateDotMatrix(TfrxReport& Report) {
  Report.ReportOptions.Name = QStringLiteral("Albarán (matricial)");
  Report.DotMatrixReport = true;

  auto page = std::make_unique<TfrxDMPPage>();
  page->SetName("Page1");
  page->SetDefaults();
  const double width = PrintableWidth(*page);
  // One character cell across and down; the memo lambda multiplies whole columns and rows by
  // these.
  const double column = fr1CharX, row = fr1CharY;
  // Positions in whole cells of the band.
  auto memo = [&](TfrxComponent& Band, const QString& Name, int Column, int Row, int Columns) -> TfrxDMPMemoView& {
    return Make<TfrxDMPMemoView>(Band, Name, Column * column, Row * row, Columns * column, row);
  };
  auto& header = Make<TfrxPageHeader>(*page, "PageHeader1", 0, 0, width, 6 * row);
  // Letter quality print on the printers that know the command.
  Make<TfrxDMPCommand>(header, "Calidad", 0, 0, column, row).Command = QStringLiteral("1B7801");
  auto& title = memo(header, "Titulo", 1, 1, 40);
  title.SetText(QStringLiteral("ALBARÁN DE ENTREGA Nº 8812"));
  title.SetFontStyle(fsxBold | fsxWide);
  const int framed = ftLeft | ftRight | ftTop | ftBottom;
  struct THeading {
    const char* Name;
    const char* Text;
    int Column, Columns;
  };
  // Headings cover columns 1–12, 14–53 and 55–62 with one free column between them. The data memos
  // use the same columns, so values sit under their headings.
  for (const THeading& h : {THeading{"TituloCodigo", "Código", 1, 12}, THeading{"TituloNombre", "Descripción", 14, 40},
                            THeading{"TituloCantidad", "Cantidad", 55, 8}}) {
    auto& heading = memo(header, h.Name, h.Column, 4, h.Columns);
    heading.SetText(QString::fromUtf8(h.Text));
    heading.HAlign = TfrxHAlign::haCenter;
    heading.Frame().Typ = framed;
    heading.SetFontStyle(fsxUnderline);
  }
  auto& data = Make<TfrxMasterData>(*page, "MasterData1", 0, 0, width, row);
  auto& code = memo(data, "Codigo", 1, 0, 12);
  auto& name = memo(data, "Nombre", 14, 0, 40);
  auto& quantity = memo(data, "Cantidad", 55, 0, 8);
  quantity.HAlign = TfrxHAlign::haRight;
  auto& footer = Make<TfrxReportSummary>(*page, "ReportSummary1", 0, 0, width, 3 * row);
  // Under the table, from its left frame line to its right one.
  Make<TfrxDMPLineView>(footer, "Linea1", 0, 0.5 * row, 63 * column, 0);
  auto& note = memo(footer, "Nota", 1, 1, 60);
  note.SetText(QStringLiteral("Recibí conforme: firma y sello del cliente"));
  note.SetFontStyle(fsxCondensed | fsxItalic);

  TReportRun run(Report);
  run.AddTemplate(*page);
  run.StartPage(*page);
  run.PrintBand(header);
  // All 30 rows go on the single page started above, under the one header.
  for (int i = 0; i < 30; ++i) {
    const TArticle a = Article(i);
    code.SetText(a.Code);
    name.SetText(a.Description);
    quantity.SetText(QString::number(a.Quantity));
    run.PrintBand(data);
  }
  run.PrintBand(footer);
  run.Finish();
}
