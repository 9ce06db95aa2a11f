/*
 * Drives the Export walk with a TRecordingFilter and checks call order, placement on the paper,
 * page selection, mirrored margins, the page background, suppressed headers and footers, text
 * preparation, the dialog and Start outcomes, failures, and progress with cancelling.
 * HandMadeReport builds prepared pages from one template page with three bands. The tests then
 * read the filter's log, or inspect each object as it is passed through the OnObject hook. The
 * tests that need a user interface install a fake one in the fixture's SetUp through
 * frxSetExportUserInterface and remove it in TearDown.
 */
#include "export/core/preview_pages_export.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

#include "export/core/export_ui.h"
#include "export/core/recording_filter.h"
#include "objects/bands.h"
#include "objects/class_registration.h"
#include "objects/memo_view.h"
#include "objects/picture_view.h"
#include "objects/report_page.h"
#include "platform/exception.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// Margins in millimetres; fr01cm pixels each.
constexpr double kLeft = 10, kRight = 20, kTop = 5, kBottom = 15;

// A report run over one template page: a page header, a master band whose
// memo holds a nested memo (a third level), and a page footer.
struct HandMadeReport {
  TfrxReport Report;
  // Members initialize in declaration order, so Report must stay above this reference into it.
  TfrxPreviewPages& Pages = Report.PreviewPages();

  explicit HandMadeReport(int PageCount, bool MirrorMargins = false) {
    frxRegisterClasses();
    TfrxReportPage Page;
    Page.SetName(QStringLiteral("Page1"));
    Page.LeftMargin = kLeft;
    Page.RightMargin = kRight;
    Page.TopMargin = kTop;
    Page.BottomMargin = kBottom;
    Page.MirrorMargins = MirrorMargins;
    // The bands sit at tops 0, 40 and 900, with child offsets relative to their band. For example,
    // Memo1 at top 3 inside MasterData1 at 40 is expected at 43.
    TfrxComponent* Header = AddView<TfrxPageHeader>(Page, "PageHeader1", 0, 0);
    AddView<TfrxMemoView>(*Header, "HeaderMemo", 4, 2);
    TfrxComponent* Data = AddView<TfrxMasterData>(Page, "MasterData1", 0, 40);
    TfrxComponent* Memo = AddView<TfrxMemoView>(*Data, "Memo1", 8, 3);
    AddView<TfrxMemoView>(*Memo, "Deep", 1, 1);
    TfrxComponent* Footer = AddView<TfrxPageFooter>(Page, "PageFooter1", 0, 900);
    AddView<TfrxMemoView>(*Footer, "FooterMemo", 6, 1);

    Pages.Initialize();
    Pages.Engine.Running = true;
    Pages.AddSourcePage(&Page);
    // Each of the PageCount pages gets all three bands. Deep stays a child of Memo1, a third
    // level.
    for (int i = 0; i < PageCount; ++i) {
      Pages.AddPage(&Page);
      for (TfrxComponent* Band : {Header, Data, Footer}) Pages.AddObject(Band);
    }
    Pages.Finish();
    Pages.Engine.Running = false;
  }

  template <class T>
  static TfrxComponent* AddView(TfrxComponent& Parent, const char* Name, double Left, double Top) {
    TfrxComponent* View = Parent.Add(std::make_unique<T>());
    View->SetName(QString::fromLatin1(Name));
    View->SetBounds(Left, Top, 100, 20);
    return View;
  }
};

// Two decimals in fixed notation, the same format the recording filter logs, so the strings
// compare equal.
QString Pixels(double Value) { return QString::number(Value, 'f', 2); }

// Indices of the pages the filter was given.
QStringList StartedPages(const TRecordingFilter& Filter) {
  QStringList Indices;
  // mid(10) drops the ten characters of "StartPage ", leaving the page index.
  for (const QString& Call : Filter.Calls(QStringLiteral("StartPage "))) Indices << Call.mid(10);
  return Indices;
}

// "Object Name Class X,Y" as the recording filter logs it, X and Y given
// from the paper's top-left corner over the page's margins.
QString At(const char* Name, const char* Class, double X, double Y) {
  // The margins in millimetres are scaled by fr01cm and added to X and Y. For example, Memo1 at 43
  // is expected at kTop * fr01cm + 43.
  return QStringLiteral("Object %1 %2 %3,%4")
      .arg(QLatin1String(Name), QLatin1String(Class), Pixels(kLeft * fr01cm + X), Pixels(kTop * fr01cm + Y));
}

TEST(ExportWalk, CallOrderAndPlacementOnThePaper) {
  HandMadeReport R(2);
  TRecordingFilter Filter;
  ASSERT_TRUE(Export(R.Report, &Filter));

  const QStringList Page0 = {
      "StartPage 0",
      At("_pagebackground", "TfrxPictureView", 0, 0),
      At("PageHeader1", "TfrxPageHeader", 0, 0),
      At("HeaderMemo", "TfrxMemoView", 4, 2),
      At("MasterData1", "TfrxMasterData", 0, 40),
      At("Memo1", "TfrxMemoView", 8, 43),  // its nested "Deep" memo is a third level: never passed
      At("PageFooter1", "TfrxPageFooter", 0, 900),
      At("FooterMemo", "TfrxMemoView", 6, 901),
      "FinishPage 0",
  };
  // Start and Finish, plus nine entries for each of the two pages, make 20.
  ASSERT_EQ(Filter.Log.size(), 2 + 2 * Page0.size());
  EXPECT_EQ(Filter.Log.first(), QStringLiteral("Start"));
  // Only page 0 is compared in full; page 1 is checked by its StartPage entry.
  EXPECT_EQ(Filter.Log.mid(1, Page0.size()), Page0);
  EXPECT_EQ(Filter.Log.at(1 + Page0.size()), QStringLiteral("StartPage 1"));
  EXPECT_EQ(Filter.Log.last(), QStringLiteral("Finish"));
  // The built page is back at the origin for drawing.
  EXPECT_EQ(R.Pages.GetPage(0)->Left(), 0);
  EXPECT_EQ(R.Pages.GetPage(0)->Top(), 0);
}

// A preview that logs what the walk asks of it.
struct TLoggingPreview : TfrxExportPreview {
  QStringList Log;
  void Lock() override { Log << "Lock"; }
  void Refresh() override { Log << "Refresh"; }
  void HideMessage() override { Log << "HideMessage"; }
};

struct SelectionCase {
  const char* PageNumbers;
  bool CurPage;
  bool FromPreview;  // the preview shows page 3
  QStringList Expected;
};

TEST(ExportWalk, PageSelection) {
  const SelectionCase Cases[] = {
      {"", false, false, {"0", "1", "2", "3", "4"}},
      {"3-", false, false, {"2", "3", "4"}},
      {"5-3", false, false, {}},
      {"2,2", false, false, {"1"}},
      {"4,1", false, false, {"0", "3"}},  // pages go in document order
      {"7", false, false, {}},
      {"1-2", true, true, {"2"}},  // the current page wins over a range
      {"", true, false, {"0"}},    // no preview: the first page
  };
  HandMadeReport R(5);
  // With CurPage and a preview, the case "1-2" starts only index 2, the preview's page 3.
  R.Pages.CurPreviewPage = 3;
  for (const SelectionCase& C : Cases) {
    TRecordingFilter Filter;
    TLoggingPreview Preview;
    Filter.PageNumbers = C.PageNumbers;
    Filter.CurPage = C.CurPage;
    ASSERT_TRUE(Export(R.Pages, &Filter, C.FromPreview ? &Preview : nullptr));
    EXPECT_EQ(StartedPages(Filter), C.Expected) << C.PageNumbers;
    if (C.FromPreview) {
      // The walk locks the preview, refreshes it, hides its message and refreshes it again, in
      // that order.
      EXPECT_EQ(Preview.Log, QStringList({"Lock", "Refresh", "HideMessage", "Refresh"}));
    }
  }
}

TEST(ExportWalk, MalformedRangeFailsBeforeAnythingIsExported) {
  HandMadeReport R(2);
  TRecordingFilter Filter;
  Filter.PageNumbers = "1,,2";
  // The range is parsed before Start is called, so nothing at all is logged.
  EXPECT_THROW(Export(R.Report, &Filter), EConvertError);
  EXPECT_TRUE(Filter.Log.isEmpty());
}

// Three pages: index 1 has its background at the right margin's offset, while indices 0 and 2 use
// the left margin.
TEST(ExportWalk, MirroredMarginsMoveOddIndexedPages) {
  HandMadeReport R(3, true);
  TRecordingFilter Filter;
  ASSERT_TRUE(Export(R.Report, &Filter));
  const QString Top = Pixels(kTop * fr01cm);
  EXPECT_EQ(Filter.Calls("Object _pagebackground"),
            QStringList({"Object _pagebackground TfrxPictureView " + Pixels(kLeft * fr01cm) + "," + Top,
                         "Object _pagebackground TfrxPictureView " + Pixels(kRight * fr01cm) + "," + Top,
                         "Object _pagebackground TfrxPictureView " + Pixels(kLeft * fr01cm) + "," + Top}));
}

TEST(ExportWalk, BackgroundCoversThePrintableArea) {
  HandMadeReport R(1);
  TfrxReportPage* Page = dynamic_cast<TfrxReportPage*>(R.Pages.GetPage(0));
  ASSERT_NE(Page, nullptr);
  const double Width = Page->Width(), Height = Page->Height();
  TRecordingFilter Filter;
  bool Seen = false;
  Filter.OnObject = [&](TfrxComponent& Obj) {
    if (Obj.Name() != "_pagebackground") return;
    Seen = true;
    auto& Background = dynamic_cast<TfrxPictureView&>(Obj);
    // The background covers the paper minus both margins in each direction, stretched without
    // keeping aspect, in the page's color.
    EXPECT_NEAR(Background.Width(), Width - (kLeft + kRight) * fr01cm, 1e-9);
    EXPECT_NEAR(Background.Height(), Height - (kTop + kBottom) * fr01cm, 1e-9);
    EXPECT_TRUE(Background.Stretched);
    EXPECT_FALSE(Background.KeepAspectRatio);
    EXPECT_EQ(Background.Color(), Page->Color());
  };
  ASSERT_TRUE(Export(R.Report, &Filter));
  EXPECT_TRUE(Seen);
}

struct SuppressCase {
  int PageCount;
  QStringList Headers;  // pages whose header and footer bands reach the filter
  QStringList Footers;
};

TEST(ExportWalk, SuppressedHeadersAndFooters) {
  const SuppressCase Cases[] = {
      {3, {"0"}, {"2"}}, {1, {"0"}, {"0"}},  // one page keeps both
  };
  for (const SuppressCase& C : Cases) {
    HandMadeReport R(C.PageCount);
    TRecordingFilter Filter;
    Filter.SuppressPageHeadersFooters = true;
    QStringList Headers, Footers;
    int PageIndex = -1;
    Filter.OnObject = [&](TfrxComponent& Obj) {
      // Every page starts with its background, so counting backgrounds from -1 gives the current
      // page index.
      if (Obj.Name() == "_pagebackground") ++PageIndex;
      if (Obj.Name() == "HeaderMemo") Headers << QString::number(PageIndex);
      if (Obj.Name() == "FooterMemo") Footers << QString::number(PageIndex);
    };
    ASSERT_TRUE(Export(R.Report, &Filter));
    EXPECT_EQ(Headers, C.Headers) << C.PageCount;
    EXPECT_EQ(Footers, C.Footers) << C.PageCount;
    // The header band object itself reaches the filter only once, whatever the page count.
    EXPECT_EQ(Filter.Calls("Object PageHeader1").size(), 1);
  }
}

TEST(ExportWalk, TextObjectsArePreparedBeforeExport) {
  HandMadeReport R(2);
  // Page index 1 is the one selected by PageNumbers "2".
  auto* Memo = dynamic_cast<TfrxCustomMemoView*>(R.Pages.GetPage(1)->FindObject("Memo1"));
  ASSERT_NE(Memo, nullptr);
  // The expected font comes from the highlight, so the active highlight must be applied before the
  // memo is passed.
  Memo->Highlight().Active = true;
  Memo->Highlight().Font.Name = "Liberation Mono";
  // The placeholders read as the preview shows them; copy names come from
  // report variables, which a prepared report does not have.
  Memo->SetText("P\u00E1gina de [TotalPages#] ([copyname#])");
  TRecordingFilter Filter;
  Filter.PageNumbers = "2";
  QString FontName, Text;
  int TotalPages = -1;
  Filter.OnObject = [&](TfrxComponent& Obj) {
    if (auto* M = dynamic_cast<TfrxCustomMemoView*>(&Obj); M && M->Name() == "Memo1") {
      FontName = M->Font().Name;
      TotalPages = M->TotalPages;
      Text = M->Text();
    }
  };
  ASSERT_TRUE(Export(R.Report, &Filter));
  EXPECT_EQ(FontName, "Liberation Mono");
  EXPECT_EQ(TotalPages, 2);
  // [TotalPages#] becomes 2, [copyname#] becomes empty, and the text ends with CRLF.
  EXPECT_EQ(Text, QString::fromUtf8("P\u00E1gina de 2 ()\r\n"));
}

TEST(ExportWalk, DialogAndStartDecide) {
  HandMadeReport R(2);
  struct TDialogFilter : TRecordingFilter {
    int Result = 2;
    int ShowModal() override {
      Log << "ShowModal";
      return Result;
    }
  };
  TDialogFilter Cancelled;
  Cancelled.ShowDialog = true;
  // A dialog result of 2 cancels: Export returns false and Start is never called.
  EXPECT_FALSE(Export(R.Report, &Cancelled));
  EXPECT_EQ(Cancelled.Log, QStringList({"ShowModal"}));

  TDialogFilter Declining;
  Declining.ShowDialog = true;
  Declining.Result = 1;
  Declining.StartResult = false;
  EXPECT_TRUE(Export(R.Report, &Declining));
  // Result 1 goes on to Start. Start returning false still makes Export return true, and no page,
  // Finish or other call follows.
  EXPECT_EQ(Declining.Log, QStringList({"ShowModal", "Start"}));

  // Without a filter there is nothing to export.
  EXPECT_FALSE(Export(R.Report, nullptr));
}

struct FailureCase {
  TfrxSilentMode Mode;
  bool Throws;
};

// A failure in the middle of a page: the page is finished, Finish runs
// knowing the export failed, and the report's error policy decides.
TEST(ExportWalk, FailureInAPage) {
  // simSilent makes Export return false. simReThrow raises the Exception with its message.
  for (const FailureCase C : {FailureCase{simSilent, false}, FailureCase{simReThrow, true}}) {
    HandMadeReport R(3);
    R.Report.EngineOptions.NewSilentMode = C.Mode;
    TRecordingFilter Filter;
    Filter.OnObject = [](TfrxComponent& Obj) {
      if (Obj.Name() == "Memo1") throw EStreamError("Disco lleno");
    };
    if (C.Throws) {
      try {
        Export(R.Report, &Filter);
        ADD_FAILURE() << "no exception";
      } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Disco lleno");
      }
    } else {
      EXPECT_FALSE(Export(R.Report, &Filter));
    }
    // Memo1 throws on page 0, so no later page starts. Page 0 is still finished, and Finish sees
    // the failure.
    EXPECT_EQ(StartedPages(Filter), QStringList({"0"}));
    EXPECT_EQ(Filter.Log.mid(Filter.Log.size() - 2), QStringList({"FinishPage 0", "Finish failed"}));
  }
}

TEST(ExportWalk, ForeignExceptionsPassThrough) {
  HandMadeReport R(1);
  R.Report.EngineOptions.NewSilentMode = simSilent;
  TRecordingFilter Filter;
  // std::logic_error is not an Exception, so it escapes even in silent mode, after Finish has run
  // with the failed status.
  Filter.OnObject = [](TfrxComponent&) { throw std::logic_error("bug"); };
  EXPECT_THROW(Export(R.Report, &Filter), std::logic_error);
  EXPECT_EQ(Filter.Log.last(), "Finish failed");
}

// A user interface whose progress window logs its messages; Cancel is
// pressed while the message for CancelAtPage is shown.
struct TFakeUserInterface : TfrxExportUserInterface {
  QStringList Log;
  int CancelAtPage = 0;

  struct TProgress : TfrxProgressDisplay {
    TFakeUserInterface& UI;
    bool Cancelled = false;
    // The constructor logs Show and the destructor logs Hide, so the log brackets the progress
    // window's lifetime.
    explicit TProgress(TFakeUserInterface& AUI) : UI(AUI) { UI.Log << "Show"; }
    ~TProgress() override { UI.Log << "Hide"; }
    void SetMessage(const QString& Text) override {
      UI.Log << Text;
      // Messages name 1-based pages. Cancel is pressed once the message for CancelAtPage appears,
      // and Terminated reports it from then on.
      if (Text == QStringLiteral("Exportando página %1").arg(UI.CancelAtPage)) Cancelled = true;
    }
    bool Terminated() const override { return Cancelled; }
  };
  std::unique_ptr<TfrxProgressDisplay> StartProgress() override { return std::make_unique<TProgress>(*this); }
  void ProcessMessages() override {}
  void ShowError(const QString& Text) override { Log << "Error: " + Text; }
};

struct ExportWalkWithInterface : ::testing::Test {
  TFakeUserInterface* UI = nullptr;
  void SetUp() override {
    auto Installed = std::make_unique<TFakeUserInterface>();
    UI = Installed.get();
    // The fixture keeps a raw pointer to the installed interface to read its log; TearDown
    // installs nullptr.
    frxSetExportUserInterface(std::move(Installed));
  }
  void TearDown() override { frxSetExportUserInterface(nullptr); }
};

TEST_F(ExportWalkWithInterface, CancelStopsAfterTheReportedPage) {
  HandMadeReport R(5);
  UI->CancelAtPage = 2;
  TRecordingFilter Filter;
  EXPECT_TRUE(Export(R.Report, &Filter));
  // The message for page 2 triggers the cancel, yet index 1 is still exported. The walk stops
  // after it, and Finish runs as a normal, not failed, end.
  EXPECT_EQ(StartedPages(Filter), QStringList({"0", "1"}));
  EXPECT_EQ(Filter.Log.last(), "Finish");
  EXPECT_EQ(UI->Log, QStringList({"Show", "Exportando página 1", "Exportando página 2", "Hide"}));
}

TEST_F(ExportWalkWithInterface, ProgressOnlyWhenAsked) {
  HandMadeReport R(2);
  TRecordingFilter Filter;
  Filter.ShowProgress = false;
  EXPECT_TRUE(Export(R.Report, &Filter));
  // With ShowProgress false, no window is shown and no message is logged.
  EXPECT_TRUE(UI->Log.isEmpty());
}

TEST_F(ExportWalkWithInterface, FailureShownInAMessageBox) {
  HandMadeReport R(1);
  TRecordingFilter Filter;
  Filter.ShowProgress = false;
  Filter.OnObject = [](TfrxComponent&) { throw Exception("Sin espacio"); };
  EXPECT_FALSE(Export(R.Report, &Filter));
  // The exception's message is shown through ShowError with a leading sentence, and Export returns
  // false.
  EXPECT_EQ(UI->Log, QStringList({"Error: Ha ocurrido el siguiente error:\nSin espacio"}));
}

// Every page of a real example: the background first, then exactly the
// page's objects and the objects inside them.
TEST(ExportWalk, InvoiceExample) {
  frxRegisterClasses();
  TfrxReport Report;
  ASSERT_TRUE(Report.PreviewPages().LoadFromFile(VISOR_EXAMPLES "/invoice.fp3", true));
  std::vector<QStringList> Expected;
  // The expected names per page are the background followed by each object and, right after it,
  // that object's own children: two levels.
  for (int i = 0; i < Report.PreviewPages().Count(); ++i) {
    TfrxComponent* Page = Report.PreviewPages().GetPage(i);
    QStringList Names = {"_pagebackground"};
    for (int c = 0; c < Page->ObjectCount(); ++c) {
      Names << Page->Objects(c)->Name();
      for (int n = 0; n < Page->Objects(c)->ObjectCount(); ++n) Names << Page->Objects(c)->Objects(n)->Name();
    }
    Expected.push_back(Names);
  }
  ASSERT_EQ(Expected.size(), 3u);

  TRecordingFilter Filter;
  std::vector<QStringList> Seen;
  Filter.OnObject = [&](TfrxComponent& Obj) {
    // Each page begins with its background, so a new list starts there.
    if (Obj.Name() == "_pagebackground") Seen.emplace_back();
    Seen.back() << Obj.Name();
    if (auto* Memo = dynamic_cast<TfrxCustomMemoView*>(&Obj)) {
      // Every memo is passed with TotalPages set to the file's three pages.
      EXPECT_EQ(Memo->TotalPages, 3);
    }
  };
  ASSERT_TRUE(Export(Report, &Filter));
  EXPECT_EQ(Seen, Expected);
  EXPECT_EQ(StartedPages(Filter), QStringList({"0", "1", "2"}));
}

}  // namespace
