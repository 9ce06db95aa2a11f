/*
 * Checks that the CSV dialog shows the filter's separator and page range, that its range field
 * accepts only digits, commas and hyphens, and that Apply writes the range, separator and OEM
 * choice back to the filter.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "export/core/export_dialog_parts.h"
#include "export/formats/csv/csv_export.h"
#include "export/formats/csv/csv_export_dialog.h"

namespace {

TEST(CSVExportDialog, ShowsAndWritesBackItsSettings) {
  TfrxCSVExport csv;
  csv.Separator = ";";
  csv.PageNumbers = "1-2";
  TfrxCSVExportDialog csvDialog(csv);
  EXPECT_EQ(csvDialog.windowTitle(), "Exportar a CSV");
  EXPECT_TRUE(csvDialog.Range->PageNumbersRB->isChecked());
  EXPECT_EQ(csvDialog.SeparatorE->text(), ";");
  // The range takes digits, commas and hyphens only.
  csvDialog.Range->PageNumbersE->setText("");
  csvDialog.Range->PageNumbersE->insert("3a,5-");
  // "3a,5-" holds a letter, so the whole insertion is refused and the field stays empty.
  EXPECT_EQ(csvDialog.Range->PageNumbersE->text(), "");
  csvDialog.Range->PageNumbersE->insert("3,5-");
  csvDialog.SeparatorE->setText("\t");
  csvDialog.OEMCB->setChecked(true);
  csvDialog.Apply();
  EXPECT_EQ(csv.PageNumbers, "3,5-");
  EXPECT_EQ(csv.Separator, "\t");
  EXPECT_TRUE(csv.OEMCodepage());
}

}  // namespace
