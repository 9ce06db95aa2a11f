#include "storage/xml_document.h"

#include <gtest/gtest.h>

#include "test_printers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "storage/xml_reader.h"
#include "storage/xml_writer.h"

namespace {

constexpr char kHeader[] = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)";

std::unique_ptr<TfrxXMLDocument> Load(const QByteArray& bytes, bool partial = false) {
  auto doc = std::make_unique<TfrxXMLDocument>();
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(bytes);
  buffer->open(QIODevice::ReadOnly);
  doc->LoadFromStream(std::move(buffer), partial);
  return doc;
}

QByteArray Save(TfrxXMLDocument& doc) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  doc.SaveToStream(out);
  return out.data();
}

void ExpectInvalid(const QByteArray& bytes) {
  try {
    Load(bytes);
    ADD_FAILURE() << "loaded: " << bytes.left(80).toStdString();
  } catch (const TfrxInvalidXMLException& e) {
    EXPECT_EQ(e.Message(), "Invalid file format");
  }
}

TEST(TfrxXMLReaderSyntax, FailuresAreInvalidFileFormat) {
  const char* cases[] = {
      "",                                             // no tag at all
      "<preparedreport></preparedreport>",            // no header
      "<?xml version=\"1.0\"?><a <b/></a>",           // '<' inside a tag
      "<?xml version=\"1.0\"?><a><b x=\"1\"",         // input ends inside a tag
      "<?xml version=\"1.0\"?><a><b></c></a>",        // closing tag of another name
      "<?xml version=\"1.0\"?><a><!-- unterminated",  // input ends inside a comment
  };
  for (const char* bytes : cases) ExpectInvalid(bytes);
}

TEST(TfrxXMLReaderSyntax, ToleratedDeviations) {
  // Byte-order mark, text and a comment before the header; content between
  // tags; a closing tag in other letter case; comments anywhere.
  auto doc = Load(
      "\xEF\xBB\xBF junk <!-- before --><?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
      "<Report a=\"1\">text<!-- a -- b --><Page/>more<Item x=\"2\"></ITEM></report>");
  TfrxXMLItem* root = doc->Root();
  EXPECT_EQ(root->Name(), "Report");
  EXPECT_EQ(root->ReadProp("a"), "1");
  ASSERT_EQ(root->Count(), 2);
  EXPECT_EQ(root->ChildAt(0)->Name(), "Page");
  EXPECT_EQ(root->ChildAt(1)->ReadProp("x"), "2");
}

TEST(TfrxXMLReaderSyntax, CommentEndsOnlyAtTwoDashesAndBracket) {
  // "--->" does not end a comment: the third dash starts the count again, so
  // the '<b/>' inside is comment text; "<!---->" is an empty comment.
  auto doc = Load(QByteArray(kHeader) + "<a><!-- x ---><b/> --><!----><c/></a>");
  ASSERT_EQ(doc->Root()->Count(), 1);
  EXPECT_EQ(doc->Root()->ChildAt(0)->Name(), "c");
}

TEST(TfrxXMLReaderSyntax, TruncatedFileClosesOpenElements) {
  auto doc = Load(QByteArray(kHeader) + "<preparedreport><previewpages><page0>");
  TfrxXMLItem* root = doc->Root();
  EXPECT_EQ(root->Name(), "preparedreport");
  ASSERT_EQ(root->Count(), 1);
  ASSERT_EQ(root->ChildAt(0)->Count(), 1);
  EXPECT_EQ(root->ChildAt(0)->ChildAt(0)->Name(), "page0");
}

TEST(TfrxXMLReaderSyntax, TagSplitting) {
  auto doc = Load(QByteArray(kHeader) +
                  "<r><e1/><e2 /><e3 a=\"1\"/><e4 a=\"1\" /><e5\ta=\"1\"/><e6 a=\"x y\"  /><e7// a/></r>");
  TfrxXMLItem* r = doc->Root();
  ASSERT_EQ(r->Count(), 7);
  EXPECT_EQ(r->ChildAt(6)->Name(), "e7");
  EXPECT_EQ(r->ChildAt(6)->Text(), "a/");
  EXPECT_EQ(r->ChildAt(0)->Name(), "e1");
  EXPECT_EQ(r->ChildAt(1)->Name(), "e2");
  EXPECT_EQ(r->ChildAt(1)->Text(), "");
  EXPECT_EQ(r->ChildAt(2)->Text(), "a=\"1\"");
  EXPECT_EQ(r->ChildAt(3)->Text(), "a=\"1\" ");
  EXPECT_EQ(r->ChildAt(4)->Name(), "e5\ta=\"1\"");  // only code 32 separates
  EXPECT_EQ(r->ChildAt(5)->ReadProp("a"), "x y");
}

TEST(TfrxXMLReaderEncoding, OldFormIsReadInTheCodePage) {
  // No "standalone": attribute texts are code page 1252 bytes.
  auto old = Load(
      "<?xml version=\"1.0\"?><r t=\"Espa\xF1"
      "a \x80\"/>");
  EXPECT_TRUE(old->OldVersion());
  EXPECT_EQ(old->Root()->ReadProp("t"), "España €");
  // Our own header is the new form: UTF-8.
  auto current = Load(QByteArray(kHeader) +
                      "<r t=\"Espa\xC3\xB1"
                      "a\"/>");
  EXPECT_FALSE(current->OldVersion());
  EXPECT_EQ(current->Root()->ReadProp("t"), "España");
}

TEST(TfrxXMLReaderEncoding, OldFormIsReadWholeEvenWithPartialLoading) {
  // Swapped-out items are read back as UTF-8; code page texts must not be.
  auto doc = Load("<?xml version=\"1.0\"?><r><page0 ld=\"0\"><m t=\"Se\xF1or\"/></page0></r>", true);
  TfrxXMLItem* page = doc->Root()->ChildAt(0);
  EXPECT_TRUE(page->Loaded());
  ASSERT_EQ(page->Count(), 1);
  EXPECT_EQ(page->ChildAt(0)->ReadProp("t"), "Señor");
  EXPECT_TRUE(Save(*doc).contains("Se\xC3\xB1or"));
}

TEST(TfrxXMLReaderEncoding, InvalidUtf8DecodesWithReplacementCharacters) {
  auto doc = Load(QByteArray(kHeader) +
                  "<r t=\"a\xFF"
                  "b\xC3\" u=\"\xE2\x82\"/>");
  EXPECT_EQ(doc->Root()->ReadProp("t"), QString::fromUtf16(u"a\uFFFDb\uFFFD"));
  EXPECT_EQ(doc->Root()->ReadProp("u"), QString::fromUtf16(u"\uFFFD\uFFFD"));
  // The bytes are kept as read, so a save gives them back unchanged.
  EXPECT_TRUE(
      Save(*doc).contains("<r t=\"a\xFF"
                          "b\xC3\" u=\"\xE2\x82\"/>"));
}

TEST(TfrxXMLWriterOutput, OneLineAndIndentedForms) {
  TfrxXMLDocument doc;
  TfrxXMLItem* root = doc.Root();
  root->SetName("preparedreport");
  TfrxXMLItem* page = root->Add();
  page->SetName("page1");
  page->SetUnloadable(true);
  page->Add()->SetName("TfrxMemoView");
  page->ChildAt(0)->WriteProp("Text", "a\"b");
  page->Add()->SetName("m1");
  TfrxXMLItem* value = root->Add();
  value->SetName("v");
  value->SetValue("<raw>");
  EXPECT_EQ(Save(doc), QByteArray(kHeader) +
                           "<preparedreport><page1 ld=\"0\"><TfrxMemoView Text=\"a&#34;b\"/><m1/></page1>"
                           "<v><raw></v></preparedreport>");
  doc.AutoIndent = true;
  EXPECT_EQ(Save(doc), QByteArray(kHeader) +
                           "\r\n<preparedreport>\r\n  <page1 ld=\"0\">\r\n    <TfrxMemoView Text=\"a&#34;b\"/>\r\n"
                           "    <m1/>\r\n  </page1>\r\n  <v><raw></v>\r\n</preparedreport>\r\n");
}

TEST(TfrxXMLWriterOutput, ItemsBegunAndEndedAroundLinesMadeElsewhere) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  TfrxXMLItem body;
  body.SetName("body");
  TfrxXMLItem table;
  table.SetName("table");
  table.WriteProp("n", "T");
  table.Add()->SetName("col");
  TfrxXMLWriter writer(out);
  writer.AutoIndent = true;
  writer.BeginItem(body, 0);
  writer.BeginItem(table, 1);
  writer.WriteLine("<row/>");
  writer.EndItem(table, 1);
  writer.EndItem(body, 0);
  writer.Flush();
  // An item without children stays open; its children come first, indented.
  EXPECT_EQ(out.data(), "<body>\r\n  <table n=\"T\">\r\n    <col/>\r\n<row/>\r\n  </table>\r\n</body>\r\n");
}

TEST(TfrxXMLWriterOutput, MarkerOfAnItemWithAttributesIsSeparated) {
  TfrxXMLDocument doc;
  doc.Root()->SetName("r");
  TfrxXMLItem* page = doc.Root()->Add();
  page->SetName("p");
  page->SetText("a=\"1\"");
  page->SetUnloadable(true);
  page->Add()->SetName("x");
  const QByteArray saved = Save(doc);
  EXPECT_TRUE(saved.contains("<p a=\"1\" ld=\"0\"><x/></p>")) << saved.toStdString();
  // Reading removes the marker again, so repeated saves do not pile it up.
  auto again = Load(saved, true);
  EXPECT_EQ(again->Root()->ChildAt(0)->Text(), "a=\"1\"");
  EXPECT_EQ(Save(*again), saved);
}

TEST(TfrxXMLWriterOutput, EmptySwappableItemCarriesNoMarker) {
  TfrxXMLDocument doc;
  doc.Root()->SetName("r");
  TfrxXMLItem* page = doc.Root()->Add();
  page->SetName("page0");
  page->SetUnloadable(true);
  EXPECT_EQ(Save(doc), QByteArray(kHeader) + "<r><page0/></r>");
}

TEST(TfrxXMLWriterOutput, TextEndingInASlashKeepsItsElementOpen) {
  // Such texts come from damaged files (a value missing its closing quote).
  for (const char* text : {"w=\"1/", "w=\"1/ ", "a/"}) {
    TfrxXMLDocument doc;
    doc.Root()->SetName("r");
    TfrxXMLItem* band = doc.Root()->Add();
    band->SetName("b");
    band->SetText(text);
    band->Add()->SetName("m");
    const QByteArray once = Save(doc);
    auto again = Load(once);
    ASSERT_EQ(again->Root()->Count(), 1) << once.toStdString();
    ASSERT_EQ(again->Root()->ChildAt(0)->Count(), 1) << once.toStdString();
    EXPECT_EQ(Save(*again), Save(*Load(Save(*again)))) << text;  // stable from then on
  }
}

TEST(TfrxXMLDocumentSwap, PartialLoadSwapsOutMarkedItems) {
  const QByteArray bytes = QByteArray(kHeader) + "<r><page3 ld=\"0\"><m1 l=\"1\"/><m2/></page3><page4/></r>";
  auto doc = Load(bytes, true);
  TfrxXMLItem* page = doc->Root()->ChildAt(0);
  EXPECT_EQ(page->Count(), 0);
  EXPECT_TRUE(page->Unloadable());
  EXPECT_FALSE(page->Loaded());
  EXPECT_EQ(page->Text(), "");
  // Right after the previous tag's '>'.
  EXPECT_EQ(page->Offset(), bytes.indexOf("<r>") + 3);
  doc->LoadItem(page);
  EXPECT_TRUE(page->Loaded());
  ASSERT_EQ(page->Count(), 2);
  EXPECT_EQ(page->ChildAt(0)->ReadProp("l"), "1");
  // A full load keeps the children and drops the marker.
  auto full = Load(bytes, false);
  EXPECT_EQ(full->Root()->ChildAt(0)->Count(), 2);
  EXPECT_FALSE(full->Root()->ChildAt(0)->Unloadable());
}

// A load that keeps its source leaves the records of marked items as bytes,
// yet reads, saves and fails exactly as a full load does.
TEST(TfrxXMLDocumentSwap, LoadKeepingSourceActsAsAFullLoad) {
  const QByteArray bytes =
      QByteArray(kHeader) + "<r><page0><m0/></page0><page3 ld=\"0\"><m1 l=\"1\"><m2/></m1></page3><page4/></r>\r\n";
  auto full = Load(bytes);
  QBuffer stream;
  stream.setData(bytes);
  stream.open(QIODevice::ReadOnly);
  TfrxXMLDocument kept;
  kept.LoadKeepingSource(stream);
  EXPECT_EQ(stream.pos(), bytes.indexOf("</r>") + 4);  // right after what was read
  TfrxXMLItem* page = kept.Root()->ChildAt(1);
  EXPECT_EQ(kept.Root()->ChildAt(0)->Count(), 1);
  EXPECT_EQ(page->Count(), 0);
  EXPECT_FALSE(page->Loaded());
  EXPECT_FALSE(page->Unloadable());
  EXPECT_EQ(Save(kept), Save(*full));  // fetched for the save, written without the marker
  EXPECT_FALSE(page->Loaded());
  kept.LoadItem(page);
  EXPECT_TRUE(page->Loaded());
  ASSERT_EQ(page->Count(), 1);
  EXPECT_EQ(page->ChildAt(0)->ReadProp("l"), "1");
  EXPECT_EQ(page->ChildAt(0)->Count(), 1);
  EXPECT_EQ(Save(kept), Save(*full));

  for (const char* broken : {"<r><page3 ld=\"0\"><m1></m2></page3></r>", "<r><page3 ld=\"0\"><m1 <x/></page3></r>"}) {
    QBuffer bad;
    bad.setData(QByteArray(kHeader) + broken);
    bad.open(QIODevice::ReadOnly);
    EXPECT_THROW(kept.LoadKeepingSource(bad), TfrxInvalidXMLException) << broken;
    EXPECT_EQ(kept.Root()->Count(), 0);
  }
}

TEST(TfrxXMLDocumentSwap, UnloadAndLoadThroughOwnSwapFile) {
  TfrxXMLDocument doc;
  doc.Root()->SetName("r");
  std::vector<TfrxXMLItem*> pages;
  for (int i = 0; i < 3; ++i) {
    TfrxXMLItem* page = doc.Root()->Add();
    page->SetName(QString("page%1").arg(i));
    page->SetUnloadable(true);
    TfrxXMLItem* object = page->Add();
    object->SetName("m");
    object->WriteProp("n", QString::number(i));
    pages.push_back(page);
  }
  const QByteArray before = Save(doc);
  for (TfrxXMLItem* page : pages) doc.UnloadItem(page);
  for (TfrxXMLItem* page : pages) EXPECT_EQ(page->Count(), 0);
  // Saving fetches swapped-out items back without loading them for good.
  EXPECT_EQ(Save(doc), before);
  EXPECT_FALSE(pages[1]->Loaded());
  pages[1]->SetText("kept=\"yes\"");  // the text in memory wins over the swap copy
  doc.LoadItem(pages[1]);
  ASSERT_EQ(pages[1]->Count(), 1);
  EXPECT_EQ(pages[1]->ChildAt(0)->ReadProp("n"), "1");
  EXPECT_EQ(pages[1]->Text(), "kept=\"yes\"");
}

TEST(TfrxXMLDocumentSwap, UnloadAfterPartialLoadKeepsOtherItemsReadable) {
  QTemporaryDir dir;
  const QString file = dir.filePath("report.fp3");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(kHeader) + "<r><p1 ld=\"0\"><a/></p1><p2 ld=\"0\"><b/></p2></r>");
  }
  TfrxXMLDocument doc;
  doc.TempDir = dir.path();
  doc.LoadFromFile(file);
  TfrxXMLItem* p1 = doc.Root()->ChildAt(0);
  TfrxXMLItem* p2 = doc.Root()->ChildAt(1);
  doc.LoadItem(p1);
  p1->Add()->SetName("added");
  doc.UnloadItem(p1);  // creates the swap file of the document's own
  doc.LoadItem(p2);
  ASSERT_EQ(p2->Count(), 1);
  EXPECT_EQ(p2->ChildAt(0)->Name(), "b");
  doc.LoadItem(p1);
  ASSERT_EQ(p1->Count(), 2);
  EXPECT_EQ(p1->ChildAt(1)->Name(), "added");
}

TEST(TfrxXMLDocumentFile, SaveReplacesAtomicallyAndReloads) {
  QTemporaryDir dir;
  const QString file = dir.filePath("report.fp3");
  const QByteArray original = QByteArray(kHeader) + "<r><p ld=\"0\"><a v=\"1\"/></p></r>";
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(original);
  }
  TfrxXMLDocument doc;
  doc.LoadFromFile(file);
  doc.Root()->WriteProp("saved", "1");
  doc.SaveToFile(file);  // reads the swapped-out page from the very file it replaces
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), QByteArray(kHeader) + "<r saved=\"1\"><p ld=\"0\"><a v=\"1\"/></p></r>");
  EXPECT_FALSE(QFile::exists(file + ".tmp"));
  TfrxXMLItem* page = doc.Root()->ChildAt(0);
  EXPECT_FALSE(page->Loaded());  // loaded again, partially, from the saved file
  doc.LoadItem(page);
  EXPECT_EQ(page->ChildAt(0)->ReadProp("v"), "1");
}

TEST(TfrxXMLDocumentFile, FailedSaveLeavesTheFileUntouched) {
  QTemporaryDir dir;
  const QString file = dir.filePath("report.fp3");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("original");
  }
  // The temporary name is taken by a folder, so the save cannot write it.
  ASSERT_TRUE(QDir(dir.path()).mkdir("report.fp3.tmp"));
  TfrxXMLDocument doc;
  doc.Root()->SetName("r");
  EXPECT_THROW(doc.SaveToFile(file), EStreamError);
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), "original");
  EXPECT_THROW(doc.LoadFromFile(dir.filePath("missing.fp3")), EStreamError);
}

TEST(TfrxXMLReaderStream, LeavesTheStreamAfterTheLastByteConsumed) {
  QBuffer buffer;
  buffer.setData("<a><b/></a>tail");
  buffer.open(QIODevice::ReadOnly);
  TfrxXMLItem item;
  {
    TfrxXMLReader reader(buffer);
    reader.ReadRootItem(item);
    EXPECT_EQ(reader.Position(), 11);
  }
  EXPECT_EQ(buffer.pos(), 11);
  EXPECT_EQ(buffer.readAll(), "tail");
}

// A buffer that counts the bytes read from it.
class CountingBuffer : public QBuffer {
 public:
  qint64 BytesRead = 0;

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 n = QBuffer::readData(data, maxSize);
    if (n > 0) BytesRead += n;
    return n;
  }
};

TEST(TfrxXMLReaderLimits, FetchingOneItemBackReadsLittleMoreThanTheItem) {
  QByteArray bytes = QByteArray(kHeader) + "<r>";
  for (int i = 0; i < 2000; ++i) bytes += "<page0 ld=\"0\"><m1 Text=\"" + QByteArray(500, 'x') + "\"/></page0>";
  bytes += "</r>";
  auto buffer = std::make_unique<CountingBuffer>();
  CountingBuffer* counter = buffer.get();
  buffer->setData(bytes);
  buffer->open(QIODevice::ReadOnly);
  TfrxXMLDocument doc;
  doc.LoadFromStream(std::move(buffer), true);
  ASSERT_EQ(doc.Root()->Count(), 2000);
  counter->BytesRead = 0;
  doc.LoadItem(doc.Root()->ChildAt(1000));
  EXPECT_EQ(doc.Root()->ChildAt(1000)->Count(), 1);
  EXPECT_LT(counter->BytesRead, 16 * 1024) << "of " << bytes.size();
}

// A stream that fails after its first bytes, like a file on a lost disk.
class FailingBuffer : public QBuffer {
 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (pos() > 0) return -1;
    return QBuffer::readData(data, std::min<qint64>(maxSize, 60));
  }
};

TEST(TfrxXMLReaderStream, ReadErrorsAreNotTakenForTheEndOfTheFile) {
  FailingBuffer buffer;
  buffer.setData(QByteArray(kHeader) + "<r><a/><b/><c/><d/></r>");
  buffer.open(QIODevice::ReadOnly);
  TfrxXMLDocument doc;
  EXPECT_THROW(doc.LoadFromStream(buffer), EStreamError);
  EXPECT_EQ(doc.Root()->Count(), 0);
}

TEST(TfrxXMLReaderLimits, DeepNestingLoadsWithoutRecursion) {
  constexpr int kDepth = 200000;
  QByteArray bytes = kHeader;
  for (int i = 0; i < kDepth; ++i) bytes += "<e>";
  for (int i = 0; i < kDepth; ++i) bytes += "</e>";
  auto doc = Load(bytes);
  int depth = 0;
  for (TfrxXMLItem* item = doc->Root(); item->Count() > 0; item = item->ChildAt(0)) ++depth;
  EXPECT_EQ(depth, kDepth - 1);
  // Saving walks the same depth, again without recursion.
  QByteArray expected = kHeader;
  for (int i = 1; i < kDepth; ++i) expected += "<e>";
  expected += "<e/>";
  for (int i = 1; i < kDepth; ++i) expected += "</e>";
  EXPECT_EQ(Save(*doc), expected);
}

}  // namespace
