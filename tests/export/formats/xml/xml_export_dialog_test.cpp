/*
 * Checks that the XML export dialog shows a filter's settings when it opens and that Apply writes
 * the user's changes back to it. Each dialog reads the filter once when it is built, so every
 * check after a change is made on a fresh dialog or after Apply. A slave export is shown with a
 * filter that already asks to open the spreadsheet, and the test expects that choice to be
 * cleared.
 */
#include "export/formats/xml/xml_export_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "export/core/export_dialog_parts.h"
#include "export/formats/xml/xml_export.h"
#include "preview/qt_test_environment.h"
#include "test_printers.h"

namespace {

// Registered at static initialisation, so gtest sets up the Qt environment before any dialog
// widget below is built.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

TEST(XMLExportDialog, ContinuousOutputAndSplitChoicesRoundTrip) {
  TfrxXMLExport filter;
  filter.EmptyLines = false;
  filter.SetRowsCount(40);
  {
    // The filter had EmptyLines off and a row count of 40, so the continuous box and the row-count
    // split start checked and the row box shows "40".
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
    // setText alone does not emit textEdited, so the edit is signalled by hand to run the handler
    // a user's typing would run.
    emit dialog.Range->PageNumbersE->textEdited("2-3");
    dialog.Apply();
  }
  // The dialog was destroyed at the end of the block, so these values come from Apply; unchecking
  // continuous output turned empty lines on and header suppression off.
  EXPECT_TRUE(filter.EmptyLines);
  EXPECT_FALSE(filter.SuppressPageHeadersFooters);
  EXPECT_TRUE(filter.ExportPageBreaks);
  EXPECT_EQ(filter.Split, ssRPages);
  EXPECT_FALSE(filter.Wysiwyg);
  EXPECT_EQ(filter.PageNumbers, "2-3");

  // Typing a row count chooses the row-count split.
  TfrxXMLExportDialog dialog(filter);
  dialog.ERows->setText("25");
  // Typing a count switches the split to rows even though report pages was the choice the dialog
  // opened with.
  emit dialog.ERows->textEdited("25");
  EXPECT_TRUE(dialog.RowsCountRB->isChecked());
  dialog.ContinuousCB->setChecked(true);
  dialog.Apply();
  EXPECT_EQ(filter.Split, ssRowsCount);
  EXPECT_EQ(filter.RowsCount(), 25);
  EXPECT_FALSE(filter.EmptyLines);
  EXPECT_TRUE(filter.SuppressPageHeadersFooters);
  EXPECT_FALSE(filter.ExportPageBreaks);

  // A slave export hides the box that opens the spreadsheet.
  filter.SlaveExport = true;
  filter.OpenExcelAfterExport = true;
  TfrxXMLExportDialog slave(filter);
  EXPECT_FALSE(slave.OpenExcelCB->isVisibleTo(&slave));
  slave.Apply();
  // The box is hidden, and Apply still clears its value, so a slave export never opens the
  // spreadsheet.
  EXPECT_FALSE(filter.OpenExcelAfterExport);
}

}  // namespace
