/*
 * Tests the dot-matrix page, memo, line and command objects. They cover the published properties
 * and their defaults, and how positions and page sizes snap to a character grid of 9.6 by 17
 * pixels. They also check how the printer font style maps to the screen font and passes from page
 * to objects, and how objects round-trip through XML and difference texts. A framed memo is drawn
 * into an image to check pixel bounds. Each test builds its objects directly and compares them
 * with literal expected values.
 */
#include "objects/dot_matrix.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>

#include "drawn_image.h"
#include "objects/bands.h"
#include "platform/canvas_test_fonts.h"
#include "platform/painter_canvas.h"
#include "view_test_support.h"

namespace {

using namespace view_test;

class DotMatrixTest : public ::testing::Test {
 protected:
  // Registration runs before every test, so no test relies on another having run first.
  void SetUp() override { RegisterClasses(); }
};

TEST_F(DotMatrixTest, PublishedPropertiesInTheirOrder) {
  // Each check compares the names the first class publishes beyond the second class with a fixed
  // list, so order counts as well as membership.
  EXPECT_EQ(OwnPropertyNames(TfrxDMPPage::StaticClassInfo(), TfrxReportPage::StaticClassInfo()),
            QStringList({"FontStyle"}));
  EXPECT_EQ(OwnPropertyNames(TfrxDMPMemoView::StaticClassInfo(), TfrxView::StaticClassInfo()),
            QStringList({"StretchMode",
                         "FontStyle",
                         "TruncOutboundText",
                         "AutoWidth",
                         "AllowExpressions",
                         "DataField",
                         "DataSet",
                         "DataSetName",
                         "DisplayFormat",
                         "ExpressionDelimiters",
                         "FlowTo",
                         "Frame",
                         "HAlign",
                         "HideZeros",
                         "Memo",
                         "ParentFont",
                         "RTLReading",
                         "SuppressRepeated",
                         "WordWrap",
                         "VAlign"}));
  EXPECT_EQ(OwnPropertyNames(TfrxDMPLineView::StaticClassInfo(), TfrxCustomLineView::StaticClassInfo()),
            QStringList({"FontStyle", "ParentFont"}));
  EXPECT_EQ(OwnPropertyNames(TfrxDMPCommand::StaticClassInfo(), TfrxView::StaticClassInfo()), QStringList({"Command"}));
}

TEST_F(DotMatrixTest, NewObjectsAndWhatTheyWrite) {
  TfrxDMPMemoView memo;
  EXPECT_EQ(memo.Font().Name, "Courier New");
  EXPECT_EQ(memo.Font().Size(), 12);
  EXPECT_TRUE(memo.ParentFont());
  EXPECT_EQ(memo.CharSpacing, 0);
  EXPECT_EQ(memo.LineSpacing, 1);
  EXPECT_EQ(memo.GapX, 0);
  EXPECT_EQ(memo.GapY, 0);
  // A new memo must not carry the csDefaultDiff bit.
  EXPECT_EQ(memo.frComponentStyle & csDefaultDiff, 0);
  // FontStyle is stored only with an own font.
  EXPECT_EQ(Attributes(memo), R"( Left="0" Top="0" Width="0" Height="0" Text="")");
  // The line and command write only their geometry while nothing is set, and the memo adds only
  // its empty text.
  EXPECT_EQ(Attributes(TfrxDMPLineView()), R"( Left="0" Top="0" Width="0" Height="0")");
  EXPECT_EQ(Attributes(TfrxDMPCommand()), R"( Left="0" Top="0" Width="0" Height="0")");

  TfrxDMPPage page;
  EXPECT_EQ(page.Font().Name, "Courier New");
  EXPECT_EQ(page.Font().Size(), 12);
  // Unlike the memo, the page writes FontStyle even at its default of 0.
  EXPECT_TRUE(Attributes(page).endsWith(R"( FontStyle="0")"));

  // The descriptions are compared exactly as the literal strings. The second one is built with
  // fromUtf8 because it has a non-ASCII character.
  EXPECT_EQ(memo.GetDescription(), "Texto para Matricial");
  EXPECT_EQ(TfrxDMPLineView().GetDescription(), QString::fromUtf8("Línea para Matricial"));
  EXPECT_EQ(TfrxDMPCommand().GetDescription(), "Objeto de comando para Matricial");
}

// Text sits on whole cells (9.6 x 17 pixels), lines run through the middle
// of cells.
TEST_F(DotMatrixTest, PositionsAndSizesSnapToTheCharacterGrid) {
  // A setter of the geometry and the getter of the same value.
  struct TEdge {
    void (TfrxComponent::*Set)(double);
    double (TfrxComponent::*Get)() const;
  };
  // Each pair lets one table drive any edge through the same setter-then-getter step.
  const TEdge Left{&TfrxComponent::SetLeft, &TfrxComponent::Left};
  const TEdge Top{&TfrxComponent::SetTop, &TfrxComponent::Top};
  const TEdge Width{&TfrxComponent::SetWidth, &TfrxComponent::Width};
  const TEdge Height{&TfrxComponent::SetHeight, &TfrxComponent::Height};
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TfrxView>()> Create;
    TfrxAlign Align;
    TEdge Edge;
    double Value;
    double Expected;
  };
  auto memo = [] { return std::make_unique<TfrxDMPMemoView>(); };
  auto line = [] { return std::make_unique<TfrxDMPLineView>(); };
  auto command = [] { return std::make_unique<TfrxDMPCommand>(); };
  const TfrxAlign none = TfrxAlign::baNone;
  // Worked numbers: memo left 100 / 9.6 = 10.4 cells, so 10 cells = 96; 105 gives 10.9, so 11
  // cells = 105.6, but with baRight it is cut down to 10. Height 25.5 / 17 = 1.5 rounds to even 2
  // (34), and 8.5 / 17 = 0.5 rounds to 0. A line top of 20 or 30 lies in row 17..34 and lands on
  // its middle, 25.5. Line width 14.5 / 9.6 = 1.51 rounds to 2 cells (19.2). Command top 9 / 17 =
  // 0.53 rounds to 1 row (17).
  const Case cases[] = {
      {"memo left", memo, none, Left, 100, 96},
      {"memo left to the nearest cell", memo, none, Left, 105, 105.6},
      {"memo left aligned right is cut down", memo, TfrxAlign::baRight, Left, 105, 96},
      {"memo top", memo, none, Top, 25, 17},
      {"memo top up", memo, none, Top, 26, 34},
      {"memo width", memo, none, Width, 50, 48},
      {"memo height, half a cell to even", memo, none, Height, 25.5, 34},
      {"memo height, half a cell to even down", memo, none, Height, 8.5, 0},
      {"line top in the middle of its row", line, none, Top, 20, 25.5},
      {"line top stays in its row", line, none, Top, 30, 25.5},
      {"line left in the middle of its cell", line, none, Left, 15, 14.4},
      {"line left aligned right", line, TfrxAlign::baRight, Left, 15, 14.4},
      {"line left aligned right rounds", line, TfrxAlign::baRight, Left, 10, 4.8},
      {"negative line left", line, none, Left, -15, -14.4},
      {"line width", line, none, Width, 14.5, 19.2},
      {"line width aligned to the width is cut down", line, TfrxAlign::baWidth, Width, 14.5, 9.6},
      {"line height is free", line, none, Height, 13.3, 13.3},
      {"command left", command, none, Left, 14, 9.6},
      {"command top", command, none, Top, 9, 17},
      {"command width is free", command, none, Width, 13.3, 13.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh view per case keeps an earlier case's alignment or geometry from leaking into the
    // next.
    const auto view = c.Create();
    view->Align = c.Align;
    ((*view).*c.Edge.Set)(c.Value);
    // The tolerance absorbs floating error from multiplying cell counts by 9.6.
    EXPECT_NEAR(((*view).*c.Edge.Get)(), c.Expected, 1e-9);
  }
}

TEST_F(DotMatrixTest, SnappedGeometryReadsBackUnchanged) {
  TfrxDMPMemoView memo;
  // The bounds are snapped on set. Writing them out and reading them back must snap to the same
  // values, not drift by another cell.
  memo.SetBounds(100, 40, 333, 60);
  TfrxDMPMemoView read;
  ApplyAttributes(read, Attributes(memo));
  EXPECT_EQ(read.Left(), memo.Left());
  EXPECT_EQ(read.Top(), memo.Top());
  EXPECT_EQ(read.Width(), memo.Width());
  EXPECT_EQ(read.Height(), memo.Height());
}

TEST_F(DotMatrixTest, NewPageHasWholeCellsAndMarginsOfOneCell) {
  TfrxDMPPage page;
  page.SetDefaults();
  EXPECT_EQ(page.PaperSize(), 9);
  // Defaults cut the 210 mm paper down to 82 whole columns, where the paper setters below would
  // round it to 83.
  EXPECT_NEAR(page.PaperWidth() * fr01cm / fr1CharX, 82, 1e-6);
  EXPECT_NEAR(page.PaperHeight() * fr01cm / fr1CharY, 66, 1e-6);
  EXPECT_NEAR(page.LeftMargin * fr01cm, fr1CharX, 1e-9);
  EXPECT_NEAR(page.RightMargin * fr01cm, fr1CharX, 1e-9);
  EXPECT_NEAR(page.TopMargin * fr01cm, fr1CharY, 1e-9);
  EXPECT_NEAR(page.BottomMargin * fr01cm, fr1CharY, 1e-9);
  // Page width in pixels is the paper width converted and rounded, so it matches the snapped paper
  // exactly.
  EXPECT_EQ(page.Width(), std::nearbyint(page.PaperWidth() * fr01cm));
}

// A page read back keeps the paper it was stored with, on the cells it had,
// whether they were cut down (defaults) or rounded (paper setters).
TEST_F(DotMatrixTest, StoredPageReadsBackOnTheSameCells) {
  struct Case {
    const char* Name;
    std::function<void(TfrxDMPPage&)> Set;
  };
  // The second case sets landscape after the defaults, so the stored orientation must survive
  // reading along with the swapped sizes.
  const Case cases[] = {
      {"defaults", [](auto& p) { p.SetDefaults(); }},
      {"defaults, landscape", [](auto& p) { p.SetDefaults(), p.SetOrientation(TPrinterOrientation::poLandscape); }},
      {"paper size", [](auto& p) { p.SetPaperSize(11); }},
      {"custom width", [](auto& p) { p.SetPaperWidth(100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrxDMPPage page;
    c.Set(page);
    TfrxXMLItem item;
    // The same write and read pair is used for pages below. Reading into a new page checks that no
    // setter re-rounds the stored paper onto different cells.
    TfrxXMLSerializer().WriteRootComponent(&page, true, false, &item);
    TfrxDMPPage read;
    TfrxXMLSerializer().ReadRootComponent(&read, &item);
    EXPECT_EQ(read.PaperSize(), page.PaperSize());
    EXPECT_DOUBLE_EQ(read.PaperWidth(), page.PaperWidth());
    EXPECT_DOUBLE_EQ(read.PaperHeight(), page.PaperHeight());
    EXPECT_EQ(read.Width(), page.Width());
    EXPECT_EQ(read.Height(), page.Height());
    EXPECT_EQ(read.Orientation(), page.Orientation());
  }
}

TEST_F(DotMatrixTest, PaperSettersRoundToTheNearestCell) {
  struct Case {
    const char* Name;
    std::function<void(TfrxDMPPage&)> Set;
    int Size;
    double Columns;
    double Rows;
  };
  const Case cases[] = {
      // 210 mm is 82.68 cells, 297 mm 66.03 rows.
      {"standard size", [](auto& p) { p.SetPaperSize(9); }, 9, 83, 66},
      {"width", [](auto& p) { p.SetPaperWidth(100); }, 256, 39, 66},
      {"height", [](auto& p) { p.SetPaperHeight(100); }, 256, 83, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrxDMPPage page;
    c.Set(page);
    EXPECT_EQ(page.PaperSize(), c.Size);
    EXPECT_NEAR(page.PaperWidth() * fr01cm / fr1CharX, c.Columns, 1e-6);
    EXPECT_NEAR(page.PaperHeight() * fr01cm / fr1CharY, c.Rows, 1e-6);
    EXPECT_EQ(page.Height(), std::nearbyint(page.PaperHeight() * fr01cm));
  }
}

TEST_F(DotMatrixTest, FontStyleMakesTheFixedScreenFont) {
  TfrxDMPMemoView memo;
  // Setting a style clears ParentFont. The screen font keeps Courier New and takes only the bits
  // it can show, so condensed drops out here and wide below.
  memo.SetFontStyle(fsxBold | fsxCondensed);
  EXPECT_FALSE(memo.ParentFont());
  EXPECT_EQ(memo.Font().Name, "Courier New");
  EXPECT_EQ(memo.Font().Style, fsBold);
  memo.SetFontStyle(fsxItalic | fsxUnderline | fsxWide);
  EXPECT_EQ(memo.Font().Style, fsItalic | fsUnderline);
  // The stored FontStyle keeps every printer flag, while Font.Style keeps only the screen bits.
  EXPECT_EQ(Attributes(memo), R"( Left="0" Top="0" Width="0" Height="0" FontStyle="70" ParentFont="False" Text="")");

  TfrxDMPMemoView read;
  ApplyAttributes(read, Attributes(memo));
  // Reading the attribute restores the full printer flags and rebuilds the same screen style from
  // them.
  EXPECT_EQ(read.FontStyle(), fsxItalic | fsxUnderline | fsxWide);
  EXPECT_EQ(read.Font().Style, fsItalic | fsUnderline);
  EXPECT_FALSE(read.ParentFont());

  TfrxDMPLineView line;
  line.SetFontStyle(fsx12cpi);
  // A line view stores FontStyle and ParentFont the same way as a memo, though it has no text.
  EXPECT_EQ(Attributes(line), R"( Left="0" Top="0" Width="0" Height="0" FontStyle="128" ParentFont="False")");
}

TEST_F(DotMatrixTest, PageStylePassesToObjectsThatTakeTheParentFont) {
  TfrxDMPPage page;
  auto* band = page.Add(std::make_unique<TfrxMasterData>());
  auto* inherits = static_cast<TfrxDMPMemoView*>(band->Add(std::make_unique<TfrxDMPMemoView>()));
  auto* own = static_cast<TfrxDMPMemoView*>(band->Add(std::make_unique<TfrxDMPMemoView>()));
  auto* line = static_cast<TfrxDMPLineView*>(band->Add(std::make_unique<TfrxDMPLineView>()));
  own->SetFontStyle(fsxItalic);

  // A page style reaches every child that still takes the parent font, including the line. The
  // memo with its own style keeps it.
  page.SetFontStyle(fsxBold | fsx15cpi);
  EXPECT_EQ(page.Font().Style, fsBold);
  EXPECT_EQ(inherits->FontStyle(), fsxBold | fsx15cpi);
  EXPECT_EQ(inherits->Font().Style, fsBold);
  EXPECT_EQ(inherits->Font().Name, "Courier New");
  EXPECT_TRUE(inherits->ParentFont());
  EXPECT_EQ(line->FontStyle(), fsxBold | fsx15cpi);
  EXPECT_EQ(own->FontStyle(), fsxItalic);
  EXPECT_EQ(own->Font().Style, fsItalic);

  // Switching back to the parent font replaces the own style with the page's, both the printer
  // flags and the screen style.
  own->SetParentFont(true);
  EXPECT_EQ(own->FontStyle(), fsxBold | fsx15cpi);
  EXPECT_EQ(own->Font().Style, fsBold);
}

TEST_F(DotMatrixTest, ObjectsReadOntoAPageTakeItsStyle) {
  TfrxDMPPage page;
  page.SetFontStyle(fsxUnderline);
  auto* band = page.Add(std::make_unique<TfrxMasterData>());
  band->SetName("Band1");
  auto* memo = band->Add(std::make_unique<TfrxDMPMemoView>());
  memo->SetName("Memo1");
  auto* own = static_cast<TfrxDMPMemoView*>(band->Add(std::make_unique<TfrxDMPMemoView>()));
  own->SetName("Memo2");
  own->SetFontStyle(fsxSubScript);
  auto* command = static_cast<TfrxDMPCommand*>(band->Add(std::make_unique<TfrxDMPCommand>()));
  command->SetName("Command1");
  command->Command = "#27#64";

  TfrxXMLItem item;
  TfrxXMLSerializer().WriteRootComponent(&page, true, false, &item);
  TfrxDMPPage copy;
  // After reading, an object without its own style picks up the page's underline. Memo2 keeps
  // subscript, and the command string comes back unchanged.
  TfrxXMLSerializer().ReadRootComponent(&copy, &item);
  EXPECT_EQ(copy.FontStyle(), fsxUnderline);
  auto* readMemo = dynamic_cast<TfrxDMPMemoView*>(copy.FindObject("Memo1"));
  // ASSERT stops the test before a null dereference if Memo1 was not read back as a memo.
  ASSERT_NE(readMemo, nullptr);
  EXPECT_EQ(readMemo->FontStyle(), fsxUnderline);
  EXPECT_EQ(readMemo->Font().Style, fsUnderline);
  EXPECT_EQ(static_cast<TfrxDMPMemoView*>(copy.FindObject("Memo2"))->FontStyle(), fsxSubScript);
  EXPECT_EQ(static_cast<TfrxDMPCommand*>(copy.FindObject("Command1"))->Command, "#27#64");
}

TEST_F(DotMatrixTest, DifferenceTextsAddTheirOwnSettings) {
  TfrxDMPMemoView memoSource;
  TfrxDMPMemoView memo;
  // Even an unchanged memo writes its text, as u.
  EXPECT_EQ(memo.Diff(&memoSource), R"( u="")");
  memo.SetFontStyle(fsxBold | fsx15cpi);
  memo.SetText("x");
  // Diff writes ParentFont as 0 where Attributes writes False, and it lists Font.Style before the
  // memo's own FontStyle.
  EXPECT_EQ(memo.Diff(&memoSource), R"( Font.Style="1" ParentFont="0" u="x" FontStyle="257")");

  TfrxDMPLineView lineSource;
  TfrxDMPLineView line;
  line.SetFontStyle(fsxWide);
  EXPECT_EQ(line.Diff(&lineSource), R"( ParentFont="0" FontStyle="64")");

  TfrxDMPCommand commandSource;
  TfrxDMPCommand command;
  // An unchanged command writes nothing. Its Command text is escaped, so the quote becomes &#34;.
  EXPECT_EQ(command.Diff(&commandSource), "");
  command.Command = "1B\"40";
  EXPECT_EQ(command.Diff(&commandSource), R"( Command="1B&#34;40")");
}

// The frame goes round the memo's cells widened by half a cell, so that the
// frames of adjacent memos meet on one line; the fill stays on the cells.
TEST_F(DotMatrixTest, FrameIsDrawnHalfACellOutside) {
  TfrxDMPMemoView memo;
  memo.SetBounds(2 * fr1CharX, 2 * fr1CharY, 3 * fr1CharX, fr1CharY);  // 19.2, 34, 28.8 x 17
  memo.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
  memo.Frame().SetColor(0x0000FF);  // red
  memo.SetColor(0xFF0000);          // blue
  // The white background makes the red frame and blue fill the only coloured pixels BoundsOf
  // finds.
  TDrawn drawn{QImage(60, 80, QImage::Format_ARGB32)};
  drawn.Image.fill(0xFFFFFFFF);
  {
    QPainter painter(&drawn.Image);
    TPainterCanvas canvas(painter, false);
    // Draw is inside its own scope so the painter finishes before the image is inspected.
    memo.Draw(canvas, 1, 1, 0, 0);
  }
  // Frame: round(19.2 - 4.8) = 14, round(34 - 8.5) = 26 (halves to even),
  // round(48 + 4.8) = 53, round(51 + 8.5) = 60; fill: the cells, 19 to 48
  // and 34 to 51, right and bottom edges excluded.
  EXPECT_EQ(drawn.BoundsOf(0xFFFF0000), QRect(QPoint(14, 26), QPoint(53, 60)));
  // The fill is inset to the cells, with right and bottom edges excluded from the QRect corners.
  EXPECT_EQ(drawn.BoundsOf(0xFF0000FF), QRect(QPoint(19, 34), QPoint(47, 50)));
}

TEST_F(DotMatrixTest, CalculatedSizesAreWholeCells) {
  // Text measuring needs the test fonts loaded.
  EnsureFontDatabase();
  TfrxDMPMemoView memo;
  memo.SetBounds(0, 0, 20 * fr1CharX, fr1CharY);
  memo.SetText("uno dos tres\r\ncuatro");
  const double height = memo.CalcHeight(), width = memo.CalcWidth();
  // Two text lines give exactly two rows. The width must be a whole number of cells, within one
  // cell of the 12 characters of the longest line.
  EXPECT_DOUBLE_EQ(height, 2 * fr1CharY);
  EXPECT_DOUBLE_EQ(width, std::nearbyint(width / fr1CharX) * fr1CharX);
  EXPECT_NEAR(width, 12 * fr1CharX, fr1CharX);
}

}  // namespace
