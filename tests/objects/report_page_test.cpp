/*
 * Exercises report page geometry and storage. Paper size codes are looked up in a table with the
 * orientation applied, and millimetre dimensions are rounded and clamped. Pixel Width and Height
 * follow from those millimetres through fr01cm. Further cases cover margins turning with the
 * orientation, columns dividing the printable width, band layout by AlignChildren, and round trips
 * through the XML serializer including a background picture and bands that refer to each other.
 */
#include "objects/report_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "objects/bands.h"
#include "objects/model_classes.h"
#include "objects/picture_view.h"
#include "objects/png_fixture.h"
#include "objects/subreport.h"
#include "storage/value_text.h"
#include "storage/xml_item.h"
#include "storage/xml_serializer.h"
#include "test_printers.h"

namespace {

// A size code, the orientation set before it, and the paper dimensions expected afterwards.
struct PaperCase {
  int Size;
  TPrinterOrientation Orientation;
  double Width, Height;  // mm expected
};

TEST(TfrxReportPage, PaperSizeFollowsTheTableAndTheOrientation) {
  using enum TPrinterOrientation;
  const PaperCase cases[] = {
      {9, poLandscape, 297, 210},      // A4
      {1, poLandscape, 279.4, 215.9},  // Letter
      {8, poPortrait, 297, 420},       // A3
      {4, poPortrait, 431.8, 279.4},   // a landscape-shaped row stays as listed
      {256, poLandscape, 70, 50},      // custom: dimensions kept
      {48, poPortrait, 50, 70},        // absent from the table: kept
  };
  for (const PaperCase& c : cases) {
    SCOPED_TRACE(c.Size);
    TfrxReportPage page;
    // Each case starts from custom 50 × 70 mm, turns, then sets the size. For A4 landscape the
    // turn gives 70 × 50, and code 9 then gives 297 × 210. Codes 256 and 48 keep the turned or
    // unturned custom dimensions.
    page.SetSizeAndDimensions(256, 50, 70);
    page.SetOrientation(c.Orientation);
    page.SetPaperSize(c.Size);
    EXPECT_EQ(page.PaperSize(), c.Size);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), c.Width);
    EXPECT_DOUBLE_EQ(page.PaperHeight(), c.Height);
    // Width and Height are the millimetre lengths times fr01cm, rounded to the nearest integer.
    EXPECT_EQ(page.Width(), std::nearbyint(c.Width * fr01cm));
    EXPECT_EQ(page.Height(), std::nearbyint(c.Height * fr01cm));
  }
}

TEST(TfrxReportPage, NewPageIsA4PortraitWithoutMargins) {
  TfrxReportPage page;
  EXPECT_EQ(page.PaperSize(), 9);
  EXPECT_EQ(page.PaperWidth(), 210);
  EXPECT_EQ(page.PaperHeight(), 297);
  EXPECT_EQ(page.Width(), 794);  // 793.70 px
  EXPECT_EQ(page.Height(), 1123);
  EXPECT_EQ(page.LeftMargin, 0);
  EXPECT_EQ(page.BaseName(), "Page");
  EXPECT_TRUE(page.IsPage());
  EXPECT_EQ(page.Color(), clNone);
  EXPECT_FALSE(page.Background().KeepAspectRatio);

  // SetDefaults resets this A5 landscape page to A4 portrait and sets 10 mm margins.
  page.SetPaperSize(11);  // A5
  page.SetOrientation(TPrinterOrientation::poLandscape);
  page.SetDefaults();
  EXPECT_EQ(page.Orientation(), TPrinterOrientation::poPortrait);
  EXPECT_EQ(page.PaperSize(), 9);
  EXPECT_EQ(page.Width(), 794);
  for (double margin : {page.LeftMargin, page.RightMargin, page.TopMargin, page.BottomMargin}) EXPECT_EQ(margin, 10);
}

// Dimensions keep eight decimals, so 100.123456789 becomes 100.12345679 and 99.999999996 becomes
// 100. Setting either dimension switches the code to 256, even right after a standard size was
// chosen.
TEST(TfrxReportPage, PaperDimensionsAreRoundedToEightDecimalsAndMakeTheSizeCustom) {
  TfrxReportPage page;
  page.SetPaperWidth(100.123456789);
  EXPECT_DOUBLE_EQ(page.PaperWidth(), 100.12345679);
  EXPECT_EQ(page.PaperSize(), 256);
  EXPECT_EQ(page.Width(), 378);  // 378.42 px
  page.SetPaperSize(9);
  page.SetPaperHeight(99.999999996);
  EXPECT_DOUBLE_EQ(page.PaperHeight(), 100);
  EXPECT_EQ(page.PaperSize(), 256);
  EXPECT_EQ(page.Height(), 378);

  // SetSizeAndDimensions keeps the given code as is but still rounds the dimensions.
  page.SetSizeAndDimensions(5, 1.234567891, 2);
  EXPECT_EQ(page.PaperSize(), 5);  // no lookup
  EXPECT_DOUBLE_EQ(page.PaperWidth(), 1.23456789);
}

// Damaged files give paper no integer pixel size could hold: such lengths are
// kept as 0 or as a kilometre.
TEST(TfrxReportPage, DamagedPaperDimensionsStayWithinAKilometre) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN(), kInf = std::numeric_limits<double>::infinity();
  const struct {
    double Value, Kept;
  } Cases[] = {{210, 210}, {1e6, 1e6}, {1e6 + 1, 1e6}, {1e300, 1e6}, {kInf, 1e6},
               {kNaN, 0},  {-kInf, 0}, {-5, 0},        {0, 0}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Value);
    TfrxReportPage page;
    page.SetPaperWidth(Case.Value);
    page.SetPaperHeight(Case.Value);
    EXPECT_EQ(page.PaperWidth(), Case.Kept);
    EXPECT_EQ(page.PaperHeight(), Case.Kept);
    EXPECT_EQ(page.Width(), std::nearbyint(Case.Kept * fr01cm));
    EXPECT_EQ(page.Height(), std::nearbyint(Case.Kept * fr01cm));
    page.SetSizeAndDimensions(256, Case.Value, 297);
    EXPECT_EQ(page.PaperWidth(), Case.Kept);
  }
  // As a file gives them.
  TfrxXMLItem item;
  item.SetName("TfrxReportPage");
  item.SetText(R"(PaperWidth="nan" PaperHeight="1e308" PaperSize="256")");
  TfrxReportPage page;
  TfrxXMLSerializer serializer;
  // Read from attributes, "nan" gives width 0 and "1e308" the kilometre height.
  serializer.ReadRootComponent(&page, &item);
  EXPECT_EQ(page.Width(), 0);
  EXPECT_EQ(page.Height(), std::nearbyint(1e6 * fr01cm));
}

TEST(TfrxReportPage, ColumnCountsBeyondAThousandAreAThousand) {
  TfrxReportPage page;
  // Without margins, 2000 mm of paper over the 1000 columns the count is cut to gives 2 mm each,
  // with one position per column.
  page.SetSizeAndDimensions(256, 2000, 297);
  page.SetColumns(std::numeric_limits<int>::max());
  EXPECT_EQ(page.Columns(), 1000);
  EXPECT_EQ(page.ColumnPositions().Lines.size(), 1000);
  EXPECT_DOUBLE_EQ(page.ColumnWidth, 2);
}

TEST(TfrxReportPage, OrientationTurnsMarginsAndTurningBackRestoresThem) {
  TfrxReportPage page;
  page.SetSizeAndDimensions(256, 123.4, 234.5);
  page.LeftMargin = 1.5;
  page.RightMargin = 2.25;
  page.TopMargin = 3.125;
  page.BottomMargin = 4;

  // Turning to landscape swaps width and height and rotates all four margins one place.
  page.SetOrientation(TPrinterOrientation::poLandscape);
  EXPECT_EQ(page.PaperWidth(), 234.5);
  EXPECT_EQ(page.PaperHeight(), 123.4);
  EXPECT_EQ(page.LeftMargin, 3.125);  // old top
  EXPECT_EQ(page.RightMargin, 4);     // old bottom
  EXPECT_EQ(page.TopMargin, 2.25);    // old right
  EXPECT_EQ(page.BottomMargin, 1.5);  // old left
  EXPECT_EQ(page.Width(), std::nearbyint(234.5 * fr01cm));

  page.SetOrientation(TPrinterOrientation::poLandscape);  // no change
  EXPECT_EQ(page.PaperWidth(), 234.5);

  // Turning back applies the inverse rotation, so each margin returns to its exact value and the
  // size code stays custom.
  page.SetOrientation(TPrinterOrientation::poPortrait);
  EXPECT_EQ(page.PaperWidth(), 123.4);
  EXPECT_EQ(page.PaperHeight(), 234.5);
  EXPECT_EQ(page.LeftMargin, 1.5);
  EXPECT_EQ(page.RightMargin, 2.25);
  EXPECT_EQ(page.TopMargin, 3.125);
  EXPECT_EQ(page.BottomMargin, 4);
  EXPECT_EQ(page.PaperSize(), 256);
}

TEST(TfrxReportPage, ColumnsDivideThePrintableWidth) {
  TfrxReportPage page;
  page.LeftMargin = 10;
  page.RightMargin = 10;
  page.SetColumns(4);
  // A4 is 210 mm wide; less 10 + 10 mm of margins this leaves 190, and 190 / 4 = 47.5. Positions
  // are multiples of it, written with the local decimal separator.
  EXPECT_DOUBLE_EQ(page.ColumnWidth, 47.5);
  const QString sep = DecimalSeparator();
  EXPECT_EQ(page.ColumnPositions().Lines, QStringList({"0", "47" + sep + "5", "95", "142" + sep + "5"}));
  // Zero columns leave no positions.
  page.SetColumns(0);
  EXPECT_TRUE(page.ColumnPositions().Lines.isEmpty());
  EXPECT_EQ(page.Columns(), 0);
}

TEST(TfrxReportPage, PageCountIgnoresValuesBelowOne) {
  TfrxReportPage page;
  page.SetPageCount(3);
  page.SetPageCount(0);
  page.SetPageCount(-2);
  // Only the first call is taken; 0 and -2 are ignored.
  EXPECT_EQ(page.PageCount(), 3);
}

// Colour and frame are kept on a separate background view with no parent, outside the page's
// object list, and BackPicture returns that view's own picture.
TEST(TfrxReportPage, ColourAndFrameAreTheBackgroundViews) {
  TfrxReportPage page;
  page.SetColor(0x123456);
  page.Frame().Typ = ftTop;
  EXPECT_EQ(page.Background().Color(), 0x123456);
  EXPECT_EQ(page.Background().Frame().Typ, ftTop);
  EXPECT_EQ(&page.BackPicture(), &page.Background().Picture());
  EXPECT_EQ(page.Background().Parent(), nullptr);
  EXPECT_EQ(page.ObjectCount(), 0);  // not among the page's objects
}

TEST(TfrxReportPage, FindBandTakesTheFirstBandOfTheClassOrASubclass) {
  TfrxReportPage page;
  page.Add(std::make_unique<TfrxPageHeader>());
  auto* master = page.Add(std::make_unique<TfrxMasterData>());
  page.Add(std::make_unique<TfrxDetailData>());
  // Asking for TfrxDataBand returns the master data band, skipping the page header before it, so a
  // subclass matches; an absent overlay gives null.
  EXPECT_EQ(page.FindBand(TfrxDataBand::StaticClassInfo()), master);
  EXPECT_EQ(page.FindBand(TfrxMasterData::StaticClassInfo()), master);
  EXPECT_EQ(page.FindBand(TfrxOverlay::StaticClassInfo()), nullptr);
}

TEST(TfrxReportPage, AlignChildrenLaysBandsOverThePrintableAreaAndColumns) {
  TfrxReportPage page;
  page.SetDefaults();  // A4, 10 mm margins
  page.SetColumns(2);  // 95 mm each
  // A4 with 10 mm margins leaves 190 × 277 mm of printable area, converted here to pixels.
  const double printableWidth = 190 * fr01cm;
  const double printableHeight = 277 * fr01cm;

  auto* header = static_cast<TfrxBand*>(page.Add(std::make_unique<TfrxPageHeader>()));
  header->SetBounds(5, 0, 10, 20);
  auto* data = static_cast<TfrxBand*>(page.Add(std::make_unique<TfrxMasterData>()));
  data->SetBounds(0, 40, 10, 30);
  auto* vertical = static_cast<TfrxBand*>(page.Add(std::make_unique<TfrxMasterData>()));
  vertical->Vertical = true;
  vertical->SetBounds(0, 100, 50, 10);
  auto* filler = static_cast<TfrxView*>(data->Add(std::make_unique<TfrxPictureView>()));
  filler->Align = TfrxAlign::baClient;
  auto* onPage = static_cast<TfrxView*>(page.Add(std::make_unique<TfrxPictureView>()));
  onPage->SetBounds(0, 0, 100, 10);
  onPage->Align = TfrxAlign::baRight;

  // The vertical band keeps width 50 and stretches from its top at 100 to the printable bottom.
  // The right-aligned picture ends at the printable right edge, so its left is that width less its
  // own 100.
  page.AlignChildren();

  EXPECT_DOUBLE_EQ(header->Width(), printableWidth - 5);  // spans the columns
  EXPECT_DOUBLE_EQ(data->Width(), 95 * fr01cm);           // one column
  EXPECT_DOUBLE_EQ(vertical->Height(), printableHeight - 100);
  EXPECT_DOUBLE_EQ(vertical->Width(), 50);
  EXPECT_DOUBLE_EQ(filler->Width(), 95 * fr01cm);  // the band was sized first
  EXPECT_DOUBLE_EQ(filler->Height(), 30);
  EXPECT_DOUBLE_EQ(onPage->Left(), printableWidth - 100);
  EXPECT_EQ(page.Width(), 794);  // the paper again
  EXPECT_EQ(page.Height(), 1123);
}

// Sets many page properties, a PNG background and two bands, with the title referring to a child
// band, and writes the page into an XML item. It then reads the item into a fresh page. The copy
// must match, the title's child must resolve within the copy, and writing the copy again must give
// the original's text.
TEST(TfrxReportPage, PropertiesAndBandsSurviveTheSerializer) {
  frxRegisterModelClasses();
  TfrxReportPage page;
  page.SetDefaults();
  page.SetOrientation(TPrinterOrientation::poLandscape);
  page.LeftMargin = 12.5;
  page.SetColumns(3);
  page.Bin = 3;
  page.Duplex = TfrxDuplexMode::dmHorizontal;
  page.BackPictureVisible = false;
  page.TitleBeforeHeader = false;
  page.SetColor(0x00FF00);
  page.Frame().Typ = ftLeft | ftBottom;
  page.Frame().SetColor(0x0000FF);
  page.Frame().LeftLine().Color = 0xFF0000;
  page.HGuides().Lines = QStringList{"10", "20"};
  page.OnManualBuild = "PageManualBuild";
  SetTestPng(page.BackPicture(), 3, 2);

  // The child is added first, so it becomes Objects(0) and the title Objects(1).
  auto* child = static_cast<TfrxChild*>(page.Add(std::make_unique<TfrxChild>()));
  child->SetName("Child1");
  auto* title = static_cast<TfrxReportTitle*>(page.Add(std::make_unique<TfrxReportTitle>()));
  title->SetName("ReportTitle1");
  title->SetBounds(0, 0, 700, 40);
  title->SetChild(child);
  title->StartNewPage = true;

  TfrxXMLItem item;
  TfrxXMLSerializer writer;
  writer.WriteRootComponent(&page, true, false, &item);

  TfrxReportPage copy;
  TfrxXMLSerializer reader;
  reader.ReadRootComponent(&copy, &item);
  EXPECT_TRUE(reader.Errors().isEmpty()) << reader.Errors().join("; ").toStdString();

  EXPECT_EQ(copy.Orientation(), TPrinterOrientation::poLandscape);
  EXPECT_EQ(copy.PaperSize(), 9);
  EXPECT_EQ(copy.PaperWidth(), 297);
  EXPECT_EQ(copy.PaperHeight(), 210);
  EXPECT_EQ(copy.LeftMargin, 12.5);
  EXPECT_EQ(copy.Columns(), 3);
  EXPECT_DOUBLE_EQ(copy.ColumnWidth, page.ColumnWidth);
  EXPECT_EQ(copy.ColumnPositions().Lines, page.ColumnPositions().Lines);
  EXPECT_EQ(copy.Bin, 3);
  EXPECT_EQ(copy.Duplex, TfrxDuplexMode::dmHorizontal);
  EXPECT_FALSE(copy.BackPictureVisible);
  EXPECT_FALSE(copy.TitleBeforeHeader);
  EXPECT_EQ(copy.Color(), 0x00FF00);
  EXPECT_TRUE(copy.Frame() == page.Frame());
  EXPECT_EQ(copy.HGuides().Lines, page.HGuides().Lines);
  EXPECT_EQ(copy.OnManualBuild, "PageManualBuild");
  ASSERT_TRUE(copy.BackPicture().HasGraphic());
  EXPECT_EQ(copy.BackPicture().Graphic()->ClassName(), "TPngImage");
  EXPECT_EQ(copy.BackPicture().Graphic()->Data(), page.BackPicture().Graphic()->Data());
  EXPECT_EQ(copy.Width(), page.Width());

  ASSERT_EQ(copy.ObjectCount(), 2);
  auto* copiedTitle = dynamic_cast<TfrxReportTitle*>(copy.Objects(1));
  ASSERT_NE(copiedTitle, nullptr);
  EXPECT_TRUE(copiedTitle->StartNewPage);
  EXPECT_EQ(copiedTitle->Width(), 700);
  EXPECT_EQ(copiedTitle->Child(), copy.Objects(0));  // the reference points into the copy

  // Written again, the copy gives the same text.
  TfrxXMLSerializer again;
  EXPECT_EQ(again.ObjToXML(&copy), TfrxXMLSerializer().ObjToXML(&page));
}

TEST(TfrxReportPage, PaperSizeIsAlwaysWrittenSoThatCustomSizesRoundTrip) {
  // Reading PaperWidth makes the size custom; only the stored number turns
  // it back into a standard one.
  TfrxReportPage page;
  const QString text = TfrxXMLSerializer().ObjToXML(&page);
  EXPECT_TRUE(text.contains(QStringLiteral(" PaperSize=\"9\""))) << text.toStdString();
  TfrxReportPage copy;
  TfrxXMLSerializer().XMLToObj(text, &copy);
  EXPECT_EQ(copy.PaperSize(), 9);
}

// SetPage links the page back to the subreport; the page outlives the subreport, which is
// destroyed at the end of the inner block.
TEST(TfrxReportPage, SubreportAndItsPageReferToEachOther) {
  auto page = std::make_unique<TfrxReportPage>();
  {
    TfrxSubreport subreport;
    subreport.SetPage(page.get());
    EXPECT_EQ(page->SubReport(), &subreport);
    EXPECT_TRUE(page->IsSubReport());
  }
  // The sub-report is gone: the page no longer refers to it.
  EXPECT_FALSE(page->IsSubReport());
}

}  // namespace
