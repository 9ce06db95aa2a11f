/*
 * Tests the dot-matrix export dialog, with two recording printers installed and the settings store
 * redirected to a temporary folder. Checks the controls shown from the filter and report, Apply
 * writing back to both the filter and the store, and the next dialog starting from stored values.
 * Also checks what ShowModal returns on cancel and when printing to a file. Modal tests queue a
 * QTimer::singleShot before ShowModal, so the lambda runs inside the dialog's event loop, finds it
 * as the active modal widget, sets controls, and accepts or rejects it.
 */
#include "export/formats/dotmatrix/dmp_export_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include "export/confirm_dialog.h"
#include "export/core/export_dialog_parts.h"
#include "export/formats/dotmatrix/dot_matrix_export.h"
#include "platform/registry.h"
#include "print/print_test_support.h"
#include "storage/report.h"
#include "test_printers.h"

namespace {

// The store section that the settings are written to and read from.
const QString kSection = QStringLiteral("\\Software\\Folioforge\\DMP");

// Two printers, "Matricial" current; settings in a folder of the test's own.
class DotMatrixExportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh fixture with its own temporary folder, so stored settings start empty
    // and stay inside the test.
    qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
    std::vector<std::unique_ptr<TfrxCustomPrinter>> list;
    list.push_back(std::make_unique<TRecordingPrinter>("Laser"));
    list.push_back(std::make_unique<TRecordingPrinter>("Matricial"));
    // "Matricial" is current, at combo index 1 of the two printers.
    frxSetPrinters(std::make_unique<TfrxPrinters>(std::move(list), "Matricial"));
    frxRegisterDotMatrixExportDialog();
    Filter.Report = &Report;
    // The report's copies must show in the dialog (3 at CopiesE).
    Report.PrintOptions.Copies = 3;
  }
  void TearDown() override {
    frxSetPrinters(nullptr);
    frxSetExportFileChooser(nullptr);
    qunsetenv("XDG_CONFIG_HOME");
  }

  QTemporaryDir FConfig;
  TfrxReport Report;
  TfrxDotMatrixExport Filter;
};

TEST_F(DotMatrixExportDialogTest, ShowsTheSettingsAndWritesThemBack) {
  // EscModel 2 should select the third entry, "HP Generic".
  Filter.EscModel = 2;
  Filter.OEMConvert = false;
  Filter.PageNumbers = "2-4";
  TfrxDotMatrixExportDialog dialog(Filter);
  EXPECT_EQ(dialog.windowTitle(), "Imprimir");
  QStringList groups;
  for (const QGroupBox* group : dialog.findChildren<QGroupBox*>()) groups << group->title();
  EXPECT_EQ(groups, QStringList({"Impresora", QString::fromUtf8("Páginas"), "Copias", "Opciones"}));
  EXPECT_EQ(dialog.PrinterCB->count(), 2);
  EXPECT_EQ(dialog.PrinterCB->currentText(), "Matricial");
  EXPECT_TRUE(dialog.Range->PageNumbersRB->isChecked());
  EXPECT_EQ(dialog.Range->PageNumbersE->text(), "2-4");
  EXPECT_EQ(dialog.CopiesE->value(), 3);
  QStringList sets;
  for (int i = 0; i < dialog.EscCB->count(); ++i) sets << dialog.EscCB->itemText(i);
  EXPECT_EQ(sets, QStringList({"None", "Epson Generic", "HP Generic", "IBM Generic"}));
  EXPECT_EQ(dialog.EscCB->currentIndex(), 2);
  const QStringList checks{dialog.SaveToFileCB->text(), dialog.PageBreaksCB->text(), dialog.OemCB->text(),
                           dialog.PseudoCB->text()};
  EXPECT_EQ(checks, QStringList({"Imprimir en archivo", QString::fromUtf8("Separador de página"),
                                 QString::fromUtf8("Códigos de página OEM"), "Pseudo graficos"}));
  EXPECT_FALSE(dialog.SaveToFileCB->isChecked());
  EXPECT_TRUE(dialog.PageBreaksCB->isChecked());
  EXPECT_FALSE(dialog.OemCB->isChecked());
  EXPECT_FALSE(dialog.PseudoCB->isChecked());

  // Choosing a printer makes it current at once.
  dialog.PrinterCB->setCurrentIndex(0);
  // The printer changes before Apply, as soon as the combo index changes.
  EXPECT_EQ(frxPrinters().Printer()->Name(), "Laser");
  dialog.Range->AllRB->setChecked(true);
  dialog.CopiesE->setValue(2);
  dialog.EscCB->setCurrentIndex(1);
  dialog.PageBreaksCB->setChecked(false);
  dialog.OemCB->setChecked(true);
  dialog.PseudoCB->setChecked(true);
  // With "All" checked, Apply leaves PageNumbers empty.
  EXPECT_EQ(dialog.Apply(), 1);
  EXPECT_EQ(Filter.PageNumbers, "");
  EXPECT_EQ(Filter.Copies, 2);
  EXPECT_EQ(Filter.EscModel, 1);
  EXPECT_FALSE(Filter.PageBreaks);
  EXPECT_TRUE(Filter.OEMConvert);
  EXPECT_TRUE(Filter.GraphicFrames);
  const Registry store;
  // The command set is stored as its combo index, and each check box as 0 or 1.
  EXPECT_EQ(store.ReadInteger(kSection, "PrinterType", -1), 1);
  EXPECT_EQ(store.ReadInteger(kSection, "PageBreaks", -1), 0);
  EXPECT_EQ(store.ReadInteger(kSection, "OEM", -1), 1);
  EXPECT_EQ(store.ReadInteger(kSection, "GraphFrame", -1), 1);
}

// The next dialog starts from what the last one kept; a command set that
// is no longer in the table falls back to the first.
TEST_F(DotMatrixExportDialogTest, StartsFromTheStoredSettings) {
  Registry store;
  store.WriteInteger(kSection, "PageBreaks", 0);
  store.WriteInteger(kSection, "OEM", 0);
  store.WriteInteger(kSection, "GraphFrame", 1);
  store.WriteInteger(kSection, "PrinterType", 3);
  QComboBox* shown = nullptr;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfrxDotMatrixExportDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = dialog->EscCB;
    EXPECT_EQ(dialog->EscCB->currentIndex(), 3);
    EXPECT_FALSE(dialog->PageBreaksCB->isChecked());
    EXPECT_FALSE(dialog->OemCB->isChecked());
    EXPECT_TRUE(dialog->PseudoCB->isChecked());
    dialog->accept();
  });
  EXPECT_EQ(Filter.ShowModal(), 1);
  EXPECT_NE(shown, nullptr) << "no dialog was shown";

  // Index 4 is past the four sets (0 to 3), so EscModel falls back to 0.
  store.WriteInteger(kSection, "PrinterType", 4);
  Filter.UseIniSettings = true;
  Filter.LoadSettings();
  EXPECT_EQ(Filter.EscModel, 0);
}

TEST_F(DotMatrixExportDialogTest, CancelKeepsThePrinterAndAFileMustBeNamed) {
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TfrxDotMatrixExportDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->PrinterCB->setCurrentIndex(0);
    dialog->reject();
  });
  EXPECT_EQ(Filter.ShowModal(), 2);
  // Rejecting restores the printer that was current before the dialog.
  EXPECT_EQ(frxPrinters().Printer()->Name(), "Matricial");

  // Print to file: the save dialog names the file; without a name nothing
  // is printed, but the other choices are taken.
  for (const QString& chosen : {QString(), QStringLiteral("/tmp/albaran.prn")}) {
    SCOPED_TRACE(chosen.toStdString());
    frxSetExportFileChooser([&](const TfrxCustomExportFilter&) { return chosen; });
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<TfrxDotMatrixExportDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->SaveToFileCB->setChecked(true);
      dialog->CopiesE->setValue(5);
      dialog->accept();
    });
    // Without a file name ShowModal returns 2, yet SaveToFile and Copies were still written to the
    // filter.
    EXPECT_EQ(Filter.ShowModal(), chosen.isEmpty() ? 2 : 1);
    EXPECT_TRUE(Filter.SaveToFile);
    EXPECT_EQ(Filter.Copies, 5);
    if (!chosen.isEmpty()) {
      EXPECT_EQ(Filter.FileName, chosen);
    }
  }
}

}  // namespace
