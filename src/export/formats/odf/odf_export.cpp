/*
 * Exports a report to an OpenDocument spreadsheet or text file. During export the filter feeds
 * each page's objects into a streaming layout matrix and keeps the first page's size, margins and
 * a one-fifth-size thumbnail drawn from its objects; Finish prepares the matrix and hands it to
 * TDocumentWriter. The writer builds styles.xml, content.xml, the manifest, the mimetype file and
 * meta.xml in a temporary folder and zips them into the filter's output, mimetype first.
 * content.xml holds one table whose cells span the grid cells each object covers; the two kinds
 * differ in the body element and in whether cell or paragraph styles carry the text look.
 */
#include "export/formats/odf/odf_export.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMimeDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "export/core/export_ui.h"
#include "export/layout/emf_image.h"
#include "export/layout/ie_matrix.h"
#include "export/layout/markup_entity.h"
#include "export/layout/zip_archive.h"
#include "objects/html_tags.h"
#include "objects/view.h"
#include "platform/exception.h"
#include "platform/painter_canvas.h"
#include "platform/property_builder.h"
#include "platform/registry.h"
#include "storage/value_text.h"
#include "storage/xml_document.h"
#include "storage/xml_writer.h"

namespace {

// Followed by the export type, "spreadsheet" or "text", it is both the content of the mimetype
// file and the media type of the manifest's root entry.
const char* const kMediaTypePrefix = "application/vnd.oasis.opendocument.";
const char* const kGenerator = "http://www.folioforge.example/Folioforge/build:4.9.87";

// The prefixes of the content and styles documents with their namespaces.
const char* const kNamespaces[][2] = {
    {"xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"xmlns:table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"xmlns:draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {"xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xmlns:xlink", "http://www.w3.org/1999/xlink"},
    {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
    {"xmlns:meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {"xmlns:number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    {"xmlns:svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {"xmlns:chart", "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"},
    {"xmlns:dr3d", "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"},
    {"xmlns:math", "http://www.w3.org/1998/Math/MathML"},
    {"xmlns:form", "urn:oasis:names:tc:opendocument:xmlns:form:1.0"},
    {"xmlns:script", "urn:oasis:names:tc:opendocument:xmlns:script:1.0"},
    {"xmlns:dom", "http://www.w3.org/2001/xml-events"},
    {"xmlns:xforms", "http://www.w3.org/2002/xforms"},
    {"xmlns:xsd", "http://www.w3.org/2001/XMLSchema"},
    {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
};

// Lengths in pixels as centimetres.
constexpr double kPixelsPerCm = 38.5;
// Page width and height use this factor, cell geometry and borders the one above: a 794-pixel page
// is written as 21.0cm, while Cm(385) gives 10.000cm.
constexpr double kPagePixelsPerCm = 37.8;

// QString::number ignores the locale, so the point is always '.', and style names built from it
// such as co2.597 or ro0.519 come out identical each time the same length is formatted.
QString Fixed(double Value, int Decimals) { return QString::number(Value, 'f', Decimals); }
QString Cm(double Pixels) { return Fixed(Pixels / kPixelsPerCm, 3) + QStringLiteral("cm"); }

// "#rrggbb" of a colour; no colour comes out as white.
QString OdfColor(TColor Color) { return ColorToHex(Color).toLower(); }

// Appends a new child to Parent and names it; the child is returned so further Add or Prop calls
// can chain on it.
TfrxXMLItem* Add(TfrxXMLItem* Parent, const char* Name) {
  TfrxXMLItem* item = Parent->Add();
  item->SetNameBytes(Name);
  return item;
}

void Prop(TfrxXMLItem* Item, const char* Name, const QString& Value) { Item->WriteProp(QLatin1String(Name), Value); }

void AddNamespaces(TfrxXMLItem* Root) {
  for (const auto& ns : kNamespaces) Prop(Root, ns[0], QLatin1String(ns[1]));
}

// A style:style element of a family.
TfrxXMLItem* AddStyle(TfrxXMLItem* Parent, const QString& Name, const char* Family) {
  TfrxXMLItem* style = Add(Parent, "style:style");
  Prop(style, "style:name", Name);
  Prop(style, "style:family", QLatin1String(Family));
  return style;
}

// Writes a file of the package through Write; any failure raises.
void WriteFile(const QString& FileName, const std::function<void(QIODevice&)>& Write) {
  QFile file(FileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EStreamError(QStringLiteral("Cannot create file \"%1\": %2").arg(FileName, file.errorString()));
  Write(file);
  if (!file.flush() || file.error() != QFileDevice::NoError)
    throw EStreamError(QStringLiteral("Cannot write file \"%1\": %2").arg(FileName, file.errorString()));
}

void SaveDocument(TfrxXMLDocument& Document, const QString& FileName) {
  Document.AutoIndent = true;
  WriteFile(FileName, [&](QIODevice& File) { Document.SaveToStream(File); });
}

void SaveBytes(const QByteArray& Data, const QString& FileName) {
  WriteFile(FileName, [&](QIODevice& File) { File.write(Data); });
}

// mkpath also succeeds when the folder already exists.
void MakeFolder(const QString& Path) {
  if (!QDir().mkpath(Path)) throw EStreamError(QStringLiteral("Cannot create folder \"%1\"").arg(Path));
}

// The content type the system gives files with the extension (with its
// dot): the registry's classes first, then the desktop's MIME database.
QString ContentTypeOf(const QString& Ext) {
  // Prefers the "Content Type" value, then "PerceivedType"; an empty result or an exception falls
  // through to the MIME database.
  try {
    const Registry classes(TRegistryHive::ClassesRoot);
    QString type = classes.ReadString(Ext, QStringLiteral("Content Type"));
    if (type.isEmpty()) type = classes.ReadString(Ext, QStringLiteral("PerceivedType"));
    if (!type.isEmpty()) return type;
  } catch (const Exception&) {
    // An unreadable store says nothing about the type.
  }
  // A dummy name such as "x.bmp" lets the database match by extension without a file; the generic
  // type counts as unknown and gives an empty string.
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + Ext, QMimeDatabase::MatchExtension);
  return mime.isDefault() ? QString() : mime.name();
}

// A paragraph's text with its blanks kept: readers collapse runs of blanks
// and drop leading and trailing ones, so those are written as space
// elements; tabs as tab elements.
QString KeepBlanks(const QString& Text) {
  // Text goes back unchanged when it has no double space, no leading or trailing space and no tab.
  // The markup inserted below is not escaped, so Text must already be escaped.
  if (!Text.contains(QLatin1String("  ")) && !Text.startsWith(QLatin1Char(' ')) && !Text.endsWith(QLatin1Char(' ')) &&
      !Text.contains(QLatin1Char('\t')))
    return Text;
  QString out;
  out.reserve(Text.size() + 16);
  for (qsizetype i = 0; i < Text.size();) {
    if (Text[i] == QLatin1Char('\t')) {
      out += QLatin1String("<text:tab/>");
      ++i;
      continue;
    }
    if (Text[i] != QLatin1Char(' ')) {
      out += Text[i++];
      continue;
    }
    qsizetype n = 0;
    while (i + n < Text.size() && Text[i + n] == QLatin1Char(' ')) ++n;
    // A run at the start or end keeps no plain space; an inner run keeps one and encodes the rest.
    // Example: three inner spaces give " " plus <text:s text:c="2"/>, two leading spaces give
    // <text:s text:c="2"/>, and a single inner space stays as it is.
    const bool edge = i == 0 || i + n == Text.size();
    const qsizetype kept = edge ? 0 : 1;
    if (kept) out += QLatin1Char(' ');
    if (n - kept == 1)
      out += QLatin1String("<text:s/>");
    else if (n - kept > 1)
      out += QStringLiteral("<text:s text:c=\"%1\"/>").arg(n - kept);
    i += n;
  }
  return out;
}

}  // namespace

// Drops one trailing CRLF and every LF, and lets frxAppendMarkupEntity write the characters it
// escapes; any other character is copied as is.
QString frxODFCellText(const QString& Text) {
  QString source = Text;
  if (source.endsWith(QLatin1String("\r\n"))) source.chop(2);
  QString out;
  out.reserve(source.size());
  for (const QChar c : source)
    if (c != QLatin1Char('\n') && !frxAppendMarkupEntity(out, c)) out += c;
  return out;
}

// Builds the document's files in a temporary folder and packs them into the
// filter's output.
class TfrxODFExport::TDocumentWriter {
 public:
  // FText is true only for the "text" export type; the progress interface is fetched only when the
  // filter shows progress, and a null FUI turns off every progress and message call below.
  TDocumentWriter(TfrxODFExport& Filter, TfrxIEMatrix& Matrix)
      : F(Filter),
        M(Matrix),
        FText(Filter.FExportType == QLatin1String("text")),
        FUI(Filter.ShowProgress ? frxExportUserInterface() : nullptr) {}

  void Write();

 private:
  void WriteStyles();
  void WriteContent();
  void ContentStyles(TfrxXMLItem* Styles);
  void TextProperties(TfrxXMLItem* Style, const TfrxIEMStyle& S);
  // The table rows are written as markup lines as they are made, never
  // held as a tree: a document of thousands of pages would not fit.
  void Rows(TfrxXMLWriter& Writer);
  void Cell(int x, int y);
  void TextContent(const TfrxIEMObject& Obj);
  void Picture(const TfrxIEMObject& Obj);
  // Attribute (its name, "=" and opening quote) + Value + closing quote.
  void Number(const char* Attribute, qint64 Value);
  // A cell's paragraphs: the text escaped (unless marked up), a number
  // reduced to its digits.
  static QStringList CellLines(const TfrxIEMObject& Obj);
  // The runs of one look in a marked-up line: text, colour, font style.
  void ForEachRun(QString Line, const TfrxIEMStyle* Style,
                  const std::function<void(const QString&, TColor, int)>& Visit);
  // Automatic styles precede the body: the span styles are made before the
  // rows are written.
  void CollectSpanStyles();
  QString SpanStyle(TColor Color, int FontStyle);
  void WriteManifest();
  void WriteMeta();
  void Pack();
  bool Cancelled() const { return FProgress && FProgress->Terminated(); }
  QString Path(const QString& Name) const { return FFolder + Name; }

  TfrxODFExport& F;
  TfrxIEMatrix& M;
  const bool FText;
  TfrxExportUserInterface* FUI;
  std::unique_ptr<TfrxProgressDisplay> FProgress;
  // The temporary folder with its trailing "/".
  QString FFolder;
  TfrxXMLItem* FAutomaticStyles = nullptr;
  // Span styles by colour and font style; the names in order of creation.
  std::map<std::pair<TColor, int>, QString> FSpanStyles;
  // The pictures written: their names under "Pictures/".
  QStringList FPictures;
  QString FPictureExt;
  TfrxHTMLTagsList FTags;
  // The row being made.
  std::string FRow;
};

void TfrxODFExport::TDocumentWriter::Write() {
  if (FUI) {
    FProgress = FUI->StartProgress();
    if (FProgress) FProgress->SetMessage(QStringLiteral("Espere por favor"));
  }
  // A private folder, removed with everything in it whatever happens.
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/frXXXXXX"));
  if (!folder.isValid())
    throw EStreamError(QStringLiteral("Cannot create a temporary folder: %1").arg(folder.errorString()));
  // With the trailing slash, Path can join names by plain concatenation.
  FFolder = folder.path() + QLatin1Char('/');
  MakeFolder(Path(QStringLiteral("Pictures")));
  MakeFolder(Path(QStringLiteral("Thumbnails")));
  // One extension for every picture, so the manifest can give them all one media type.
  FPictureExt = F.ExportEMF ? QStringLiteral(".emf") : QStringLiteral(".bmp");

  // StartPage creates the thumbnail only for a page of bounded size; without one no thumbnail file
  // is written.
  if (!F.FThumbnail.isNull()) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!F.FThumbnail.save(&buffer, "PNG")) throw Exception(QStringLiteral("The thumbnail could not be written"));
    SaveBytes(png, Path(QStringLiteral("Thumbnails/thumbnail.png")));
  }
  // Order matters: WriteContent fills FPictures, which WriteManifest then lists, and every file
  // must exist before Pack zips the folder. The QTemporaryDir removes the folder when Write
  // returns or throws.
  WriteStyles();
  WriteContent();
  MakeFolder(Path(QStringLiteral("META-INF")));
  WriteManifest();
  // Written as raw Latin-1 bytes with no XML around them.
  SaveBytes(QByteArray(kMediaTypePrefix) + F.FExportType.toLatin1(), Path(QStringLiteral("mimetype")));
  WriteMeta();
  Pack();
  FProgress.reset();
}

void TfrxODFExport::TDocumentWriter::WriteStyles() {
  // The page layout pm1 is named by the master page PageDef, which the table style ta1 in
  // content.xml names in turn, so the table prints with the first page's size and margins.
  TfrxXMLDocument doc;
  TfrxXMLItem* root = doc.Root();
  root->SetNameBytes("office:document-styles");
  AddNamespaces(root);
  TfrxXMLItem* layout = Add(Add(root, "office:automatic-styles"), "style:page-layout");
  Prop(layout, "style:name", QStringLiteral("pm1"));
  TfrxXMLItem* props = Add(layout, "style:page-layout-properties");
  Prop(props, "fo:page-width", Fixed(F.FPageWidth / kPagePixelsPerCm, 1) + QStringLiteral("cm"));
  Prop(props, "fo:page-height", Fixed(F.FPageHeight / kPagePixelsPerCm, 1) + QStringLiteral("cm"));
  Prop(props, "fo:margin-top", Fixed(F.FSheetSetup.Top / 10, 3) + QStringLiteral("cm"));
  Prop(props, "fo:margin-bottom", Fixed(F.FSheetSetup.Bottom / 10, 3) + QStringLiteral("cm"));
  Prop(props, "fo:margin-left", Fixed(F.FSheetSetup.Left / 10, 3) + QStringLiteral("cm"));
  Prop(props, "fo:margin-right", Fixed(F.FSheetSetup.Right / 10, 3) + QStringLiteral("cm"));
  // Portrait is left as the default; only landscape is stated.
  if (F.FSheetSetup.Orientation == TPrinterOrientation::poLandscape)
    Prop(props, "style:print-orientation", QStringLiteral("landscape"));
  TfrxXMLItem* master = Add(Add(root, "office:master-styles"), "style:master-page");
  Prop(master, "style:name", QStringLiteral("PageDef"));
  Prop(master, "style:page-layout-name", QStringLiteral("pm1"));
  Prop(Add(master, "style:header"), "style:display", QStringLiteral("false"));
  Prop(Add(master, "style:footer"), "style:display", QStringLiteral("false"));
  SaveDocument(doc, Path(QStringLiteral("styles.xml")));
}

void TfrxODFExport::TDocumentWriter::WriteContent() {
  TfrxXMLDocument doc;
  TfrxXMLItem* root = doc.Root();
  root->SetNameBytes("office:document-content");
  AddNamespaces(root);
  Add(root, "office:scripts");

  // One font face per font name, names compared without regard to case.
  TfrxXMLItem* faces = Add(root, "office:font-face-decls");
  // Keyed by the lower-cased name, so "Sans" and "sans" share one face spelled as first met; faces
  // come out sorted by that key.
  QMap<QString, QString> fonts;
  for (int n = 0; n < M.GetStylesCount(); ++n) {
    const QString& name = M.GetStyleById(n)->Font.Name;
    if (!fonts.contains(name.toLower())) fonts.insert(name.toLower(), name);
  }
  for (const QString& name : std::as_const(fonts)) {
    TfrxXMLItem* face = Add(faces, "style:font-face");
    Prop(face, "style:name", name);
    Prop(face, "svg:font-family", QLatin1Char('\'') + name + QLatin1Char('\''));
    Prop(face, "style:font-pitch", QStringLiteral("variable"));
  }

  // The automatic styles, span styles included, are completed here, before root is begun in the
  // writer below and the rows stream out.
  FAutomaticStyles = Add(root, "office:automatic-styles");
  ContentStyles(FAutomaticStyles);
  CollectSpanStyles();

  // Both kinds hold the same table: a spreadsheet's body, or a text
  // document's (a text document's body must be text for readers to show it).
  TfrxXMLItem body, kind, table;
  // body, kind and table are loose items outside root, opened and closed by hand so the rows can
  // be streamed between their start and end tags.
  body.SetNameBytes("office:body");
  kind.SetNameBytes(FText ? "office:text" : "office:spreadsheet");
  table.SetNameBytes("table:table");
  Prop(&table, "table:name", QStringLiteral("Table"));
  Prop(&table, "table:style-name", QStringLiteral("ta1"));
  Prop(&table, "table:print", QStringLiteral("false"));
  // One column per gap between neighbouring x positions, so Width() positions give Width() - 1
  // columns; the style name is built exactly as in ContentStyles, e.g. a 100-pixel gap gives
  // co2.597.
  for (int i = 1; i < M.Width(); ++i)
    Prop(Add(&table, "table:table-column"), "table:style-name",
         QStringLiteral("co") + Fixed((M.GetXPosById(i) - M.GetXPosById(i - 1)) / kPixelsPerCm, 3));

  // Depths 0 to 3 set the indentation of the four open elements; Rows writes its lines between the
  // table's BeginItem and EndItem.
  WriteFile(Path(QStringLiteral("content.xml")), [&](QIODevice& File) {
    TfrxXMLWriter writer(File);
    writer.AutoIndent = true;
    writer.WriteHeader();
    writer.BeginItem(*root, 0);
    writer.BeginItem(body, 1);
    writer.BeginItem(kind, 2);
    writer.BeginItem(table, 3);
    Rows(writer);
    writer.EndItem(table, 3);
    writer.EndItem(kind, 2);
    writer.EndItem(body, 1);
    writer.EndItem(*root, 0);
    writer.Flush();
  });
}

void TfrxODFExport::TDocumentWriter::ContentStyles(TfrxXMLItem* Styles) {
  // Sets of the formatted strings, so widths or heights that round to the same three decimals
  // share one style; these co and ro names must match the ones WriteContent and Rows build.
  std::set<QString> widths, heights;
  for (int i = 1; i < M.Width(); ++i) widths.insert(Fixed((M.GetXPosById(i) - M.GetXPosById(i - 1)) / kPixelsPerCm, 3));
  for (int i = 0; i + 1 < M.Height(); ++i)
    heights.insert(Fixed((M.GetYPosById(i + 1) - M.GetYPosById(i)) / kPixelsPerCm, 3));
  for (const QString& w : widths) {
    TfrxXMLItem* props =
        Add(AddStyle(Styles, QStringLiteral("co") + w, "table-column"), "style:table-column-properties");
    Prop(props, "fo:break-before", QStringLiteral("auto"));
    Prop(props, "style:column-width", w + QStringLiteral("cm"));
  }
  for (const QString& h : heights) {
    TfrxXMLItem* props = Add(AddStyle(Styles, QStringLiteral("ro") + h, "table-row"), "style:table-row-properties");
    Prop(props, "fo:break-before", QStringLiteral("auto"));
    Prop(props, "style:row-height", h + QStringLiteral("cm"));
  }
  // An almost zero-height row whose only job is to force a page break; Rows puts it before the
  // first row of each new page.
  TfrxXMLItem* breaked = Add(AddStyle(Styles, QStringLiteral("ro_breaked"), "table-row"), "style:table-row-properties");
  Prop(breaked, "fo:break-before", QStringLiteral("page"));
  Prop(breaked, "style:row-height", QStringLiteral("0.001cm"));
  TfrxXMLItem* ta1 = AddStyle(Styles, QStringLiteral("ta1"), "table");
  Prop(ta1, "style:master-page-name", QStringLiteral("PageDef"));
  TfrxXMLItem* tableProps = Add(ta1, "style:table-properties");
  Prop(tableProps, "table:display", QStringLiteral("true"));
  Prop(tableProps, "style:writing-mode", QStringLiteral("lr-tb"));
  // Hidden style for the covered cells that Cell marks with ceb.
  Prop(AddStyle(Styles, QStringLiteral("ceb"), "table-cell"), "style:display", QStringLiteral("false"));

  // One cell style per matrix style, named ce plus its index, which Cell writes from the object's
  // StyleIndex. In a text document the font and alignment go into the matching paragraph styles
  // p0, p1 and so on instead.
  for (int n = 0; n < M.GetStylesCount(); ++n) {
    const TfrxIEMStyle& s = *M.GetStyleById(n);
    TfrxXMLItem* style = AddStyle(Styles, QStringLiteral("ce%1").arg(n), "table-cell");
    Prop(style, "style:parent-style-name", QStringLiteral("Default"));
    if (!FText) TextProperties(style, s);
    TfrxXMLItem* cell = Add(style, "style:table-cell-properties");
    Prop(cell, "fo:background-color", OdfColor(s.Color));
    Prop(cell, "style:repeat-content", QStringLiteral("false"));
    if (s.Rotation > 0) {
      Prop(cell, "style:rotation-angle", QString::number(s.Rotation));
      Prop(cell, "style:rotation-align", QStringLiteral("none"));
    }
    // Indexed by the numeric value of VAlign, taken in the order top, bottom, middle.
    static const char* const vertical[] = {"top", "bottom", "middle"};
    Prop(cell, "style:vertical-align", QLatin1String(vertical[int(s.VAlign)]));
    static const struct {
      int Side;
      const char* Name;
    } sides[] = {{ftLeft, "fo:border-left"},
                 {ftRight, "fo:border-right"},
                 {ftTop, "fo:border-top"},
                 {ftBottom, "fo:border-bottom"}};
    // Each side present in the FrameTyp bit mask gets width in cm, double or solid, and colour,
    // e.g. "0.026cm solid #000000" for a 1-pixel black line.
    for (const auto& side : sides)
      if (s.FrameTyp & side.Side)
        Prop(cell, side.Name,
             Fixed(s.FrameWidth / kPixelsPerCm, 3) + QStringLiteral("cm ") +
                 (s.FrameStyle == TfrxFrameStyle::fsDouble ? QStringLiteral("double") : QStringLiteral("solid")) +
                 QLatin1Char(' ') + OdfColor(s.FrameColor));
  }
  if (FText) {
    // pb is the hidden paragraph Cell places in empty and covered cells of a text document.
    Prop(AddStyle(Styles, QStringLiteral("pb"), "paragraph"), "style:display", QStringLiteral("false"));
    for (int n = 0; n < M.GetStylesCount(); ++n) {
      TfrxXMLItem* style = AddStyle(Styles, QStringLiteral("p%1").arg(n), "paragraph");
      Prop(style, "style:parent-style-name", QStringLiteral("Default"));
      TextProperties(style, *M.GetStyleById(n));
    }
  }
  // gr1 is the graphic style every picture frame names.
  TfrxXMLItem* graphic = Add(AddStyle(Styles, QStringLiteral("gr1"), "graphic"), "style:graphic-properties");
  static const char* const graphicProps[][2] = {
      {"draw:stroke", "none"},
      {"draw:fill", "none"},
      {"draw:textarea-horizontal-align", "left"},
      {"draw:textarea-vertical-align", "top"},
      {"draw:color-mode", "standard"},
      {"draw:luminance", "0%"},
      {"draw:contrast", "0%"},
      {"draw:gamma", "100%"},
      {"draw:red", "0%"},
      {"draw:green", "0%"},
      {"draw:blue", "0%"},
      {"fo:clip", "rect(0cm 0cm 0cm 0cm)"},
      {"draw:image-opacity", "100%"},
      {"style:mirror", "none"},
  };
  for (const auto& p : graphicProps) Prop(graphic, p[0], QLatin1String(p[1]));
}

void TfrxODFExport::TDocumentWriter::TextProperties(TfrxXMLItem* Style, const TfrxIEMStyle& S) {
  // Font name, size in points, underline, italic, bold and colour, then the paragraph's alignment;
  // block alignment writes no text-align at all.
  TfrxXMLItem* text = Add(Style, "style:text-properties");
  Prop(text, "style:font-name", S.Font.Name);
  Prop(text, "fo:font-size", QString::number(S.Font.Size()) + QStringLiteral("pt"));
  if (S.Font.Style & fsUnderline) {
    Prop(text, "style:text-underline-style", QStringLiteral("solid"));
    Prop(text, "style:text-underline-width", QStringLiteral("auto"));
    Prop(text, "style:text-underline-color", QStringLiteral("font-color"));
  }
  if (S.Font.Style & fsItalic) Prop(text, "fo:font-style", QStringLiteral("italic"));
  if (S.Font.Style & fsBold) Prop(text, "fo:font-weight", QStringLiteral("bold"));
  Prop(text, "fo:color", OdfColor(S.Font.Color));
  TfrxXMLItem* paragraph = Add(Style, "style:paragraph-properties");
  switch (S.HAlign) {
    case TfrxHAlign::haLeft:
      Prop(paragraph, "fo:text-align", QStringLiteral("start"));
      break;
    case TfrxHAlign::haCenter:
      Prop(paragraph, "fo:text-align", QStringLiteral("center"));
      break;
    case TfrxHAlign::haRight:
      Prop(paragraph, "fo:text-align", QStringLiteral("end"));
      break;
    case TfrxHAlign::haBlock:
      break;
  }
  // The horizontal gap becomes equal left and right paragraph margins, e.g. GapX 2 gives 0.052cm.
  if (S.GapX != 0) {
    Prop(paragraph, "fo:margin-left", Cm(S.GapX));
    Prop(paragraph, "fo:margin-right", Cm(S.GapX));
  }
}

void TfrxODFExport::TDocumentWriter::Rows(TfrxXMLWriter& Writer) {
  // page counts the page breaks already passed; rows are the bands between consecutive y
  // positions, hence Height() - 1 of them.
  int page = 0;
  for (int y = 0; y + 1 < M.Height(); ++y) {
    // Lets the interface handle its events every 64 rows so a cancel request can be seen.
    if (FUI && y % 64 == 0) FUI->ProcessMessages();
    // Rows so far make the document; the user asked for no more.
    if (Cancelled()) break;
    // A row that starts at or below the next break position opens a new page; at most one break is
    // passed per row. Break rows appear only with ExportPageBreaks, which Start clears when empty
    // lines are off.
    if (page < M.GetPagesCount() && M.GetPageBreak(page) <= M.GetYPosById(y)) {
      ++page;
      if (F.ExportPageBreaks) Writer.WriteLine(R"(<table:table-row table:style-name="ro_breaked"/>)");
    }
    FRow.clear();
    // The height style name is built as in ContentStyles, so it names an existing ro style.
    FRow += R"(<table:table-row table:style-name="ro)";
    FRow += Fixed((M.GetYPosById(y + 1) - M.GetYPosById(y)) / kPixelsPerCm, 3).toLatin1();
    FRow += "\">";
    for (int x = 0; x < M.Width(); ++x) Cell(x, y);
    FRow += "</table:table-row>";
    Writer.WriteLine(FRow);
  }
}

void TfrxODFExport::TDocumentWriter::Cell(int x, int y) {
  // GetCell gives the index of the object occupying the grid cell, or a negative value for none.
  // Counter marks an object already written: rows go top to bottom and cells left to right, so the
  // first cell met is the object's top-left one, which carries content and spans, and its other
  // cells become covered cells. Counter must be 0 for every object before Rows starts.
  const int owner = M.GetCell(x, y);
  TfrxIEMObject* obj = owner >= 0 ? M.GetObjectById(owner) : nullptr;
  if (!obj || obj->Counter != 0) {
    const char* name = obj ? "table:covered-table-cell" : "table:table-cell";
    FRow += '<';
    FRow += name;
    if (obj) FRow += R"( table:style-name="ceb")";
    // In a spreadsheet empty and covered cells are self-closing; in a text document each holds an
    // empty paragraph styled pb.
    if (!FText) {
      FRow += "/>";
      return;
    }
    FRow += R"(><text:p text:style-name="pb"/></)";
    FRow += name;
    FRow += '>';
    return;
  }
  obj->Counter = 1;
  FRow += "<table:table-cell";
  // A negative StyleIndex leaves the cell without a style.
  if (obj->StyleIndex >= 0) Number(R"( table:style-name="ce)", obj->StyleIndex);
  int ox = 0, oy = 0, dx = 1, dy = 1;
  // dx and dy stay 1 unless GetObjectPos sets them; only spans above 1 are written.
  M.GetObjectPos(owner, ox, oy, dx, dy);
  if (dx > 1) Number(R"( table:number-columns-spanned=")", dx);
  if (dy > 1) Number(R"( table:number-rows-spanned=")", dy);
  if (obj->IsText)
    TextContent(*obj);
  else
    Picture(*obj);
  FRow += "</table:table-cell>";
}

void TfrxODFExport::TDocumentWriter::Number(const char* Attribute, qint64 Value) {
  // std::to_string yields plain ASCII digits with a leading '-' for negatives, e.g. the
  // rows-spanned attribute with 3 gives table:number-rows-spanned="3".
  FRow += Attribute;
  FRow += std::to_string(Value);
  FRow += '"';
}

QStringList TfrxODFExport::TDocumentWriter::CellLines(const TfrxIEMObject& Obj) {
  // Memo lines are joined with CRLF and a trailing CRLF dropped; marked-up text stays unescaped
  // because ForEachRun must see its tags, and each run is escaped later in TextContent.
  QString text = Obj.Memo.join(QStringLiteral("\r\n"));
  if (Obj.HTMLTags) {
    if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
  } else {
    text = frxODFCellText(text);
  }
  // Example: with ',' as separator, "1.234,50 €" becomes "1234.50": digits, minus signs and line
  // breaks stay, the separator turns into a point, and everything else, group separators included,
  // is dropped.
  if (Obj.Style && Obj.Style->DisplayFormat.Kind == TfrxFormatKind::fkNumeric) {
    // The number alone: digits, minus signs and the decimal separator as a
    // point. The format's separator decides; without one, the system's.
    const QString& formatSeparator = Obj.Style->DisplayFormat.DecimalSeparator;
    const QChar decimal = formatSeparator.isEmpty() ? DecimalSeparator() : formatSeparator.front();
    QString number;
    for (const QChar c : std::as_const(text)) {
      if (c.isDigit() || c == QLatin1Char('-'))
        number += c;
      else if (c == decimal)
        number += QLatin1Char('.');
      else if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
        number += c;
    }
    text = number;
  }
  // CRLF is tried before lone CR or LF, so a CRLF ends one line, not two; text without breaks
  // gives one line, and empty text one empty line.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  return text.split(lineBreak);
}

void TfrxODFExport::TDocumentWriter::TextContent(const TfrxIEMObject& Obj) {
  // Every text cell is typed as string, numeric ones included; the value is only the paragraph
  // text.
  FRow += R"( office:value-type="string">)";
  for (const QString& line : CellLines(Obj)) {
    FRow += "<text:p";
    // In a text document each paragraph names the p style matching the cell's style index.
    if (FText) Number(R"( text:style-name="p)", Obj.StyleIndex);
    if (Obj.HTMLTags) {
      FRow += '>';
      // Each run of one colour and font style becomes a span; the run is escaped first and then
      // has its blanks encoded, so the inserted space elements are not escaped again.
      ForEachRun(line, Obj.Style, [&](const QString& Run, TColor Color, int FontStyle) {
        FRow += R"(<text:span text:style-name=")";
        FRow += SpanStyle(Color, FontStyle).toLatin1();
        FRow += "\">";
        FRow += KeepBlanks(frxODFCellText(Run)).toUtf8();
        FRow += "</text:span>";
      });
      FRow += "</text:p>";
      continue;
    }
    const QString value = KeepBlanks(line);
    // A line that is empty after blank encoding gives an empty self-closing paragraph, which keeps
    // the line count.
    if (value.isEmpty()) {
      FRow += "/>";
      continue;
    }
    FRow += '>';
    FRow += value.toUtf8();
    FRow += "</text:p>";
  }
}

void TfrxODFExport::TDocumentWriter::CollectSpanStyles() {
  // Without markup there is nothing to find, and a streamed matrix need not
  // be read twice.
  if (!M.HasMarkupText()) return;
  // Walks the same lines and runs TextContent will, so every colour and font style pair gets its
  // ss name before the styles are written out; the run text itself is ignored.
  for (int i = 0; i < M.GetObjectsCount(); ++i) {
    const TfrxIEMObject& obj = *M.GetObjectById(i);
    if (!obj.IsText || !obj.HTMLTags) continue;
    for (const QString& line : CellLines(obj))
      ForEachRun(line, obj.Style, [&](const QString&, TColor Color, int FontStyle) { SpanStyle(Color, FontStyle); });
  }
}

void TfrxODFExport::TDocumentWriter::ForEachRun(QString Line, const TfrxIEMStyle* Style,
                                                const std::function<void(const QString&, TColor, int)>& Visit) {
  // FTags is shared between calls, so it is cleared and its defaults taken from the cell's font
  // before each line.
  FTags.Clear();
  FTags.AllowTags = true;
  if (Style) FTags.SetDefaults(Style->Font.Color, Style->Font.Size(), Style->Font.Style);
  // Line is a copy, so whatever ExpandHTMLTags does to it stays here; runs are cut from this
  // expanded line by the positions of Pending's entries.
  FTags.ExpandHTMLTags(Line);
  const TfrxHTMLTags tags = FTags.Pending();
  // Positions beyond either the tag list or the line are ignored, and with count 0 Visit is never
  // called. Example: entries with colours A, A, B over "xxy" give the runs "xx" in A and "y" in B;
  // i == count flushes the last run.
  const qsizetype count = std::min<qsizetype>(qsizetype(tags.size()), Line.size());
  qsizetype start = 0;
  for (qsizetype i = 1; i <= count; ++i) {
    if (i < count && tags[size_t(i)].Color == tags[size_t(start)].Color &&
        tags[size_t(i)].Style == tags[size_t(start)].Style)
      continue;
    Visit(Line.mid(start, i - start), tags[size_t(start)].Color, tags[size_t(start)].Style);
    start = i;
  }
}

QString TfrxODFExport::TDocumentWriter::SpanStyle(TColor Color, int FontStyle) {
  // A known pair returns its name; a new pair takes the next number, ss-1, ss-2 and so on, and its
  // style is appended to the automatic styles at once.
  const auto found = FSpanStyles.find({Color, FontStyle});
  if (found != FSpanStyles.end()) return found->second;
  const QString name = QStringLiteral("ss-%1").arg(FSpanStyles.size() + 1);
  FSpanStyles.emplace(std::make_pair(Color, FontStyle), name);
  TfrxXMLItem* style = AddStyle(FAutomaticStyles, name, "text");
  // The colour tells spans apart but is not written.
  if (FontStyle & fsItalic) {
    TfrxXMLItem* p = Add(style, "style:text-properties");
    Prop(p, "fo:font-style", QStringLiteral("italic"));
    Prop(p, "style:font-style-asian", QStringLiteral("italic"));
    Prop(p, "style:font-style-complex", QStringLiteral("italic"));
  }
  if (FontStyle & fsBold) {
    TfrxXMLItem* p = Add(style, "style:text-properties");
    Prop(p, "fo:font-weight", QStringLiteral("bold"));
    Prop(p, "style:font-weight-asian", QStringLiteral("bold"));
    Prop(p, "style:font-weight-complex", QStringLiteral("bold"));
  }
  if (FontStyle & fsUnderline) {
    TfrxXMLItem* p = Add(style, "style:text-properties");
    Prop(p, "style:text-underline-style", QStringLiteral("solid"));
    Prop(p, "style:text-underline-width", QStringLiteral("auto"));
    Prop(p, "style:text-underline-color", QStringLiteral("font-color"));
  }
  return name;
}

void TfrxODFExport::TDocumentWriter::Picture(const TfrxIEMObject& Obj) {
  // Closes the cell's start tag; a null or zero-width image leaves the cell empty and writes no
  // file.
  FRow += '>';
  if (Obj.Image.isNull() || Obj.Image.width() < 1) return;
  // Pictures are numbered from 1 in the order written, giving pic1.emf or pic1.bmp and so on, and
  // the frames Picture1, Picture2 and so on.
  const int k = int(FPictures.size()) + 1;
  const QString name = QStringLiteral("pic%1").arg(k) + FPictureExt;
  const QString path = Path(QStringLiteral("Pictures/") + name);
  // The file is saved at once, so a picture that cannot be written stops the export with an
  // exception.
  if (F.ExportEMF) {
    SaveBytes(frxImageAsEmf(Obj.Image), path);
  } else {
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    if (!Obj.Image.save(&buffer, "BMP"))
      throw Exception(QStringLiteral("The picture of %1 could not be written").arg(Obj.Name));
    SaveBytes(bmp, path);
  }
  FPictures << name;
  if (FText) FRow += "<text:p>";
  Number(R"(<draw:frame draw:z-index="0" draw:name="Picture)", k);
  FRow += R"( draw:style-name="gr1" draw:text-style-name="P1" svg:width=")";
  // The frame has the object's own size in cm and sits at the cell's origin.
  FRow += Cm(Obj.Width).toLatin1();
  FRow += R"(" svg:height=")";
  FRow += Cm(Obj.Height).toLatin1();
  FRow += R"(" svg:x="0cm" svg:y="0cm"><draw:image xlink:href="Pictures/)";
  FRow += name.toUtf8();
  FRow += R"(" xlink:type="simple" xlink:show="embed" text:anchor-type="frame" xlink:actuate="onLoad"/></draw:frame>)";
  if (FText) FRow += "</text:p>";
}

void TfrxODFExport::TDocumentWriter::WriteManifest() {
  TfrxXMLDocument doc;
  TfrxXMLItem* root = doc.Root();
  root->SetNameBytes("manifest:manifest");
  Prop(root, "xmlns:manifest", QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"));
  auto entry = [&](const QString& Type, const QString& Name) {
    TfrxXMLItem* item = Add(root, "manifest:file-entry");
    Prop(item, "manifest:media-type", Type);
    Prop(item, "manifest:full-path", Name);
  };
  // The root entry "/" carries the package media type; the mimetype file and the thumbnail are not
  // listed.
  entry(QLatin1String(kMediaTypePrefix) + F.FExportType, QStringLiteral("/"));
  entry(QStringLiteral("text/xml"), QStringLiteral("content.xml"));
  entry(QStringLiteral("text/xml"), QStringLiteral("styles.xml"));
  entry(QStringLiteral("text/xml"), QStringLiteral("meta.xml"));
  // The picture type is looked up once, and only when pictures exist; an unknown type is written
  // as an empty media type.
  const QString pictureType = FPictures.isEmpty() ? QString() : ContentTypeOf(FPictureExt);
  for (const QString& name : std::as_const(FPictures)) entry(pictureType, QStringLiteral("Pictures/") + name);
  SaveDocument(doc, Path(QStringLiteral("META-INF/manifest.xml")));
}

void TfrxODFExport::TDocumentWriter::WriteMeta() {
  TfrxXMLDocument doc;
  TfrxXMLItem* root = doc.Root();
  root->SetNameBytes("office:document-meta");
  // Of the shared namespace list only office, xlink, dc and meta are declared here.
  for (const auto& ns : kNamespaces) {
    const QLatin1String prefix(ns[0]);
    if (prefix == QLatin1String("xmlns:office") || prefix == QLatin1String("xmlns:xlink") ||
        prefix == QLatin1String("xmlns:dc") || prefix == QLatin1String("xmlns:meta"))
      Prop(root, ns[0], QLatin1String(ns[1]));
  }
  TfrxXMLItem* meta = Add(root, "office:meta");
  Add(meta, "meta:generator")->SetValue(QLatin1String(kGenerator));
  Add(meta, "meta:initial-creator")->SetValue(frxODFCellText(F.Creator));
  // Local time to the second, without a zone offset.
  Add(meta, "meta:creation-date")
      ->SetValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")));
  SaveDocument(doc, Path(QStringLiteral("meta.xml")));
}

void TfrxODFExport::TDocumentWriter::Pack() {
  TfrxZipArchive zip;
  zip.RootFolder = FFolder;
  // Readers recognise a package by its first entry: the stored media type.
  zip.AddFile(Path(QStringLiteral("mimetype")));
  // Every other entry of the folder, folders and hidden files included, in name order; folders go
  // through AddDir.
  const QStringList entries =
      QDir(FFolder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  for (const QString& entry : entries) {
    if (entry == QLatin1String("mimetype")) continue;
    if (QFileInfo(Path(entry)).isDir())
      zip.AddDir(Path(entry));
    else
      zip.AddFile(Path(entry));
  }
  // Keeps the interface responding while the archive is written.
  if (FUI) zip.OnProgress = [this](TfrxZipArchive&) { FUI->ProcessMessages(); };
  zip.SaveToStream(F.Output());
}

// --- TfrxODFExport ---

TfrxODFExport::TfrxODFExport(const char* Type, const char* Ext, const char* Desc) { SetType(Type, Ext, Desc); }

TfrxODFExport::~TfrxODFExport() = default;

void TfrxODFExport::SetType(const char* Type, const char* Ext, const char* Desc) {
  // The export type drives FText in the writer and the mimetype and manifest media type.
  FExportType = QString::fromUtf8(Type);
  DefaultExt = QString::fromUtf8(Ext);
  FilterDesc = QString::fromUtf8(Desc);
}

const TClassInfo& TfrxODFExport::StaticClassInfo() {
  using P = TProperty<TfrxODFExport>;
  // The published properties with their defaults; Creator has no default.
  static const TClassInfo info{
      "TfrxODFExport",
      &TfrxCustomExportFilter::StaticClassInfo(),
      nullptr,
      {
          P::Field("ExportEMF", &TfrxODFExport::ExportEMF).Default(1),
          P::Field("ExportStyles", &TfrxODFExport::ExportStyles).Default(1),
          P::Field("ExportPageBreaks", &TfrxODFExport::ExportPageBreaks).Default(1),
          P::Field("OpenAfterExport", &TfrxODFExport::OpenAfterExport).Default(0),
          P::Field("Wysiwyg", &TfrxODFExport::Wysiwyg).Default(1),
          P::Field("Background", &TfrxODFExport::Background).Default(1),
          P::Field("Creator", &TfrxODFExport::Creator),
          P::Field("EmptyLines", &TfrxODFExport::EmptyLines).Default(1),
          P::Field("SuppressPageHeadersFooters", &TfrxODFExport::SuppressPageHeadersFooters).Default(0),
      }};
  return info;
}

bool TfrxODFExport::Start() {
  // Drops a thumbnail left from an earlier export; the output must open or the export does not
  // start.
  FThumbnail = QImage();
  if (!OpenOutput()) return false;
  FFirstPage = true;
  FPageCount = 0;
  TfrxIEMatrixSettings settings;
  settings.ShowProgress = ShowProgress;
  // A background is drawn only when empty lines are kept; Stream asks for a streamed matrix.
  settings.Background = Background && EmptyLines;
  settings.EmptyLines = EmptyLines;
  settings.Inaccuracy = frxInaccuracy(Wysiwyg);
  settings.Stream = true;
  CreateMatrix(settings);
  // Page-break rows need the empty lines the matrix keeps, so page breaks are turned off without
  // them.
  ExportPageBreaks = ExportPageBreaks && EmptyLines;
  return true;
}

void TfrxODFExport::StartPage(TfrxComponent& Page, int) {
  // Only the first page sets the page layout and the thumbnail.
  if (!FFirstPage) return;
  FPageWidth = Page.Width();
  FPageHeight = Page.Height();
  FSheetSetup.Take(Page);
  // A page too large for a picture gets none.
  const int w = qRound(FPageWidth / 5), h = qRound(FPageHeight / 5);
  // A fifth of the page in each direction, capped at 16 million pixels; e.g. 794 by 1123 gives 159
  // by 225.
  if (w > 0 && h > 0 && double(w) * h <= 16e6) {
    FThumbnail = QImage(w, h, QImage::Format_RGB32);
    FThumbnail.fill(Qt::white);
  }
}

void TfrxODFExport::ExportObject(TfrxComponent& Obj) {
  // Objects that ExportedView rejects are skipped entirely.
  TfrxView* view = ExportedView(Obj);
  if (!view) return;
  FMatrix->AddObject(*view);
  // Objects of the first page are also drawn into the thumbnail at scale 0.2, matching its
  // one-fifth size.
  if (FFirstPage && !FThumbnail.isNull()) {
    QPainter painter(&FThumbnail);
    TPainterCanvas canvas(painter);
    view->Draw(canvas, 0.2, 0.2, 0, 0);
  }
}

void TfrxODFExport::FinishPage(TfrxComponent& Page, int Index) {
  // Cleared after the first page so later objects leave the thumbnail alone.
  FFirstPage = false;
  ++FPageCount;
  AddPageToMatrix(Page, Index);
}

void TfrxODFExport::Finish() {
  // Taking the matrix out of FMatrix means it is destroyed when Finish returns, whether or not
  // writing succeeds; without a matrix only the output is closed.
  const std::unique_ptr<TfrxIEMatrix> matrix = std::move(FMatrix);
  if (!matrix) {
    CloseOutput();
    return;
  }
  // The writer runs inside WriteDocument, which receives the page count; OpenWrittenFile is called
  // with OpenAfterExport only when WriteDocument reports success.
  const bool written = WriteDocument(FPageCount, [&] {
    matrix->Prepare();
    TDocumentWriter(*this, *matrix).Write();
  });
  // The thumbnail's memory is released once the document is done.
  FThumbnail = QImage();
  if (written) OpenWrittenFile(OpenAfterExport);
}

// --- the two document types ---

TfrxODSExport::TfrxODSExport() : TfrxODFExport("spreadsheet", ".ods", "Hoja de Cálculo Openoffice (*.ods)|*.ods") {}

const TClassInfo& TfrxODSExport::StaticClassInfo() {
  static const TClassInfo info{"TfrxODSExport", &TfrxODFExport::StaticClassInfo(), nullptr, {}};
  return info;
}

QString TfrxODSExport::GetDescription() const { return QStringLiteral("Hoja de Cálculo OpenOffice"); }

// The text kind differs from the spreadsheet only in the type, extension and description given to
// the base, and in GetDescription.
TfrxODTExport::TfrxODTExport() : TfrxODFExport("text", ".odt", "Texto OpenOffice (*.odt)|*.odt") {}

const TClassInfo& TfrxODTExport::StaticClassInfo() {
  static const TClassInfo info{"TfrxODTExport", &TfrxODFExport::StaticClassInfo(), nullptr, {}};
  return info;
}

QString TfrxODTExport::GetDescription() const { return QStringLiteral("Texto OpenOffice"); }
