/*
 * Writes a report as a PDF file in one pass, driven by the filter calls Start, StartPage,
 * ExportObject, FinishPage and Finish, in that order. Start opens the output, reserves the page
 * tree's object number and builds the object writer, the font set and the page writer that share
 * it. Each finished page becomes a content stream and a page object, and the page object's number
 * is kept in FPages. Finish then writes the fonts, page tree, document information, outline, named
 * destinations, catalog, cross-reference table and trailer. When a password is set, the text
 * strings and streams written here are encrypted by the security object, keyed by object number,
 * and the same per-export file ID goes to the security object and the trailer.
 */
#include "export/formats/pdf/pdf_export.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <functional>

#include "export/core/page_range.h"
#include "export/formats/pdf/pdf_fonts.h"
#include "export/formats/pdf/pdf_format.h"
#include "export/formats/pdf/pdf_object_writer.h"
#include "export/formats/pdf/pdf_page_writer.h"
#include "objects/report_page.h"
#include "objects/view.h"
#include "platform/md5.h"
#include "platform/property_builder.h"
#include "storage/code_page.h"
#include "storage/outline.h"
#include "storage/preview_pages.h"
#include "storage/report.h"
#include "storage/xml_item.h"

namespace {

// These are the names of the four protection flags, used to store and read the ProtectionFlags
// property as a set.
const TEnumInfo& ProtectionNames() {
  static const TEnumInfo info{{"ePrint", "eModify", "eCopy", "eAnnot"}};
  return info;
}

// Converts text to bytes of the system code page; this is used for the passwords, the file-ID seed
// and protected text strings.
QByteArray CodePage(const QString& Text) { return QByteArray::fromStdString(EncodeCodePage(Text)); }

}  // namespace

// One outline entry being written. Dest is the 0-based report page index, Top is the entry's
// vertical position on that page before PdfPoints converts it, and Number is the PDF object number
// assigned before any entry is written.
struct TfrxPDFExport::TOutlineNode {
  int Number = 0;
  int Dest = 0;
  int Top = 0;
  QString Title;
  TOutlineNode* Parent = nullptr;
  std::vector<std::unique_ptr<TOutlineNode>> Children;
};

TfrxPDFExport::TfrxPDFExport() {
  DefaultExt = QStringLiteral(".pdf");
  FilterDesc = QStringLiteral("Archivos de Adobe PDF (*.pdf)|*.pdf");
}

TfrxPDFExport::~TfrxPDFExport() = default;

// These are the published properties with their stored defaults. ProtectionFlags goes through its
// accessors, so loading it also recomputes the permission value.
const TClassInfo& TfrxPDFExport::StaticClassInfo() {
  using P = TProperty<TfrxPDFExport>;
  static const TClassInfo info{
      "TfrxPDFExport",
      &TfrxCustomExportFilter::StaticClassInfo(),
      nullptr,
      {
          P::Field("Compressed", &TfrxPDFExport::Compressed).Default(1),
          P::Field("EmbeddedFonts", &TfrxPDFExport::EmbeddedFonts).Default(0),
          P::Field("EmbedFontsIfProtected", &TfrxPDFExport::EmbedFontsIfProtected).Default(1),
          P::Field("OpenAfterExport", &TfrxPDFExport::OpenAfterExport).Default(0),
          P::Field("PrintOptimized", &TfrxPDFExport::PrintOptimized).Default(0),
          P::Field("Outline", &TfrxPDFExport::Outline),
          P::Field("Background", &TfrxPDFExport::Background).Default(0),
          P::Field("HTMLTags", &TfrxPDFExport::HTMLTags).Default(1),
          P::Field("Title", &TfrxPDFExport::Title),
          P::Field("Author", &TfrxPDFExport::Author),
          P::Field("Subject", &TfrxPDFExport::Subject),
          P::Field("Keywords", &TfrxPDFExport::Keywords),
          P::Field("Creator", &TfrxPDFExport::Creator),
          P::Field("Producer", &TfrxPDFExport::Producer),
          P::Field("UserPassword", &TfrxPDFExport::UserPassword),
          P::Field("OwnerPassword", &TfrxPDFExport::OwnerPassword),
          P::Accessors("ProtectionFlags", &TfrxPDFExport::ProtectionFlags, &TfrxPDFExport::SetProtectionFlags)
              .AsSet(ProtectionNames()),
          P::Field("HideToolbar", &TfrxPDFExport::HideToolbar).Default(0),
          P::Field("HideMenubar", &TfrxPDFExport::HideMenubar).Default(0),
          P::Field("HideWindowUI", &TfrxPDFExport::HideWindowUI).Default(0),
          P::Field("FitWindow", &TfrxPDFExport::FitWindow).Default(0),
          P::Field("CenterWindow", &TfrxPDFExport::CenterWindow).Default(0),
          P::Field("PrintScaling", &TfrxPDFExport::PrintScaling).Default(0),
          P::Field("RichTextAsText", &TfrxPDFExport::RichTextAsText).Default(0),
          P::Field("BarcodesAsVectors", &TfrxPDFExport::BarcodesAsVectors).Default(0),
      }};
  return info;
}

void TfrxPDFExport::SetProtectionFlags(int Value) {
  // Bits outside the four known flags are dropped, and the permission value for the encryption
  // dictionary is recomputed from what remains.
  FProtectionFlags = Value & (ePrint | eModify | eCopy | eAnnot);
  FEncBits = TfrxPDFSecurity::PermissionValue(FProtectionFlags);
}

QString TfrxPDFExport::GetDescription() const { return QStringLiteral("Archivo PDF"); }

int TfrxPDFExport::ShowModal() {
  // An empty title takes the report's name first. With an output stream already set, no file is
  // asked for and 1 is returned.
  if (Title.isEmpty() && Report) Title = Report->ReportOptions.Name;
  if (Stream) return 1;
  // Each time a file is asked for, the outline setting is reset from the report's preview option,
  // or switched on when there is no report.
  Outline = Report ? Report->PreviewOptions.OutlineVisible : true;
  return ShowFileDialog();
}

void TfrxPDFExport::Clear() {
  // The page writer is released first because it holds references to the object writer and the
  // font set.
  FPageWriter.reset();
  FFonts.reset();
  FFile.reset();
  FSecurity.reset();
  FPages.clear();
  FPageOfReportIndex.clear();
  FOutline = nullptr;
}

bool TfrxPDFExport::Start() {
  Clear();
  if (!OpenOutput()) return false;
  // A fresh UUID, hashed and hex-encoded, gives each export its own file ID; its raw bytes are
  // also handed to the security object.
  FFileID = TfrxMD5::Hash(CodePage(QUuid::createUuid().toString(QUuid::WithBraces))).toHex();
  FEmbedding = EmbeddedFonts;
  FTitle = Title;
  if (FTitle.isEmpty() && Report) FTitle = Report->ReportOptions.Name;
  // The title falls back to the report name and then, for file output only, to the file name
  // without its last extension: out/sales.q1.pdf gives sales.q1.
  if (FTitle.isEmpty() && !Stream) FTitle = QFileInfo(FileName).completeBaseName();
  // Either password makes the document protected, and Protected() then holds for the rest of this
  // export.
  if (!OwnerPassword.isEmpty() || !UserPassword.isEmpty()) {
    FSecurity = std::make_unique<TfrxPDFSecurity>(CodePage(OwnerPassword), CodePage(UserPassword), FEncBits,
                                                  QByteArray::fromHex(FFileID));
    // The setting itself stays as the user chose it for later exports.
    FEmbedding = EmbedFontsIfProtected;
  }
  // The outline is taken only when Outline is set and a report is present; otherwise FOutline
  // stays null and no outline is written.
  if (Outline && Report) FOutline = &Report->PreviewPages().Outline();

  FFile = std::make_unique<TfrxPDFObjectWriter>(Output());
  FFonts = std::make_unique<TfrxPDFFonts>(FEmbedding);
  FPageWriter = std::make_unique<TfrxPDFPageWriter>(*FFile, *FFonts);
  FPageWriter->Settings = {HTMLTags, Background, PrintOptimized, RichTextAsText, BarcodesAsVectors};
  FPageWriter->Security = FSecurity.get();
  if (Report) {
    TfrxPreviewPages* pages = &Report->PreviewPages();
    // Resolves an anchor name to the page index and top stored in the preview pages, so the page
    // writer can point links at it. It returns false when the name is unknown.
    FPageWriter->FindAnchor = [pages](const QString& Name, int& PageIndex, int& Top) {
      const TfrxXMLItem* anchor = pages->FindAnchor(Name);
      if (!anchor) return false;
      PageIndex = frxReadIntProp(*anchor, QStringLiteral("page"), 0);
      Top = frxReadIntProp(*anchor, QStringLiteral("top"), 0);
      return true;
    };
  }
  FFile->Line("%PDF-1.5");
  FFile->Allocate();  // the page tree, written last
  return true;
}

void TfrxPDFExport::StartPage(TfrxComponent& Page, int Index) {
  TPdfPage page;
  page.ReportIndex = Index;
  page.Height = PdfPoints(Page.Height());
  // Records where this report page sits in FPages. Outline entries and named destinations find the
  // page object through this map, and report pages never started have no entry.
  FPageOfReportIndex.emplace(Index, FPages.size());
  FPages.push_back(page);
  double marginLeft = 0, marginTop = 0;
  if (const auto* reportPage = dynamic_cast<const TfrxReportPage*>(&Page)) {
    // Report page margins are scaled by kPdfMarginNudgePerMm to shift the page writer's origin;
    // other components get no shift.
    marginLeft = reportPage->LeftMargin * kPdfMarginNudgePerMm;
    marginTop = reportPage->TopMargin * kPdfMarginNudgePerMm;
  }
  FPageWriter->StartPage(PdfPoints(Page.Width()), page.Height, marginLeft, marginTop);
}

void TfrxPDFExport::ExportObject(TfrxComponent& Obj) {
  auto* view = dynamic_cast<TfrxView*>(&Obj);
  // Only views are drawn, and non-printable ones are skipped unless ExportNotPrintable is set.
  if (view && (ExportNotPrintable || view->Printable)) FPageWriter->ExportObject(*view);
}

void TfrxPDFExport::FinishPage(TfrxComponent& Page, int Index) {
  (void)Index;
  TfrxPDFObjectWriter& file = *FFile;
  // The content stream gets its object number before the page object, so the page object can refer
  // back to it through /Contents.
  const int content = file.Allocate();
  file.BeginObject(content);
  const QByteArray data = FPageWriter->TakeContent();
  QByteArray body = Compressed ? PdfDeflate(data) : data;
  // With compression, the dictionary gives both the deflated and the raw size. For example, 1000
  // bytes of content deflating to 400 give /Length 400 /Length1 1000.
  const QByteArray dictionary = Compressed ? "<< /Filter /FlateDecode /Length " + QByteArray::number(body.size()) +
                                                 " /Length1 " + QByteArray::number(data.size()) + " >>"
                                           : "<< /Length " + QByteArray::number(data.size()) + " >>";
  // Stream encryption is keyed by the content stream's own object number.
  if (Protected()) body = FSecurity->Encrypt(content, body);
  file.WriteStreamBody(dictionary, body);

  // The font set reserves its object numbers here, before the resource dictionary below refers to
  // fonts; the font objects themselves are written in WriteDocumentEnd.
  FFonts->ReserveReferences(file);

  const int number = file.Allocate();
  // This number is used by the page tree's /Kids and by outline and destination targets.
  FPages.back().Number = number;
  file.BeginObject(number);
  file.Line("<<");
  file.Line("/Type /Page");
  // Object 1 is the page tree, reserved in Start and written by WriteDocumentEnd.
  file.Line("/Parent 1 0 R");
  file.Line("/MediaBox [0 0 " + PdfFloat(PdfPoints(Page.Width())) + " " + PdfFloat(FPages.back().Height) + " ]");
  const QByteArray annotations = FPageWriter->TakeAnnotations();
  if (!annotations.isEmpty()) {
    file.Line("/Annots [");
    file.Write(annotations);
    file.Line("]");
  }
  file.Line("/Resources <<");
  file.Line(FFonts->PageResources());
  file.Line("/XObject <<");
  file.Write(FPageWriter->TakeImages());
  file.Line(">>");
  file.Line("/ProcSet [/PDF /Text /ImageC ]");
  file.Line(">>");
  file.Line("/Contents " + PdfRef(content));
  file.Line(">>");
  file.EndObject();
}

QByteArray TfrxPDFExport::TextString(const QString& Text, int Number) const {
  // Unprotected text is a UTF-16 hex string marked by FEFF. Protected text is converted to the
  // code page, encrypted with object Number's key, and escaped as a literal string.
  if (!Protected()) return "<FEFF" + PdfHexUnits(Text) + ">";
  return "(" + PdfEscape(FSecurity->Encrypt(Number, CodePage(Text))) + ")";
}

const TfrxPDFExport::TPdfPage* TfrxPDFExport::ExportedPage(int ReportIndex) const {
  const auto found = FPageOfReportIndex.find(ReportIndex);
  // Returns null when that report page was never started in this export.
  return found == FPageOfReportIndex.end() ? nullptr : &FPages[found->second];
}

void TfrxPDFExport::Finish() {
  // There is nothing to finish when Start failed or was never called.
  if (!FFile) return;
  // A failed export discards its working state and closes the output without writing the document
  // end.
  if (ExportFailed()) {
    Clear();
    CloseOutput();
    return;
  }
  try {
    WriteDocumentEnd();
  } catch (...) {
    Clear();
    SetExportFailed(true);
    CloseOutput();
    throw;
  }
  const QString written = FileName;
  const bool toFile = Stream == nullptr;
  Clear();
  CloseOutput();
  // The written file is opened only for file output, not a stream, and only after the output is
  // closed.
  if (OpenAfterExport && toFile) QDesktopServices::openUrl(QUrl::fromLocalFile(written));
}

void TfrxPDFExport::WriteDocumentEnd() {
  TfrxPDFObjectWriter& file = *FFile;
  // Fonts are written once, after the last page, with the document's compression and security.
  FFonts->Write(file, Compressed, FSecurity.get());

  // The page tree is written into the number reserved in Start, which every page object already
  // names as its /Parent.
  file.MoveOffsetHere(1);
  file.BeginObject(1);
  file.Line("<<");
  file.Line("/Type /Pages");
  QByteArray kids = "/Kids [";
  for (const TPdfPage& page : FPages) kids += PdfRef(page.Number) + " ";
  file.Line(kids);
  file.Line("]");
  // /Count equals the number of page objects listed in /Kids.
  file.Line("/Count " + QByteArray::number(qsizetype(FPages.size())));
  file.Line(">>");
  file.EndObject();

  const int info = file.Allocate();
  WriteInfo(info);
  // The outline and destinations are written before the catalog, whose number is allocated last so
  // it can refer to both; 0 means none was written.
  const int outlineRoot = Outline ? WriteOutline() : 0;
  const int destinations = WriteDestinations();
  const int catalog = file.Allocate();
  WriteCatalog(catalog, outlineRoot, destinations);

  const qint64 xref = file.WriteCrossReference();
  file.Line("trailer");
  file.Line("<<");
  // /Size also counts object 0, so it is one more than the allocated objects: 25 objects give
  // /Size 26.
  file.Line("/Size " + QByteArray::number(file.ObjectCount() + 1));
  file.Line("/Root " + PdfRef(catalog));
  file.Line("/Info " + PdfRef(info));
  file.Line("/ID [<" + FFileID + "><" + FFileID + ">]");
  // The standard security handler at revision 3 is used, with a 128-bit key and the permission
  // value derived from the protection flags.
  if (Protected()) {
    file.Line("/Encrypt <<");
    file.Line("/Filter /Standard");
    file.Line("/V 2");
    file.Line("/R 3");
    file.Line("/Length 128");
    file.Line("/P " + QByteArray::number(FSecurity->P()));
    file.Line("/O (" + PdfEscape(FSecurity->O()) + ")");
    file.Line("/U (" + PdfEscape(FSecurity->U()) + ")");
    file.Line(">>");
  }
  file.Line(">>");
  file.Line("startxref");
  file.Line(QByteArray::number(xref));
  file.Line("%%EOF");
}

void TfrxPDFExport::WriteInfo(int Number) {
  TfrxPDFObjectWriter& file = *FFile;
  file.BeginObject(Number);
  file.Line("<<");
  const std::pair<const char*, const QString*> texts[] = {{"/Title ", &FTitle},    {"/Author ", &Author},
                                                          {"/Subject ", &Subject}, {"/Keywords ", &Keywords},
                                                          {"/Creator ", &Creator}, {"/Producer ", &Producer}};
  // Each text is written with the info object's number, which is the key protected strings here
  // are encrypted with.
  for (const auto& [key, text] : texts) file.Line(key + TextString(*text, Number));
  // The creation and modification dates are both the local time of writing: "D:" followed by 14
  // digits, with no time zone.
  const QByteArray date = "D:" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
  const QByteArray dateText = Protected() ? "(" + PdfEscape(FSecurity->Encrypt(Number, date)) + ")" : "(" + date + ")";
  file.Line("/CreationDate " + dateText);
  file.Line("/ModDate " + dateText);
  file.Line(">>");
  file.EndObject();
}

void TfrxPDFExport::BuildOutline(TOutlineNode& Parent, const QStringList& Selection) {
  for (int i = 0; i < FOutline->Count(); ++i) {
    QString text;
    int page = 0, top = 0;
    FOutline->GetItem(i, text, page, top);
    // Selection holds 1-based page numbers as text, while page is 0-based, so an item on page
    // index 2 is kept only if the selection contains "3". A skipped item's children are skipped
    // with it, and an empty selection keeps every item.
    if (!Selection.isEmpty() && !Selection.contains(QString::number(page + 1))) continue;
    auto node = std::make_unique<TOutlineNode>();
    node->Title = text;
    node->Dest = page;
    node->Top = top;
    node->Parent = &Parent;
    // LevelDown enters item i's children and LevelUp returns, leaving the outline on this level
    // for the next item.
    FOutline->LevelDown(i);
    BuildOutline(*node, Selection);
    FOutline->LevelUp();
    Parent.Children.push_back(std::move(node));
  }
}

int TfrxPDFExport::WriteOutline() {
  if (!FOutline || !Report) return 0;
  TOutlineNode root;
  // PageNumbers is expanded against the preview page count, and only entries on the selected pages
  // are kept.
  const QStringList selection = ExpandPageRange(PageNumbers, Report->PreviewPages().Count());
  FOutline->LevelRoot();
  BuildOutline(root, selection);
  // If no entry is left, no outline object is written and the catalog gets no /Outlines.
  if (root.Children.empty()) return 0;

  // Nodes are numbered ahead in the order they are written: the root, then
  // each node followed by its subtree.
  int next = FFile->ObjectCount() + 1;
  // For example, with 10 objects allocated, the root is 11, its first child 12, that child's first
  // child 13 and the root's second child 14.
  root.Number = next++;
  std::function<void(TOutlineNode&)> number = [&](TOutlineNode& Node) {
    for (auto& child : Node.Children) {
      child->Number = next++;
      number(*child);
    }
  };
  number(root);

  TfrxPDFObjectWriter& file = *FFile;
  // Each written outline object calls Allocate once, so the writer's count moves in step with the
  // numbers given above.
  file.Allocate();
  file.BeginObject(root.Number);
  file.Line("<<");
  file.Line("/Type /Outlines");
  // At the root, /Count is the number of top-level entries.
  file.Line("/Count " + QByteArray::number(qsizetype(root.Children.size())));
  file.Line("/First " + PdfRef(root.Children.front()->Number));
  file.Line("/Last " + PdfRef(root.Children.back()->Number));
  file.Line(">>");
  file.EndObject();
  for (const auto& child : root.Children) WriteOutlineNode(*child);
  return root.Number;
}

void TfrxPDFExport::WriteOutlineNode(const TOutlineNode& Node) {
  TfrxPDFObjectWriter& file = *FFile;
  file.Allocate();
  file.BeginObject(Node.Number);
  file.Line("<<");
  file.Line("/Title " + TextString(Node.Title, Node.Number));
  file.Line("/Parent " + PdfRef(Node.Parent->Number));
  const auto& siblings = Node.Parent->Children;
  // The node's place among its parent's children gives its /Prev and /Next; the first child has no
  // /Prev and the last no /Next.
  const auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& n) { return n.get() == &Node; });
  if (at != siblings.begin()) file.Line("/Prev " + PdfRef((*(at - 1))->Number));
  if (at + 1 != siblings.end()) file.Line("/Next " + PdfRef((*(at + 1))->Number));
  if (!Node.Children.empty()) {
    file.Line("/First " + PdfRef(Node.Children.front()->Number));
    file.Line("/Last " + PdfRef(Node.Children.back()->Number));
    file.Line("/Count " + QByteArray::number(qsizetype(Node.Children.size())));
  }
  // The destination is written only if the entry's page was exported. Its y is the page height
  // minus Top in points, so a page 842 high with Top at 100 points gives 742.
  if (const TPdfPage* page = ExportedPage(Node.Dest))
    file.Line("/Dest [" + PdfRef(page->Number) + " /XYZ 0 " +
              QByteArray::number(PdfRoundEven(page->Height - PdfPoints(Node.Top))) + " 0]");
  file.Line(">>");
  file.EndObject();
  for (const auto& child : Node.Children) WriteOutlineNode(*child);
}

int TfrxPDFExport::WriteDestinations() {
  QByteArray entries;
  // Named destinations come from the page writer's link targets, and targets on pages not exported
  // are left out.
  for (const TfrxPDFLinkTarget& target : FPageWriter->LinkTargets())
    if (const TPdfPage* page = ExportedPage(target.PageIndex))
      entries += "/" + target.Name + " [" + PdfRef(page->Number) + " /XYZ null " + PdfFloat(target.Y) + " null]\r\n";
  // Returning 0 tells the catalog to omit /Dests.
  if (entries.isEmpty()) return 0;
  const int number = FFile->Allocate();
  FFile->BeginObject(number);
  FFile->Line("<<");
  FFile->Write(entries);
  FFile->Line(">>");
  FFile->EndObject();
  return number;
}

void TfrxPDFExport::WriteCatalog(int Number, int OutlineRoot, int Destinations) {
  TfrxPDFObjectWriter& file = *FFile;
  file.BeginObject(Number);
  file.Line("<<");
  file.Line("/Type /Catalog");
  file.Line("/Pages " + PdfRef(1));
  // The page mode follows the Outline setting even when no outline object was written.
  file.Line(Outline ? "/PageMode /UseOutlines" : "/PageMode /UseNone");
  if (OutlineRoot) file.Line("/Outlines " + PdfRef(OutlineRoot));
  if (Destinations) file.Line("/Dests " + PdfRef(Destinations));
  file.Line("/ViewerPreferences <<");
  // The viewer is asked to show the title only when this export has one.
  if (!FTitle.isEmpty()) file.Line("/DisplayDocTitle true");
  if (HideToolbar) file.Line("/HideToolbar true");
  if (HideMenubar) file.Line("/HideMenubar true");
  if (HideWindowUI) file.Line("/HideWindowUI true");
  if (FitWindow) file.Line("/FitWindow true");
  if (CenterWindow) file.Line("/CenterWindow true");
  // With PrintScaling off, viewers are asked not to scale the page when printing.
  if (!PrintScaling) file.Line("/PrintScaling /None");
  file.Line(">>");
  file.Line(">>");
  file.EndObject();
}
