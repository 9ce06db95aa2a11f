/*
 * Checks the PDF export dialog in both directions: the constructor loads a TfrxPDFExport's
 * settings into its widgets, and Apply writes the widget states back into the filter. A third test
 * calls ShowModal with no dialog installed and checks that the title and outline are still taken
 * from the report.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "export/formats/pdf/pdf_export.h"
#include "export/formats/pdf/pdf_export_dialog.h"
#include "preview/qt_test_environment.h"
#include "storage/report.h"

namespace {

// The application ends with the tests, before the process does: Qt's
// per-thread font caches are freed with it, not left to exit order.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

TEST(PdfExportDialog, ShowsTheSettingsAndWritesTheChoicesBack) {
  TfrxPDFExport filter;
  filter.Outline = false;
  filter.SetProtectionFlags(ePrint | eCopy);
  filter.Title = "Factura";
  TfrxPDFExportDialog dialog(filter);
  EXPECT_TRUE(dialog.AllRB->isChecked());
  EXPECT_TRUE(dialog.CompressedCB->isChecked());
  // With Outline off, the outline box is disabled.
  EXPECT_FALSE(dialog.OutlineCB->isEnabled());
  EXPECT_TRUE(dialog.PrintCB->isChecked() && dialog.CopyCB->isChecked());
  EXPECT_FALSE(dialog.ModCB->isChecked() || dialog.AnnotCB->isChecked());
  EXPECT_EQ(dialog.TitleE->text(), "Factura");
  EXPECT_EQ(dialog.OwnPassE->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(dialog.RichTextCB->isChecked());
  EXPECT_FALSE(dialog.BarcodesCB->isChecked());

  dialog.PageNumbersRB->setChecked(true);
  dialog.PageNumbersE->setText("2-3");
  dialog.CompressedCB->setChecked(false);
  dialog.EmbeddedCB->setChecked(true);
  dialog.UserPassE->setText("abrir");
  dialog.CopyCB->setChecked(false);
  dialog.ModCB->setChecked(true);
  dialog.AnnotCB->setChecked(true);
  dialog.PrintScalingCB->setChecked(true);
  dialog.RichTextCB->setChecked(true);
  dialog.BarcodesCB->setChecked(true);
  dialog.Apply();
  EXPECT_EQ(filter.PageNumbers, "2-3");
  // Choosing page numbers clears the current-page choice.
  EXPECT_FALSE(filter.CurPage);
  EXPECT_FALSE(filter.Compressed);
  EXPECT_TRUE(filter.EmbeddedFonts);
  EXPECT_EQ(filter.UserPassword, "abrir");
  // Copy was unchecked and modify and annotate were checked, so the flags become print, modify and
  // annotate, and PermissionValue follows from them.
  EXPECT_EQ(filter.ProtectionFlags(), ePrint | eModify | eAnnot);
  EXPECT_EQ(filter.PermissionValue(), -20);
  EXPECT_TRUE(filter.PrintScaling);
  EXPECT_TRUE(filter.RichTextAsText);
  EXPECT_TRUE(filter.BarcodesAsVectors);
}

TEST(PdfExportDialog, CurrentPageChoiceAndSlaveExport) {
  TfrxPDFExport filter;
  filter.PageNumbers = "4";
  filter.SlaveExport = true;
  TfrxPDFExportDialog dialog(filter);
  EXPECT_TRUE(dialog.PageNumbersRB->isChecked());
  // A slave export hides the open-after-export box.
  EXPECT_TRUE(dialog.OpenCB->isHidden());
  dialog.CurPageRB->setChecked(true);
  dialog.Apply();
  EXPECT_TRUE(filter.CurPage);
  // Choosing the current page clears the page range set before.
  EXPECT_TRUE(filter.PageNumbers.isEmpty());
}

// Without a dialog installed for the filter, the settings that the dialog
// step takes from the report are still taken.
TEST(PdfExportDialog, DialogStepTakesTitleAndOutlineFromTheReport) {
  TfrxReport report;
  report.ReportOptions.Name = "Informe";
  report.PreviewOptions.OutlineVisible = false;
  TfrxPDFExport filter;
  filter.Report = &report;
  // With no dialog installed, ShowModal returns 1, takes the title from the report name and takes
  // Outline from the report's outline visibility.
  EXPECT_EQ(filter.ShowModal(), 1);
  EXPECT_EQ(filter.Title, "Informe");
  EXPECT_FALSE(filter.Outline);
  filter.Title = "Propio";
  report.PreviewOptions.OutlineVisible = true;
  // On a second call the title already on the filter is kept, while Outline follows the report
  // again.
  filter.ShowModal();
  EXPECT_EQ(filter.Title, "Propio");
  EXPECT_TRUE(filter.Outline);
}

}  // namespace
