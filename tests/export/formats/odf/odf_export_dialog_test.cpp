/*
 * Tests the ODF export dialog, which copies a filter's settings into its controls on construction
 * and writes them back on Apply. The ODS and ODT filters share it and differ in their titles. The
 * last test registers the dialogs and replaces the file chooser to see which file name is proposed
 * after the settings are confirmed.
 */
#include "export/formats/odf/odf_export_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "export/confirm_dialog.h"
#include "export/core/export_dialog_parts.h"
#include "export/formats/odf/odf_export.h"
#include "storage/report.h"

namespace {

TEST(ODFExportDialog, ContinuousOutputAndOptionsRoundTrip) {
  TfrxODSExport ods;
  ods.EmptyLines = false;
  ods.OpenAfterExport = true;
  {
    TfrxODFExportDialog dialog(ods);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Hoja de Cálculo OpenOffice"));
    // Continuous output shows no page breaks, whatever the setting.
    EXPECT_TRUE(dialog.ContinuousCB->isChecked());
    EXPECT_FALSE(dialog.PageBreaksCB->isChecked());
    EXPECT_TRUE(dialog.OpenCB->isChecked());
    EXPECT_TRUE(dialog.OpenCB->isVisibleTo(&dialog));
    dialog.ContinuousCB->setChecked(false);
    dialog.PageBreaksCB->setChecked(true);
    dialog.WCB->setChecked(false);
    dialog.BackgrCB->setChecked(false);
    dialog.Range->PageNumbersE->setText("2-3");
    // setText does not emit textEdited, so the test emits it by hand; that edit is what selects
    // the page-numbers choice, which is still selected on reopening.
    emit dialog.Range->PageNumbersE->textEdited("2-3");
    // Apply is called inside the block, before the dialog is destroyed, and the filter is checked
    // after.
    dialog.Apply();
  }
  // Clearing Continuous gives empty lines and page headers and footers back.
  EXPECT_TRUE(ods.EmptyLines);
  EXPECT_FALSE(ods.SuppressPageHeadersFooters);
  EXPECT_TRUE(ods.ExportPageBreaks);
  EXPECT_FALSE(ods.Wysiwyg);
  EXPECT_FALSE(ods.Background);
  EXPECT_TRUE(ods.OpenAfterExport);
  EXPECT_EQ(ods.PageNumbers, "2-3");

  // Ticking "Continuo" drops the page breaks and the empty rows.
  TfrxODFExportDialog dialog(ods);
  EXPECT_TRUE(dialog.Range->PageNumbersRB->isChecked());
  dialog.ContinuousCB->setChecked(true);
  dialog.Apply();
  EXPECT_FALSE(ods.ExportPageBreaks);
  EXPECT_FALSE(ods.EmptyLines);
  EXPECT_TRUE(ods.SuppressPageHeadersFooters);
}

TEST(ODFExportDialog, SlaveExportHidesAndClearsOpening) {
  TfrxODTExport odt;
  // A slave export hides the Open box, and Apply clears OpenAfterExport even when the box is
  // ticked.
  odt.SlaveExport = true;
  odt.OpenAfterExport = true;
  TfrxODFExportDialog dialog(odt);
  EXPECT_EQ(dialog.windowTitle(), "Texto OpenOffice");
  EXPECT_FALSE(dialog.OpenCB->isVisibleTo(&dialog));
  dialog.OpenCB->setChecked(true);
  dialog.Apply();
  EXPECT_FALSE(odt.OpenAfterExport);
}

// The window's export: settings confirmed, then the save dialog proposes
// the report's name with the filter's extension.
TEST(ODFExportDialog, SaveDialogFollowsTheSettings) {
  // With the dialogs registered, ShowModal opens the ODF settings dialog, and ConfirmNextDialog
  // accepts it.
  frxRegisterODFExportDialogs();
  TfrxReport report;
  SetReportFileName(report, "/informes/factura.fp3");
  QStringList proposed;
  frxSetExportFileChooser([&](const TfrxCustomExportFilter& Filter) {
    proposed << Filter.ProposedFileName();
    return QStringLiteral("/datos/factura.out");
  });
  TfrxODSExport ods;
  TfrxODTExport odt;
  for (TfrxCustomExportFilter* filter :
       {static_cast<TfrxCustomExportFilter*>(&ods), static_cast<TfrxCustomExportFilter*>(&odt)}) {
    filter->Report = &report;
    ConfirmNextDialog();
    EXPECT_EQ(filter->ShowModal(), 1);
    EXPECT_EQ(filter->FileName, "/datos/factura.out");
  }
  // The proposed name is the report's file name with each filter's own extension.
  EXPECT_EQ(proposed, (QStringList{"factura.ods", "factura.odt"}));
  // The chooser is reset so that later tests get the normal one.
  frxSetExportFileChooser(nullptr);
}

}  // namespace
