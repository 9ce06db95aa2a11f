/*
 * Checks the memo text object and its system variant against the storage layer. It covers which
 * properties each class publishes beyond the base view and in what order, the defaults of a new
 * memo, and which attributes are written and read. It also covers how multi-line text travels
 * inside one attribute, and the short difference text a prepared memo writes against its template
 * source. Most cases build a fresh memo, apply one change and compare the exact attribute string,
 * so attribute order is part of what is checked. Diff calls change paragraph-break state, so the
 * order of those calls matters.
 */
#include "objects/memo_view.h"

#include <gtest/gtest.h>

#include <functional>

#include "objects/bands.h"
#include "view_test_support.h"

namespace {

using namespace view_test;

// Fixture for the memo tests; RegisterClasses runs in SetUp before each test body, so each case
// sees the same registrations.
class MemoViewTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterClasses(); }
};

// OwnPropertyNames lists only what a class publishes on top of TfrxView, and EXPECT_EQ compares
// the lists as ordered lists. The memo publishes 40 names and the system memo 21 of them. The
// system memo's VAlign comes before WordWrap, while the memo lists WordWrap, Wysiwyg and then
// VAlign, so order is checked as well as membership.
TEST_F(MemoViewTest, PublishedPropertiesInTheirOrder) {
  struct Case {
    const TClassInfo& Class;
    QStringList Names;
  };
  const Case cases[] = {
      {TfrxMemoView::StaticClassInfo(), {"StretchMode",   "FirstParaBreak",
                                         "LastParaBreak", "Cursor",
                                         "TagStr",        "URL",
                                         "AutoWidth",     "AllowExpressions",
                                         "AllowHTMLTags", "BrushStyle",
                                         "CharSpacing",   "Clipped",
                                         "Color",         "DataField",
                                         "DataSet",       "DataSetName",
                                         "DisplayFormat", "ExpressionDelimiters",
                                         "FlowTo",        "Font",
                                         "Frame",         "GapX",
                                         "GapY",          "HAlign",
                                         "HideZeros",     "Highlight",
                                         "LineSpacing",   "Memo",
                                         "ParagraphGap",  "ParentFont",
                                         "Rotation",      "RTLReading",
                                         "Style",         "SuppressRepeated",
                                         "Underlines",    "UseDefaultCharset",
                                         "WordBreak",     "WordWrap",
                                         "Wysiwyg",       "VAlign"}},
      {TfrxSysMemoView::StaticClassInfo(), {"StretchMode",
                                            "AutoWidth",
                                            "BrushStyle",
                                            "CharSpacing",
                                            "Color",
                                            "DisplayFormat",
                                            "Font",
                                            "Frame",
                                            "GapX",
                                            "GapY",
                                            "HAlign",
                                            "HideZeros",
                                            "Highlight",
                                            "Memo",
                                            "ParentFont",
                                            "Rotation",
                                            "RTLReading",
                                            "Style",
                                            "SuppressRepeated",
                                            "VAlign",
                                            "WordWrap"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class.ClassName.toStdString());
    EXPECT_EQ(OwnPropertyNames(c.Class, TfrxView::StaticClassInfo()), c.Names);
  }
}

// ExpectValues reads each published property by name. Booleans and enumerations compare as qint64
// (1 for true), floating settings as double, and the delimiters as the text "[,]". An unchanged
// memo leaves all of these out when written, as the next test shows.
TEST_F(MemoViewTest, DefaultsOfANewMemo) {
  TfrxMemoView memo;
  ExpectValues(memo, {{"AutoWidth", qint64(0)},
                      {"AllowExpressions", qint64(1)},
                      {"AllowHTMLTags", qint64(0)},
                      {"BrushStyle", qint64(0)},
                      {"CharSpacing", 0.0},
                      {"Clipped", qint64(1)},
                      {"Color", qint64(clNone)},
                      {"ExpressionDelimiters", QString("[,]")},
                      {"GapX", 2.0},
                      {"GapY", 1.0},
                      {"HAlign", qint64(0)},
                      {"LineSpacing", 2.0},
                      {"ParagraphGap", 0.0},
                      {"ParentFont", qint64(1)},
                      {"Rotation", qint64(0)},
                      {"WordWrap", qint64(1)},
                      {"Wysiwyg", qint64(1)},
                      {"VAlign", qint64(0)},
                      {"StretchMode", qint64(0)}});
  EXPECT_FALSE(memo.Highlight().Active);
  EXPECT_EQ(memo.DisplayFormat().Kind, TfrxFormatKind::fkText);
  EXPECT_TRUE(memo.Memo().IsEmpty());
  // Prepared pages keep text objects by their own difference text.
  EXPECT_EQ(memo.frComponentStyle & csDefaultDiff, 0);
  EXPECT_EQ(memo.GetDescription(), "Texto");
  EXPECT_EQ(TfrxSysMemoView().GetDescription(), "Texto de Sistema");
}

// Without ancestor a memo writes its geometry, the settings that differ
// from their stored-conditions, and always its text.
TEST_F(MemoViewTest, WrittenAttributesFollowTheStoredConditions) {
  // Geometry comes first and Text last, even for an empty memo; each case below only adds
  // attributes between them.
  EXPECT_EQ(Attributes(TfrxMemoView()), R"( Left="0" Top="0" Width="0" Height="0" Text="")");

  struct Case {
    const char* Name;
    std::function<void(TfrxMemoView&)> Change;
    QString Written;  // the attributes besides geometry and text
  };
  // Booleans are written as True/False names, rotation 450 is stored as 90, and < and > in the
  // delimiters become &#60; and &#62;. A highlight is written only once its condition is not
  // blank. Active with a condition of two spaces writes nothing, while a real condition with
  // Active untouched writes the highlight font plus the escaped condition. Changing the font and
  // calling Changed writes its Charset, Color, Height, Name and Style together with
  // ParentFont="False".
  const Case cases[] = {
      {"char spacing", [](auto& m) { m.CharSpacing = 1.5; }, R"( CharSpacing="1.5")"},
      {"gaps", [](auto& m) { m.GapX = 0, m.GapY = 0; }, R"( GapX="0" GapY="0")"},
      {"line spacing", [](auto& m) { m.LineSpacing = 0; }, R"( LineSpacing="0")"},
      {"paragraph gap", [](auto& m) { m.ParagraphGap = 10; }, R"( ParagraphGap="10")"},
      {"delimiters", [](auto& m) { m.ExpressionDelimiters = "<,>"; }, R"( ExpressionDelimiters="&#60;,&#62;")"},
      {"Booleans by name", [](auto& m) { m.WordWrap = false, m.Underlines = true; },
       R"( Underlines="True" WordWrap="False")"},
      {"rotation modulo 360", [](auto& m) { m.SetRotation(450); }, R"( Rotation="90")"},
      {"alignment", [](auto& m) { m.HAlign = TfrxHAlign::haBlock, m.VAlign = TfrxVAlign::vaCenter; },
       R"( HAlign="haBlock" VAlign="vaCenter")"},
      {"blank highlight condition", [](auto& m) { m.Highlight().Condition = "  ", m.Highlight().Active = true; }, ""},
      {"highlight", [](auto& m) { m.Highlight().Condition = "<Value> > 0"; },
       R"( Highlight.Font.Charset="1" Highlight.Font.Color="255" Highlight.Font.Height="-13" )"
       R"(Highlight.Font.Name="Arial" Highlight.Font.Style="0" Highlight.Condition="&#60;Value&#62; &#62; 0")"},
      {"display format", [](auto& m) { m.DisplayFormat().Kind = TfrxFormatKind::fkNumeric; },
       R"( DisplayFormat.Kind="fkNumeric")"},
      {"own font", [](auto& m) { m.Font().Style = fsBold, m.Font().Changed(); },
       R"( Font.Charset="1" Font.Color="0" Font.Height="-13" Font.Name="Arial" Font.Style="1" ParentFont="False")"},
      {"frame", [](auto& m) { m.Frame().Typ = ftLeft | ftTop; }, R"( Frame.Typ="5")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh memo per case keeps one change from leaking into the next expected string.
    TfrxMemoView memo;
    c.Change(memo);
    EXPECT_EQ(Attributes(memo), Localized(R"( Left="0" Top="0" Width="0" Height="0")" + c.Written + R"( Text="")"));
  }
}

// WordBreak and Underlines are set but not written. On reading, WordBreak and Wysiwyg are ignored
// while the published WordWrap is applied, so unpublished settings neither leave nor enter through
// attributes.
TEST_F(MemoViewTest, SystemTextKeepsItsUnpublishedSettings) {
  TfrxSysMemoView memo;
  memo.WordBreak = true;
  memo.Underlines = true;
  memo.SetText("1");
  EXPECT_EQ(Attributes(memo), R"( Left="0" Top="0" Width="0" Height="0" Text="1")");
  TfrxSysMemoView read;
  ApplyAttributes(read, R"( WordBreak="True" Wysiwyg="False" WordWrap="False")");
  EXPECT_FALSE(read.WordBreak);
  EXPECT_TRUE(read.Wysiwyg);
  EXPECT_FALSE(read.WordWrap);
}

// Text, x, u and Memo.Text each replace the whole text, and &#13;&#10; splits lines. So
// "x&#38;y&#13;&#10;&#13;&#10;z" gives "x&y", an empty line and "z". An empty Text leaves no
// lines, and non-ASCII letters arrive unchanged.
TEST_F(MemoViewTest, TextArrivesThroughEveryAttributeForm) {
  struct Case {
    const char* Attribute;
    QStringList Lines;
  };
  const Case cases[] = {
      {R"( Text="a&#13;&#10;b")", {"a", "b"}},
      {R"( x="one")", {"one"}},
      {R"( u="x&#38;y&#13;&#10;&#13;&#10;z")", {"x&y", "", "z"}},
      {R"( Memo.Text="first&#13;&#10;second")", {"first", "second"}},
      {R"( Text="")", {}},
      {R"( u="Año &#60;1&#62;")", {QString::fromUtf8("Año <1>")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Attribute);
    TfrxMemoView memo;
    // Preset text shows that each attribute replaces the lines rather than adding to them.
    memo.SetText("old");
    EXPECT_TRUE(ApplyAttributes(memo, QString::fromUtf8(c.Attribute)).isEmpty());
    EXPECT_EQ(memo.Memo().Lines(), c.Lines);
  }
}

// The two lines are joined by &#13;&#10;, quotes become &#34;, and the final break is dropped
// rather than written as an empty third line.
TEST_F(MemoViewTest, TextIsWrittenWithoutItsFinalLineBreak) {
  TfrxMemoView memo;
  memo.SetText("a\r\n\"b\"\r\n");
  EXPECT_EQ(Attributes(memo), R"( Left="0" Top="0" Width="0" Height="0" Text="a&#13;&#10;&#34;b&#34;")");
}

// Gives a memo inside a master-data band a non-default value for each setting shown, writes the
// whole page, reads it back with ReadBack and compares property by property. A second memo serves
// as the FlowTo target, so the reference must resolve to the object in the copy. The last check
// requires the copy to write exactly the same attributes as the original.
TEST_F(MemoViewTest, EverySettingSurvivesAPageWrittenAndReadBack) {
  TfrxReportPage page;
  // Add takes ownership of the new object and returns it through a base pointer, hence the
  // static_cast to the known type.
  auto* band = static_cast<TfrxBand*>(page.Add(std::make_unique<TfrxMasterData>()));
  band->SetName("Band1");
  auto* memo = static_cast<TfrxMemoView*>(band->Add(std::make_unique<TfrxMemoView>()));
  auto* next = static_cast<TfrxMemoView*>(band->Add(std::make_unique<TfrxMemoView>()));
  memo->SetName("Memo1");
  next->SetName("Memo2");
  memo->SetBounds(1.5, 2, 300.25, 40);
  memo->SetFirstParaBreak(true);
  memo->SetLastParaBreak(true);
  memo->Cursor = 150;
  memo->TagStr = "tag";
  // The ampersand in the URL and the quotes in the text exercise escaping on the way out and back
  // in.
  memo->URL = "http://example.org/?a=1&b=2";
  memo->AutoWidth = true;
  memo->AllowExpressions = false;
  memo->AllowHTMLTags = true;
  memo->BrushStyle = TBrushStyle::bsCross;
  memo->CharSpacing = 0.5;
  memo->Clipped = false;
  memo->SetColor(0x00FF00);
  memo->DataField = "Field";
  memo->DataSetName = "Data";
  memo->DisplayFormat().Kind = TfrxFormatKind::fkDateTime;
  memo->DisplayFormat().FormatStr = "dd.mm.yyyy";
  memo->DisplayFormat().DecimalSeparator = ",";
  memo->DisplayFormat().ThousandSeparator = ".";
  memo->ExpressionDelimiters = "<,>";
  memo->SetFlowTo(next);
  TFont font;
  font.Name = "Times New Roman";
  font.SetSize(14);
  font.Style = fsItalic | fsUnderline;
  memo->SetFont(font);
  memo->Frame().Typ = 15;
  memo->Frame().SetWidth(2);
  memo->Frame().TopLine().Color = 0xFF;
  memo->GapX = 4;
  memo->GapY = 3;
  memo->HAlign = TfrxHAlign::haRight;
  memo->HideZeros = true;
  memo->Highlight().Condition = "Value > 1";
  memo->Highlight().Color = 0xFFFF;
  memo->LineSpacing = 5;
  // Because the final break is not written, the copy reads back two lines, not three.
  memo->SetText("first line\r\nsecond \"line\"\r\n");
  memo->ParagraphGap = 7;
  memo->SetRotation(270);
  memo->RTLReading = true;
  memo->Style = "Heading";
  memo->SuppressRepeated = true;
  memo->Underlines = true;
  memo->UseDefaultCharset = true;
  memo->WordBreak = true;
  memo->WordWrap = false;
  memo->Wysiwyg = false;
  memo->VAlign = TfrxVAlign::vaBottom;
  memo->StretchMode = TfrxStretchMode::smMaxHeight;

  const auto copy = ReadBack(page);
  // dynamic_cast with ASSERT_NE stops the test if Memo1 is missing or came back as another class.
  auto* read = dynamic_cast<TfrxMemoView*>(copy->FindObject("Memo1"));
  ASSERT_NE(read, nullptr);
  ExpectSameProperties(*memo, *read);
  EXPECT_EQ(read->FlowTo(), copy->FindObject("Memo2"));
  EXPECT_EQ(read->Memo().Lines(), QStringList({"first line", "second \"line\""}));
  EXPECT_EQ(read->Font().Name, "Times New Roman");
  EXPECT_EQ(read->Frame().TopLine().Color, 0xFF);
  EXPECT_EQ(Attributes(*read), Attributes(*memo));
}

// GetComponentText replaces the first [TotalPages], matched regardless of letter case, with the
// TotalPages value and appends \r\n. So "[totalpages] and [TOTALPAGES]" becomes "12 and
// [TOTALPAGES]". With AllowExpressions off, or for "[TotalPages#]", the text is returned unchanged
// apart from the break.
TEST_F(MemoViewTest, ComponentTextShowsTheTotalPagesOnce) {
  struct Case {
    const char* Text;
    bool AllowExpressions;
    const char* Expected;
  };
  const Case cases[] = {
      {"Page 3 of [TotalPages]", true, "Page 3 of 12\r\n"},
      {"[totalpages] and [TOTALPAGES]", true, "12 and [TOTALPAGES]\r\n"},
      {"of [TotalPages]", false, "of [TotalPages]\r\n"},
      {"[TotalPages#]", true, "[TotalPages#]\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TfrxMemoView memo;
    memo.SetText(c.Text);
    memo.AllowExpressions = c.AllowExpressions;
    memo.TotalPages = 12;
    EXPECT_EQ(memo.GetComponentText(), c.Expected);
  }
}

// The source is the memo as the report template has it; the prepared copy
// differs from it as each case says.
TEST_F(MemoViewTest, DifferenceTextAgainstTheSource) {
  struct Case {
    const char* Name;
    std::function<void(TfrxMemoView&)> Change;
    QString Expected;
  };
  // Against a default source, u carries the text even when empty and without a final break. w is
  // left out whenever AutoWidth is set, while h still appears. Booleans and enumerations are
  // written as numbers, such as haCenter as "2". View settings like Color come first, then the
  // listed memo settings, then u, and after it ParagraphGap, Rotation, RTLReading, Underlines,
  // VAlign, WordWrap, the DisplayFormat fields and the paragraph breaks.
  const Case cases[] = {
      {"nothing but the empty text", [](auto&) {}, R"( u="")"},
      {"one line", [](auto& m) { m.SetText("Total: 5\r\n"); }, R"( u="Total: 5")"},
      {"lines joined without a final break", [](auto& m) { m.SetText("a\r\n\r\n<b>"); },
       R"( u="a&#13;&#10;&#13;&#10;&#60;b&#62;")"},
      {"auto width never writes w", [](auto& m) { m.AutoWidth = true, m.SetWidth(50), m.SetHeight(30); },
       R"( h="30" AutoWidth="1" u="")"},
      {"w without auto width", [](auto& m) { m.SetWidth(50); }, R"( w="50" u="")"},
      {"memo settings in their order",
       [](auto& m) {
         // Assigned in another order than they appear in the result, so the output order comes
         // from Diff itself.
         m.UseDefaultCharset = true, m.LineSpacing = 4, m.Highlight().Active = true, m.HAlign = TfrxHAlign::haCenter;
         m.GapY = 0, m.GapX = 0.5, m.CharSpacing = 1;
       },
       R"( CharSpacing="1" GapX="0.5" GapY="0" HAlign="2" Highlight.Active="1" LineSpacing="4" UseDefaultCharset="1" u="")"},
      {"settings after the text",
       [](auto& m) {
         m.WordWrap = false, m.VAlign = TfrxVAlign::vaBottom, m.Underlines = true, m.RTLReading = true;
         m.SetRotation(90), m.ParagraphGap = 3;
       },
       R"( u="" ParagraphGap="3" Rotation="90" RTLReading="1" Underlines="1" VAlign="1" WordWrap="0")"},
      {"display format",
       [](auto& m) {
         m.DisplayFormat().Kind = TfrxFormatKind::fkNumeric, m.DisplayFormat().DecimalSeparator = ",";
         // A quote as thousand separator checks that it is escaped as &#34;.
         m.DisplayFormat().ThousandSeparator = "\"", m.DisplayFormat().FormatStr = "%2.2n";
       },
       R"( u="" DisplayFormat.Kind="1" DisplayFormat.DecimalSeparator="," DisplayFormat.ThousandSeparator="&#34;" DisplayFormat.FormatStr="%2.2n")"},
      {"view settings come first", [](auto& m) { m.SetColor(0xFF), m.SetText("x"); }, R"( Color="255" u="x")"},
      {"paragraph breaks", [](auto& m) { m.SetFirstParaBreak(true), m.SetLastParaBreak(true); },
       R"( u="" FirstParaBreak="1" LastParaBreak="1")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both memos start equal, so only the case's change differs from the source.
    TfrxMemoView source;
    TfrxMemoView memo;
    c.Change(memo);
    EXPECT_EQ(memo.Diff(&source), Localized(c.Expected));
  }
}

// Diff writes a set LastParaBreak, then clears it and turns it into FirstParaBreak, which the next
// call writes and clears. A third call writes only u, so repeated calls on one memo give different
// texts.
TEST_F(MemoViewTest, EachDifferenceTextPassesTheParagraphBreakOn) {
  TfrxMemoView source;
  TfrxMemoView memo;
  memo.SetLastParaBreak(true);
  EXPECT_EQ(memo.Diff(&source), R"( u="" LastParaBreak="1")");
  EXPECT_TRUE(memo.FirstParaBreak());
  EXPECT_FALSE(memo.LastParaBreak());
  EXPECT_EQ(memo.Diff(&source), R"( u="" FirstParaBreak="1")");
  EXPECT_FALSE(memo.FirstParaBreak());
  EXPECT_EQ(memo.Diff(&source), R"( u="")");
}

// Applying a diff to a copy of the source must rebuild the prepared memo. The source's full
// attributes go in first, then the diff replaces "template" with the two prepared lines and
// carries GapX, AutoWidth, Highlight.Active, the format string and rotation 180 across.
TEST_F(MemoViewTest, DifferenceTextReadsBackIntoACopyOfTheSource) {
  TfrxMemoView source;
  source.SetText("template");
  source.GapX = 5;
  TfrxMemoView memo;
  memo.SetText("prepared \"text\"\r\nline 2");
  memo.GapX = 1;
  memo.AutoWidth = true;
  memo.Highlight().Active = true;
  memo.DisplayFormat().FormatStr = "#,##0";
  memo.SetRotation(180);

  TfrxMemoView rebuilt;
  ApplyAttributes(rebuilt, Attributes(source));
  EXPECT_TRUE(ApplyAttributes(rebuilt, memo.Diff(&source)).isEmpty());
  EXPECT_EQ(rebuilt.Memo().Lines(), memo.Memo().Lines());
  EXPECT_EQ(rebuilt.GapX, 1);
  EXPECT_TRUE(rebuilt.AutoWidth);
  EXPECT_TRUE(rebuilt.Highlight().Active);
  EXPECT_EQ(rebuilt.DisplayFormat().FormatStr, "#,##0");
  EXPECT_EQ(rebuilt.Rotation(), 180);
}

}  // namespace
