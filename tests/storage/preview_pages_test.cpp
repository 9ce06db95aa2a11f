/*
 * Checks TfrxPreviewPages, which holds a prepared report as an XML document with the sections
 * report, previewpages, sourcepages, dictionary, outline, anchors, logicalpagenumbers and
 * picturecache. A page record normally names a dictionary alias such as b1 or m1 and carries only
 * what differs from that source object. GetPage builds the page by copying the source objects and
 * applying the records, and keeps a few built pages in a cache. A report run calls AddSourcePage
 * first, then AddPage and AddObject for each page, and ends with Finish. Helpers build file text,
 * load and save through QBuffer, and dump component trees so that built pages can be compared as
 * text.
 */
#include "storage/preview_pages.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <tuple>

#include "objects/model_classes.h"
#include "objects/view_classes.h"
#include "storage/component.h"
#include "storage/compressed_streams.h"
#include "storage/report.h"
#include "storage/wide_strings.h"
#include "storage/xml_document.h"
#include "storage/xml_item.h"
#include "storage/xml_serializer.h"

namespace {

class PreviewPagesTest : public ::testing::Test {
 protected:
  // Class names read from files and passed to Create are looked up in TClassRegistry, so the
  // model, view and report classes are registered once, before any test in the suite.
  static void SetUpTestSuite() {
    frxRegisterModelClasses();
    frxRegisterViewClasses();
    frxRegisterReportClass();
  }
};

// Returns null, and marks the test failed, when the class is not registered.
std::unique_ptr<TfrxComponent> Create(const char* ClassName) {
  const TClassInfo* info = TClassRegistry::FindClass(QString::fromLatin1(ClassName));
  EXPECT_NE(info, nullptr) << ClassName;
  return info ? TfrxComponent::CreateByClass(*info) : nullptr;
}

// Goes through the class's property table. A property that is missing or has no setter fails the
// test and returns early.
void SetProp(TPersistent& Object, const char* Name, const TPropValue& Value) {
  const TPropInfo* prop = Object.ClassInfo().FindProp(QString::fromLatin1(Name));
  ASSERT_TRUE(prop && prop->Set) << Name;
  prop->Set(Object, Value);
}

// Gives an empty TPropValue when the property is unknown, so callers that std::get a type throw
// instead of reading garbage.
TPropValue GetProp(const TPersistent& Object, const char* Name) {
  const TPropInfo* prop = Object.ClassInfo().FindProp(QString::fromLatin1(Name));
  EXPECT_NE(prop, nullptr) << Name;
  return prop ? prop->Get(Object) : TPropValue();
}

// Class, name, geometry and memo text of a tree, one object per line.
QString Dump(const TfrxComponent& Root) {
  QString s;
  // A std::function lets the lambda call itself. Each level is indented two more spaces, and
  // children are listed in object order.
  std::function<void(const TfrxComponent&, int)> walk = [&](const TfrxComponent& c, int level) {
    s += QString(level * 2, u' ') + QStringLiteral("%1 %2 %3,%4 %5x%6 [%7]\n")
                                        .arg(c.ClassName(), c.Name())
                                        .arg(c.Left())
                                        .arg(c.Top())
                                        .arg(c.Width())
                                        .arg(c.Height())
                                        .arg(c.MemoText());
    for (int i = 0; i < c.ObjectCount(); ++i) walk(*c.Objects(i), level + 1);
  };
  walk(Root, 0);
  return s;
}

// Sections must be complete XML fragments. They are placed between the declaration and the closing
// preparedreport tag.
QByteArray Fp3(const char* Sections) {
  return QByteArray(R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)") + "\n<preparedreport>" + Sections +
         "</preparedreport>\n";
}

// One source page of 100 x 50 mm holding MasterData1, which holds the bold
// Memo1; dictionary entries b1 and m1 for them.
const char* const kSourceAndDictionary =
    R"(<sourcepages><TfrxReportPage PaperWidth="100" PaperHeight="50">)"
    R"(<TfrxMasterData Name="MasterData1" Left="0" Top="10" Width="300" Height="30">)"
    R"(<TfrxMemoView Name="Memo1" Left="5" Top="2" Width="80" Height="18" Font.Style="1" Text="template"/>)"
    R"(</TfrxMasterData></TfrxReportPage></sourcepages>)"
    R"(<dictionary><b1 name="Page0.MasterData1"/><m1 name="Page0.Memo1"/></dictionary>)";

// The report record sets four report properties; its name carries an escaped ampersand that
// loading must decode. By default there is one page0 whose b1 record moves the band to top 20 and
// whose m1 record gives the memo the text Total through its u attribute.
QByteArray OnePageFile(
    const char* Pages = R"(<previewpages><page0><b1 t="20"><m1 u="Total"/></b1></page0></previewpages>)") {
  return Fp3((std::string(R"(<report><TfrxReport DotMatrixReport="0" PreviewOptions.OutlineVisible="1" )"
                          R"(PreviewOptions.OutlineWidth="180" ReportOptions.Name="Informe &#38; prueba"/></report>)") +
              Pages + kSourceAndDictionary)
                 .c_str());
}

// Bytes is taken by value because QBuffer points at the array while reading it.
void Load(TfrxPreviewPages& Pages, QByteArray Bytes) {
  QBuffer buffer(&Bytes);
  buffer.open(QIODevice::ReadOnly);
  Pages.LoadFromStream(buffer);
}

QByteArray Save(TfrxPreviewPages& Pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  Pages.SaveToStream(buffer);
  return bytes;
}

// A saved report read back as a plain document, to look at its sections.
std::unique_ptr<TfrxXMLDocument> ReadDocument(QByteArray Bytes) {
  auto document = std::make_unique<TfrxXMLDocument>();
  QBuffer buffer(&Bytes);
  buffer.open(QIODevice::ReadOnly);
  document->LoadFromStream(buffer);
  return document;
}

QStringList ChildNames(const TfrxXMLItem* Item) {
  QStringList names;
  for (int i = 0; i < Item->Count(); ++i) names << Item->ChildAt(i)->Name();
  return names;
}

// A template page as a report run has it: MasterData1 holding Memo1.
struct TemplatePage {
  std::unique_ptr<TfrxComponent> Page = Create("TfrxReportPage");
  TfrxComponent* Band;
  TfrxComponent* Memo;

  TemplatePage() {
    // The band and memo on this page match the source page in kSourceAndDictionary, but the paper
    // is A4 instead of 100 x 50 mm.
    SetProp(*Page, "PaperSize", qint64(9));  // A4
    Band = Page->Add(Create("TfrxMasterData"));
    Band->SetName(QStringLiteral("MasterData1"));
    // The band starts at top 10; RunReport moves it for every page, so each record carries a new
    // top.
    Band->SetBounds(0, 10, 700, 30);
    Memo = Band->Add(Create("TfrxMemoView"));
    Memo->SetName(QStringLiteral("Memo1"));
    Memo->SetBounds(5, 2, 80, 18);
    Memo->SetMemoText(QStringLiteral("template"));
  }
};

// Runs a report over Template: one page per text, each with the band at a
// new height and the memo showing the text.
void RunReport(TfrxReport& Report, TemplatePage& Template, const QStringList& Texts) {
  TfrxPreviewPages& pages = Report.PreviewPages();
  // The order matters: the source page is registered before any AddPage refers to it. Band and
  // memo are changed before AddObject so that the record captures the differences. After the run
  // the template keeps the last top and text.
  pages.Initialize();
  pages.Engine.Running = true;
  pages.AddSourcePage(Template.Page.get());
  for (int i = 0; i < Texts.size(); ++i) {
    pages.AddPage(Template.Page.get());
    Template.Band->SetTop(20 + i);
    Template.Memo->SetMemoText(Texts[i]);
    pages.AddObject(Template.Band);
  }
  pages.Finish();
  pages.Engine.Running = false;
}

// A report run over a TemplatePage, started: its source page is in place.
struct StartedRun {
  TfrxReport Report;
  TemplatePage Template;
  // This member is declared after Report, so the reference binds to a report that already exists.
  // The constructor body relies on Template being built as well, so the members must keep this
  // order.
  TfrxPreviewPages& Pages = Report.PreviewPages();

  StartedRun() { Pages.AddSourcePage(Template.Page.get()); }
  void AddPage() { Pages.AddPage(Template.Page.get()); }
};

QStringList PageTexts(int Count) {
  QStringList texts;
  // Gives "Page 0" through "Page N-1", one text per page.
  for (int i = 0; i < Count; ++i) texts << QStringLiteral("Page %1").arg(i);
  return texts;
}

// Entry Index of the outline's current level as (text, page, top). Page and
// Top start as given and keep that value when the entry has none.
using Place = std::tuple<QString, int, int>;
// Page and Top are copied and then passed by reference to GetItem, which overwrites them only when
// the entry has them.
Place OutlineItem(const TfrxCustomOutline& Outline, int Index, int Page = -1, int Top = -1) {
  QString text;
  Outline.GetItem(Index, text, Page, Top);
  return {text, Page, Top};
}

// The message of the Exception that Call raises; empty when it raises none.
QString FailureOf(const std::function<void()>& Call) {
  try {
    // Only Exception is caught; anything else propagates and fails the test.
    Call();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

// A gzip member holding Data deflated.
QByteArray Gzip(QByteArray Data) {
  QBuffer source(&Data);
  source.open(QIODevice::ReadOnly);
  QByteArray zlib;
  QBuffer dest(&zlib);
  dest.open(QIODevice::WriteOnly);
  CompressStreamZlib(source, dest, TZCompressionLevel::zcDefault);
  // A fixed ten-byte member header comes first, followed by the raw deflate data.
  QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  out += zlib.mid(2, zlib.size() - 6);  // the deflate data without zlib's header and checksum
  // The trailer is the CRC-32 of the uncompressed data and then its length, each written as four
  // bytes, least significant first.
  for (quint32 v : {frxCRC32(Data), quint32(Data.size())})
    for (int shift = 0; shift < 32; shift += 8) out += char((v >> shift) & 0xFF);
  return out;
}

}  // namespace

// --- loading a small file ---

TEST_F(PreviewPagesTest, OnePageFileGivesCountAndSizeWithoutBuilding) {
  // The record names a class that does not exist: building fails, so the
  // size must come from the source page alone.
  TfrxReport report;
  TfrxPreviewPages& pages = report.PreviewPages();
  Load(pages, OnePageFile(R"(<previewpages><page0><TfrxNopeView/></page0></previewpages>)"));
  EXPECT_EQ(pages.Count(), 1);
  // 378 x 189 is the size that the 100 x 50 mm source page gives. Index 1 and index -1 are outside
  // the one-page report and give 0 x 0 instead of throwing.
  EXPECT_EQ(pages.GetPageSize(0), QSize(378, 189));
  EXPECT_EQ(pages.GetPageSize(1), QSize(0, 0));
  EXPECT_EQ(pages.GetPageSize(-1), QSize(0, 0));
  // The unknown class fails only when the page is built, not when it is loaded.
  EXPECT_EQ(FailureOf([&] { pages.GetPage(0); }), "Class TfrxNopeView not found");
}

TEST_F(PreviewPagesTest, LoadSetsTheReportFromTheReportSection) {
  TfrxReport report;
  // The flag is set before loading so that the test shows the report section overwriting it; &#38;
  // in the name is decoded to &.
  report.DotMatrixReport = true;
  Load(report.PreviewPages(), OnePageFile());
  EXPECT_FALSE(report.DotMatrixReport);
  EXPECT_TRUE(report.PreviewOptions.OutlineVisible);
  EXPECT_EQ(report.PreviewOptions.OutlineWidth, 180);
  EXPECT_EQ(report.ReportOptions.Name, "Informe & prueba");
}

// A file whose root element carries the unloaded-page marker: the root is
// read whole, and saving leaves the container's sections intact.
TEST_F(PreviewPagesTest, MarkedRootIsReadWholeAndSurvivesSaving) {
  TfrxReport report;
  TfrxPreviewPages& pages = report.PreviewPages();
  // As a fuzzer found it: a damaged declaration, then the marked root.
  static const char kFile[] =
      "<?xmliv neosr=\"1.0\" e/page0><page1 ld=\"0\"><m1 l=\"10\" t=\"40\" w=\"80\" h=\"18.9\" "
      "Text=\"dos\"/></page1></previewp\0\0ages></preparedreport>\n";
  // sizeof minus one drops the terminating null but keeps the two embedded null bytes. Whatever
  // count the damaged file gives, saving must not change it, and the saved bytes must load back to
  // the same count.
  Load(pages, QByteArray(kFile, sizeof kFile - 1));
  const int count = pages.Count();
  const QByteArray saved = Save(pages);
  EXPECT_EQ(pages.Count(), count);
  EXPECT_TRUE(saved.contains("<m1 ")) << saved.toStdString();
  TfrxReport again;
  Load(again.PreviewPages(), saved);
  EXPECT_EQ(again.PreviewPages().Count(), count);
}

// A report record may carry print settings; they reach the report.
TEST_F(PreviewPagesTest, PrintOptionsComeFromTheReportRecord) {
  const QByteArray file = Fp3(
      (std::string(R"(<report><TfrxReport PrintOptions.Copies="3" PrintOptions.Collate="0" )"
                   R"(PrintOptions.PageNumbers="2-4" PrintOptions.PrintMode="pmJoin" PrintOptions.PrintOnSheet="9" )"
                   R"(PrintOptions.PrintPages="ppEven" PrintOptions.Reverse="1" PrintOptions.ShowDialog="0"/></report>)"
                   R"(<previewpages><page0><b1 t="20"/></page0></previewpages>)") +
       kSourceAndDictionary)
          .c_str());
  TfrxReport report;
  Load(report.PreviewPages(), file);
  const TfrxPrintOptions& options = report.PrintOptions;
  EXPECT_EQ(options.Copies, 3);
  EXPECT_FALSE(options.Collate);
  EXPECT_EQ(options.PageNumbers, "2-4");
  EXPECT_EQ(options.PrintMode, pmJoin);
  EXPECT_EQ(options.PrintOnSheet, 9);
  EXPECT_EQ(options.PrintPages, ppEven);
  EXPECT_TRUE(options.Reverse);
  EXPECT_FALSE(options.ShowDialog);
  EXPECT_EQ(options.Printer, "Por defecto");
}

// The band record gives only t, and the memo record gives only u. Every other value comes from the
// source objects: left 5, top 2, size 80 x 18, bold font. The text gains a trailing line break.
TEST_F(PreviewPagesTest, MemoRecordWithOnlyTextTakesEverythingElseFromItsSource) {
  TfrxReport report;
  TfrxPreviewPages& pages = report.PreviewPages();
  Load(pages, OnePageFile());
  TfrxComponent* page = pages.GetPage(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->ClassName(), "TfrxReportPage");
  ASSERT_EQ(page->ObjectCount(), 1);
  TfrxComponent* band = page->Objects(0);
  EXPECT_EQ(band->ClassName(), "TfrxMasterData");
  EXPECT_EQ(band->Name(), "MasterData1");
  EXPECT_EQ(band->Top(), 20);  // the record's difference wins
  EXPECT_EQ(band->Height(), 30);
  ASSERT_EQ(band->ObjectCount(), 1);
  TfrxComponent* memo = band->Objects(0);
  EXPECT_EQ(memo->ClassName(), "TfrxMemoView");
  EXPECT_EQ(memo->Name(), "Memo1");
  EXPECT_EQ(memo->MemoText(), "Total\r\n");
  EXPECT_EQ(memo->Left(), 5);
  EXPECT_EQ(memo->Top(), 2);
  EXPECT_EQ(memo->Width(), 80);
  EXPECT_EQ(memo->Height(), 18);
  EXPECT_EQ(memo->Font().Style, fsBold);
}

TEST_F(PreviewPagesTest, InvalidFileFailsAndLeavesNoReport) {
  // Each case holds bytes that must be rejected: a gzip-compressed file, a file without the XML
  // declaration, and a file with a broken tag.
  const std::pair<const char*, QByteArray> cases[] = {
      {"gzip", Gzip(OnePageFile())},
      {"no header", QByteArray("<preparedreport><previewpages><page0/></previewpages></preparedreport>")},
      {"broken tag", OnePageFile().replace("<page0>", "<page0<")},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TfrxReport report;
    TfrxPreviewPages& pages = report.PreviewPages();
    // A good report is loaded first, so the test shows that a failed load clears pages, source
    // pages and dictionary, and does not just leave them unchanged.
    Load(pages, OnePageFile());
    ASSERT_EQ(pages.Count(), 1);
    EXPECT_EQ(FailureOf([&] { Load(pages, bytes); }), "Invalid file format");
    EXPECT_EQ(pages.Count(), 0);
    EXPECT_EQ(pages.SourcePageCount(), 0);
    EXPECT_EQ(pages.Dictionary().Count(), 0);
    EXPECT_EQ(pages.GetPage(0), nullptr);
  }
}

// Nesting comes from the file: a page of 200,000 records each inside the
// previous one builds, and is destroyed, without running out of stack.
TEST_F(PreviewPagesTest, DeeplyNestedRecordsBuildAndGo) {
  // 200,000 nested TfrxNullBand records all sit on the single page0. AllObjects must count every
  // one of them.
  constexpr int kDepth = 200000;
  std::string pages = "<previewpages><page0>";
  for (int i = 0; i < kDepth; ++i) pages += "<TfrxNullBand>";
  for (int i = 0; i < kDepth; ++i) pages += "</TfrxNullBand>";
  pages += "</page0></previewpages>";
  {
    TfrxReport report;
    TfrxPreviewPages& built = report.PreviewPages();
    Load(built, OnePageFile(pages.c_str()));
    TfrxComponent* page = built.GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->AllObjects().size(), size_t(kDepth));
  }
}

// Each record is named after its source object. Naming must not cost a walk
// over the ancestors or over the other objects, whatever the page's shape.
TEST_F(PreviewPagesTest, DeepAndFlatPagesOfNamedRecordsBuild) {
  constexpr int kDeep = 20000, kFlat = 50000;
  // Two pages, both built from source page 0. The first is a chain of 20,000 m1 records, each
  // inside the one before. The second is one b1 record holding 50,000 sibling m1 records.
  std::string deep = "<page0>", flat = "<page0><b1>";
  for (int i = 0; i < kDeep; ++i) deep += R"(<m1 u="d">)";
  for (int i = 0; i < kDeep; ++i) deep += "</m1>";
  for (int i = 0; i < kFlat; ++i) flat += R"(<m1 u="f"/>)";
  TfrxReport report;
  TfrxPreviewPages& pages = report.PreviewPages();
  Load(pages, OnePageFile(("<previewpages>" + deep + "</page0>" + flat + "</b1></page0></previewpages>").c_str()));

  const TfrxComponent* object = pages.GetPage(0);
  for (int level = 0; level < kDeep; ++level) {
    ASSERT_EQ(object->ObjectCount(), 1) << level;
    object = object->Objects(0);
    ASSERT_EQ(object->Name(), "Memo1") << level;
    ASSERT_EQ(object->MemoText(), "d\r\n") << level;
  }
  EXPECT_EQ(object->ObjectCount(), 0);
  EXPECT_EQ(object->AbsLeft(), 5.0 * kDeep);  // each level is 5 px right of its parent

  // Page 1 is the flat page. Its band and each of its memos take their names from the dictionary
  // entries.
  const TfrxComponent* band = pages.GetPage(1)->Objects(0);
  EXPECT_EQ(band->Name(), "MasterData1");
  ASSERT_EQ(band->ObjectCount(), kFlat);
  for (int i = 0; i < kFlat; ++i) {
    ASSERT_EQ(band->Objects(i)->Name(), "Memo1") << i;
    ASSERT_EQ(band->Objects(i)->MemoText(), "f\r\n") << i;
  }
}

TEST_F(PreviewPagesTest, LoadFromFileOfAMissingFile) {
  TfrxReport report;
  TfrxPreviewPages& pages = report.PreviewPages();
  Load(pages, OnePageFile());
  const QString missing = QDir::temp().filePath(QStringLiteral("no-such-report-4711.fp3"));
  // A missing file makes LoadFromFile return false and keeps the loaded page. With the second
  // argument true, the same call throws EStreamError instead.
  EXPECT_FALSE(pages.LoadFromFile(missing));
  EXPECT_EQ(pages.Count(), 1);  // unchanged
  EXPECT_THROW(pages.LoadFromFile(missing, true), EStreamError);
}

// File contents are outside input: every malformed name ends in a clear
// failure, never in a crash.
TEST_F(PreviewPagesTest, MalformedNamesFailCleanly) {
  struct Case {
    const char* Pages;
    const char* Message;
    bool SizeKnown;  // the size comes from the source page, without the records
  };
  // page7 refers to a source page that does not exist. The next four are neither a page class nor
  // "page" followed by the index of an existing source page. Only the last is a good page record
  // holding a bad child.
  const Case cases[] = {
      {R"(<previewpages><page7/></previewpages>)", "refers to source page 7, which does not exist", false},
      {R"(<previewpages><pagex/></previewpages>)", "neither a page class nor", false},
      {R"(<previewpages><page/></previewpages>)", "neither a page class nor", false},
      {R"(<previewpages><TfrxMemoView/></previewpages>)", "neither a page class nor", false},
      {R"(<previewpages><page123456/></previewpages>)", "neither a page class nor", false},
      {R"(<previewpages><page0><b1><TfrxNopeView/></b1></page0></previewpages>)", "Class TfrxNopeView not found", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Pages);
    TfrxReport report;
    TfrxPreviewPages& pages = report.PreviewPages();
    Load(pages, OnePageFile(c.Pages));
    const QString message = FailureOf([&] { pages.GetPage(0); });
    EXPECT_TRUE(message.contains(QLatin1StringView(c.Message))) << message.toStdString();
    // When the page record itself is bad, GetPageSize fails with the same message as GetPage. When
    // only a child is bad, the size still comes from the source page.
    if (c.SizeKnown)
      EXPECT_EQ(pages.GetPageSize(0), QSize(378, 189));
    else
      EXPECT_EQ(FailureOf([&] { pages.GetPageSize(0); }), message);
  }
}

// Entries come in any order; of two entries of one name the first counts,
// and each names the first object of its name in its source page.
TEST_F(PreviewPagesTest, DictionaryOfUnsortedAndRepeatedNames) {
  const char* const sections =
      R"(<previewpages><page0/></previewpages>)"
      R"(<sourcepages><TfrxReportPage><TfrxMasterData Name="Band1"><TfrxMemoView Name="Memo1" Left="1"/></TfrxMasterData>)"
      R"(<TfrxMemoView Name="MEMO1" Left="2"/><TfrxMemoView Name="Memo2" Left="3"/></TfrxReportPage></sourcepages>)"
      R"(<dictionary><m2 name="Page0.Memo2"/><B1 name="Page0.Band1"/><m1 name="Page0.memo1"/>)"
      R"(<M2 name="Page0.Memo1"/><m10 name="Page0.Missing"/></dictionary>)";
  TfrxReport report;
  TfrxPreviewPages& pages = report.PreviewPages();
  Load(pages, Fp3(sections));
  const TfrxDictionary& dictionary = pages.Dictionary();
  QStringList names;
  for (int i = 0; i < dictionary.Count(); ++i) names << dictionary.Names(i);
  // Names sort without regard to case, character by character, so m10 comes before m2. M2 repeats
  // m2 and is dropped, and B1 keeps its own spelling.
  EXPECT_EQ(names, QStringList({"B1", "m1", "m10", "m2"}));
  const TfrxComponent* source = pages.SourcePages(0);
  // "Page0.memo1" matches Memo1 inside Band1 before the page-level MEMO1, so the lookup ignores
  // case and walks the tree in order.
  EXPECT_EQ(dictionary.GetObject("m1"), source->Objects(0)->Objects(0));
  // M2 finds the kept m2 entry, which names Memo2, the third object on the page, and not Memo1 as
  // the dropped entry did.
  EXPECT_EQ(dictionary.GetObject("M2"), source->Objects(2));
  EXPECT_EQ(dictionary.GetSourceName("m2"), "Page0.Memo2");
  EXPECT_EQ(dictionary.GetObject("b1"), source->Objects(0));
  EXPECT_EQ(dictionary.GetObject("m10"), nullptr);
  EXPECT_EQ(dictionary.GetSourceName("m10"), "Page0.Missing");
}

TEST_F(PreviewPagesTest, DictionaryEntryOfAMissingSourcePageFailsTheLoad) {
  // The entries name a page out of range, no page part, no name at all, and a page part that is
  // not a number. Each fails the whole load and leaves the report empty.
  const char* const entries[] = {R"(<m1 name="Page3.Memo1"/>)", R"(<m1 name="Memo1"/>)", R"(<m1/>)",
                                 R"(<m1 name="Pagex.Memo1"/>)"};
  for (const char* entry : entries) {
    SCOPED_TRACE(entry);
    TfrxReport report;
    TfrxPreviewPages& pages = report.PreviewPages();
    const QByteArray file =
        Fp3((std::string(R"(<previewpages><page0/></previewpages>)"
                         R"(<sourcepages><TfrxReportPage><TfrxMemoView Name="Memo1"/></TfrxReportPage></sourcepages>)"
                         "<dictionary>") +
             entry + "</dictionary>")
                .c_str());
    const QString message = FailureOf([&] { Load(pages, file); });
    EXPECT_TRUE(message.startsWith("The dictionary entry m1 refers to")) << message.toStdString();
    EXPECT_EQ(pages.Count(), 0);
    EXPECT_EQ(pages.Dictionary().Count(), 0);
  }
}

TEST_F(PreviewPagesTest, DictionaryEntryOfAMissingObjectReadsTheRecordAsAClassName) {
  TfrxReport report;
  TfrxPreviewPages& pages = report.PreviewPages();
  Load(pages, Fp3(R"(<previewpages><page0><m1/></page0></previewpages>)"
                  R"(<sourcepages><TfrxReportPage/></sourcepages><dictionary><m1 name="Page0.Gone"/></dictionary>)"));
  // The entry is kept even though Gone is not on the page, so the m1 record has no object to copy.
  EXPECT_EQ(pages.Dictionary().GetObject("m1"), nullptr);
  EXPECT_EQ(pages.Dictionary().GetSourceName("m1"), "Page0.Gone");
  EXPECT_EQ(FailureOf([&] { pages.GetPage(0); }), "Class m1 not found");
}

// --- the page cache ---

TEST_F(PreviewPagesTest, PageCacheExchangesOnUseAndEvictsTheLast) {
  TfrxReport report;
  // At most four built pages are kept. A hit swaps the page with the front entry instead of moving
  // it up; a new page goes to the front and the last entry is dropped.
  report.PreviewOptions.PagesInCache = 4;
  TemplatePage templatePage;
  RunReport(report, templatePage, PageTexts(5));
  TfrxPreviewPages& pages = report.PreviewPages();
  // A rebuilt page comes back with Tag 0; a cached one keeps its mark.
  auto mark = [&](int Index) { pages.GetPage(Index)->Tag = 100 + Index; };
  auto cached = [&](int Index) { return pages.GetPage(Index)->Tag == 100 + Index; };
  const int A = 0, B = 1, C = 2, D = 3, E = 4;
  for (int index : {D, C, B, A}) mark(index);  // [A, B, C, D]
  // A cached page comes back as the same object, not as a new build.
  EXPECT_EQ(pages.GetPage(A), pages.GetPage(A));
  pages.GetPage(C);        // [C, B, A, D]
  mark(E);                 // [E, C, B, A], D evicted
  mark(D);                 // [D, E, C, B], A evicted (not B, as moving C to the front would give)
  EXPECT_TRUE(cached(B));  // [B, E, C, D]
  EXPECT_TRUE(cached(C));  // [C, E, B, D]
  EXPECT_TRUE(cached(E));  // [E, C, B, D]
  EXPECT_TRUE(cached(D));  // [D, C, B, E]
  EXPECT_FALSE(cached(A));
}

TEST_F(PreviewPagesTest, PageEditsEmptyTheCache) {
  TfrxReport report;
  TemplatePage templatePage;
  RunReport(report, templatePage, PageTexts(3));
  TfrxPreviewPages& pages = report.PreviewPages();
  // Each edit must empty the cache. The page is marked before every edit, so a Tag of 0 afterwards
  // proves it was rebuilt.
  std::vector<std::pair<const char*, std::function<void()>>> edits{
      {"AddEmptyPage", [&] { pages.AddEmptyPage(2); }},
      {"DeletePage", [&] { pages.DeletePage(2); }},
      {"ModifyPage", [&] { pages.ModifyPage(1, pages.GetPage(1)); }},
  };
  for (auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    pages.GetPage(0)->Tag = 7;
    edit();
    EXPECT_EQ(pages.GetPage(0)->Tag, 0);
  }
}

// --- page edits ---

TEST_F(PreviewPagesTest, DeleteAndAddEmptyPageOnAOnePageReport) {
  TfrxReport report;
  TfrxPreviewPages& pages = report.PreviewPages();
  Load(pages, OnePageFile());
  // Deleting the only page is refused and the report keeps one page. AddEmptyPage(0) inserts,
  // before page 0, an empty page of the same size.
  pages.DeletePage(0);
  EXPECT_EQ(pages.Count(), 1);
  pages.AddEmptyPage(0);
  ASSERT_EQ(pages.Count(), 2);
  EXPECT_EQ(pages.GetPage(0)->ObjectCount(), 0);
  EXPECT_EQ(pages.GetPageSize(0), QSize(378, 189));
  EXPECT_EQ(pages.GetPage(1)->ObjectCount(), 1);
  pages.DeletePage(0);
  ASSERT_EQ(pages.Count(), 1);
  EXPECT_EQ(pages.GetPage(0)->ObjectCount(), 1);
}

TEST_F(PreviewPagesTest, EditsOnAnEmptyReportDoNothingAndBadIndexesFail) {
  TfrxReport report;
  TfrxPreviewPages& pages = report.PreviewPages();
  // On an empty report these edits do nothing, and GetPage(0) returns null. Once a page exists,
  // indexes outside the report throw EListError.
  pages.AddEmptyPage(0);
  pages.DeletePage(0);
  EXPECT_EQ(pages.Count(), 0);
  EXPECT_EQ(pages.GetPage(0), nullptr);
  Load(pages, OnePageFile());
  EXPECT_THROW(pages.GetPage(1), EListError);
  EXPECT_THROW(pages.AddEmptyPage(3), EListError);
  EXPECT_THROW(pages.ModifyPage(-1, pages.GetPage(0)), EListError);
}

TEST_F(PreviewPagesTest, ModifiedPageIsStoredWholeAndSurvivesSaving) {
  // Two copies of the same band on one page: a page stored whole holds
  // several objects of one name, and each must come back.
  StartedRun run;
  run.AddPage();
  for (const char* text : {"first", "second"}) {
    // Each copy sits 40 below the previous one and shows its own text, so the dump tells them
    // apart.
    run.Template.Band->SetTop(run.Template.Band->Top() + 40);
    run.Template.Memo->SetMemoText(QString::fromLatin1(text));
    run.Pages.AddObject(run.Template.Band);
  }
  run.Pages.Finish();
  TfrxComponent* page = run.Pages.GetPage(0);
  ASSERT_EQ(page->ObjectCount(), 2);
  page->Objects(1)->Objects(0)->SetMemoText(QStringLiteral("Edited"));
  const QString expected = Dump(*page);
  EXPECT_TRUE(expected.contains("[first\r\n]"));
  EXPECT_TRUE(expected.contains("[Edited\r\n]"));

  run.Pages.ModifyPage(0, page);
  // A modified page is stored under its class name instead of page0, holding every property rather
  // than differences against the source.
  EXPECT_EQ(run.Pages.PagesItem()->ChildAt(0)->Name(), "TfrxReportPage");
  EXPECT_EQ(Dump(*run.Pages.GetPage(0)).toStdString(), expected.toStdString());
  // 794 x 1123 is the A4 size taken from the template page.
  EXPECT_EQ(run.Pages.GetPageSize(0), QSize(794, 1123));

  TfrxReport again;
  Load(again.PreviewPages(), Save(run.Pages));
  EXPECT_EQ(Dump(*again.PreviewPages().GetPage(0)), expected);
}

// --- saving ---

TEST_F(PreviewPagesTest, SaveWritesTheSectionsOfTheFileFormat) {
  TfrxReport report;
  TfrxPreviewPages& pages = report.PreviewPages();
  // Sections in an unusual order, b2 listed before b10, no report section.
  Load(pages, Fp3(R"(<dictionary><b2 name="Page0.Band2"/><b10 name="Page0.Band10"/></dictionary>)"
                  R"(<previewpages><page0><b10/><b2 t="5"/></page0></previewpages>)"
                  R"(<sourcepages><TfrxReportPage PaperWidth="100" PaperHeight="50">)"
                  R"(<TfrxMasterData Name="Band2" Height="10"/><TfrxMasterData Name="Band10" Height="20"/>)"
                  R"(</TfrxReportPage></sourcepages>)"));
  report.ReportOptions.Name = QStringLiteral("A \"B\"");
  report.PreviewOptions.OutlineWidth = 200;
  report.DotMatrixReport = true;
  // The report record carries values set after loading, so saving writes the report's current
  // state; the quotes in the name are escaped as &#34;.
  auto document = ReadDocument(Save(pages));
  TfrxXMLItem* root = document->Root();
  EXPECT_EQ(root->Name(), "preparedreport");
  // The existing order is kept; missing sections follow.
  EXPECT_EQ(ChildNames(root), QStringList({"dictionary", "previewpages", "sourcepages", "report", "outline", "anchors",
                                           "logicalpagenumbers", "picturecache"}));

  TfrxXMLItem* reportItem = root->FindItem("report")->ChildAt(0);
  EXPECT_EQ(reportItem->Name(), "TfrxReport");
  EXPECT_EQ(reportItem->Text(), R"(DotMatrixReport="1" PreviewOptions.OutlineVisible="0" )"
                                R"(PreviewOptions.OutlineWidth="200" ReportOptions.Name="A &#34;B&#34;")");

  TfrxXMLItem* dictionary = root->FindItem("dictionary");
  // The dictionary is saved in its sorted order, b10 before b2, whatever order the file listed it
  // in.
  EXPECT_EQ(ChildNames(dictionary), QStringList({"b10", "b2"}));
  EXPECT_EQ(dictionary->ChildAt(0)->Text(), R"(name="Page0.Band10")");

  // The source page is written again from the objects.
  TfrxXMLItem* sourcePages = root->FindItem("sourcepages");
  ASSERT_EQ(sourcePages->Count(), 1);
  EXPECT_EQ(sourcePages->ChildAt(0)->Name(), "TfrxReportPage");
  EXPECT_EQ(ChildNames(sourcePages->ChildAt(0)), QStringList({"TfrxMasterData", "TfrxMasterData"}));
  EXPECT_TRUE(sourcePages->ChildAt(0)->ChildAt(0)->Text().startsWith(R"(Name="Band2")"));
}

TEST_F(PreviewPagesTest, SavedReportLoadsAgainWithTheSamePages) {
  TfrxReport report;
  report.ReportOptions.Name = QStringLiteral("Facturas");
  TemplatePage templatePage;
  RunReport(report, templatePage, PageTexts(4));
  TfrxPreviewPages& pages = report.PreviewPages();
  QStringList before;
  // Dumps are taken before saving, so the pages built after loading must match them object for
  // object.
  for (int i = 0; i < pages.Count(); ++i) before << Dump(*pages.GetPage(i));
  EXPECT_TRUE(before[3].contains("[Page 3\r\n]"));

  const QByteArray saved = Save(pages);
  TfrxReport again;
  TfrxPreviewPages& loaded = again.PreviewPages();
  Load(loaded, saved);
  EXPECT_EQ(again.ReportOptions.Name, "Facturas");
  ASSERT_EQ(loaded.Count(), 4);
  for (int i = 0; i < loaded.Count(); ++i) EXPECT_EQ(Dump(*loaded.GetPage(i)), before[i]) << i;
  // Read whole, no page is swappable any more; the rest comes out the same.
  EXPECT_EQ(Save(loaded), QByteArray(saved).replace(" ld=\"0\"", ""));
}

TEST_F(PreviewPagesTest, FailedSaveToFileKeepsTheOldFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString target = folder.filePath(QStringLiteral("report.fp3"));
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
  }
  TfrxReport report;
  TemplatePage templatePage;
  RunReport(report, templatePage, PageTexts(3));
  const QByteArray saved = Save(report.PreviewPages());

  // Loaded partially, the third page stays in the stream; spoiling the
  // stream makes the next save fail while it writes that page.
  TfrxReport partial;
  // The test keeps a raw pointer to the buffer, because the pages take ownership of the stream and
  // the test spoils it afterwards.
  auto stream = std::make_unique<QBuffer>();
  QBuffer* buffer = stream.get();
  buffer->setData(saved);
  buffer->open(QIODevice::ReadOnly);
  // With the second argument true, later pages stay in the stream; the third page is checked to be
  // still unread.
  partial.PreviewPages().LoadFromStream(std::move(stream), true);
  ASSERT_FALSE(partial.PreviewPages().PagesItem()->ChildAt(2)->Loaded());
  // Overwriting the buffer with '<' leaves the unread page undecodable, so the save fails partway
  // through.
  buffer->buffer().fill('<');
  EXPECT_THROW(partial.PreviewPages().SaveToFile(target), Exception);

  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "old contents");
  // The old contents survive, and no other file remains in the folder, hidden ones included.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.fp3"});

  // A working save then replaces the file in place and again leaves no other file behind.
  report.PreviewPages().SaveToFile(target);
  TfrxReport again;
  EXPECT_TRUE(again.PreviewPages().LoadFromFile(target));
  EXPECT_EQ(again.PreviewPages().Count(), 3);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.fp3"});
}

// --- report runs ---

TEST_F(PreviewPagesTest, RunWritesRecordsAgainstTheSourcePage) {
  TfrxReport report;
  TemplatePage templatePage;
  // DataField is set on the template. The copy on the source page must come out without it, while
  // the template keeps it.
  SetProp(*templatePage.Memo, "DataField", QStringLiteral("Name"));
  // Not copied: an invisible object, and one whose class stays out of previews.
  TfrxComponent* hidden = templatePage.Band->Add(Create("TfrxMemoView"));
  hidden->SetName(QStringLiteral("Hidden"));
  hidden->SetVisible(false);
  TfrxComponent* subreport = templatePage.Band->Add(Create("TfrxSubreport"));
  subreport->SetName(QStringLiteral("Subreport1"));
  RunReport(report, templatePage, PageTexts(3));
  TfrxPreviewPages& pages = report.PreviewPages();

  ASSERT_EQ(pages.SourcePageCount(), 1);
  TfrxComponent* source = pages.SourcePages(0);
  TfrxComponent* sourceMemo = source->FindObject("Memo1");
  ASSERT_NE(sourceMemo, nullptr);
  EXPECT_EQ(std::get<QString>(GetProp(*sourceMemo, "DataField")), "");
  EXPECT_EQ(std::get<QString>(GetProp(*templatePage.Memo, "DataField")), "Name");
  EXPECT_EQ(source->FindObject("Subreport1"), nullptr);
  // The hidden memo is still copied to the source page and gets alias m2, but its records are not
  // written.
  EXPECT_NE(source->FindObject("Hidden"), nullptr);  // invisible objects may show later in a run
  EXPECT_EQ(pages.Dictionary().GetObject("b1"), source->FindObject("MasterData1"));
  EXPECT_EQ(pages.Dictionary().GetObject("m1"), sourceMemo);
  EXPECT_EQ(pages.Dictionary().GetSourceName("m1"), "Page0.Memo1");
  EXPECT_EQ(pages.Dictionary().GetSourceName("m2"), "Page0.Hidden");
  // The run also stores the alias on the template object, so later AddObject calls can name its
  // records.
  EXPECT_EQ(templatePage.Memo->AliasName, "m1");

  // page0, page0, page0: the first two stay in memory, the rest may swap.
  TfrxXMLItem* pagesItem = pages.PagesItem();
  ASSERT_EQ(ChildNames(pagesItem), QStringList({"page0", "page0", "page0"}));
  EXPECT_FALSE(pagesItem->ChildAt(1)->Unloadable());
  EXPECT_TRUE(pagesItem->ChildAt(2)->Unloadable());
  TfrxXMLItem* band = pagesItem->ChildAt(1)->ChildAt(0);
  EXPECT_EQ(band->Name(), "b1");
  ASSERT_EQ(band->Count(), 1);  // the hidden memo is skipped
  EXPECT_EQ(band->ChildAt(0)->Name(), "m1");
  // The second page was written with the text Page 1, as record u.
  EXPECT_EQ(band->ChildAt(0)->ReadProp("u"), "Page 1");
  EXPECT_GT(pages.XMLSize(), 0);

  TfrxComponent* built = pages.GetPage(2);
  // Top 22 is 20 + 2, the band's position on the third page.
  EXPECT_EQ(built->Objects(0)->Top(), 22);
  EXPECT_EQ(built->Objects(0)->Objects(0)->MemoText(), "Page 2\r\n");
}

TEST_F(PreviewPagesTest, ObjectWithoutSourceIsWrittenByItsClass) {
  StartedRun run;
  run.AddPage();
  auto loose = Create("TfrxMemoView");
  loose->SetName(QStringLiteral("Loose"));
  loose->SetBounds(1, 2, 3, 4);
  loose->SetMemoText(QStringLiteral("free"));
  // The memo was never part of the source page, so its record is named by its class and carries
  // every value, including the height of 4.
  run.Pages.AddObject(loose.get());
  run.Pages.Finish();
  EXPECT_EQ(run.Pages.PagesItem()->ChildAt(0)->ChildAt(0)->Name(), "TfrxMemoView");
  TfrxComponent* memo = run.Pages.GetPage(0)->Objects(0);
  EXPECT_EQ(memo->MemoText(), "free\r\n");
  EXPECT_EQ(memo->Height(), 4);
}

TEST_F(PreviewPagesTest, ObjectAddedToTheSourcePageDuringARun) {
  StartedRun run;
  TfrxComponent* late = run.Template.Band->Add(Create("TfrxMemoView"));
  late->SetName(QStringLiteral("Late"));
  late->SetMemoText(QStringLiteral("late"));
  // The copy goes under the same parent on the source page, and the new object takes m2 because
  // Memo1 holds m1.
  run.Pages.AddToSourcePage(late);
  EXPECT_EQ(late->AliasName, "m2");
  EXPECT_EQ(run.Pages.SourcePages(0)->FindObject("Late")->Parent()->Name(), "MasterData1");
  run.AddPage();
  run.Pages.AddObject(run.Template.Band);
  run.Pages.Finish();
  EXPECT_EQ(run.Pages.GetPage(0)->FindObject("Late")->MemoText(), "late\r\n");

  auto orphan = Create("TfrxMemoView");
  // An object without a parent cannot be placed, and AddPage refuses a page that was never added
  // as a source page.
  EXPECT_THROW(run.Pages.AddToSourcePage(orphan.get()), Exception);
  auto unknownPage = Create("TfrxReportPage");
  EXPECT_THROW(run.Pages.AddPage(unknownPage.get()), Exception);
}

TEST_F(PreviewPagesTest, FileCacheSwapsEarlierPagesOutAndBuildsThemBack) {
  TfrxReport report;
  report.EngineOptions.UseFileCache = true;
  report.EngineOptions.MaxMemSize = 0;  // swap at every new page
  // Only one built page is kept, so building one page drops the one built before it.
  report.PreviewOptions.PagesInCache = 1;
  TemplatePage templatePage;
  RunReport(report, templatePage, PageTexts(5));
  TfrxPreviewPages& pages = report.PreviewPages();
  TfrxXMLItem* items = pages.PagesItem();
  // The first page stays loaded, pages 2 and 3 are swapped out, and the last page is the one still
  // being written.
  EXPECT_TRUE(items->ChildAt(0)->Loaded());
  EXPECT_FALSE(items->ChildAt(2)->Loaded());
  EXPECT_FALSE(items->ChildAt(3)->Loaded());
  EXPECT_TRUE(items->ChildAt(4)->Loaded());  // the page being written

  EXPECT_EQ(pages.GetPage(3)->Objects(0)->Objects(0)->MemoText(), "Page 3\r\n");
  EXPECT_TRUE(items->ChildAt(3)->Loaded());
  pages.GetPage(0);  // evicts page 3, whose records go back to the swap file
  EXPECT_FALSE(items->ChildAt(3)->Loaded());

  TfrxReport again;
  // Saving reads the swapped pages back from the file, so the reloaded report still has the text
  // of page 2.
  Load(again.PreviewPages(), Save(pages));
  EXPECT_EQ(again.PreviewPages().GetPage(2)->Objects(0)->Objects(0)->MemoText(), "Page 2\r\n");
}

TEST_F(PreviewPagesTest, UpdatePageDimensionsGivesTheSourcePageACustomSize) {
  TfrxReport report;
  TemplatePage templatePage;
  RunReport(report, templatePage, PageTexts(1));
  TfrxPreviewPages& pages = report.PreviewPages();
  EXPECT_EQ(pages.GetPageSize(0), QSize(794, 1123));  // A4
  // The same template is added again as source page 1. UpdatePageDimensions changes only that
  // copy, giving PaperSize 256 and a size of 500 x 300, while page 0 keeps A4.
  pages.AddSourcePage(templatePage.Page.get());       // a second run
  pages.UpdatePageDimensions(templatePage.Page.get(), 500, 300);
  EXPECT_EQ(std::get<qint64>(GetProp(*pages.SourcePages(1), "PaperSize")), 256);
  pages.AddPage(templatePage.Page.get());
  EXPECT_EQ(pages.PagesItem()->ChildAt(1)->Name(), "page1");
  EXPECT_EQ(pages.GetPageSize(1), QSize(500, 300));
  EXPECT_EQ(pages.GetPageSize(0), QSize(794, 1123));
}

TEST_F(PreviewPagesTest, WriteOverReusesThePagesOfAnEarlierPass) {
  StartedRun run;
  for (const char* text : {"one", "two"}) {
    run.AddPage();
    run.Template.Memo->SetMemoText(QString::fromLatin1(text));
    run.Pages.AddObject(run.Template.Band);
  }
  // With CurPage at -1, AddPage writes over page 0 instead of appending, so Count stays 2. Only
  // after AddPageAction becomes apAdd does the next AddPage append, as page 2.
  run.Pages.CurPage = -1;  // a second pass starts over
  run.AddPage();
  run.Template.Memo->SetMemoText(QStringLiteral("again"));
  run.Pages.AddObject(run.Template.Band);
  EXPECT_EQ(run.Pages.Count(), 2);
  EXPECT_EQ(run.Pages.CurPage, 0);
  run.Pages.AddPageAction = apAdd;
  run.AddPage();
  EXPECT_EQ(run.Pages.Count(), 3);
  EXPECT_EQ(run.Pages.CurPage, 2);
  run.Pages.Finish();
  // Page 0 holds only the second pass's band, and page 1 keeps its first-pass text.
  EXPECT_EQ(Dump(*run.Pages.GetPage(0)).count("again"), 1);
  EXPECT_EQ(run.Pages.GetPage(1)->Objects(0)->Objects(0)->MemoText(), "two\r\n");
}

TEST_F(PreviewPagesTest, LogicalPageNumbersCountWithinTheirGroup) {
  StartedRun run;
  std::vector<std::pair<int, int>> seen;
  for (int group : {2, 1}) {
    for (int i = 0; i < group; ++i) {
      run.AddPage();
      // While a group is being counted its total reads 0. ResetLogicalPageNumber closes the group
      // and writes its size, 2 and then 1, into every record of that group.
      run.Pages.IncLogicalPageNumber();
      seen.emplace_back(run.Pages.GetLogicalPageNo(), run.Pages.GetLogicalTotalPages());
    }
    run.Pages.ResetLogicalPageNumber();
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {1, 0}}));
  EXPECT_EQ(run.Pages.GetLogicalTotalPages(), 1);
  TfrxXMLItem* numbers = run.Pages.XMLDoc().Root()->FindItem("logicalpagenumbers");
  ASSERT_EQ(numbers->Count(), 3);
  QStringList texts;
  for (int i = 0; i < 3; ++i) texts << numbers->ChildAt(i)->Text();
  EXPECT_EQ(texts, QStringList({R"(n="1" t="2")", R"(n="2" t="2")", R"(n="1" t="1")"}));
}

// --- anchors, outline, other reports ---

TEST_F(PreviewPagesTest, AnchorPageOfSharedAndMissingNames) {
  StartedRun run;
  for (const char* name : {"Total", "Other", "total"}) {
    run.AddPage();
    // Every anchor gets top 40.6, and the saved attribute is rounded to 41.
    run.Pages.Engine.CurY = 40.6;
    run.Pages.AddAnchor(QString::fromLatin1(name));
  }
  // Names match without regard to case. Total and total share a name and the later one on page 3
  // wins. Pages count from 1 here, and a missing name gives 1.
  EXPECT_EQ(run.Pages.GetAnchorPage("TOTAL"), 3);
  EXPECT_EQ(run.Pages.GetAnchorPage("Other"), 2);
  EXPECT_EQ(run.Pages.GetAnchorPage("Missing"), 1);
  EXPECT_EQ(run.Pages.FindAnchor("Missing"), nullptr);
  EXPECT_EQ(run.Pages.FindAnchor("Other")->ReadProp("top"), "41");
}

TEST_F(PreviewPagesTest, OutlineIsReadAndWrittenLevelByLevel) {
  StartedRun run;
  run.AddPage();
  run.AddPage();
  TfrxCustomOutline& outline = run.Pages.Outline();
  // AddItem makes the new entry the current level, so Sección goes under Capítulo and LevelRoot is
  // needed before Anexo.
  outline.AddItem(QStringLiteral("Capítulo <1>"), 10);
  outline.AddItem(QStringLiteral("Sección"), 20);
  outline.LevelRoot();
  outline.AddItem(QStringLiteral("Anexo"), 30);

  outline.LevelRoot();
  ASSERT_EQ(outline.Count(), 2);
  // The entry was added while page index 1 was current, at top 10.
  EXPECT_EQ(OutlineItem(outline, 0), Place("Capítulo <1>", 1, 10));
  outline.LevelDown(0);
  ASSERT_EQ(outline.Count(), 1);
  EXPECT_EQ(outline.GetCurPosition()->ReadProp("text"), "Sección");
  outline.LevelUp();
  outline.LevelUp();  // stays at the root
  EXPECT_EQ(outline.Count(), 2);
  // Index 2 is past the two root entries and throws EListError.
  EXPECT_THROW(OutlineItem(outline, 2), EListError);

  // Entries without page and top leave the caller's values.
  Load(run.Pages, Fp3(R"(<outline><item text="Bare"/></outline>)"));
  outline.LevelRoot();
  EXPECT_EQ(OutlineItem(outline, 0, 5, 6), Place("Bare", 5, 6));
}

TEST_F(PreviewPagesTest, AddFromAppendsPagesAnchorsAndOutlineShifted) {
  TfrxReport report;
  TemplatePage templatePage;
  RunReport(report, templatePage, PageTexts(2));
  TfrxPreviewPages& pages = report.PreviewPages();

  TfrxReport other;
  Load(other.PreviewPages(),
       OnePageFile(R"(<previewpages><page0><b1 t="20"><m1 u="Total"/></b1></page0></previewpages>)"
                   R"(<anchors><item text="Detalle" page="0" top="7"/></anchors>)"
                   R"(<outline><item text="Uno" page="0" top="1"><item text="Dos" page="0" top="5"/></item>)"
                   R"(<item text="Tres"/></outline>)"));
  // The other report's page is dumped before AddFrom so that the copy can be compared with it.
  const QString otherPage = Dump(*other.PreviewPages().GetPage(0));

  pages.AddFrom(other);
  ASSERT_EQ(pages.Count(), 3);
  // The added page is stored whole under its class name, since its records refer to another
  // report's source pages.
  EXPECT_EQ(pages.PagesItem()->ChildAt(2)->Name(), "TfrxReportPage");
  EXPECT_EQ(Dump(*pages.GetPage(2)), otherPage);
  EXPECT_EQ(pages.GetPageSize(2), QSize(378, 189));
  // The anchor on the other report's page 0 moves by the two pages already present and reads as
  // page 3, counting from 1.
  EXPECT_EQ(pages.GetAnchorPage("Detalle"), 3);

  TfrxCustomOutline& outline = pages.Outline();
  outline.LevelRoot();
  ASSERT_EQ(outline.Count(), 2);
  EXPECT_EQ(OutlineItem(outline, 1), Place("Tres", -1, -1));  // no page to shift
  outline.LevelDown(0);
  // Dos moves from page 0 to page 2, and Tres keeps the caller's -1 because it has no page to
  // shift.
  EXPECT_EQ(OutlineItem(outline, 0), Place("Dos", 2, 5));
}

// --- the dictionary ---

TEST(DictionaryTest, UniqueNamesProbeDownThenCountUp) {
  struct Case {
    QStringList Used;
    const char* Expected;
  };
  // The results show that a gap can be reused, as m2 between m1 and m3, while m5000 alone gives
  // m5001 and not m1. M1 blocks m1 because case is ignored.
  const Case cases[] = {
      {{}, "m1"},
      {{"m1", "m2", "m3"}, "m4"},
      {{"m1", "m3"}, "m2"},
      {{"m5000"}, "m5001"},
      {{"m10000", "m10001"}, "m10002"},
      {{"M1"}, "m2"},
      {{"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10", "m11"}, "m12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    TfrxDictionary dictionary;
    // The entries have no objects; only their names count for CreateUniqueName.
    for (const QString& name : c.Used) dictionary.Add(name, "Page0." + name, nullptr);
    EXPECT_EQ(dictionary.CreateUniqueName("m"), c.Expected);
  }
}

TEST(DictionaryTest, NamesSortWithoutRegardToCaseAndKeepTheFirstEntry) {
  TfrxDictionary dictionary;
  TfrxComponent objects[2];
  TfrxComponent* first = &objects[0];
  TfrxComponent* second = &objects[1];
  dictionary.Add("b2", "Page0.Band2", first);
  dictionary.Add("B10", "Page0.Band10", second);
  // This repeats b2 under another source and object. It is not added, and the first entry's object
  // stays.
  dictionary.Add("b2", "Page1.Other", second);
  EXPECT_EQ(dictionary.AddUnique("b", "Page0.Band3", nullptr), "b3");  // b2 is in use
  ASSERT_EQ(dictionary.Count(), 3);
  // B10 sorts before b2 because the comparison ignores case and goes character by character.
  EXPECT_EQ(dictionary.Names(0), "B10");
  EXPECT_EQ(dictionary.Names(1), "b2");
  EXPECT_EQ(dictionary.Names(2), "b3");
  EXPECT_EQ(dictionary.GetObject("B2"), first);
  EXPECT_EQ(dictionary.GetSourceName("b10"), "Page0.Band10");
  EXPECT_EQ(dictionary.GetObject("x1"), nullptr);
  // An unknown name gives null and an empty source name rather than throwing.
  EXPECT_EQ(dictionary.GetSourceName("x1"), "");
  dictionary.Clear();
  EXPECT_EQ(dictionary.Count(), 0);
  EXPECT_EQ(dictionary.GetObject("b2"), nullptr);
}
