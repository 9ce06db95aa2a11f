/*
 * Tests the image export settings dialog: which controls each format enables, how Apply copies the
 * text fields and check boxes into the filter, and how ShowModal passes from the confirmed
 * settings to the file chooser. The chooser hook is swapped for a lambda so that no real save
 * dialog appears, and it is reset at the end.
 */
#include "export/formats/image/image_export_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>

#include "export/confirm_dialog.h"
#include "export/core/export_dialog_parts.h"
#include "export/formats/image/image_export.h"
#include "platform/exception.h"
#include "storage/report.h"

namespace {

TEST(ImageExportDialog, ControlsFollowTheFormat) {
  TfrxJPEGExport jpeg;
  TfrxGIFExport gif;
  gif.SlaveExport = true;
  TfrxImageExportDialog jpegDialog(jpeg), gifDialog(gif);
  EXPECT_EQ(jpegDialog.windowTitle(), "Opciones de Exportar");
  EXPECT_TRUE(jpegDialog.Quality->isEnabled());
  EXPECT_TRUE(jpegDialog.Mono->isEnabled());
  EXPECT_TRUE(jpegDialog.SeparateCB->isVisibleTo(&jpegDialog));
  // GIF has no quality setting and no monochrome mode, so both controls are disabled; the export
  // is also made a slave so the separate-files box can be checked.
  EXPECT_FALSE(gifDialog.Quality->isEnabled());
  EXPECT_FALSE(gifDialog.Mono->isEnabled());
  // A slave hands one file to its master.
  EXPECT_FALSE(gifDialog.SeparateCB->isVisibleTo(&gifDialog));
  EXPECT_FALSE(gifDialog.SeparateCB->isChecked());
}

TEST(ImageExportDialog, ApplyReadsTheNumbersAndRefusesText) {
  TfrxJPEGExport jpeg;
  TfrxImageExportDialog dialog(jpeg);
  // The fields start from the filter's own values, 90 and 96, before the test edits them.
  EXPECT_EQ(dialog.Quality->text(), "90");
  EXPECT_EQ(dialog.Resolution->text(), "96");
  dialog.Quality->setText("55");
  dialog.Resolution->setText("300");
  dialog.CropPage->setChecked(true);
  dialog.SeparateCB->setChecked(false);
  dialog.Apply();
  EXPECT_EQ(jpeg.JPEGQuality, 55);
  EXPECT_EQ(jpeg.Resolution, 300);
  EXPECT_TRUE(jpeg.CropImages);
  EXPECT_FALSE(jpeg.SeparateFiles);
  // "300 dpi" is not a plain integer, so the conversion in Apply throws instead of keeping 300.
  dialog.Resolution->setText("300 dpi");
  EXPECT_THROW(dialog.Apply(), EConvertError);
}

// The window's export: settings confirmed, then the save dialog names the
// file; cancelling the save dialog cancels the export.
TEST(ImageExportDialog, SaveDialogFollowsTheSettings) {
  frxRegisterImageExportDialog();
  TfrxReport report;
  TfrxBMPExport bmp;
  bmp.Report = &report;
  QStringList proposed;
  QString answer = "/datos/paginas.bmp";
  // The chooser records every name it is offered; an empty answer stands for a cancelled save
  // dialog.
  frxSetExportFileChooser([&](const TfrxCustomExportFilter& Filter) {
    proposed << Filter.ProposedFileName();
    return answer;
  });
  SetReportFileName(report, "/informes/factura.fp3");
  ConfirmNextDialog();
  EXPECT_EQ(bmp.ShowModal(), 1);
  EXPECT_EQ(bmp.FileName, "/datos/paginas.bmp");
  // The proposal keeps the report's base name and swaps in the filter's extension: factura.fp3
  // becomes factura.bmp.
  EXPECT_EQ(proposed, QStringList{"factura.bmp"});

  answer.clear();
  ConfirmNextDialog();
  // With the empty answer, the export is cancelled and ShowModal returns 2.
  EXPECT_EQ(bmp.ShowModal(), 2);
  // A slave is given its file by its master: no save dialog.
  bmp.SlaveExport = true;
  ConfirmNextDialog();
  EXPECT_EQ(bmp.ShowModal(), 1);
  // There are still only two proposals, because the slave run never reached the chooser.
  EXPECT_EQ(proposed.size(), 2);
  // Resetting the hook keeps later tests from calling a lambda that refers to this test's locals.
  frxSetExportFileChooser(nullptr);
}

}  // namespace
