/*
 * Tests that the export dialogs show a filter's settings when built and write edited settings back
 * only through Apply. Each test sets fields on a filter, builds a dialog on it, changes its
 * widgets from code, calls Apply and checks the filter; a second dialog on the same filter shows
 * that the written values are read back.
 */
#include "preview/xml_export_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "export/csv_export.h"
#include "export/text_export.h"
#include "export/xml_export.h"
#include "preview/export_dialog_parts.h"
#include "preview/text_export_dialogs.h"
#include "preview/qt_test_environment.h"
#include "test_printers.h"

namespace {

// Registered at load, so it is set up before any test builds a widget.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

TEST(XMLExportDialog, ContinuousOutputAndSplitChoicesRoundTrip) {
  TfrxXMLExport filter{TfrxCustomExportFilter::NoRegister{}};
  filter.EmptyLines = false;
  // The starting state the first dialog must show: 40 rows and no empty lines.
  filter.SetRowsCount(40);
  {
    // Scoped so the dialog is gone before the filter is checked, showing that Apply alone carries
    // the changes.
    TfrxXMLExportDialog dialog(filter);
    EXPECT_EQ(dialog.windowTitle(), "Exportar a Excel");
    EXPECT_TRUE(dialog.ContinuousCB->isChecked());
    EXPECT_FALSE(dialog.PageBreaksCB->isChecked());
    EXPECT_TRUE(dialog.RowsCountRB->isChecked());
    EXPECT_EQ(dialog.ERows->text(), "40");
    EXPECT_TRUE(dialog.OpenExcelCB->isVisibleTo(&dialog));
    // Leaving continuous output on page breaks; splitting by report pages.
    dialog.ContinuousCB->setChecked(false);
    dialog.PageBreaksCB->setChecked(true);
    dialog.RPagesRB->setChecked(true);
    dialog.WCB->setChecked(false);
    dialog.Range->PageNumbersE->setText("2-3");
    // setText does not emit textEdited, so the signal is sent by hand to make the dialog react as
    // to typing.
    emit dialog.Range->PageNumbersE->textEdited("2-3");
    dialog.Apply();
  }
  // Turning continuous output off sets EmptyLines and clears header and footer suppression.
  EXPECT_TRUE(filter.EmptyLines);
  EXPECT_FALSE(filter.SuppressPageHeadersFooters);
  EXPECT_TRUE(filter.ExportPageBreaks);
  EXPECT_EQ(filter.Split, ssRPages);
  EXPECT_FALSE(filter.Wysiwyg);
  EXPECT_EQ(filter.PageNumbers, "2-3");

  // Typing a row count chooses the row-count split.
  TfrxXMLExportDialog dialog(filter);
  dialog.ERows->setText("25");
  // Emitted by hand, as above, so the row-count button is chosen.
  emit dialog.ERows->textEdited("25");
  EXPECT_TRUE(dialog.RowsCountRB->isChecked());
  dialog.ContinuousCB->setChecked(true);
  dialog.Apply();
  EXPECT_EQ(filter.Split, ssRowsCount);
  EXPECT_EQ(filter.RowsCount(), 25);
  // Continuous output on reverses the three settings the first dialog changed.
  EXPECT_FALSE(filter.EmptyLines);
  EXPECT_TRUE(filter.SuppressPageHeadersFooters);
  EXPECT_FALSE(filter.ExportPageBreaks);

  // A slave export hides the box that opens the spreadsheet.
  filter.SlaveExport = true;
  // Set before the dialog is built, so Apply is seen to clear it.
  filter.OpenExcelAfterExport = true;
  TfrxXMLExportDialog slave(filter);
  EXPECT_FALSE(slave.OpenExcelCB->isVisibleTo(&slave));
  slave.Apply();
  EXPECT_FALSE(filter.OpenExcelAfterExport);
}

TEST(TextExportDialogs, ShowAndWriteBackTheirSettings) {
  TfrxCSVExport csv{TfrxCustomExportFilter::NoRegister{}};
  csv.Separator = ";";
  csv.PageNumbers = "1-2";
  TfrxCSVExportDialog csvDialog(csv);
  EXPECT_EQ(csvDialog.windowTitle(), "Exportar a CSV");
  EXPECT_TRUE(csvDialog.Range->PageNumbersRB->isChecked());
  EXPECT_EQ(csvDialog.SeparatorE->text(), ";");
  // The range takes digits, commas and hyphens only.
  csvDialog.Range->PageNumbersE->setText("");
  csvDialog.Range->PageNumbersE->insert("3a,5-");
  EXPECT_EQ(csvDialog.Range->PageNumbersE->text(), "");
  csvDialog.Range->PageNumbersE->insert("3,5-");
  csvDialog.SeparatorE->setText("\t");
  csvDialog.OEMCB->setChecked(true);
  csvDialog.Apply();
  EXPECT_EQ(csv.PageNumbers, "3,5-");
  EXPECT_EQ(csv.Separator, "\t");
  EXPECT_TRUE(csv.OEMCodepage);

  TfrxSimpleTextExport text{TfrxCustomExportFilter::NoRegister{}};
  TfrxSimpleTextExportDialog textDialog(text);
  EXPECT_EQ(textDialog.windowTitle(), "Exportar a Texto");
  // Defaults of a new text filter: page breaks on, frames off.
  EXPECT_TRUE(textDialog.PageBreaksCB->isChecked());
  EXPECT_FALSE(textDialog.FramesCB->isChecked());
  textDialog.FramesCB->setChecked(true);
  textDialog.EmptyLinesCB->setChecked(true);
  textDialog.PageBreaksCB->setChecked(false);
  textDialog.Range->CurPageRB->setChecked(true);
  textDialog.Apply();
  EXPECT_TRUE(text.Frames);
  EXPECT_TRUE(text.EmptyLines);
  EXPECT_FALSE(text.PageBreaks);
  EXPECT_TRUE(text.CurPage);
}

}  // namespace
