// Line, shape, check box, gradient, barcode and rich-text views: their
// published properties, what a new object writes, and how their settings
// travel through a page written and read back.

#include <gtest/gtest.h>

#include <functional>

#include "objects/bands.h"
#include "objects/barcode_view.h"
#include "objects/check_box_view.h"
#include "objects/gradient_view.h"
#include "objects/line_view.h"
#include "objects/rich_view.h"
#include "objects/shape_view.h"
#include "view_test_support.h"

namespace {

using namespace view_test;

// Each test in this fixture runs RegisterClasses through SetUp before it builds, writes or reads
// any view.
class ViewKindsTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterClasses(); }
};

// One row of the table the published-properties test walks: the expected class name, a factory for
// a fresh default object, the names published beyond TfrxView's, a new object's attribute text,
// whether csDefaultDiff is set, and the description text.
struct TKind {
  const char* ClassName;
  std::function<std::unique_ptr<TfrxView>()> Create;
  QStringList OwnNames;   // beyond those of every view
  QString NewAttributes;  // what a new object writes
  bool DefaultDiff;       // prepared pages keep the full property set
  const char* Description;
};

// Wraps make_unique into a factory, so a table row or a case can build a new default object each
// time it asks; the enumeration test needs this to write one object and read into another.
template <class T>
std::function<std::unique_ptr<TfrxView>()> Maker() {
  return [] { return std::make_unique<T>(); };
}

// Built on the first call and shared by reference; each row's OwnNames must list names in the
// order OwnPropertyNames returns them, since whole lists are compared.
const std::vector<TKind>& Kinds() {
  static const std::vector<TKind> kinds = {
      {"TfrxLineView",
       Maker<TfrxLineView>(),
       {"StretchMode", "TagStr", "ArrowEnd", "ArrowLength", "ArrowSolid", "ArrowStart", "ArrowWidth", "Frame",
        "Diagonal"},
       R"( Left="0" Top="0" Width="0" Height="0")",
       false,
       "Línea"},
      {"TfrxShapeView",
       Maker<TfrxShapeView>(),
       {"BrushStyle", "Color", "Cursor", "Curve", "Frame", "Shape", "TagStr", "URL"},
       R"( Left="0" Top="0" Width="0" Height="0")",
       false,
       "Dibujo"},
      // A new check box is 5 mm square.
      {"TfrxCheckBoxView",
       Maker<TfrxCheckBoxView>(),
       {"BrushStyle", "CheckColor", "Checked", "CheckStyle", "Color", "Cursor", "DataField", "DataSet", "DataSetName",
        "Expression", "Frame", "TagStr", "UncheckStyle", "URL"},
       R"( Left="0" Top="0" Width="18.89765" Height="18.89765")",
       true,
       "Casilla de verificación"},
      // Style is always written; Color reads halfway between white and grey.
      {"TfrxGradientView",
       Maker<TfrxGradientView>(),
       {"BeginColor", "EndColor", "Style", "Frame", "Color"},
       R"( Left="0" Top="0" Width="0" Height="0" Style="gsHorizontal" Color="12632256")",
       true,
       "Gradiente"},
      // BarType, Rotation, Text, WideBarRatio and Zoom are always written;
      // the font is the object's own Arial 9.
      {"TfrxBarCodeView",
       Maker<TfrxBarCodeView>(),
       {"BarType", "BrushStyle", "CalcCheckSum", "Color", "Cursor", "Frame", "TagStr", "URL", "DataField", "DataSet",
        "DataSetName", "Expression", "HAlign", "Rotation", "ShowText", "Text", "WideBarRatio", "Zoom", "Font"},
       R"( Left="0" Top="0" Width="0" Height="0" BarType="bcCode39" Rotation="0" Text="12345678" WideBarRatio="2" )"
       R"(Zoom="1" Font.Charset="1" Font.Color="0" Font.Height="-12" Font.Name="Arial" Font.Style="0")",
       true,
       "Código de Barras"},
      // The gaps have no stored-condition.
      {"TfrxRichView",
       Maker<TfrxRichView>(),
       {"AllowExpressions", "ExpressionDelimiters", "BrushStyle", "Color", "Cursor", "Frame", "TagStr", "URL",
        "DataField", "DataSet", "DataSetName", "FlowTo", "GapX", "GapY", "Wysiwyg", "StretchMode"},
       R"( Left="0" Top="0" Width="0" Height="0" GapX="2" GapY="1")",
       true,
       "Texto enriquecido"},
  };
  return kinds;
}

TEST_F(ViewKindsTest, PublishedPropertiesAndWhatANewObjectWrites) {
  for (const TKind& kind : Kinds()) {
    SCOPED_TRACE(kind.ClassName);
    // Each row gets its own fresh object, so nothing set for one kind reaches another.
    const auto view = kind.Create();
    EXPECT_EQ(view->ClassName(), kind.ClassName);
    // Only names beyond TfrxView's are compared, as a QStringList, so both the set and the order
    // must match the row.
    EXPECT_EQ(OwnPropertyNames(view->ClassInfo(), TfrxView::StaticClassInfo()), kind.OwnNames);
    EXPECT_EQ(Attributes(*view), Localized(kind.NewAttributes));
    // Line and shape rows expect csDefaultDiff clear; the other four kinds expect it set.
    EXPECT_EQ((view->frComponentStyle & csDefaultDiff) != 0, kind.DefaultDiff);
    EXPECT_EQ(view->GetDescription(), QString::fromUtf8(kind.Description));
  }
}

// Values are read through published properties of default-built objects; enumerations and booleans
// compare as qint64 ordinals (Checked, ShowText and Wysiwyg default to 1), fractional settings as
// doubles.
TEST_F(ViewKindsTest, DefaultsOfNewObjects) {
  ExpectValues(TfrxLineView(), {{"ArrowEnd", qint64(0)},
                                {"ArrowLength", qint64(20)},
                                {"ArrowSolid", qint64(0)},
                                {"ArrowStart", qint64(0)},
                                {"ArrowWidth", qint64(5)},
                                {"Diagonal", qint64(0)},
                                {"StretchMode", qint64(0)}});
  ExpectValues(TfrxShapeView(),
               {{"BrushStyle", qint64(0)}, {"Color", qint64(clNone)}, {"Curve", qint64(0)}, {"Shape", qint64(0)}});
  ExpectValues(TfrxCheckBoxView(), {{"CheckColor", qint64(clBlack)},
                                    {"Checked", qint64(1)},
                                    {"CheckStyle", qint64(0)},
                                    {"Color", qint64(clNone)},
                                    {"UncheckStyle", qint64(0)}});
  // White and grey give the Color="12632256" a new gradient writes, which is 0xC0C0C0, the halfway
  // value checked per channel further down.
  ExpectValues(TfrxGradientView(),
               {{"BeginColor", qint64(0xFFFFFF)}, {"EndColor", qint64(0x808080)}, {"Style", qint64(0)}});
  ExpectValues(TfrxBarCodeView(), {{"BarType", qint64(int(TfrxBarcodeType::bcCode39))},
                                   {"CalcCheckSum", qint64(0)},
                                   {"Color", qint64(clNone)},
                                   {"HAlign", qint64(0)},
                                   {"Rotation", qint64(0)},
                                   {"ShowText", qint64(1)},
                                   {"Text", QString("12345678")},
                                   {"WideBarRatio", 2.0},
                                   {"Zoom", 1.0}});
  ExpectValues(TfrxRichView(), {{"AllowExpressions", qint64(1)},
                                {"ExpressionDelimiters", QString("[,]")},
                                {"GapX", 2.0},
                                {"GapY", 1.0},
                                {"Wysiwyg", qint64(1)},
                                {"StretchMode", qint64(0)}});
}

TEST_F(ViewKindsTest, EnumerationsAreWrittenByTheirNames) {
  struct Case {
    std::function<std::unique_ptr<TfrxView>()> Create;
    const char* Property;
    qint64 Ordinal;
    const char* Written;
  };
  const Case cases[] = {
      {Maker<TfrxShapeView>(), "Shape", 6, R"( Shape="skDiagonal2")"},
      {Maker<TfrxCheckBoxView>(), "CheckStyle", 3, R"( CheckStyle="csPlus")"},
      {Maker<TfrxCheckBoxView>(), "UncheckStyle", 3, R"( UncheckStyle="usMinus")"},
      {Maker<TfrxGradientView>(), "Style", 5, R"( Style="gsHorizCenter")"},
      {Maker<TfrxBarCodeView>(), "BarType", 22, R"( BarType="bcCodeEAN128C")"},
      {Maker<TfrxBarCodeView>(), "HAlign", 2, R"( HAlign="haCenter")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Written);
    const auto view = c.Create();
    const TPropInfo* prop = view->ClassInfo().FindProp(QString::fromLatin1(c.Property));
    // Stops this case when the property is not found, since prop is dereferenced right after.
    ASSERT_NE(prop, nullptr);
    prop->Set(*view, c.Ordinal);
    EXPECT_TRUE(Attributes(*view).contains(QString::fromLatin1(c.Written)));
    const auto read = c.Create();
    ApplyAttributes(*read, QString::fromLatin1(c.Written));
    EXPECT_TRUE(prop->Get(*read) == TPropValue(c.Ordinal));
  }
}

// Each object gets a value other than its default in every setting it
// publishes; all of them must come back from the page's XML.
TEST_F(ViewKindsTest, EverySettingSurvivesAPageWrittenAndReadBack) {
  TfrxReportPage page;
  auto* band = page.Add(std::make_unique<TfrxMasterData>());
  band->SetName("Band1");
  // Takes the owning pointer by value and keeps the raw pointer before the band takes ownership;
  // the returned pointer stays valid while the band owns the object. Every object gets the same
  // bounds, tag and frame, so the per-kind settings below cover only each kind's own properties.
  auto add = [&](auto view, const char* name) {
    auto* v = view.get();
    band->Add(std::move(view));
    v->SetName(name);
    // Left of 10.5 checks that a fractional coordinate survives the round trip.
    v->SetBounds(10.5, 20, 30, 40);
    v->TagStr = "tag";
    v->Frame().Typ = ftLeft | ftBottom;
    v->Frame().SetColor(0xFF0000);
    return v;
  };

  auto* line = add(std::make_unique<TfrxLineView>(), "Line1");
  line->StretchMode = TfrxStretchMode::smActualHeight;
  // All four flags default to 0, so true is the changed value for each.
  line->ArrowEnd = line->ArrowSolid = line->ArrowStart = line->Diagonal = true;
  line->ArrowLength = 7;
  line->ArrowWidth = 3;

  auto* shape = add(std::make_unique<TfrxShapeView>(), "Shape1");
  shape->BrushStyle = TBrushStyle::bsBDiagonal;
  shape->SetColor(0x123456);
  shape->Cursor = 151;
  shape->Curve = 4;
  shape->Shape = TfrxShapeKind::skEllipse;
  shape->URL = "#page2";

  auto* check = add(std::make_unique<TfrxCheckBoxView>(), "CheckBox1");
  check->BrushStyle = TBrushStyle::bsClear;
  check->CheckColor = 0xFF;
  // Checked defaults to 1, so false is the changed value here.
  check->Checked = false;
  check->CheckStyle = TfrxCheckStyle::csCheck;
  check->SetColor(0xC0C0C0);
  check->Cursor = 150;
  check->DataField = "Paid";
  // The data set is the band itself, so after reading, the reference can be checked against the
  // copy's own band.
  check->SetDataSet(band);
  check->DataSetName = "Orders";
  check->Expression = "<Paid> = 1";
  check->UncheckStyle = TfrxUncheckStyle::usLineCross;
  check->URL = "http://example.org";

  auto* gradient = add(std::make_unique<TfrxGradientView>(), "Gradient1");
  gradient->BeginColor = 0x0000FF;
  gradient->EndColor = 0x00FF00;
  gradient->Style = TfrxGradientStyle::gsElliptic;

  auto* barcode = add(std::make_unique<TfrxBarCodeView>(), "BarCode1");
  barcode->BarType = TfrxBarcodeType::bcCodeEAN13;
  barcode->BrushStyle = TBrushStyle::bsCross;
  barcode->CalcCheckSum = true;
  barcode->SetColor(0xFFFF);
  barcode->Cursor = 152;
  barcode->URL = "u";
  barcode->DataField = "Code";
  barcode->DataSetName = "Items";
  barcode->Expression = "<Code>";
  barcode->HAlign = TfrxHAlign::haRight;
  barcode->Rotation = 90;
  // ShowText defaults to 1; false makes it differ.
  barcode->ShowText = false;
  barcode->Text = "400638133393";
  barcode->WideBarRatio = 2.5;
  barcode->Zoom = 1.75;
  barcode->Font().Name = "Courier New";
  barcode->Font().Style = fsBold;

  auto* rich = add(std::make_unique<TfrxRichView>(), "Rich1");
  // Rich2 serves only as the FlowTo target; it is not in the compared list but is looked up in the
  // copy for the reference check.
  auto* richNext = add(std::make_unique<TfrxRichView>(), "Rich2");
  rich->AllowExpressions = false;
  rich->ExpressionDelimiters = "{,}";
  rich->BrushStyle = TBrushStyle::bsHorizontal;
  rich->SetColor(0xEEEEEE);
  rich->Cursor = 150;
  rich->URL = "x";
  rich->DataField = "Notes";
  rich->DataSetName = "Customers";
  rich->SetFlowTo(richNext);
  // GapX 0 and GapY 6.5 both differ from the defaults of 2 and 1.
  rich->GapX = 0;
  rich->GapY = 6.5;
  rich->Wysiwyg = false;
  rich->StretchMode = TfrxStretchMode::smMaxHeight;
  // The document carries a non-ASCII byte through an RTF escape and is compared byte for byte
  // after reading.
  rich->SetRichText(QByteArray("{\\rtf1\\ansi caf\\'e9}"));

  // ReadBack yields a separate page whose objects are found by name; each listed object must match
  // its original property by property and in its written attribute text.
  const auto copy = ReadBack(page);
  for (const char* name : {"Line1", "Shape1", "CheckBox1", "Gradient1", "BarCode1", "Rich1"}) {
    SCOPED_TRACE(name);
    TfrxComponent* original = page.FindObject(name);
    TfrxComponent* read = copy->FindObject(name);
    ASSERT_NE(read, nullptr);
    ExpectSameProperties(*original, *read);
    EXPECT_EQ(Attributes(*read), Attributes(*original));
  }
  // References must resolve to objects of the copy, not of the original page, so pointer identity
  // is checked against the copy's own Band1 and Rich2.
  EXPECT_EQ(static_cast<TfrxCheckBoxView*>(copy->FindObject("CheckBox1"))->DataSet(), copy->FindObject("Band1"));
  EXPECT_EQ(static_cast<TfrxRichView*>(copy->FindObject("Rich1"))->FlowTo(), copy->FindObject("Rich2"));
  EXPECT_EQ(static_cast<TfrxGradientView*>(copy->FindObject("Gradient1"))->BeginColor, 0x0000FF);
  EXPECT_EQ(static_cast<TfrxRichView*>(copy->FindObject("Rich1"))->RichText(), rich->RichText());
}

// The expected colours fit Begin + (End − Begin) / 2 per channel, truncated toward zero: white to
// grey gives 0xFF + (0x80 − 0xFF) / 2 = 0xFF − 63 = 0xC0, while white to black gives 0x80 and
// black to white 0x7F, so the order of the two colours matters.
TEST_F(ViewKindsTest, GradientColourIsHalfwayPerChannel) {
  struct Case {
    TColor Begin;
    TColor End;
    TColor Expected;
  };
  const Case cases[] = {
      {0xFFFFFF, 0x808080, 0xC0C0C0}, {0x000000, 0xFFFFFF, 0x7F7F7F}, {0xFFFFFF, 0x000000, 0x808080},
      {0x0000FF, 0xFF0000, 0x7F0080}, {0x102030, 0x102030, 0x102030},
  };
  for (const Case& c : cases) {
    TfrxGradientView gradient;
    gradient.BeginColor = c.Begin;
    gradient.EndColor = c.End;
    gradient.SetColor(0x445566);  // kept, never shown
    EXPECT_EQ(gradient.Color(), c.Expected) << std::hex << c.Begin << " to " << c.End;
  }
}

// The cases expect the size capped at 9 points whether it is set by height, by size or by
// assigning a whole TFont, while smaller sizes stay: a height of -11 gives 8. By the same pairing
// as -16 to 12 points, the new object's Font.Height of -12 is 9 points.
TEST_F(ViewKindsTest, BarcodeTextFontIsAtMostNinePoints) {
  struct Case {
    const char* Attributes;
    int Size;
  };
  const Case cases[] = {
      {R"( Font.Height="-16")", 9},  // 12 points
      {R"( Font.Height="-11")", 8},
      {R"( Font.Size="20")", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Attributes);
    TfrxBarCodeView barcode;
    ApplyAttributes(barcode, c.Attributes);
    EXPECT_EQ(barcode.Font().Size(), c.Size);
  }
  TfrxBarCodeView barcode;
  TFont large;
  large.SetSize(14);
  barcode.SetFont(large);
  EXPECT_EQ(barcode.Font().Size(), 9);
}

// Against an equal source the difference is empty; once changed, Color comes before Shape and
// Shape is written as its ordinal, while the full attribute text writes enumeration names.
TEST_F(ViewKindsTest, ShapeDifferenceAddsTheKind) {
  TfrxShapeView source;
  TfrxShapeView shape;
  EXPECT_EQ(shape.Diff(&source), "");
  shape.Shape = TfrxShapeKind::skTriangle;
  shape.Curve = 3;  // not part of the difference text
  shape.SetColor(0xFF);
  EXPECT_EQ(shape.Diff(&source), R"( Color="255" Shape="3")");
}

TEST_F(ViewKindsTest, RichTextKeepsTheDocumentBytesExactly) {
  // Bytes of every value, as an RTF document may carry in binary groups.
  QByteArray document("{\\rtf1 ");
  // Every value from 0 to 255 appears once, including the zero byte and the quote character.
  for (int i = 0; i < 256; ++i) document += char(i);
  document += '}';

  TfrxRichView rich;
  rich.SetRichText(document);
  const QString written = Attributes(rich);
  // The document is written as a PropData attribute; reading it into a fresh view must return an
  // empty result, restore the exact bytes and write the same text again.
  ASSERT_TRUE(written.contains(" PropData=\""));

  TfrxRichView read;
  EXPECT_TRUE(ApplyAttributes(read, written).isEmpty());
  EXPECT_EQ(read.RichText(), document);
  EXPECT_EQ(Attributes(read), written);
}

// A view whose document was never set writes no PropData; once an empty document is set, the
// read-back view is expected to hold a present but empty document, not an absent one.
TEST_F(ViewKindsTest, RichTextWithoutDocumentWritesNoCustomData) {
  TfrxRichView rich;
  EXPECT_FALSE(Attributes(rich).contains("PropData"));
  rich.SetRichText(QByteArray());
  TfrxRichView read;
  ApplyAttributes(read, Attributes(rich));
  ASSERT_TRUE(read.RichText().has_value());
  EXPECT_TRUE(read.RichText()->isEmpty());
}

// With no document the text is empty; the bytes 0xE9 and 0x80 are expected to read as é and €, so
// this expectation holds only where the system code page maps those bytes that way.
TEST_F(ViewKindsTest, RichComponentTextIsTheDocumentInTheSystemCodePage) {
  TfrxRichView rich;
  EXPECT_EQ(rich.GetComponentText(), "");
  rich.SetRichText(QByteArray("{\\rtf1 caf\xE9 \x80}"));
  EXPECT_EQ(rich.GetComponentText(), QString::fromUtf8("{\\rtf1 café €}"));
}

}  // namespace
