/*
 * Drives the spreadsheet export's options dialog and its save flow. The first test sets the boxes,
 * applies, and reads the filter after the dialog is gone. It then shows how the continuous box and
 * a slave export change what Apply writes. The second test replaces the file chooser with a lambda
 * that records the proposed name and returns a set answer, so ShowModal's result follows that
 * answer.
 */
#include "export/formats/xlsx/xls_export_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "export/confirm_dialog.h"
#include "export/core/export_dialog_parts.h"
#include "export/formats/xlsx/xls_export.h"
#include "storage/report.h"
#include "test_printers.h"

// The program's QApplication comes from the environment another file of it
// registers.
namespace {

TEST(XLSExportDialog, ShowsAndWritesBackEveryOption) {
  TfrxXLSExport filter;
  filter.SuppressPageHeadersFooters = true;
  filter.AsText = true;
  filter.FastExport = false;
  {
    TfrxXLSExportDialog dialog(filter);
    EXPECT_EQ(dialog.windowTitle(), "Exportar Excel");
    EXPECT_TRUE(dialog.ContinuousCB->isChecked()) << "continuous when headers are suppressed";
    EXPECT_TRUE(dialog.AsTextCB->isChecked());
    EXPECT_FALSE(dialog.FastExpCB->isChecked());
    EXPECT_TRUE(dialog.PicturesCB->isChecked() && dialog.MergeCB->isChecked() && dialog.PageBreaksCB->isChecked());
    EXPECT_EQ(dialog.OpenExcelCB->text(), "Abrir Excel después de exportar");
    EXPECT_TRUE(dialog.OpenExcelCB->isVisibleTo(&dialog));
    // Each box paired with the state to give it; the checks after the block read the filter field
    // each one writes.
    const struct {
      QCheckBox* Box;
      bool Checked;
    } changes[] = {{dialog.ContinuousCB, false}, {dialog.PicturesCB, false}, {dialog.MergeCB, false},
                   {dialog.PageBreaksCB, false}, {dialog.FastExpCB, true},   {dialog.WCB, false},
                   {dialog.AsTextCB, false},     {dialog.BackgrCB, false},   {dialog.OpenExcelCB, true}};
    for (const auto& c : changes) c.Box->setChecked(c.Checked);
    dialog.Range->PageNumbersE->setText("2-3");
    // setText does not emit textEdited, so the signal is sent by hand, as typing would send it.
    emit dialog.Range->PageNumbersE->textEdited("2-3");
    dialog.Apply();
  }
  // With the continuous box cleared, empty lines come on and page headers and footers are no
  // longer suppressed, the reverse of the continuous dialog below.
  EXPECT_TRUE(filter.EmptyLines);
  EXPECT_FALSE(filter.SuppressPageHeadersFooters);
  EXPECT_FALSE(filter.ExportPictures);
  EXPECT_FALSE(filter.MergeCells);
  EXPECT_FALSE(filter.PageBreaks);
  EXPECT_TRUE(filter.FastExport);
  EXPECT_FALSE(filter.Wysiwyg);
  EXPECT_FALSE(filter.AsText);
  EXPECT_FALSE(filter.Background);
  EXPECT_TRUE(filter.OpenExcelAfterExport);
  EXPECT_EQ(filter.PageNumbers, "2-3");

  // Continuous output drops empty rows and repeated headers and footers.
  TfrxXLSExportDialog continuous(filter);
  continuous.ContinuousCB->setChecked(true);
  continuous.Apply();
  EXPECT_FALSE(filter.EmptyLines);
  EXPECT_TRUE(filter.SuppressPageHeadersFooters);

  // A slave export hides the box that opens the workbook and clears it.
  filter.SlaveExport = true;
  TfrxXLSExportDialog slave(filter);
  EXPECT_FALSE(slave.OpenExcelCB->isVisibleTo(&slave));
  // OpenExcelAfterExport was set true by the first dialog; this Apply clears it although the
  // hidden box is never touched.
  slave.Apply();
  EXPECT_FALSE(filter.OpenExcelAfterExport);
}

TEST(XLSExportDialog, SaveDialogFollowsTheSettings) {
  frxRegisterXLSExportDialog();
  TfrxReport report;
  TfrxXLSExport filter;
  filter.Report = &report;
  // The proposed name is the report's base name with the filter's default extension, without the
  // folder: factura.fp3 becomes factura.xlsx.
  SetReportFileName(report, "/informes/factura.fp3");
  QStringList proposed;
  QString answer = "/datos/factura.xlsx";
  // answer is captured by reference, so clearing it later changes what the next call returns.
  frxSetExportFileChooser([&](const TfrxCustomExportFilter& Filter) {
    proposed << Filter.ProposedFileName();
    return answer;
  });
  ConfirmNextDialog();
  EXPECT_EQ(filter.ShowModal(), 1);
  EXPECT_EQ(filter.FileName, "/datos/factura.xlsx");
  EXPECT_EQ(proposed, QStringList{"factura.xlsx"});
  // Cancelling the save dialog cancels the export.
  answer.clear();
  ConfirmNextDialog();
  // 2 when the chooser returns an empty name, against 1 above when it returned a path.
  EXPECT_EQ(filter.ShowModal(), 2);
  // Clears the chooser so later tests do not call this lambda, which refers to this test's locals.
  frxSetExportFileChooser(nullptr);
}

}  // namespace
