/*
 * Tests the HTML export settings dialog, which copies the filter's fields into its controls when
 * it is built and writes the controls back into the filter when Apply is called. Each test builds
 * a TfrxHTMLExport, opens the dialog on it, checks the controls, changes some of them and then
 * calls Apply. The picture list is a single combo box that stands for three filter fields
 * together: ExportPictures, UseJpeg and UseGif. For a slave filter the dialog disables and forces
 * several options. The last test goes through ShowModal, with the dialog registered and a file
 * chooser installed.
 */
#include "export/formats/html/html_export_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>

#include "export/confirm_dialog.h"
#include "export/core/export_dialog_parts.h"
#include "export/formats/html/html_export.h"
#include "storage/report.h"

namespace {

// Collects the combo box's item texts in order, so that the whole list can be compared in one
// check.
QStringList Entries(const QComboBox& Box) {
  QStringList entries;
  for (int i = 0; i < Box.count(); ++i) entries << Box.itemText(i);
  return entries;
}

TEST(HTMLExportDialog, PictureListShowsAndSetsTheFormat) {
  struct TCase {
    bool ExportPictures, UseJpeg, UseGif;
    const char* Shown;
  };
  // With ExportPictures off, the list shows "Ninguno" even though UseJpeg is set in that row. With
  // pictures on but neither JPEG nor GIF chosen, it shows BMP.
  const TCase shown[] = {{false, true, false, "Ninguno"},
                         {true, true, false, "JPEG"},
                         {true, false, true, "GIF"},
                         {true, false, false, "BMP"}};
  for (const TCase& c : shown) {
    TfrxHTMLExport filter;
    filter.ExportPictures = c.ExportPictures;
    filter.UseJpeg = c.UseJpeg;
    filter.SetUseGif(c.UseGif);
    TfrxHTMLExportDialog dialog(filter);
    EXPECT_EQ(dialog.PicturesL->currentText(), c.Shown);
    EXPECT_FALSE(dialog.PicturesL->isEditable());
    EXPECT_EQ(Entries(*dialog.PicturesL), (QStringList{"Ninguno", "JPEG", "BMP", "GIF"}));
    EXPECT_EQ(dialog.windowTitle(), "Exportar a HTML");
  }

  // Choosing an entry writes all three settings back.
  for (const TCase& c : shown) {
    TfrxHTMLExport filter;
    // Each field starts at the opposite of the row's value, so Apply must change all three fields;
    // a field that Apply left alone would fail the check.
    filter.ExportPictures = !c.ExportPictures;
    filter.UseJpeg = !c.UseJpeg;
    filter.SetUseGif(!c.UseGif);
    TfrxHTMLExportDialog dialog(filter);
    dialog.PicturesL->setCurrentText(c.Shown);
    dialog.Apply();
    EXPECT_EQ(filter.ExportPictures, c.ExportPictures) << c.Shown;
    // For "Ninguno" the row's UseJpeg is true, yet UseJpeg is expected to be false: choosing no
    // pictures clears it.
    EXPECT_EQ(filter.UseJpeg, c.ExportPictures && c.UseJpeg) << c.Shown;
    EXPECT_EQ(filter.UseGif(), c.UseGif) << c.Shown;
  }
}

TEST(HTMLExportDialog, BoxesRoundTripTheirSettings) {
  TfrxHTMLExport filter;
  filter.Navigator = true;
  filter.PageNumbers = "2-3";
  // Only Navigator and PageNumbers are set here, so the checked Styles and Fixed width boxes come
  // from the filter's defaults.
  TfrxHTMLExportDialog dialog(filter);
  EXPECT_TRUE(dialog.StylesCB->isChecked());
  EXPECT_TRUE(dialog.FixedWidthCB->isChecked());
  EXPECT_TRUE(dialog.NavigatorCB->isChecked());
  EXPECT_FALSE(dialog.MultipageCB->isChecked() || dialog.PicsSameCB->isChecked() || dialog.BackgrCB->isChecked());
  // A non-empty PageNumbers selects the page-numbers radio button rather than "all".
  EXPECT_TRUE(dialog.Range->PageNumbersRB->isChecked());
  EXPECT_TRUE(dialog.OpenCB->isVisibleTo(&dialog));
  dialog.StylesCB->setChecked(false);
  dialog.FixedWidthCB->setChecked(false);
  dialog.NavigatorCB->setChecked(false);
  dialog.MultipageCB->setChecked(true);
  dialog.PicsSameCB->setChecked(true);
  dialog.BackgrCB->setChecked(true);
  dialog.OpenCB->setChecked(true);
  // Choosing "all" is expected to empty PageNumbers when Apply runs.
  dialog.Range->AllRB->setChecked(true);
  dialog.Apply();
  EXPECT_FALSE(filter.ExportStyles || filter.FixedWidth || filter.Navigator);
  EXPECT_TRUE(filter.Multipage && filter.PicsInSameFolder && filter.Background && filter.OpenAfterExport);
  EXPECT_EQ(filter.PageNumbers, "");
}

TEST(HTMLExportDialog, ASlaveKeepsOneDocumentWithItsPicturesBeside) {
  TfrxHTMLExport filter;
  filter.SlaveExport = true;
  // The slave starts with the options it cannot use switched on and with pictures off, so that the
  // dialog's overrides are visible.
  filter.Multipage = filter.Navigator = filter.Background = filter.OpenAfterExport = true;
  filter.ExportPictures = false;
  TfrxHTMLExportDialog dialog(filter);
  EXPECT_FALSE(dialog.OpenCB->isVisibleTo(&dialog));
  for (QCheckBox* box : {dialog.MultipageCB, dialog.BackgrCB, dialog.NavigatorCB, dialog.PicsSameCB})
    EXPECT_FALSE(box->isEnabled()) << box->text().toStdString();
  // The list shows JPEG although ExportPictures is false.
  EXPECT_EQ(dialog.PicturesL->currentText(), "JPEG");
  dialog.Apply();
  EXPECT_FALSE(filter.Multipage || filter.Navigator || filter.Background || filter.OpenAfterExport);
  // After Apply, pictures are on and go into the same folder as the single document.
  EXPECT_TRUE(filter.ExportPictures && filter.PicsInSameFolder);
}

// The window's export: the settings, then the save dialog unless slave.
TEST(HTMLExportDialog, ShowModalAsksForTheFileAfterTheSettings) {
  frxRegisterHTMLExportDialog();
  TfrxReport report;
  SetReportFileName(report, "/informes/factura.fp3");
  TfrxHTMLExport filter;
  filter.Report = &report;
  QStringList proposed;
  // The chooser records the name it is offered and answers with a fixed path. The offered name is
  // the report file's base name with the .html extension, so "factura.fp3" gives "factura.html".
  frxSetExportFileChooser([&](const TfrxCustomExportFilter& Filter) {
    proposed << Filter.ProposedFileName();
    return QStringLiteral("/datos/factura.html");
  });
  ConfirmNextDialog();
  EXPECT_EQ(filter.ShowModal(), 1);
  EXPECT_EQ(filter.FileName, "/datos/factura.html");
  EXPECT_EQ(proposed, QStringList{"factura.html"});

  // As a slave, ShowModal does not ask for a file: the chooser is not called again, and the dialog
  // switches Navigator off.
  filter.SlaveExport = true;
  filter.Navigator = true;
  ConfirmNextDialog();
  EXPECT_EQ(filter.ShowModal(), 1);
  EXPECT_EQ(proposed.size(), 1) << "a slave is given its file by its master";
  EXPECT_FALSE(filter.Navigator);
  // Clearing the chooser keeps it from affecting later tests.
  frxSetExportFileChooser(nullptr);
}

}  // namespace
