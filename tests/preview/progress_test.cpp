#include "preview/progress.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>

#include "export/core/preview_pages_export.h"
#include "export/core/recording_filter.h"
#include "preview/qt_test_environment.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

QPushButton* CancelButton(const QWidget& Window) {
  for (QPushButton* Button : Window.findChildren<QPushButton*>())
    if (Button->text() == "Cancelar") return Button;
  return nullptr;
}

TEST(TfrxProgress, CancelButtonTerminates) {
  TfrxProgress Progress(nullptr);
  Progress.Execute(0, "Exportando página 1", true, false);
  QPushButton* Cancel = CancelButton(Progress);
  ASSERT_NE(Cancel, nullptr);
  EXPECT_TRUE(Cancel->isVisible());
  EXPECT_FALSE(Progress.findChild<QProgressBar*>()->isVisible());
  EXPECT_EQ(Progress.Message(), "Exportando página 1");
  EXPECT_FALSE(Progress.Terminated());
  Cancel->click();
  EXPECT_TRUE(Progress.Terminated());
}

TEST(TfrxProgress, BarWithoutCancel) {
  TfrxProgress Progress(nullptr);
  Progress.Execute(2, "Enviar el correo a x", false, true);
  EXPECT_FALSE(CancelButton(Progress)->isVisible());
  EXPECT_TRUE(Progress.findChild<QProgressBar*>()->isVisible());
  for (int i = 0; i < 3; ++i) Progress.Tick();
  EXPECT_EQ(Progress.Position(), 2);  // the bar stops when full
  Progress.reject();                  // no way to cancel a job that has no Cancel
  EXPECT_FALSE(Progress.Terminated());
}

TEST(TfrxProgress, DisablesItsWindowWhileShown) {
  QWidget Owner;
  Owner.show();
  {
    TfrxProgress Progress(&Owner);
    Progress.Execute(0, QString(), true, false);
    EXPECT_FALSE(Owner.isEnabled());
    EXPECT_TRUE(CancelButton(Progress)->isEnabled());  // not a child of the disabled window
    Progress.hide();
    EXPECT_TRUE(Owner.isEnabled());
  }
  {
    TfrxProgress Progress(&Owner);
    EXPECT_FALSE(Owner.isEnabled());
  }
  EXPECT_TRUE(Owner.isEnabled());
}

// The walk through the installed widgets interface: Cancel pressed while
// the first page is exported stops the export after the second page, the
// one whose progress is reported next.
TEST(TfrxProgress, CancelStopsTheExportAfterTheNextPage) {
  frxInstallWidgetsExportUserInterface();
  TfrxReport Report;
  ASSERT_TRUE(Report.PreviewPages().LoadFromFile(VISOR_EXAMPLES "/invoice.fp3", true));
  TRecordingFilter Filter;
  // The progress message shown while each page is exported.
  QStringList Shown;
  Filter.OnObject = [&](TfrxComponent& Obj) {
    if (Obj.Name() != "_pagebackground") return;
    Shown << "none";
    for (QWidget* Window : QApplication::topLevelWidgets())
      if (auto* Progress = dynamic_cast<TfrxProgress*>(Window); Progress && Progress->isVisible()) {
        Shown.last() = Progress->Message();
        if (Shown.size() == 1) CancelButton(*Progress)->click();
      }
  };
  EXPECT_TRUE(Export(Report, &Filter));
  EXPECT_EQ(Filter.Calls("StartPage"), QStringList({"StartPage 0", "StartPage 1"}));
  // The window closes when it reports the page after the Cancel.
  EXPECT_EQ(Shown, QStringList({"Exportando página 1", "none"}));
  EXPECT_EQ(Filter.Log.last(), "Finish");
  for (QWidget* Window : QApplication::topLevelWidgets()) EXPECT_EQ(dynamic_cast<TfrxProgress*>(Window), nullptr);
  frxSetExportUserInterface(nullptr);
}

}  // namespace
