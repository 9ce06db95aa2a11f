/*
 * Tests the base view and the picture view as they are compared, written, read back and printed.
 * Diff text lists only what differs from a source object, and the frame cases check that applying
 * that text with TfrxXMLSerializer onto a copy of the source frame rebuilds the object's frame.
 * Other tests cover bounds, tag and URL restored by AfterPrint, bounds made absolute through the
 * parent band, and a data set reference cleared when its component is destroyed. The picture tests
 * cover component style flags, the transparent fill, and a picture travelling as data, as an
 * index, or from TfrxPictureCache.
 */
#include "objects/view.h"

#include <gtest/gtest.h>

#include <functional>

#include "objects/bands.h"
#include "objects/picture_view.h"
#include "objects/png_fixture.h"
#include "objects/report_page.h"
#include "objects/subreport.h"
#include "storage/picture_cache.h"
#include "storage/xml_serializer.h"
#include "test_printers.h"

namespace {

// Left and width appear under the short names l and w, while a zero top and height stay out.
// Enumerations and flags are written as numbers, and a quote in TagStr is escaped as &#34;. An
// equal source or a null source gives empty text.
TEST(TfrxView, DiffWritesWhatDiffersInItsOrder) {
  TfrxView source;
  TfrxView view;
  view.SetBounds(10, 0, 5, 0);
  view.SetColor(255);
  view.BrushStyle = TBrushStyle::bsClear;
  view.Align = TfrxAlign::baRight;
  view.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
  view.Cursor = 150;
  view.Printable = false;
  view.TagStr = "a\"b";
  view.URL = "u";
  EXPECT_EQ(view.Diff(&source), QStringLiteral(" l=\"10\" w=\"5\" BrushStyle=\"1\" Align=\"2\" Color=\"255\" "
                                               "Frame.Typ=\"15\" Cursor=\"150\" Printable=\"0\" "
                                               "TagStr=\"a&#34;b\" URL=\"u\""));
  EXPECT_EQ(source.Diff(&source), QString());
  EXPECT_EQ(view.Diff(nullptr), QString());
}

// Source prepares both frames and Object then changes only the view's frame; Diff is the text
// expected from the view against the source.
struct FrameCase {
  const char* Name;
  std::function<void(TfrxFrame&)> Source;
  std::function<void(TfrxFrame&)> Object;
  const char* Diff;
};

// The line attributes compare with the frame's own value when that is
// written (a reader sets all four lines from it first), else with the
// source line.
const FrameCase kFrameCases[] = {
    {"frame colour, lines following", [](TfrxFrame&) {}, [](TfrxFrame& f) { f.SetColor(5); }, " Frame.Color=\"5\""},
    {"frame colour and one line of its own", [](TfrxFrame&) {},
     [](TfrxFrame& f) {
       f.SetColor(5);
       f.LeftLine().Color = 7;
     },
     " Frame.Color=\"5\" Frame.LeftLine.Color=\"7\""},
    {"one line against the source line", [](TfrxFrame& f) { f.SetColor(5); },
     [](TfrxFrame& f) {
       f.SetColor(5);
       f.BottomLine().Color = 9;
     },
     " Frame.BottomLine.Color=\"9\""},
    {"a new frame colour resets the source's own line colour", [](TfrxFrame& f) { f.TopLine().Color = 3; },
     [](TfrxFrame& f) { f.SetColor(5); }, " Frame.Color=\"5\""},
    {"line back to the source frame's colour", [](TfrxFrame& f) { f.TopLine().Color = 3; },
     [](TfrxFrame& f) { f.TopLine().Color = 0; }, " Frame.TopLine.Color=\"0\""},
    {"style and width", [](TfrxFrame&) {},
     [](TfrxFrame& f) {
       // The expected text puts DropShadow, ShadowWidth, Style and Typ before per-line values,
       // with Typ 4 standing for ftTop alone.
       f.SetStyle(TfrxFrameStyle::fsDot);
       f.RightLine().Width = 2;
       f.Typ = ftTop;
       f.DropShadow = true;
       f.ShadowWidth = 3;
     },
     " Frame.DropShadow=\"1\" Frame.ShadowWidth=\"3\" Frame.Style=\"2\" Frame.Typ=\"4\" Frame.RightLine.Width=\"2\""},
    {"frame width with a line of the source's width", [](TfrxFrame&) {},
     [](TfrxFrame& f) {
       // The left line's width is written because the written frame width of 2, which a reader
       // sets on every line first, differs from it.
       f.SetWidth(2);
       f.LeftLine().Width = 1;
     },
     " Frame.Width=\"2\" Frame.LeftLine.Width=\"1\""},
};

TEST(TfrxView, FrameDiffRebuildsTheFrameOnTheSource) {
  for (const FrameCase& c : kFrameCases) {
    SCOPED_TRACE(c.Name);
    // Picture views publish their frame; their own Diff adds to the view's.
    TfrxPictureView source;
    c.Source(source.Frame());
    TfrxPictureView view;
    c.Source(view.Frame());
    c.Object(view.Frame());
    // Calls TfrxView's Diff directly, skipping the picture view's own Diff, which adds the image
    // index and picture fields.
    const QString diff = view.TfrxView::Diff(&source);
    EXPECT_EQ(diff, QString::fromLatin1(c.Diff));

    // What a prepared page does: the source's values, then the difference.
    TfrxPictureView rebuilt;
    // The source frame is copied first and the difference applied on top, so each case checks that
    // the text is complete for that order.
    rebuilt.Frame().Assign(source.Frame());
    TfrxXMLSerializer().XMLToObj(diff, &rebuilt);
    EXPECT_TRUE(rebuilt.Frame() == view.Frame());
  }
}

TEST(TfrxView, StoredFrameKeepsPerLineColoursThatTheFrameColourWouldReset) {
  TfrxPictureView view;
  view.Frame().LeftLine().Color = 0x0000FF;
  view.Frame().SetColor(0x00FF00);  // resets the line
  EXPECT_EQ(view.Frame().LeftLine().Color, 0x00FF00);

  // With the line set after the frame colour, full writing must put Frame.Color first; read in the
  // other order, the frame colour would overwrite the left line.
  view.Frame().LeftLine().Color = 0x0000FF;
  const QString text = TfrxXMLSerializer().ObjToXML(&view);
  EXPECT_LT(text.indexOf("Frame.Color="), text.indexOf("Frame.LeftLine.Color="));
  TfrxPictureView copy;
  TfrxXMLSerializer().XMLToObj(text, &copy);
  EXPECT_EQ(copy.Frame().LeftLine().Color, 0x0000FF);
  EXPECT_EQ(copy.Frame().RightLine().Color, 0x00FF00);
}

TEST(TfrxView, PrintingRestoresBoundsTagAndUrl) {
  TfrxView view;
  view.SetBounds(1, 2, 3, 4);
  view.TagStr = "[tag]";
  view.URL = "[url]";
  // BeforePrint saves bounds, tag and URL, and the values changed during printing are expected to
  // return to the saved ones after AfterPrint.
  view.BeforePrint();
  view.SetBounds(10, 20, 30, 40);
  view.TagStr = "1";
  view.URL = "2";
  view.AfterPrint();
  EXPECT_EQ(view.Left(), 1);
  EXPECT_EQ(view.Top(), 2);
  EXPECT_EQ(view.Width(), 3);
  EXPECT_EQ(view.Height(), 4);
  EXPECT_EQ(view.TagStr, "[tag]");
  EXPECT_EQ(view.URL, "[url]");
}

TEST(TfrxView, RealBoundsAreAbsolute) {
  TfrxReportPage page;
  auto* band = page.Add(std::make_unique<TfrxMasterData>());
  band->SetBounds(5, 100, 700, 50);
  auto* view = static_cast<TfrxView*>(band->Add(std::make_unique<TfrxView>()));
  view->SetBounds(10, 3, 20, 7);
  // Band left 5 plus view left 10 gives 15, and band top 100 plus 3 gives 103; Right and Bottom
  // add the width 20 and height 7.
  const TfrxRect r = view->GetRealBounds();
  EXPECT_EQ(r.Left, 15);
  EXPECT_EQ(r.Top, 103);
  EXPECT_EQ(r.Right, 35);
  EXPECT_EQ(r.Bottom, 110);
}

// IsDataField is true while the field and a live data set are both present, and false once the
// component is destroyed at the end of the block and the view's pointer is cleared.
TEST(TfrxView, DataSetReferenceForgetsADestroyedComponent) {
  TfrxView view;
  view.DataField = "Name";
  {
    TfrxView data;
    view.SetDataSet(&data);
    EXPECT_EQ(view.DataSet(), &data);
    EXPECT_TRUE(view.IsDataField());
  }
  EXPECT_EQ(view.DataSet(), nullptr);
  EXPECT_FALSE(view.IsDataField());
}

// A plain view has csDefaultDiff and a picture view does not; a subreport lacks csPreviewVisible
// and starts with all four frame lines (Typ 15), Tahoma 8 and a silver fill.
TEST(TfrxView, ViewsStoreTheirFullPropertiesExceptPicturesAndSubreportsStayOut) {
  EXPECT_TRUE(TfrxView().frComponentStyle & csDefaultDiff);
  EXPECT_FALSE(TfrxPictureView().frComponentStyle & csDefaultDiff);
  TfrxSubreport subreport;
  EXPECT_FALSE(subreport.frComponentStyle & csPreviewVisible);
  EXPECT_EQ(subreport.Frame().Typ, 15);
  EXPECT_EQ(subreport.Font().Name, "Tahoma");
  EXPECT_EQ(subreport.Font().Size(), 8);
  EXPECT_EQ(subreport.Color(), clSilver);
}

TEST(TfrxPictureView, TransparentClearsTheWhiteFill) {
  TfrxPictureView view;
  EXPECT_EQ(view.Color(), clWhite);
  view.SetTransparent(true);
  EXPECT_EQ(view.Color(), clNone);
  view.SetTransparent(false);
  EXPECT_EQ(view.Color(), clWhite);
}

// The picture view's text keeps ImageIndex after the view's own differences; Color="536870911" is
// the clNone that transparency sets, written as an integer.
TEST(TfrxPictureView, DiffAlwaysCarriesTheImageIndex) {
  TfrxPictureView source;
  TfrxPictureView view;
  view.ImageIndex = 3;
  EXPECT_EQ(view.Diff(&source), QStringLiteral("  ImageIndex=\"3\""));
  view.SetTransparent(true);
  view.TransparentColor = 0;
  view.SetLeft(2);
  EXPECT_EQ(view.Diff(&source),
            QStringLiteral("  l=\"2\" Color=\"536870911\" ImageIndex=\"3\" Transparent=\"1\" TransparentColor=\"0\""));
}

// SetTestPng marks PictureChanged; full writing stores the picture as Picture.PropData with no
// ImageIndex, and after the two flags are switched the index is written and the picture data left
// out.
TEST(TfrxPictureView, PictureTravelsAsDataRecordWhenStored) {
  TfrxPictureView view;
  SetTestPng(view.Picture(), 4, 3);
  EXPECT_TRUE(view.PictureChanged);
  QString text = TfrxXMLSerializer().ObjToXML(&view);
  EXPECT_TRUE(text.contains(" Picture.PropData=\"")) << text.toStdString();
  EXPECT_FALSE(text.contains("ImageIndex"));

  TfrxPictureView copy;
  TfrxXMLSerializer().XMLToObj(text, &copy);
  ASSERT_TRUE(copy.Picture().HasGraphic());
  EXPECT_EQ(copy.Picture().Graphic()->Data(), view.Picture().Graphic()->Data());

  // Prepared pages keep the index instead of the picture.
  view.IsPictureStored = false;
  view.IsImageIndexStored = true;
  view.ImageIndex = 2;
  text = TfrxXMLSerializer().ObjToXML(&view);
  EXPECT_FALSE(text.contains("PropData"));
  EXPECT_TRUE(text.contains(" ImageIndex=\"2\""));
}

// AddPicture returns the index of the picture it added, here the second one; with AutoSize on, the
// fetch sizes the view to the 5 by 4 picture.
TEST(TfrxPictureView, FetchesItsPictureFromTheCacheAndSizesItself) {
  TfrxPictureCache cache;
  TPicture first;
  SetTestPng(first, 2, 2);
  TPicture second;
  SetTestPng(second, 5, 4);
  cache.AddPicture(first);
  const int index = cache.AddPicture(second);

  TfrxPictureView view;
  view.AutoSize = true;
  view.ImageIndex = index;
  static_cast<TfrxComponent&>(view).FetchCachedPicture(cache);
  ASSERT_TRUE(view.Picture().HasGraphic());
  EXPECT_EQ(view.Picture().Width(), 5);
  EXPECT_EQ(view.Width(), 5);
  EXPECT_EQ(view.Height(), 4);
  EXPECT_FALSE(view.PictureChanged);  // it is in the cache already

  // A picture the view already holds (a source object's own) stays.
  view.ImageIndex = 1;
  view.FetchCachedPicture(cache);
  EXPECT_EQ(view.Picture().Width(), 5);

  // A fresh view asking for index 3 gets no graphic from this two-picture cache.
  TfrxPictureView outside;
  outside.ImageIndex = 3;
  outside.FetchCachedPicture(cache);
  EXPECT_FALSE(outside.Picture().HasGraphic());
}

}  // namespace
