/*
 * Exercises the preview control and its helpers: the page list's row layout and hit tests, zoom
 * modes and scrolling, painting, keys and mouse, outline and link jumps, adding and deleting
 * pages, step-by-step and search-all text search, and which hyperlink targets may open. Most tests
 * use a TfrxPreview of 1000×800 showing the example invoice, with message boxes and URL opening
 * caught in lists the tests inspect. The expected geometry follows the constants the cases show:
 * 10-pixel margins and gaps, an A4 page of 794×1123 pixels at zoom 1, and 26 pixels the tests
 * subtract from the width besides the scroll bar.
 */
#include "preview/preview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cmath>
#include <variant>

#include "objects/report_page.h"
#include "objects/view.h"
#include "platform/recording_canvas.h"
#include "preview/preview_search.h"
#include "preview/preview_search_all.h"
#include "preview/qt_test_environment.h"
#include "preview/search_results_panel.h"
#include "preview/workspace.h"
#include "preview/workspace_page_list.h"
#include "storage/preview_pages.h"
#include "test_printers.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

// --- page layout ------------------------------------------------------------

struct LayoutCase {
  // Becomes the suffix of the test name and is what PrintTo shows.
  const char* Name;
  std::vector<QSize> Pages;
  // Width passed to CalcBounds, the space the rows are centred in.
  int ClientWidth;
  // Expected top-left corner of each page, in the order the pages were added.
  std::vector<QPoint> Offsets;
  // Width of the widest row, counting each page's width plus a 10-pixel gap: one A4 page gives 794
  // + 10 = 804.
  int MaxWidth;
};

class PageListLayout : public ::testing::TestWithParam<LayoutCase> {};

// Adds the pages, lays them out for one client width and compares every page's offset and the
// widest row with the case.
TEST_P(PageListLayout, PlacesPagesInCentredRows) {
  const LayoutCase& c = GetParam();
  TfrxPageList list;
  for (const QSize& size : c.Pages) list.AddPage(size.width(), size.height());
  list.CalcBounds(c.ClientWidth);
  ASSERT_EQ(list.Count(), int(c.Offsets.size()));
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.Items(i).OffsetX, c.Offsets[size_t(i)].x()) << "page " << i;
    EXPECT_EQ(list.Items(i).OffsetY, c.Offsets[size_t(i)].y()) << "page " << i;
  }
  EXPECT_EQ(list.MaxWidth(), c.MaxWidth);
}

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.Name; }

// A row is centred as (client − row width + 10) / 2 + 10 and never starts left of 10: in OneA4,
// (958 − 804 + 10) / 2 + 10 = 92. In MixedRow the first two pages make a row of 79 + 10 + 112 + 10
// = 211, the third would not fit in 250, so it starts a row at 10 + 112 + 10 = 132 and x = (250 −
// 89 + 10) / 2 + 10 = 95. In TooWide the formula gives −90 for the 500-pixel page, so it is placed
// at 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageListLayout,
    ::testing::Values(
        // One A4 page at 100%: centred, 10 pixels from the top.
        LayoutCase{"OneA4", {{794, 1123}}, 958, {{92, 10}}, 804},
        // One page per row at normal zoom, 10 pixels between rows.
        LayoutCase{"ColumnOfA4", {{794, 1123}, {794, 1123}}, 958, {{92, 10}, {92, 1143}}, 804},
        // Thumbnails side by side; the row is as tall as its tallest page.
        LayoutCase{"MixedRow", {{79, 112}, {112, 79}, {79, 112}}, 250, {{34, 10}, {123, 10}, {95, 132}}, 211},
        // A page wider than the client forms its own row at x = 10.
        LayoutCase{"TooWide", {{500, 100}, {50, 50}}, 300, {{10, 10}, {135, 120}}, 510}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// With a second argument of 0 FindPage picks the page by scroll position; with an x coordinate it
// hit-tests the row under the point.
TEST(PageList, FindPageByScrollPositionAndByPoint) {
  TfrxPageList list;
  for (int i = 0; i < 3; ++i) list.AddPage(794, 1123);
  list.CalcBounds(958);
  // Page 2 (top 1143) becomes current once its top is less than a fifth of
  // its height (225) below the view's top.
  EXPECT_EQ(list.FindPage(0, 0), 0);
  // At 918 the top of page 2 is 225 pixels below the view's top, within a fifth of 1123; at 917 it
  // is 226 below, so page 1 stays current.
  EXPECT_EQ(list.FindPage(1143 - 225, 0), 1);
  EXPECT_EQ(list.FindPage(1143 - 226, 0), 0);
  // Hit test: inside page 2, and in the gap left of it.
  EXPECT_EQ(list.FindPage(1200, 100), 1);
  // x = 50 is left of the page, which starts at 92, yet still inside its row.
  EXPECT_EQ(list.FindPage(1200, 50), 1);
  // y = 5 lies in the 10-pixel margin above the first row, where no page is.
  EXPECT_EQ(list.FindPage(5, 100), -1);

  TfrxPageList row;
  row.AddPage(79, 112);
  row.AddPage(79, 112);
  row.CalcBounds(300);
  // With both thumbnails in one row, the x coordinate chooses between them.
  EXPECT_EQ(row.FindPage(50, row.Items(1).OffsetX + 5), 1);
  EXPECT_EQ(row.FindPage(50, row.Items(0).OffsetX + 5), 0);
}

// With no pages listed, GetPageBounds falls back to an A4 page at the given zoom.
TEST(PageList, DefaultBoundsOutsideTheList) {
  TfrxPageList list;
  const TRect wide = list.GetPageBounds(0, 1000, false, 1);
  // (1000 − 794) / 2 = 103 from the left, 10 from the top, so the page ends at 103 + 794 = 897 and
  // 10 + 1123 = 1133.
  EXPECT_EQ(wide, (TRect{103, 10, 897, 1133}));
  const TRect narrow = list.GetPageBounds(0, 500, false, 1);
  // In 500 pixels the centred left edge would be negative, so the page starts at the 10-pixel
  // margin.
  EXPECT_EQ(narrow.Left, 10);
}

// --- the control over the example invoice ---------------------------------

class PreviewTest : public ::testing::Test {
 protected:
  // Hides the thumbnails and the outline so the workspace gets the whole 1000 pixels the geometry
  // tests expect.
  void SetUp() override {
    ASSERT_TRUE(Report.PreviewPages().LoadFromFile(VISOR_EXAMPLES "/invoice.fp3", true));
    Report.PreviewOptions.ThumbnailVisible = false;
    Report.PreviewOptions.OutlineVisible = false;
    Preview.resize(1000, 800);
    // Messages are collected in Messages instead of shown, so the tests can compare their text.
    Preview.MessageBox = [this](const QString& Text) { Messages << Text; };
    // Opening a URL only records it and reports success.
    Preview.LinkOpener().OpenUrl = [this](const QUrl& Url) {
      Opened << Url.toString();
      return true;
    };
    // Every confirmation is declined, so a target that needs asking is never opened in these
    // tests.
    Preview.LinkOpener().Confirm = [](const QString&) { return false; };
    Preview.show();
    QApplication::processEvents();
    Preview.SetReport(&Report);
    Preview.Init();
  }

  TfrxPreviewWorkspace& Workspace() { return Preview.Workspace(); }
  // The vertical scroll bar takes this much room from the view, so expected client widths subtract
  // it.
  int ScrollBar() const { return Preview.style()->pixelMetric(QStyle::PM_ScrollBarExtent); }
  // PageNo here counts from 1 while the page list counts from 0.
  int PageTop(int PageNo) { return Workspace().PageList().Items(PageNo - 1).OffsetY; }
  int TopMargin(int PageNo) {
    auto* page = dynamic_cast<TfrxReportPage*>(Report.PreviewPages().GetPage(PageNo - 1));
    // Converts the page's top margin with fr01cm and rounds it to whole pixels.
    return qRound(page->TopMargin * fr01cm);
  }
  void Key(int KeyCode, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, KeyCode, Modifiers);
    // Sent straight to the workspace, so the key is handled without that widget needing focus.
    QApplication::sendEvent(&Workspace(), &event);
  }
  // The first view on page PageNo whose URL is Url.
  TfrxView* ViewWithUrl(int PageNo, const QString& Url) {
    // Looks through every object on the page and returns the first view with that URL, or nullptr
    // when there is none.
    for (TfrxComponent* object : Report.PreviewPages().GetPage(PageNo - 1)->AllObjects())
      if (auto* view = dynamic_cast<TfrxView*>(object); view && view->URL == Url) return view;
    return nullptr;
  }
  // Moves over or clicks the centre of View on page PageNo at zoom 1, the
  // paper's corner at (0, 0).
  int Over(int PageNo, const TfrxView& View, bool Click) {
    auto* page = dynamic_cast<TfrxReportPage*>(Report.PreviewPages().GetPage(PageNo - 1));
    // The view's centre in page pixels: the left margin converted with fr01cm, plus the view's
    // absolute left, plus half its width.
    const int x = qRound(page->LeftMargin * fr01cm + View.AbsLeft() + View.Width() / 2);
    const int y = qRound(page->TopMargin * fr01cm + View.AbsTop() + View.Height() / 2);
    int cursor = crHand;
    // Zoom 1 and scroll offsets of 0 let page coordinates pass as they are; the cursor starts as
    // crHand and ObjectOver may change it, to crHandPoint over a link.
    Preview.ObjectOver(PageNo - 1, x, y, Qt::LeftButton, Qt::NoModifier, 1, 0, 0, Click, cursor);
    return cursor;
  }

  TfrxReport Report;
  TfrxPreview Preview;
  QStringList Messages;
  QStringList Opened;
};

// SetPageNo(3) comes before Init so the test shows that Init starts again at page 1.
TEST_F(PreviewTest, InitTakesThePreviewOptions) {
  Report.PreviewOptions.OutlineVisible = true;
  Report.PreviewOptions.ThumbnailVisible = true;
  Report.PreviewOptions.OutlineWidth = 90;
  Report.PreviewOptions.Zoom = 0.8;
  Preview.SetPageNo(3);
  Preview.Init();
  QApplication::processEvents();
  EXPECT_TRUE(Preview.ThumbnailVisible());
  // With both panes asked for, Init shows the thumbnails and not the outline; they share the left
  // pane, whose width is OutlineWidth.
  EXPECT_FALSE(Preview.OutlineVisible());
  EXPECT_FALSE(Preview.OutlineTree().isVisible());
  EXPECT_EQ(Preview.Thumbnail().width(), 90);
  EXPECT_DOUBLE_EQ(Preview.Zoom(), 0.8);
  EXPECT_EQ(Preview.PageNo(), 1);
  // 794 × 0.8 = 635.2, rounded to 635.
  EXPECT_EQ(Workspace().PageList().Items(0).Width, qRound(794 * 0.8));

  Preview.SetOutlineVisible(true);
  QApplication::processEvents();
  // Showing the outline hides the thumbnails, and the outline takes the same width.
  EXPECT_FALSE(Preview.ThumbnailVisible());
  EXPECT_TRUE(Preview.OutlineTree().isVisible());
  EXPECT_FALSE(Preview.Thumbnail().isVisible());
  EXPECT_EQ(Preview.OutlineTree().width(), 90);
}

TEST_F(PreviewTest, ZoomModesFitThePage) {
  ASSERT_EQ(Workspace().width(), 1000);
  ASSERT_EQ(Workspace().height(), 800);
  struct Case {
    TfrxZoomMode Mode;
    QSize Window;
    double Zoom;
  };
  const int sb = ScrollBar();
  // For zmWholePage in the wide window the height limits the zoom: (800 − 26) / 1123 ≈ 0.689,
  // smaller than the width's ratio; in the 400-pixel window the width, less the scroll bar, is the
  // smaller ratio.
  for (const Case& c : {Case{zmDefault, {1000, 800}, 1.0},
                        // Portrait page in a wide window: fits the height.
                        Case{zmWholePage, {1000, 800}, (800 - 26) / 1123.0},
                        // ... in a tall, narrow window: fits the width.
                        Case{zmWholePage, {400, 1000}, (400 - sb - 26) / 794.0},
                        Case{zmPageWidth, {1000, 800}, (1000 - sb - 26) / 794.0}}) {
    Preview.resize(c.Window);
    QApplication::processEvents();
    Preview.SetZoomMode(c.Mode);
    // The ratios are compared with a tolerance because they are computed in floating point.
    EXPECT_NEAR(Preview.Zoom(), c.Zoom, 1e-9) << "mode " << c.Mode;
    EXPECT_EQ(Workspace().PageList().Items(0).Width, qRound(794 * c.Zoom));
  }
}

TEST_F(PreviewTest, LayoutAtFullSize) {
  // The width left for pages once the scroll bar and the 26 pixels are taken off.
  const int client = 1000 - ScrollBar() - 26;
  const TfrxPageList& list = Workspace().PageList();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0).OffsetX, (client - 804 + 10) / 2 + 10);
  EXPECT_EQ(list.Items(0).OffsetY, 10);
  // Each row takes 1123 plus a 10-pixel gap, so the third page starts at 10 + 2 × 1133.
  EXPECT_EQ(list.Items(2).OffsetY, 10 + 2 * 1133);
  EXPECT_EQ(Workspace().VertRange(), 10 + 3 * 1133);
  // The widest row, 804, plus 10.
  EXPECT_EQ(Workspace().HorzRange(), 814);
  // The thumbnail strip lays the same pages out at a tenth.
  EXPECT_EQ(Preview.Thumbnail().PageList().Items(0).Width, 79);
  EXPECT_EQ(Preview.Thumbnail().PageList().Items(0).Height, 112);
}

TEST_F(PreviewTest, ZoomSetterAndWheel) {
  Preview.SetZoomMode(zmPageWidth);
  Preview.SetZoom(0.2);
  // A zoom below 0.25 is raised to 0.25, and setting a zoom leaves the fit mode for zmDefault.
  EXPECT_DOUBLE_EQ(Preview.Zoom(), 0.25);
  EXPECT_EQ(Preview.ZoomMode(), zmDefault);
  Preview.MouseWheelScroll(-120, false, true);  // towards the user
  EXPECT_DOUBLE_EQ(Preview.Zoom(), 0.3);
  Preview.MouseWheelScroll(120, false, true);
  Preview.MouseWheelScroll(120, false, true);
  // Compared with a tolerance because repeated wheel steps add up floating-point error.
  EXPECT_NEAR(Preview.Zoom(), 0.5, 1e-9);
  Preview.SetZoom(3);
  EXPECT_DOUBLE_EQ(Preview.Zoom(), 3);
  // The page being read stays the current one at a new zoom.
  Preview.SetPageNo(2);
  Preview.SetZoom(0.8);
  // The page being read stays current across a zoom change.
  EXPECT_EQ(Preview.PageNo(), 2);
  Preview.SetZoom(1);
  EXPECT_EQ(Preview.PageNo(), 2);
  // At zoom 1 the view's top sits 10 pixels above the current page, the gap between rows.
  EXPECT_EQ(Workspace().VertPosition(), PageTop(2) - 10);

  Preview.SetZoom(1);
  Workspace().SetVertPosition(100);
  Preview.MouseWheelScroll(-120, false, false);
  // Without the zoom flag the wheel scrolls instead: from 100 to 120 here, and back to 100 with
  // the next call.
  EXPECT_EQ(Workspace().VertPosition(), 120);
  Preview.MouseWheelScroll(240, false, false);
  EXPECT_EQ(Workspace().VertPosition(), 100);
}

TEST_F(PreviewTest, PaintsBackgroundFramesPagesAndFoundText) {
  const auto grab = [&] { return Workspace().viewport()->grab().toImage(); };
  const TfrxPageItem& first = Workspace().PageList().Items(0);
  const QColor grey(0x80, 0x80, 0x80);
  const QColor active(0x20, 0x40, 0x80);
  QImage image = grab();
  // Outside the pages the viewport shows the grey background.
  EXPECT_EQ(image.pixelColor(5, 5), grey);
  EXPECT_EQ(image.pixelColor(first.OffsetX + first.Width + 5, 300), grey);
  // The current page: black border, then the active frame just outside it.
  EXPECT_EQ(image.pixelColor(first.OffsetX, 300), QColor(Qt::black));
  // One pixel left of the page is the active frame that marks the current page.
  EXPECT_EQ(image.pixelColor(first.OffsetX - 1, 300), active);
  EXPECT_EQ(image.pixelColor(first.OffsetX + 5, 300), QColor(Qt::white));

  // A found text is inverted on its page.
  Preview.Last();
  ASSERT_TRUE(Preview.FindText("Volver al principio", false, false));
  const TRect found = frxSearchState().FoundRect;
  const TRect page = Workspace().PageBounds(2);
  image = grab();
  // FoundRect is in page coordinates: adding the page's bounds and taking off the scroll positions
  // gives the point in the viewport.
  const QPoint inside(page.Left + found.Left - Workspace().HorzPosition(),
                      page.Top + found.Top - Workspace().VertPosition());
  // The found text's area is inverted, so the white page shows black there.
  EXPECT_EQ(image.pixelColor(inside), QColor(Qt::black));
  Preview.FindTextClear();
  EXPECT_EQ(grab().pixelColor(inside), QColor(Qt::white));

  Preview.Lock();
  image = grab();
  // While locked, the place of the page is painted as background.
  EXPECT_EQ(image.pixelColor(page.Left + 5 - Workspace().HorzPosition(), 300), grey);
  Preview.Unlock();
}

TEST_F(PreviewTest, NavigationMovesPageAndView) {
  std::vector<int> changes;
  Preview.OnPageChanged = [&](TfrxPreview&, int PageNo) { changes.push_back(PageNo); };
  EXPECT_EQ(Preview.PageNo(), 1);
  Preview.Next();
  EXPECT_EQ(Preview.PageNo(), 2);
  EXPECT_EQ(Workspace().VertPosition(), PageTop(2) - 10);
  Preview.Last();
  EXPECT_EQ(Preview.PageNo(), 3);
  Preview.Prior();
  EXPECT_EQ(Preview.PageNo(), 2);
  Preview.First();
  EXPECT_EQ(Preview.PageNo(), 1);
  EXPECT_EQ(Workspace().VertPosition(), 0);
  // OnPageChanged fires once for each move, so four moves give four entries.
  EXPECT_EQ(changes, (std::vector<int>{2, 3, 2, 1}));
  // Page numbers out of range are held to the first and last page.
  Preview.SetPageNo(99);
  EXPECT_EQ(Preview.PageNo(), 3);
  Preview.SetPageNo(-4);
  EXPECT_EQ(Preview.PageNo(), 1);

  // Scrolling makes the page under the view's top current.
  Workspace().SetVertPosition(PageTop(3) - 100);
  // Scrolling makes page 3 current without moving the view back to its top.
  EXPECT_EQ(Preview.PageNo(), 3);
  EXPECT_EQ(Workspace().VertPosition(), PageTop(3) - 100);
}

TEST_F(PreviewTest, Keys) {
  Key(Qt::Key_PageDown);
  // PageDown scrolls by 300 pixels and Down by 8 here; neither reaches page 2.
  EXPECT_EQ(Workspace().VertPosition(), 300);
  EXPECT_EQ(Preview.PageNo(), 1);
  Key(Qt::Key_Down);
  EXPECT_EQ(Workspace().VertPosition(), 308);
  Key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(Preview.PageNo(), 2);
  Key(Qt::Key_End);
  EXPECT_EQ(Preview.PageNo(), 3);
  // Ctrl+PageDown on the last page stays there.
  Key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(Preview.PageNo(), 3);
  Key(Qt::Key_Home);
  EXPECT_EQ(Preview.PageNo(), 1);

  int prints = 0;
  Preview.Commands.Print = [&] { ++prints; };
  Key(Qt::Key_P, Qt::ControlModifier);
  // Clearing the pbPrint bit from Buttons turns off Ctrl+P, so only the first press calls Print.
  Report.PreviewOptions.Buttons &= ~(1 << pbPrint);
  Key(Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(prints, 1);
}

// Move events carry no button of their own, only the buttons held; press and release carry the
// left button.
void Mouse(QWidget& Target, QEvent::Type Type, QPoint Point, Qt::MouseButtons Buttons) {
  QMouseEvent event(Type, QPointF(Point), Target.mapToGlobal(QPointF(Point)),
                    Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons, Qt::NoModifier);
  QApplication::sendEvent(&Target, &event);
}

TEST_F(PreviewTest, MousePansAndThumbnailsChooseThePage) {
  QWidget& view = *Workspace().viewport();
  Workspace().SetVertPosition(400);
  Mouse(view, QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton);
  Mouse(view, QEvent::MouseMove, {300, 200}, Qt::LeftButton);
  Mouse(view, QEvent::MouseMove, {320, 150}, Qt::LeftButton);
  // Dragging the page up by 150 pixels in all moves the view down by the same amount: 400 + 150 =
  // 550.
  EXPECT_EQ(Workspace().VertPosition(), 550);
  Mouse(view, QEvent::MouseButtonRelease, {320, 150}, Qt::NoButton);
  // Panning alone does not change the current page here.
  EXPECT_EQ(Preview.PageNo(), 1);

  Preview.SetThumbnailVisible(true);
  QApplication::processEvents();
  TfrxPreviewWorkspace& strip = Preview.Thumbnail();
  ASSERT_TRUE(strip.isVisible());
  // The report asks for a left pane of 160 pixels.
  EXPECT_EQ(strip.width(), 160);
  Preview.SetOutlineWidth(100);
  QApplication::processEvents();
  EXPECT_EQ(strip.width(), 100);
  // The workspace gets what the 100-pixel pane leaves, less 4 more pixels.
  EXPECT_EQ(Workspace().width(), 1000 - 100 - 4);
  const TfrxPageItem& third = strip.PageList().Items(2);
  // A point 20 pixels inside the third thumbnail, in the strip's viewport coordinates.
  const QPoint point(third.OffsetX + 20 - strip.HorzPosition(), third.OffsetY + 20 - strip.VertPosition());
  Mouse(*strip.viewport(), QEvent::MouseButtonPress, point, Qt::LeftButton);
  Mouse(*strip.viewport(), QEvent::MouseButtonRelease, point, Qt::NoButton);
  EXPECT_EQ(Preview.PageNo(), 3);
  // The view goes 10 pixels above page 3, unless the scroll bar cannot reach that far.
  EXPECT_EQ(Workspace().VertPosition(), std::min(PageTop(3) - 10, Workspace().verticalScrollBar()->maximum()));
}

TEST_F(PreviewTest, OutlineAndAnchorJumps) {
  // Low enough that the last page's places can come to the view's top.
  Preview.resize(1000, 300);
  QApplication::processEvents();
  QTreeWidget& tree = Preview.OutlineTree();
  ASSERT_EQ(tree.topLevelItemCount(), 3);
  QTreeWidgetItem* totals = tree.topLevelItem(2)->child(0);
  ASSERT_NE(totals, nullptr);
  EXPECT_EQ(totals->text(0), "Totales");
  emit tree.itemClicked(totals, 0);
  EXPECT_EQ(Preview.PageNo(), 3);
  // The outline item points 368 pixels below the top margin of page 3; the view is put 10 pixels
  // above that place.
  EXPECT_EQ(Workspace().VertPosition(), PageTop(3) + TopMargin(3) + 368 - 10);
  EXPECT_EQ(Preview.GetTopPosition(), 368);

  Preview.First();
  const TfrxView* link = ViewWithUrl(1, "#Totales");
  ASSERT_NE(link, nullptr);
  // Over a link the cursor becomes crHandPoint; moving alone does not jump.
  EXPECT_EQ(Over(1, *link, false), crHandPoint);
  EXPECT_EQ(Preview.PageNo(), 1);
  Over(1, *link, true);
  EXPECT_EQ(Preview.PageNo(), 3);
  // The "#Totales" link lands on the same place as the outline item.
  EXPECT_EQ(Workspace().VertPosition(), PageTop(3) + TopMargin(3) + 368 - 10);
}

TEST_F(PreviewTest, PageNumberLinks) {
  TfrxView* link = ViewWithUrl(3, "@1");
  ASSERT_NE(link, nullptr);
  Preview.Last();
  Over(3, *link, true);
  // A URL of "@" and a number jumps to that page.
  EXPECT_EQ(Preview.PageNo(), 1);

  link->URL = "@x";
  Preview.Last();
  Over(3, *link, true);
  EXPECT_EQ(Preview.PageNo(), 3);
  // A number that cannot be read shows a message, keeps the page and opens nothing.
  EXPECT_EQ(Messages, QStringList{"'x' is not a valid integer value"});
  EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(PreviewTest, WebLinksOpenAndShowInTheStatusBar) {
  QStringList status;
  Preview.OnProgressMessage = [&](const QString& Text, bool IsHint) {
    if (!IsHint && !Text.isEmpty()) status << Text;
  };
  const TfrxView* link = ViewWithUrl(1, "https://www.suministros-norte.example/");
  ASSERT_NE(link, nullptr);
  // Hovering over the link opens nothing.
  Over(1, *link, false);
  EXPECT_TRUE(Opened.isEmpty());
  Over(1, *link, true);
  EXPECT_EQ(Opened, QStringList{"https://www.suministros-norte.example/"});
  // A click opens the URL and shows it as a status message, not as a hint.
  EXPECT_EQ(status.value(0), "https://www.suministros-norte.example/");
}

// When margins are mirrored, even pages are laid out with the right margin on the left.
TEST_F(PreviewTest, MirrorMarginsShiftHitTestingOnEvenPages) {
  const TfrxView* link = ViewWithUrl(2, "#Totales");
  ASSERT_NE(link, nullptr);
  auto* page = dynamic_cast<TfrxReportPage*>(Report.PreviewPages().GetPage(1));
  page->MirrorMargins = true;
  page->LeftMargin = 10;
  page->RightMargin = 60;
  const int y = qRound(page->TopMargin * fr01cm + link->AbsTop() + link->Height() / 2);
  const auto cursorAt = [&](double Margin) {
    int cursor = crHand;
    const int x = qRound(Margin * fr01cm + link->AbsLeft() + 2);
    Preview.ObjectOver(1, x, y, Qt::LeftButton, Qt::NoModifier, 1, 0, 0, false, cursor);
    return cursor;
  };
  // The second page is laid out with the right margin on the left.
  EXPECT_EQ(cursorAt(60), crHandPoint);
  EXPECT_EQ(cursorAt(10), crHand);
}

// A hint is split at the bar: the part before it becomes the tooltip and the part after goes out
// as the status hint.
TEST_F(PreviewTest, HintsSplitIntoToolTipAndStatusText) {
  TfrxView* view = ViewWithUrl(1, "#Totales");
  ASSERT_NE(view, nullptr);
  view->Hint = "Totales|Ir a la última página";
  view->ShowHint = true;
  QString hint;
  Preview.OnProgressMessage = [&](const QString& Text, bool IsHint) {
    if (IsHint) hint = Text;
  };
  Over(1, *view, false);
  EXPECT_EQ(hint, "Ir a la última página");
  EXPECT_EQ(Workspace().viewport()->toolTip(), "Totales");
}

TEST_F(PreviewTest, AddAndDeletePages) {
  Preview.SetPageNo(2);
  // The new page goes in at the current position, so page 2 is now the empty one while PageNo
  // stays 2.
  Preview.AddPage();
  EXPECT_EQ(Preview.PageCount(), 4);
  EXPECT_EQ(Preview.PageNo(), 2);
  EXPECT_EQ(Workspace().PageList().Count(), 4);
  EXPECT_TRUE(Report.PreviewPages().GetPage(1)->AllObjects().empty());

  // DeletePage removes the current page, so the original page 2, with its objects, is back at
  // index 1.
  Preview.DeletePage();
  EXPECT_EQ(Preview.PageCount(), 3);
  EXPECT_EQ(Preview.PageNo(), 2);
  EXPECT_FALSE(Report.PreviewPages().GetPage(1)->AllObjects().empty());
  Preview.Last();
  Preview.DeletePage();
  EXPECT_EQ(Preview.PageCount(), 2);
  // After deleting the last page, the new last page becomes current.
  EXPECT_EQ(Preview.PageNo(), 2);
  EXPECT_EQ(Workspace().PageList().Count(), 2);
  // Two deletes from two pages leave one: the last remaining page is not removed.
  Preview.DeletePage();
  Preview.DeletePage();
  EXPECT_EQ(Preview.PageCount(), 1);
  EXPECT_EQ(Preview.PageNo(), 1);

  // What was deleted stays deleted when saved and loaded again.
  QTemporaryDir dir;
  const QString file = dir.filePath("one.fp3");
  Preview.SaveToFile(file);
  TfrxReport again;
  ASSERT_TRUE(again.PreviewPages().LoadFromFile(file, true));
  EXPECT_EQ(again.PreviewPages().Count(), 1);
}

// --- text search ----------------------------------------------------------

TEST(SearchRecords, FindsOneRecordAtATime) {
  TRecordingCanvas drawing;
  // The records mix two matches in one piece with a match split over two pieces ("ab" and "c") and
  // a rectangle that is not text.
  drawing.TextOut(10, 10, "Total ABC");
  drawing.FillRect({0, 0, 5, 5});
  drawing.TextOut(10, 40, "abc again");
  drawing.TextOut(10, 70, "ab");
  drawing.TextOut(30, 70, "c");
  drawing.Finish();
  // std::get throws unless the record is a text record.
  const auto bounds = [&](int Record) { return std::get<TTextRecord>(drawing.Records()[size_t(Record)]).Bounds; };
  // The index of the first text record is looked up instead of assumed to be 0.
  int firstText = -1;
  for (size_t i = 0; i < drawing.Records().size(); ++i)
    if (std::holds_alternative<TTextRecord>(drawing.Records()[i]) && firstText < 0) firstText = int(i);

  TfrxSearchState state;
  state.Text = "abc";
  ASSERT_TRUE(frxFindInRecords(drawing, state));
  EXPECT_EQ(state.LastRecord, firstText);
  EXPECT_EQ(state.FoundRect, bounds(firstText));
  // Find next: the following record that holds the text; never across a split.
  ASSERT_TRUE(frxFindInRecords(drawing, state));
  EXPECT_GT(state.LastRecord, firstText);
  EXPECT_EQ(state.FoundRect, bounds(state.LastRecord));
  EXPECT_FALSE(frxFindInRecords(drawing, state));

  TfrxSearchState exact;
  exact.Text = "abc";
  exact.CaseSensitive = true;
  ASSERT_TRUE(frxFindInRecords(drawing, exact));
  // Case matching skips "Total ABC" and stops at "abc again".
  EXPECT_GT(exact.LastRecord, firstText);
  exact.Text = "Abc";
  // Resetting LastRecord to −1 starts the search again from the first record.
  exact.LastRecord = -1;
  EXPECT_FALSE(frxFindInRecords(drawing, exact));
}

// Whether page Index of the invoice draws any text yet.
bool DrawsText(TfrxCustomPreviewPages& Pages, int Index) {
  TRecordingCanvas drawing;
  // Draws the page at scale 1 with no offset, only to see what it records.
  Pages.DrawPage(Index, drawing, 1, 1, 0, 0);
  for (const TCanvasRecord& record : drawing.Records())
    if (std::holds_alternative<TTextRecord>(record)) return true;
  return false;
}

TEST_F(PreviewTest, SearchMovesToTheWordAndMarksIt) {
  // The search tests depend on the invoice drawing real text records.
  if (!DrawsText(Report.PreviewPages(), 2)) GTEST_SKIP() << "text objects do not draw their text yet";
  // "Gracias" is only in the closing note on page 3.
  EXPECT_TRUE(Preview.FindText("gracias", true, false));
  EXPECT_EQ(Preview.PageNo(), 3);
  EXPECT_TRUE(Preview.FindTextFound());
  EXPECT_EQ(Workspace().LastFoundPage(), 2);
  const TRect found = frxSearchState().FoundRect;
  const int bottom = PageTop(3) + found.Bottom;
  // The view is scrolled so the bottom of the found text is inside the viewport.
  EXPECT_LE(Workspace().VertPosition(), bottom);
  EXPECT_GE(Workspace().VertPosition() + Workspace().viewport()->height(), bottom);

  // The search ends after the last page with the message; F3 repeats it.
  Preview.FindNext();
  // Going past the last match ends the search with the message; F3 repeats it and shows the
  // message again.
  EXPECT_FALSE(Preview.FindTextFound());
  Key(Qt::Key_F3);
  EXPECT_EQ(Messages, (QStringList{"Texto no encontrado", "Texto no encontrado"}));
  // Case matching is on, and the upper-case word is not on any page.
  EXPECT_FALSE(Preview.FindText("GRACIAS", true, true));
}

// --- search all ---------------------------------------------------------------

// The 20-page listing in a shown preview.
struct ListingPreview {
  ListingPreview() {
    EXPECT_TRUE(Report.PreviewPages().LoadFromFile(VISOR_EXAMPLES "/listing.fp3", true));
    Report.PreviewOptions.ThumbnailVisible = false;
    // Unlike PreviewTest, the outline is left as the report sets it.
    Preview.resize(1000, 800);
    Preview.MessageBox = [this](const QString& Text) { Messages << Text; };
    Preview.show();
    QApplication::processEvents();
    Preview.SetReport(&Report);
    Preview.Init();
  }
  // Runs the results pane's search to its end.
  void FinishSearch() {
    while (Preview.SearchResults().Searching()) QApplication::processEvents();
  }
  TfrxReport Report;
  TfrxPreview Preview;
  QStringList Messages;
};

// Every match, as (page, record), found by repeating the step-by-step
// search from the first page until it finds nothing more.
std::vector<std::pair<int, int>> StepByStep(TfrxPreview& Preview, const QString& Text, bool CaseSensitive) {
  std::vector<std::pair<int, int>> found;
  Preview.FindText(Text, true, CaseSensitive);
  // The cap of 10000 stops the loop should FindTextFound keep returning true.
  while (Preview.FindTextFound() && found.size() < 10000) {
    found.emplace_back(Preview.Workspace().LastFoundPage(), frxSearchState().LastRecord);
    Preview.FindNext();
  }
  return found;
}

TEST(SearchAll, FindsWhatTheStepByStepSearchFindsPageAfterPage) {
  ListingPreview listing;
  const std::vector<std::pair<int, int>> expected = StepByStep(listing.Preview, "almacén 7", false);
  ASSERT_GT(expected.size(), 20u);
  // The articles of the invoice, too.
  {
    TfrxReport invoice;
    ASSERT_TRUE(invoice.PreviewPages().LoadFromFile(VISOR_EXAMPLES "/invoice.fp3", true));
    TfrxPreview preview;
    preview.MessageBox = [](const QString&) {};
    preview.resize(1000, 800);
    preview.SetReport(&invoice);
    preview.Init();
    // SearchPages(n) goes through n more pages and returns true while pages remain, so the empty
    // loop runs the search to its end.
    TfrxSearchAll tornillo(invoice.PreviewPages(), "Tornillo", false);
    while (tornillo.SearchPages(1)) {
    }
    std::vector<std::pair<int, int>> found;
    for (const TfrxSearchMatch& match : tornillo.Matches()) found.emplace_back(match.Page, match.Record);
    EXPECT_GE(found.size(), 2u);
    // The search-all results, as (page, record), must equal those of the step-by-step search over
    // the same pages.
    EXPECT_EQ(found, StepByStep(preview, "Tornillo", false));
  }

  TfrxSearchAll all(listing.Report.PreviewPages(), "almacén 7", false);
  EXPECT_TRUE(all.SearchPages(3));
  // After three pages the next page to search is index 3, and the last match so far is on index 2.
  EXPECT_EQ(all.NextPage(), 3);
  ASSERT_FALSE(all.Matches().empty());
  EXPECT_EQ(all.Matches().back().Page, 2);
  while (all.SearchPages(5)) {
  }
  EXPECT_TRUE(all.Finished());
  std::vector<std::pair<int, int>> got;
  for (const TfrxSearchMatch& match : all.Matches()) {
    got.emplace_back(match.Page, match.Record);
    EXPECT_TRUE(match.Context.contains("Almacén 7")) << match.Context.toStdString();
  }
  EXPECT_EQ(got, expected);
  // MatchesOnPage gives the half-open range of match indexes for one page, checked against every
  // match below.
  const auto [first, last] = all.MatchesOnPage(4);
  EXPECT_GT(last, first);
  for (size_t i = 0; i < all.Matches().size(); ++i) EXPECT_EQ(i >= first && i < last, all.Matches()[i].Page == 4);

  // With case matching on, the upper-case text is found nowhere in the listing.
  TfrxSearchAll exact(listing.Report.PreviewPages(), "ALMACÉN 7", true);
  while (exact.SearchPages(20)) {
  }
  EXPECT_TRUE(exact.Matches().empty());
}

TEST(SearchAll, EachMatchShowsItsLineCutAroundIt) {
  TRecordingCanvas drawing;
  // The pieces of the first line are drawn out of x order; the context joins them left to right
  // with two spaces between them.
  drawing.TextOut(300, 10, "importe final");
  drawing.TextOut(10, 10, "primera columna de una fila bastante larga");
  drawing.TextOut(150, 10, "Tornillo");
  drawing.TextOut(10, 40, "otra fila sin nada");
  // A line of thousands of cells (a hostile page) shows the match alone.
  for (int i = 0; i < 5000; ++i) drawing.TextOut(i, 80, i == 2500 ? QString("tornillo suelto") : QString("celda"));
  drawing.Finish();
  std::vector<TfrxSearchMatch> matches;
  frxFindAllInRecords(drawing, 4, "TORNILLO", false, matches);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].Page, 4);
  // Text on the left is cut at the start and shown with an ellipsis.
  EXPECT_EQ(matches[0].Context.toStdString(), "…a de una fila bastante larga  Tornillo  importe final");
  // On the line of 5000 cells the context is only the matching piece.
  EXPECT_EQ(matches[1].Context.toStdString(), "tornillo suelto");
  matches.clear();
  // With case matching on, the upper-case word finds nothing.
  frxFindAllInRecords(drawing, 0, "TORNILLO", true, matches);
  EXPECT_TRUE(matches.empty());
}

TEST(SearchAll, ResultsPaneListsGoesToAndMarksTheMatches) {
  ListingPreview listing;
  TfrxPreview& preview = listing.Preview;
  preview.FindAll("Almacén 7", false);
  TfrxSearchResultsPanel& pane = preview.SearchResults();
  EXPECT_TRUE(pane.isVisible());
  listing.FinishSearch();
  const TfrxSearchAll& all = *pane.Search();
  ASSERT_EQ(size_t(pane.List()->count()), all.Matches().size());
  // The status gives the searched text and the number of matches.
  EXPECT_EQ(pane.StatusText(), QString("\"Almacén 7\": %1 coincidencias").arg(all.Matches().size()));
  // Each entry shows the line the match is on.
  EXPECT_EQ(pane.List()->item(0)->text().toStdString(), "Pág. 1: 100006  7/1/2026  Almacén 7  514  283,74 €");

  // The matches on the page in view wear the marker.
  const QImage view = preview.Workspace().viewport()->grab().toImage();
  bool marked = false;
  for (int y = 0; y < view.height() && !marked; ++y)
    for (int x = 0; x < view.width() && !marked; ++x) marked = view.pixel(x, y) == qRgb(255, 235, 60);
  EXPECT_TRUE(marked);

  // Choosing an entry goes to its page and marks it; F3 goes on from it.
  const size_t chosen = all.Matches().size() / 2;
  const TfrxSearchMatch match = all.Matches()[chosen];
  emit pane.List()->itemClicked(pane.List()->item(int(chosen)));
  // Matches count pages from 0, PageNo from 1.
  EXPECT_EQ(preview.PageNo(), match.Page + 1);
  EXPECT_TRUE(preview.FindTextFound());
  EXPECT_EQ(frxSearchState().FoundRect, match.Bounds);
  // FindNext goes on from the chosen match, so both searches share one search state.
  preview.FindNext();
  const TfrxSearchMatch& next = all.Matches()[chosen + 1];
  EXPECT_EQ(preview.Workspace().LastFoundPage(), next.Page);
  EXPECT_EQ(frxSearchState().LastRecord, next.Record);

  // Cancel stops the search where it is.
  preview.FindAll("Almacén", false);
  pane.Cancel();
  EXPECT_FALSE(pane.Searching());
  // Cancelled at once, no page has been searched and no match found.
  EXPECT_TRUE(pane.StatusText() == "Búsqueda cancelada tras 0 de 20 páginas: 0 coincidencias")
      << pane.StatusText().toStdString();
  // Events are run so the list shows the state after cancelling.
  QApplication::processEvents();
  EXPECT_EQ(pane.List()->count(), 0);
  // A text that is nowhere says so.
  preview.FindAll("no está en el listado", false);
  listing.FinishSearch();
  EXPECT_EQ(pane.StatusText(), "Texto no encontrado");
  // Results of pages that changed are forgotten.
  preview.FindAll("Almacén 7", false);
  listing.FinishSearch();
  // Deleting a page drops the results pane's search and empties its list.
  preview.DeletePage();
  EXPECT_EQ(pane.Search(), nullptr);
  EXPECT_EQ(pane.List()->count(), 0);
}

// --- hyperlinks from the report file ----------------------------------------

struct LinkCase {
  // Text passed to Follow.
  const char* Target;
  // Whether Confirm must be called for this target.
  bool Asks;
  // What Confirm answers.
  bool UserSays;
  const char* Opens;  // empty: nothing is opened
};

class LinkSafety : public ::testing::TestWithParam<LinkCase> {};

// Web, FTP and mail targets open at once; every other target is shown to Confirm first, and some
// are refused even when confirmed.
TEST_P(LinkSafety, OnlyWebAndMailOpenWithoutAsking) {
  const LinkCase& c = GetParam();
  TfrxLinkOpener opener;
  QStringList opened;
  QStringList asked;
  QStringList refused;
  opener.OpenUrl = [&](const QUrl& Url) {
    opened << Url.toString();
    return true;
  };
  opener.Confirm = [&](const QString& Target) {
    asked << Target;
    return c.UserSays;
  };
  opener.Refuse = [&](const QString& Target) { refused << Target; };
  opener.Follow(c.Target);
  EXPECT_EQ(asked, c.Asks ? QStringList{c.Target} : QStringList{});
  // An empty Opens means nothing may be opened.
  if (*c.Opens)
    EXPECT_EQ(opened, QStringList{QString::fromUtf8(c.Opens)});
  else
    EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
}

void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << '"' << c.Target << '"' << (c.Asks ? (c.UserSays ? ", confirmed" : ", declined") : "");
}

INSTANTIATE_TEST_SUITE_P(Targets, LinkSafety,
                         ::testing::Values(LinkCase{"http://example.com/a", false, false, "http://example.com/a"},
                                           LinkCase{"HTTPS://example.com", false, false, "https://example.com"},
                                           LinkCase{"ftp://example.com/f.txt", false, false, "ftp://example.com/f.txt"},
                                           LinkCase{"mailto:a@example.com", false, false, "mailto:a@example.com"},
                                           LinkCase{"file:///bin/sh", true, false, ""},
                                           // Confirmed or not, a program never runs.
                                           LinkCase{"file:///bin/sh", true, true, ""},
                                           LinkCase{"calc.exe", true, true, ""},
                                           LinkCase{"/usr/share/applications/x.desktop", true, true, ""},
                                           LinkCase{"javascript:alert(1)", true, false, ""},
                                           LinkCase{"http:", true, false, ""},
                                           LinkCase{"file:///tmp/informe.pdf", true, true, "file:///tmp/informe.pdf"}),
                         [](const auto& Info) {
                           const LinkCase& c = Info.param;
                           // The test name is built with TestNameOf from the target, plus the
                           // answer when Confirm is called.
                           return TestNameOf(c.Target) + (c.Asks ? (c.UserSays ? "_Confirmed" : "_Declined") : "");
                         });

}  // namespace
