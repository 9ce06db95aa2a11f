/*
 * Tests the serializer that turns objects into attribute text and reads such text back into
 * objects, single components and whole component trees. Small test classes describe their
 * properties through static class-info tables that the serializer walks, and TTestView records
 * what it saw in SetCaption and Loaded while being read. The fixture registers the memo, report
 * and frame classes once per suite so that class names in text can be resolved, and each test gets
 * a fresh report and serializer. Errors met while reading are collected in the serializer, not
 * raised, except for unknown classes in component strings. Float texts depend on the user's
 * locale, so the last two tests check that in child processes.
 */
#include "storage/xml_serializer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>

#include "platform/property_builder.h"
#include "platform/string_list.h"
#include "storage/code_page.h"
#include "storage/value_text.h"
#include "storage/wide_strings.h"
#include "storage/xml_item.h"
#include "test_printers.h"

// Small classes with their own property tables, standing in for the report
// objects of the layers above.

enum class TTestLineStyle { lsSolid, lsDash, lsDot, lsDashDot };

// Gives TTestLineStyle its value names in enumerator order, so a value is written by name and the
// number 2 reads as lsDot.
template <>
const TEnumInfo& EnumInfoOf<TTestLineStyle>() {
  static const TEnumInfo info{{"lsSolid", "lsDash", "lsDot", "lsDashDot"}};
  return info;
}

namespace {

// Names the bits of the frame's Typ set; 15 sets all four.
const TEnumInfo& FrameSides() {
  static const TEnumInfo info{{"ftLeft", "ftRight", "ftTop", "ftBottom"}};
  return info;
}

// Sub-object with no parent class info. The view owns one as Frame, so its fields appear as
// Frame.Typ, Frame.Style and Frame.Width.
class TTestFrame : public TPersistent {
 public:
  static const TClassInfo& StaticClassInfo() {
    using P = TProperty<TTestFrame>;
    // Typ and Style default to 0 and are left out when zero; Width has no default, so
    // Frame.Width="1" is written even for a fresh frame.
    static const TClassInfo info{
        "TTestFrame",
        nullptr,
        [] { return std::make_unique<TTestFrame>(); },
        {P::Field("Typ", &TTestFrame::Typ).AsSet(FrameSides()).Default(0),
         P::Field("Style", &TTestFrame::Style).Default(0), P::Field("Width", &TTestFrame::Width)}};
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  int Typ = 0;
  TTestLineStyle Style = TTestLineStyle::lsSolid;
  double Width = 1;
};

class TTestView : public TfrxComponent {
 public:
  static const TClassInfo& StaticClassInfo() {
    namespace cp = frx_component_props;
    using P = TProperty<TTestView>;
    // Properties are written in table order: the shared component properties first, then Count
    // through OnClick. Buddy is written as the name of another component and OnClick as a method
    // name.
    static const TClassInfo info{
        "TTestView",
        &TfrxComponent::StaticClassInfo(),
        [] { return std::make_unique<TTestView>(); },
        {cp::Left(), cp::Top(), cp::Width(), cp::Height(), cp::Font(), cp::ParentFont(),
         P::Field("Count", &TTestView::Count).Default(7),
         P::Accessors("Caption", &TTestView::Caption, &TTestView::SetCaption),
         P::Field("Style", &TTestView::Style).Default(0), P::Accessors("Frame", &TTestView::Frame),
         P::Accessors("Guides", &TTestView::Guides), P::Field("Buddy", &TTestView::Buddy).AsReference(),
         P::Field("Value", &TTestView::Value), P::Field("OnClick", &TTestView::OnClick).AsMethod()}};
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  int Count = 7;
  TTestLineStyle Style = TTestLineStyle::lsSolid;
  TTestView* Buddy = nullptr;
  QVariant Value;
  QString OnClick;
  // Custom data, kept as one "Blob" record.
  QByteArray Blob;

  const QString& Caption() const { return FCaption; }
  // Notes whether the caption was set while the component was loading, which shows that reading
  // goes through this setter.
  void SetCaption(const QString& Text) {
    FCaption = Text;
    CaptionSetWhileLoading = IsLoading;
  }
  TTestFrame* Frame() const { return FFrame.get(); }
  TStringList* Guides() const { return FGuides.get(); }

  // What the after-loading hook saw.
  int LoadedCount = 0;
  bool LoadingAtLoaded = false;
  TTestView* BuddyAtLoaded = nullptr;
  bool CaptionSetWhileLoading = false;

  // Counts the calls and keeps the loading flag and Buddy as they were. Tests use these to check
  // that references are resolved and loading has ended before Loaded runs.
  void Loaded() override {
    ++LoadedCount;
    LoadingAtLoaded = IsLoading;
    BuddyAtLoaded = Buddy;
  }
  // Adds the Blob record only when there is custom data, so an object without it writes no
  // PropData attribute.
  void DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const override {
    if (!Blob.isEmpty()) Records.emplace_back(QStringLiteral("Blob"), Blob);
  }
  // Records of any other name are ignored.
  void ReadProperty(const QString& Name, QByteArrayView Data) override {
    if (Name == u"Blob") Blob = Data.toByteArray();
  }

 private:
  QString FCaption;
  std::unique_ptr<TTestFrame> FFrame = std::make_unique<TTestFrame>();
  std::unique_ptr<TStringList> FGuides = std::make_unique<TStringList>();
};

// Has no properties of its own. IsTextObject makes the serializer write and read its lines as
// Text, and lets the single letters u and x act as text attributes.
class TTestMemo : public TTestView {
 public:
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info{
        "TTestMemo", &TTestView::StaticClassInfo(), [] { return std::make_unique<TTestMemo>(); }, {}};
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  bool IsTextObject() const override { return true; }
  QString MemoText() const override { return Lines.Text(); }
  void SetMemoText(const QString& Text) override { Lines.SetText(Text); }

  TfrxWideStrings Lines;
};

// Counts its own Loaded calls so tests can check that reading a tree does not call it on the
// report.
class TTestReport : public TfrxComponent {
 public:
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info{
        "TTestReport", &TfrxComponent::StaticClassInfo(), [] { return std::make_unique<TTestReport>(); }, {}};
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  bool IsReport() const override { return true; }
  int LoadedCount = 0;
  void Loaded() override { ++LoadedCount; }
};

class XMLSerializer : public ::testing::Test {
 protected:
  // Runs once per suite; the class registry outlives each test's fixture.
  static void SetUpTestSuite() {
    TClassRegistry::RegisterClass(TTestMemo::StaticClassInfo());
    TClassRegistry::RegisterClass(TTestReport::StaticClassInfo());
    TClassRegistry::RegisterClass(TTestFrame::StaticClassInfo());
  }

  template <class T = TTestView>
  T* NewChild(TfrxComponent* Parent, const char* Name) {
    T* child = static_cast<T*>(Parent->Add(std::make_unique<T>()));
    child->SetName(QString::fromLatin1(Name));
    return child;
  }

  // Each test gets a fresh, empty report and a serializer with default settings.
  std::unique_ptr<TTestReport> Report = std::make_unique<TTestReport>();
  TfrxXMLSerializer Serializer;
};

// --- writing ---

TEST_F(XMLSerializer, WritesEachKindByItsRule) {
  TTestView view;
  // Floats have no default: a zero position is still written. The integer
  // equal to its default, empty texts and the default enumeration are not;
  // a string list is written even when empty.
  EXPECT_EQ(Serializer.ObjToXML(&view), R"( Left="0" Top="0" Width="0" Height="0" Frame.Width="1" Guides.Text="")");

  // Left becomes 1.5, and only that value needs the locale's decimal separator.
  view.SetBounds(1.5, 2, 30, 4);
  view.Count = 3;
  view.SetCaption("a \"b\"\r\n<c>");
  view.Style = TTestLineStyle::lsDot;
  view.Frame()->Typ = 15;
  view.Guides()->Lines = {"x", ""};
  view.Value = QVariant(2.5);
  view.OnClick = "Go";
  view.Font().Style = fsBold | fsItalic;
  view.SetParentFont(false);
  // The prefix goes before every name, the names of sub-object fields included.
  const QString text = Serializer.ObjToXML(&view, "Pre.");
  const QString sep = DecimalSeparator();
  // Font.Style and Frame.Typ are sets written as numbers (3 and 15). The caption's quotes, CR LF
  // and angle brackets become references. Guides {"x", ""} gives "x" plus one CR LF.
  EXPECT_EQ(text, " Pre.Left=\"1" + sep + "5\" Pre.Top=\"2\" Pre.Width=\"30\" Pre.Height=\"4\"" +
                      R"( Pre.Font.Charset="1" Pre.Font.Color="0" Pre.Font.Height="-13" Pre.Font.Name="Arial")" +
                      R"( Pre.Font.Style="3" Pre.ParentFont="False" Pre.Count="3")" +
                      R"( Pre.Caption="a &#34;b&#34;&#13;&#10;&#60;c&#62;" Pre.Style="lsDot")" +
                      R"( Pre.Frame.Typ="15" Pre.Frame.Width="1" Pre.Guides.Text="x&#13;&#10;")" + " Pre.Value=\"2" +
                      sep + "5\" Pre.OnClick=\"Go\"");

  TfrxXMLSerializer all;
  // With SerializeDefaultValues set, values equal to their defaults are written too.
  all.SerializeDefaultValues = true;
  TTestView plain;
  EXPECT_TRUE(all.ObjToXML(&plain).contains(R"( Count="7")"));
  EXPECT_TRUE(all.ObjToXML(&plain).contains(R"( Caption="")"));
  EXPECT_FALSE(all.ObjToXML(&plain).contains("Value="));  // an empty variant never is
  // A null object gives an empty string.
  EXPECT_EQ(Serializer.ObjToXML(nullptr), "");
}

TEST_F(XMLSerializer, MemoTextLosesOneFinalBreakAndIsWrittenWhenEmpty) {
  TTestMemo memo;
  // A memo always writes Text, even when it has no lines, and writes it last.
  EXPECT_TRUE(Serializer.ObjToXML(&memo).endsWith(R"( Guides.Text="" Text="")"));
  memo.Lines.SetText("a\r\n\r\n");  // lines "a" and ""
  const QString text = Serializer.ObjToXML(&memo);
  // "a\r\n\r\n" is written as "a" and one CR LF.
  EXPECT_TRUE(text.endsWith(R"( Text="a&#13;&#10;")")) << text.toStdString();

  // Read back, the final break adds no line: an empty last line is not kept.
  TTestMemo back;
  Serializer.XMLToObj(text, &back);
  EXPECT_EQ(back.Lines.Lines(), QStringList{"a"});
}

TEST_F(XMLSerializer, AncestorLeavesOutWhatEqualsIt) {
  TTestMemo ancestor;
  TTestMemo memo;
  for (TTestMemo* m : {&ancestor, &memo}) {
    m->SetBounds(10, 20, 30, 40);
    m->Count = 1;  // differs from the default, equals the ancestor
    m->Guides()->Lines = {"g"};
    m->Lines.SetText("same");
    m->Blob = "custom";
  }
  // Every property and the custom data equal the ancestor, so nothing at all is written.
  EXPECT_EQ(Serializer.ObjToXML(&memo, {}, &ancestor), "");

  memo.SetLeft(10.0000001);  // closer than 0.000001
  memo.SetTop(20.00001);
  // Count is compared with the ancestor, not with the default.
  memo.Count = 7;  // back to the default: written, since it differs from the ancestor
  memo.Blob = "changed";
  // The expected PropData is the upper-case hex of the record bytes for Blob holding "changed".
  const QString expected = " Top=\"" + FloatToStr(20.00001) + "\" Count=\"7\" PropData=\"" +
                           QString::fromLatin1(QByteArray("\x04"
                                                          "Blob"
                                                          "\x0A\x07\0\0\0"
                                                          "changed",
                                                          17)
                                                   .toHex()
                                                   .toUpper()) +
                           "\"";
  EXPECT_EQ(Serializer.ObjToXML(&memo, {}, &ancestor), expected);

  // An ancestor of another class is no ancestor.
  TTestView other;
  // Against an ancestor of another class, the whole object is written from Left on.
  EXPECT_TRUE(Serializer.ObjToXML(&memo, {}, &other).startsWith(" Left="));
}

TEST_F(XMLSerializer, AncestorFromCallbackAndWritingFlag) {
  TTestView ancestor;
  ancestor.SetBounds(1, 2, 3, 4);
  TTestView* view = NewChild(Report.get(), "View1");
  view->SetBounds(1, 2, 3, 5);
  QString asked;
  bool writingDuringCall = false;
  // Called with the object's name while the object is being written; the returned object serves as
  // the ancestor.
  Serializer.OnGetAncestor = [&](const QString& Name) {
    asked = Name;
    writingDuringCall = view->IsWriting;
    return &ancestor;
  };
  // Only Height differs from the ancestor (5 against 4), so only Height is written.
  EXPECT_EQ(Serializer.ObjToXML(view), R"( Height="5")");
  EXPECT_EQ(asked, "View1");
  EXPECT_TRUE(writingDuringCall);
  // The writing flag is cleared again on both objects after the call.
  EXPECT_FALSE(view->IsWriting);
  EXPECT_FALSE(ancestor.IsWriting);
}

TEST_F(XMLSerializer, ReferencesAreWrittenByNameAndNilAgainstAnAncestor) {
  TTestView* a = NewChild(Report.get(), "A");
  TTestView* b = NewChild(Report.get(), "B");
  TTestView* ancestor = NewChild(Report.get(), "Anc");
  // Owner is the component in which reference names are looked up.
  Serializer.Owner = Report.get();

  a->Buddy = b;
  EXPECT_TRUE(Serializer.ObjToXML(a).contains(R"( Buddy="B")"));
  ancestor->Buddy = b;
  // A reference equal to the ancestor's is left out.
  EXPECT_FALSE(Serializer.ObjToXML(a, {}, ancestor).contains("Buddy"));
  a->Buddy = nullptr;
  // Against an ancestor that has a reference, an empty one is written as nil.
  EXPECT_TRUE(Serializer.ObjToXML(a, {}, ancestor).contains(R"( Buddy="nil")"));
  // Without an ancestor, an empty reference is not written.
  EXPECT_FALSE(Serializer.ObjToXML(a).contains("Buddy"));

  // A component of another report cannot be named from this one.
  TTestReport otherReport;
  a->Buddy = NewChild(&otherReport, "Far");
  // A component outside Owner cannot be named, so the reference is left out.
  EXPECT_FALSE(Serializer.ObjToXML(a).contains("Buddy"));
}

TEST_F(XMLSerializer, CustomDataIsHexOfPropertyRecords) {
  TTestView view;
  view.Blob = QByteArray(
      "\x00\xFF"
      "z",
      3);
  const QString text = Serializer.ObjToXML(&view, "Sub.");
  // The data holds a zero byte and 0xFF, so writing it as hex keeps every byte.
  EXPECT_TRUE(text.endsWith(R"( Sub.PropData="04426C6F620A0300000000FF7A")")) << text.toStdString();

  TTestView back;
  // Cuts the text down to the PropData attribute and drops the prefix, so the name matches when
  // read without one.
  Serializer.XMLToObj(text.mid(text.indexOf(" Sub.PropData")).replace("Sub.", ""), &back);
  EXPECT_EQ(back.Blob, view.Blob);

  // Damaged or foreign data ends the reading without a complaint.
  TTestView damaged;
  // The first PropData is cut short and the second is not hex. Neither sets Blob or adds an error,
  // and Count after them is still read.
  Serializer.XMLToObj(uR"( PropData="04426C6F620AFF" PropData="zz" Count="1")", &damaged);
  EXPECT_TRUE(damaged.Blob.isEmpty());
  EXPECT_EQ(damaged.Count, 1);
  EXPECT_TRUE(Serializer.Errors().isEmpty());
}

TEST(FrxCRC32, StandardCheckValues) {
  EXPECT_EQ(frxCRC32("123456789"), 0xCBF43926u);
  // Empty input gives zero.
  EXPECT_EQ(frxCRC32(""), 0u);
  EXPECT_EQ(frxCRC32(QByteArray(1, '\0')), 0xD202EF8Du);
}

// --- reading ---

TEST_F(XMLSerializer, SubObjectsFontStyleAndFrameSides) {
  TTestView view;
  // font.name matches Font.Name without regard to case; the guide text "a" with one CR LF reads as
  // the single line "a".
  Serializer.XMLToObj(uR"( Font.Style="3" Frame.Typ="15" font.name="Tahoma" Guides.Text="a&#13;&#10;")", &view);
  EXPECT_EQ(view.Font().Style, fsBold | fsItalic);
  EXPECT_EQ(view.Font().Name, "Tahoma");
  EXPECT_FALSE(view.ParentFont());  // a font change takes the object off its parent's font
  EXPECT_EQ(view.Frame()->Typ, 15);
  EXPECT_EQ(view.Guides()->Lines, QStringList{"a"});
}

TEST_F(XMLSerializer, EnumerationsByNameOrNumber) {
  const struct {
    const char16_t* Text;
    TTestLineStyle Expected;
  } cases[] = {
      {u"lsDot", TTestLineStyle::lsDot},   {u"2", TTestLineStyle::lsDot},  {u"LSDASHDOT", TTestLineStyle::lsDashDot},
      {u"lsNone", TTestLineStyle::lsDash}, {u"9", TTestLineStyle::lsDash}, {u"-1", TTestLineStyle::lsDash},
  };
  for (const auto& c : cases) {
    TTestView view;
    view.Style = TTestLineStyle::lsDash;
    Serializer.XMLToObj(QStringLiteral(" Style=\"%1\"").arg(QStringView(c.Text)), &view);
    EXPECT_EQ(view.Style, c.Expected) << QStringView(c.Text).toString().toStdString();
  }
  TTestView view;
  // ParentFont reads "0" as false.
  Serializer.XMLToObj(uR"( ParentFont="0" Frame.Style="fsDot")", &view);  // not a member: unchanged
  EXPECT_FALSE(view.ParentFont());
  EXPECT_EQ(view.Frame()->Style, TTestLineStyle::lsSolid);
  EXPECT_TRUE(Serializer.Errors().isEmpty());
}

TEST_F(XMLSerializer, GeometryLettersAndFloatsTakeEitherSeparator) {
  // Each text gives 10.5: either separator, blanks inside the number and an exponent are all
  // accepted, for the letter l as for the full name.
  for (const char16_t* text :
       {uR"( l="10,5")", uR"( l="10.5")", uR"( l=" 1 0,5 ")", uR"( Left="10,5")", uR"( LEFT="1.05E1")"}) {
    TTestView view;
    Serializer.XMLToObj(text, &view);
    EXPECT_DOUBLE_EQ(view.Left(), 10.5) << QStringView(text).toString().toStdString();
  }
  TTestView view;
  Serializer.XMLToObj(uR"( t="1" w="2" h="3" L="4")", &view);
  EXPECT_EQ(view.Top(), 1);
  EXPECT_EQ(view.Width(), 2);
  EXPECT_EQ(view.Height(), 3);
  EXPECT_EQ(view.Left(), 0);  // the letters are spelled in lower case only
  EXPECT_TRUE(Serializer.Errors().isEmpty());
}

TEST_F(XMLSerializer, MemoTextLettersAndOldFormat) {
  // Builds the text that the UTF-8 bytes of the expected word give when decoded as code-page text.
  const QString utf8AsCodePage = DecodeCodePage(QByteArray("Gr\xC3\xB6\xC3\x9F"
                                                           "e")
                                                    .toStdString());
  const QString attribute = " u=\"" + utf8AsCodePage + "\"";
  {
    TTestMemo memo;
    // In the normal format, u sets the memo's lines exactly as given, and a CR LF follows the last
    // line.
    Serializer.XMLToObj(attribute, &memo);
    EXPECT_EQ(memo.Lines.Text(), utf8AsCodePage + "\r\n");
  }
  TfrxXMLSerializer old;
  // With OldFormat, u and Text read their value back as UTF-8. x takes the value as it is, and a
  // lower-case text is an ordinary unknown name.
  old.OldFormat = true;
  const struct {
    QString Text;
    QString Expected;
  } cases[] = {
      {attribute, QString::fromUtf8("Größe\r\n")},
      {" Text=\"" + utf8AsCodePage + "\"", QString::fromUtf8("Größe\r\n")},
      {" x=\"" + utf8AsCodePage + "\"", utf8AsCodePage + "\r\n"},  // x takes the text as it is
      {R"( x="a&#13;&#10;b")", "a\r\nb\r\n"},
      {R"( text="ignored" x="kept")", "kept\r\n"},  // only "Text" is special
  };
  for (const auto& c : cases) {
    TTestMemo memo;
    old.XMLToObj(c.Text, &memo);
    EXPECT_EQ(memo.Lines.Text(), c.Expected) << c.Text.toStdString();
  }
  // On an object that holds no text, the letters are ordinary names.
  TTestView view;
  // On a view, x and Text are unknown names and are ignored without an error.
  old.XMLToObj(uR"( x="1" Text="2")", &view);
  EXPECT_TRUE(old.Errors().isEmpty());
}

TEST_F(XMLSerializer, UnknownNamesAreIgnoredAndBadValuesCollected) {
  TTestView view;
  // Unknown names and dotted paths into missing or plain properties are skipped without an error;
  // Count after them is read.
  Serializer.XMLToObj(uR"( Nothing="1" Missing.Part="2" Frame.Nothing="3" Left.Deeper="4" Count="4")", &view);
  EXPECT_EQ(view.Count, 4);
  EXPECT_TRUE(Serializer.Errors().isEmpty());

  // Bad values leave the property unchanged. "$10" reads as hex, "&amp;" becomes "&", and the bad
  // reference leaves Caption at "ok".
  Serializer.XMLToObj(
      uR"( Count="x1" Caption="ok" l="abc" Frame.Typ="99999999999" Count="x1" Caption="&#bad;" Tag="$10" OnClick="A&amp;B")",
      &view);
  EXPECT_EQ(view.Caption(), "ok");
  EXPECT_EQ(view.Count, 4);
  EXPECT_EQ(view.Tag, 16);
  EXPECT_EQ(view.OnClick, "A&B");
  // Each message appears once, even though "x1" is bad twice, and the list is in sorted order, not
  // reading order.
  EXPECT_EQ(Serializer.Errors(),
            QStringList({"'99999999999' is not a valid integer value", "'abc' is not a valid floating point value",
                         "'bad' is not a valid integer value", "'x1' is not a valid integer value"}));
}

TEST_F(XMLSerializer, ScannerOrderQuotesAndEnds) {
  const struct {
    const char16_t* Text;
    const char* Caption;
  } cases[] = {
      {uR"( Caption="a" Caption="b")", "b"},  // later attributes win
      {uR"(Caption  =  "sp ace" )", "sp ace"},
      {uR"( Caption="open to the end)", "open to the end"},
      {uR"( Caption="" Count="1")", ""},
      {uR"( ="x" Caption="unreached")", "-"},  // an empty name ends the scan
      {uR"( Caption)", "-"},                   // no "=": nothing
  };
  for (const auto& c : cases) {
    TTestView view;
    view.SetCaption("-");
    Serializer.XMLToObj(c.Text, &view);
    EXPECT_EQ(view.Caption(), c.Caption) << QStringView(c.Text).toString().toStdString();
  }
}

TEST_F(XMLSerializer, VariantsReadAsText) {
  TTestView view;
  // Read into a variant, the value is kept as a string, with its reference decoded.
  Serializer.XMLToObj(uR"( Value="2&#60;3")", &view);
  EXPECT_EQ(view.Value, QVariant(QStringLiteral("2<3")));
  // Written back, the string is stored with its reference again, once.
  EXPECT_EQ(Serializer.ObjToXML(&view).count(R"( Value="2&#60;3")"), 1);
}

// --- components ---

TEST_F(XMLSerializer, ReadComponentStrCreatesAChildOrRaises) {
  // Blanks around the class name are trimmed; the new object becomes a child of Report and keeps
  // its defaults.
  TfrxComponent* memo = Serializer.ReadComponentStr(Report.get(), u"  TTestMemo  ");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->ClassName(), "TTestMemo");
  EXPECT_EQ(memo->Parent(), Report.get());
  auto* m = static_cast<TTestMemo*>(memo);
  EXPECT_EQ(m->Count, 7);
  EXPECT_TRUE(m->Lines.IsEmpty());
  // Loaded runs once, and the loading flag is off when the call returns.
  EXPECT_EQ(m->LoadedCount, 1);
  EXPECT_FALSE(m->IsLoading);

  auto* view = static_cast<TTestView*>(
      Serializer.ReadComponentStr(Report.get(), uR"(ttestview Name="V" Caption="c" Count="2")"));
  EXPECT_EQ(view->Name(), "V");
  EXPECT_EQ(view->Count, 2);
  EXPECT_TRUE(view->CaptionSetWhileLoading);
  // Text made only of blanks creates nothing and gives null.
  EXPECT_EQ(Serializer.ReadComponentStr(Report.get(), u"   "), nullptr);

  try {
    Serializer.ReadComponentStr(Report.get(), uR"(TfrxFooView Left="1")");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Class TfrxFooView not found");
  }
  // An abstract class and a class that is not a component both raise EClassNotFound.
  EXPECT_THROW(Serializer.ReadComponentStr(Report.get(), u"TfrxComponent"), EClassNotFound);  // abstract
  EXPECT_THROW(Serializer.ReadComponentStr(Report.get(), u"TTestFrame"), EClassNotFound);     // no component
  // Only the memo and the view were created; the failed calls added no child.
  EXPECT_EQ(Report->ObjectCount(), 2);
}

// A base read once and given to many objects must leave each exactly as
// reading the base and the object's own text joined by a blank would: the
// same properties, the same errors, the own text winning.
TEST_F(XMLSerializer, PreparedBaseActsAsTheJoinedText) {
  const struct {
    const char16_t* Base;
    const char16_t* Own;
  } cases[] = {
      {uR"(TTestView Count="3" Caption="a&#60;b" Style="lsDot" Frame.Typ="5" Frame.Width="2,5" Font.Name="Arial")",
       uR"(Count="4" l="10")"},
      {uR"(TTestMemo Caption="x" Text="line&#13;&#10;two" Value="v" OnClick="Go" Guides.Text="g1")", uR"(x="own")"},
      {uR"(TTestView Count="many" Frame.Width="wide" Style="lsNone" Frame.Nothing="1" Missing="2")", uR"(Top="1")"},
      {uR"(TTestView Name="Base" Left="1,5" Frame.Style="2")", uR"(Name="Own" Frame.Style="lsDash")"},
      {u"TTestMemo", uR"(Caption="only own")"},
  };
  for (const auto& c : cases) {
    const QString base = QString::fromUtf16(c.Base);
    const QString own = QString::fromUtf16(c.Own);
    // Each object in a report of its own: the names must not clash.
    std::unique_ptr<TTestReport> roots[] = {std::make_unique<TTestReport>(), std::make_unique<TTestReport>(),
                                            std::make_unique<TTestReport>()};
    TfrxXMLSerializer joinedReader;
    // The joined text is the reference result for each case.
    TfrxComponent* joined = joinedReader.ReadComponentStr(roots[2].get(), base + u' ' + own, true);
    // Reads the class name and the base attributes once; null means the text cannot be prepared.
    const auto prepared = TfrxXMLSerializer::PrepareComponentStr(base);
    ASSERT_NE(prepared, nullptr) << base.toStdString();
    // Used twice, which shows that the prepared base is not changed by use.
    for (int use = 0; use < 2; ++use) {
      TfrxXMLSerializer preparedReader;
      TfrxComponent* made = preparedReader.ReadComponentStr(roots[use].get(), *prepared, own, true);
      EXPECT_EQ(made->ClassName(), joined->ClassName());
      EXPECT_EQ(made->Name(), joined->Name()) << base.toStdString();
      // Writing both objects with the same serializer shows they hold the same properties.
      EXPECT_EQ(joinedReader.WriteComponentStr(made), joinedReader.WriteComponentStr(joined)) << base.toStdString();
      EXPECT_EQ(made->MemoText(), joined->MemoText());
      // The collected errors must match too, including those from the base's bad values.
      EXPECT_EQ(preparedReader.Errors(), joinedReader.Errors()) << base.toStdString();
    }
  }
  // Texts whose attributes do not end cleanly would run into the own text,
  // and unknown classes must raise as before: those are read whole each time.
  for (const char16_t* text : {uR"(TTestView Caption="open)", uR"(TTestView Count)", u" TTestView", u"",
                               uR"(TfrxFooView Left="1")", u"TTestFrame"})
    EXPECT_EQ(TfrxXMLSerializer::PrepareComponentStr(QString::fromUtf16(text)), nullptr)
        << QString::fromUtf16(text).toStdString();
}

TEST_F(XMLSerializer, ComponentStrRoundTripAndReferences) {
  TTestView* target = NewChild(Report.get(), "Target");
  TTestView* source = NewChild(Report.get(), "Source");
  source->Buddy = target;
  source->SetCaption("x");
  const QString text = Serializer.WriteComponentStr(source);
  // The component string starts with the class name, then the attributes without a leading blank.
  EXPECT_TRUE(text.startsWith(R"(TTestView Left="0")")) << text.toStdString();

  auto* copy = static_cast<TTestView*>(Serializer.ReadComponentStr(Report.get(), text));
  EXPECT_EQ(copy->Buddy, target);
  EXPECT_EQ(copy->BuddyAtLoaded, target);  // resolved before the object was told it is loaded
  EXPECT_EQ(copy->Caption(), "x");

  // Rebuilding pages drops references; unknown names and "nil" change nothing;
  // a component of a class the property cannot hold leaves it as it was.
  auto* dropped = static_cast<TTestView*>(Serializer.ReadComponentStr(Report.get(), text, true));
  EXPECT_EQ(dropped->Buddy, nullptr);
  copy->Buddy = target;
  // Inside ReadPersistentStr, "nil" does not clear the reference.
  Serializer.ReadPersistentStr(Report.get(), copy, uR"( Buddy="nil")");
  EXPECT_EQ(copy->Buddy, target);
  Serializer.ReadPersistentStr(Report.get(), copy, uR"( Buddy="Nowhere")");
  EXPECT_EQ(copy->Buddy, target);
  NewChild<TfrxComponent>(Report.get(), "Plain");
  Serializer.ReadPersistentStr(Report.get(), copy, uR"( Buddy="Plain")");
  EXPECT_EQ(copy->Buddy, target);
  // The name lookup ignores case, so "source" finds Source.
  Serializer.ReadPersistentStr(Report.get(), copy, uR"( Buddy="source")");
  EXPECT_EQ(copy->Buddy, source);
  std::vector<TfrxFixupItem> pending;
  // XMLToObj alone does not resolve the name; it leaves a pending entry that CopyFixupList hands
  // out.
  Serializer.XMLToObj(uR"( Buddy="Target")", copy);
  Serializer.CopyFixupList(pending);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].Value, "Target");
  EXPECT_EQ(pending[0].Obj, copy);
}

TEST_F(XMLSerializer, ComponentThroughAStream) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadWrite);
  // A serializer made with a stream writes to it.
  TfrxXMLSerializer writer(&buffer);
  TTestMemo memo;
  memo.Lines.SetText("hi");
  memo.Count = 5;
  // Writes one self-closed element whose attributes follow the class name.
  writer.WriteComponent(&memo);
  EXPECT_EQ(bytes,
            R"(<TTestMemo Left="0" Top="0" Width="0" Height="0" Count="5" Frame.Width="1" Guides.Text="" Text="hi"/>)");

  buffer.seek(0);
  TfrxXMLSerializer reader(&buffer);
  // ReadComponent reads the element back as a child of Report; a CR LF follows the memo's last
  // line.
  auto* back = static_cast<TTestMemo*>(reader.ReadComponent(Report.get()));
  EXPECT_EQ(back->Parent(), Report.get());
  EXPECT_EQ(back->Count, 5);
  EXPECT_EQ(back->Lines.Text(), "hi\r\n");
}

// --- trees ---

TEST_F(XMLSerializer, TreeRoundTripThroughAStream) {
  Report->SetName("Rep");
  TTestView* page = NewChild(Report.get(), "Page1");
  TTestMemo* memo = NewChild<TTestMemo>(page, "Memo1");
  TTestView* view = NewChild(page, "View1");
  TTestView* last = NewChild(Report.get(), "Last");
  memo->Lines.SetText("one\r\ntwo");
  memo->SetBounds(1.25, 2, 3, 4);
  view->Buddy = last;  // a reference to an object read later
  view->Blob = "bytes";
  // An ancestor component is written as an "inherited" element unless the third argument of
  // WriteRootComponent is set.
  last->IsAncestor = true;

  TfrxXMLItem item;
  // The second argument writes the children; the root item takes the class name and gets no
  // attributes here.
  Serializer.WriteRootComponent(Report.get(), true, false, &item);
  EXPECT_EQ(item.Name(), "TTestReport");
  EXPECT_EQ(item.Text(), "");
  ASSERT_EQ(item.Count(), 2);
  EXPECT_TRUE(item[0]->Text().startsWith(R"(Name="Page1" Left="0")"));
  EXPECT_EQ(item[1]->Name(), "inherited");
  TfrxXMLItem streamed;
  Serializer.WriteRootComponent(Report.get(), true, true, &streamed);
  EXPECT_EQ(streamed[1]->Name(), "TTestView");
  TfrxXMLItem alone;
  Serializer.WriteRootComponent(Report.get(), false, false, &alone);
  // With the second argument false, no children are written.
  EXPECT_EQ(alone.Count(), 0);

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadWrite);
  TfrxXMLSerializer writer(&buffer);
  writer.WriteRootComponent(Report.get(), true, true);
  // Written to a stream, each child starts on a new CR LF line, indented two spaces.
  EXPECT_TRUE(bytes.contains("\r\n  <TTestView Name=\"Page1\""));  // indented
  buffer.seek(0);

  TTestReport copy;
  copy.SetName("Other");
  TfrxXMLSerializer reader(&buffer);
  // Reads the tree into copy; the report keeps its own name, and the children are created anew.
  reader.ReadRootComponent(&copy);
  EXPECT_TRUE(reader.Errors().isEmpty()) << reader.Errors().join('\n').toStdString();
  EXPECT_EQ(copy.Name(), "Other");
  ASSERT_EQ(copy.ObjectCount(), 2);
  auto* page2 = static_cast<TTestView*>(copy.Objects(0));
  ASSERT_EQ(page2->ObjectCount(), 2);
  auto* memo2 = static_cast<TTestMemo*>(page2->Objects(0));
  auto* view2 = static_cast<TTestView*>(page2->Objects(1));
  EXPECT_EQ(memo2->Name(), "Memo1");
  EXPECT_EQ(memo2->Lines.Lines(), QStringList({"one", "two"}));
  EXPECT_EQ(memo2->Left(), 1.25);
  // The forward reference to Last is resolved after the whole tree is read and before Loaded runs.
  EXPECT_EQ(view2->Buddy, copy.Objects(1));
  EXPECT_EQ(view2->BuddyAtLoaded, copy.Objects(1));
  EXPECT_EQ(view2->Blob, "bytes");
  for (TfrxComponent* c : copy.AllObjects()) {
    auto* v = static_cast<TTestView*>(c);
    EXPECT_EQ(v->LoadedCount, 1) << v->Name().toStdString();
    EXPECT_FALSE(v->LoadingAtLoaded);
    EXPECT_FALSE(v->IsLoading);
  }
  EXPECT_EQ(copy.LoadedCount, 0);  // the report is not told

  // Writing the copy gives the same text.
  TfrxXMLItem again;
  TfrxXMLSerializer second;
  second.WriteRootComponent(&copy, true, true, &again);
  // Writing the copy gives the same attribute text for both children.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(again[i]->Text(), streamed[i]->Text());
}

TEST_F(XMLSerializer, TreeReadSkipsUnknownClassesAndReusesNamedComponents) {
  TTestView* existing = NewChild(Report.get(), "Keep");
  existing->Count = 1;
  TfrxXMLItem root;
  root.SetName("TTestReport");
  root.SetText(R"(Name="Renamed")");
  const auto add = [](TfrxXMLItem* Parent, const char* Name, const char* Text) {
    TfrxXMLItem* item = Parent->Add();
    item->SetName(Name);
    item->SetText(Text);
    return item;
  };
  // The unknown class is skipped together with all its children, so InsideFoo is never created.
  TfrxXMLItem* unknown = add(&root, "TfrxFooView", R"(Name="Foo")");
  add(unknown, "TTestView", R"(Name="InsideFoo")");
  // "keep" matches the existing Keep without regard to case: that object is reused and its Count
  // updated.
  add(&root, "TTestView", R"(Name="keep" Count="2")");
  // An "inherited" element names a component that does not exist here; it is skipped without an
  // error.
  add(&root, "inherited", R"(Name="Absent" Count="3")");
  add(&root, "TTestFrame", R"(Name="NoComponent")");
  add(&root, "TTestMemo", R"(Name="New" Count="x")");

  Serializer.ReadRootComponent(Report.get(), &root);
  // Name="Renamed" on the root item does not rename the report.
  EXPECT_EQ(Report->Name(), "");  // the report keeps its own name
  ASSERT_EQ(Report->ObjectCount(), 2);
  EXPECT_EQ(Report->Objects(0), existing);
  EXPECT_EQ(existing->Count, 2);
  EXPECT_EQ(Report->Objects(1)->Name(), "New");
  EXPECT_EQ(Report->FindObject("InsideFoo"), nullptr);
  // The bad Count is reported but the memo is still created; the errors are in sorted order.
  EXPECT_EQ(Serializer.Errors(), QStringList({"'x' is not a valid integer value", "Clase no encontrada TfrxFooView",
                                              "Clase no encontrada TTestFrame"}));
}

// --- locale ---

// Float texts follow the user's locale and read back whatever separator they
// were written with. Run by the test below under chosen locales, with the
// separator that locale must give.
TEST(XMLSerializerLocale, FloatsFollowTheLocale) {
  // Set by the parent test below; when empty, the test only checks the separator against itself.
  const QString expected = qEnvironmentVariable("VISOR_EXPECTED_SEPARATOR");
  const QString separator = expected.isEmpty() ? QString(DecimalSeparator()) : expected;
  ASSERT_EQ(QString(DecimalSeparator()), separator);

  TTestView view;
  // Height is 1e-7, which is written in exponent form as "1E-7".
  view.SetBounds(10.5, -0.25, 3, 1e-7);
  TfrxXMLSerializer serializer;
  const QString text = serializer.ObjToXML(&view);
  EXPECT_TRUE(
      text.startsWith(" Left=\"10" + separator + "5\" Top=\"-0" + separator + "25\" Width=\"3\" Height=\"1E-7\""))
      << text.toStdString();

  TTestView back;
  // The text written under this locale reads back exactly.
  serializer.XMLToObj(text, &back);
  EXPECT_EQ(back.Left(), 10.5);
  EXPECT_EQ(back.Top(), -0.25);
  EXPECT_EQ(back.Height(), 1e-7);
  for (const char16_t* other : {uR"( l="10,5")", uR"( l="10.5")"}) {
    TTestView v;
    serializer.XMLToObj(other, &v);
    EXPECT_EQ(v.Left(), 10.5);
  }
}

TEST(XMLSerializerLocale, CommaAndPeriodLocales) {
  // Runs this test binary again under each locale through LC_ALL, telling the child which
  // separator that locale must give.
  for (const auto& [locale, separator] : {std::pair{"de_DE.UTF-8", ","}, std::pair{"en_US.UTF-8", "."}}) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    env.insert("VISOR_EXPECTED_SEPARATOR", separator);
    child.setProcessEnvironment(env);
    // On Linux, /proc/self/exe names the running executable; the filter runs only the locale test
    // above.
    child.start("/proc/self/exe", {"--gtest_filter=XMLSerializerLocale.FloatsFollowTheLocale"});
    ASSERT_TRUE(child.waitForFinished(30000)) << locale;
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << locale << "\n" << out.toStdString();
    // A zero exit code alone does not show the test ran, so the pass line of the output is checked
    // as well.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
  }
}

}  // namespace
