/*
 * Drives the RTF export settings dialog without showing it: its constructor copies a
 * TfrxRTFExport's settings into Spanish-captioned controls, and Apply writes the controls back
 * into the same filter. The checks run both ways, then show how controls depend on each other,
 * such as the header-and-footer choice forcing page headers off and a slave export losing the
 * open-after option. The last test goes through ShowModal with a registered dialog, an automatic
 * confirmation and an injected file chooser.
 */
#include "export/formats/rtf/rtf_export_dialog.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QValidator>

#include "export/confirm_dialog.h"
#include "export/core/export_dialog_parts.h"
#include "export/formats/rtf/rtf_export.h"
#include "storage/report.h"

namespace {

TEST(RTFExportDialog, ShowsTheSettingsAndWritesThemBack) {
  TfrxRTFExport rtf;
  rtf.SuppressPageHeadersFooters = true;
  rtf.ExportPictures = false;
  rtf.OpenAfterExport = true;
  rtf.HeaderFooterMode = hfNone;
  {
    TfrxRTFExportDialog dialog(rtf);
    EXPECT_EQ(dialog.windowTitle(), "Exportar a RTF");
    // SuppressPageHeadersFooters shows as the Continuo box, and hfNone as the third entry of the
    // header combo.
    EXPECT_TRUE(dialog.ContinuousCB->isChecked());
    EXPECT_FALSE(dialog.PicturesCB->isChecked());
    EXPECT_TRUE(dialog.PageBreaksCB->isChecked());
    EXPECT_TRUE(dialog.WCB->isChecked());
    EXPECT_TRUE(dialog.OpenCB->isChecked());
    EXPECT_TRUE(dialog.OpenCB->isVisibleTo(&dialog));
    const QStringList captions{dialog.ContinuousCB->text(), dialog.PicturesCB->text(), dialog.PageBreaksCB->text(),
                               dialog.WCB->text(),          dialog.OpenCB->text(),     dialog.HeadFootL->text()};
    EXPECT_EQ(captions,
              (QStringList{"Continuo", QString::fromUtf8("Imágenes"), QString::fromUtf8("Separador de página"),
                           QString::fromUtf8("Tal como lo vés"), QString::fromUtf8("Abrir después de exportar"),
                           QString::fromUtf8("Cabecera de página/Pié")}));
    ASSERT_EQ(dialog.PColontitulCB->count(), 3);
    EXPECT_EQ(dialog.PColontitulCB->itemText(0), "Texto");
    EXPECT_EQ(dialog.PColontitulCB->itemText(1), QString::fromUtf8("Cabecera/Pié"));
    EXPECT_EQ(dialog.PColontitulCB->itemText(2), "Ninguno");
    EXPECT_EQ(dialog.PColontitulCB->currentIndex(), 2);
    EXPECT_FALSE(dialog.PColontitulCB->isEditable());
    // Only page numbers, commas and dashes can be typed.
    const QValidator* validator = dialog.Range->PageNumbersE->validator();
    ASSERT_TRUE(validator);
    for (const auto& [text, valid] : {std::pair{"1,3,5-12", true}, {"2a", false}, {"1 2", false}}) {
      QString input = text;
      int pos = 0;
      EXPECT_EQ(validator->validate(input, pos) == QValidator::Acceptable, valid) << text;
    }
    dialog.Range->PageNumbersE->setText("2-3");
    // setText does not emit textEdited, so the signal is sent by hand to run the dialog's reaction
    // to typing.
    emit dialog.Range->PageNumbersE->textEdited("2-3");
    dialog.ContinuousCB->setChecked(false);
    dialog.PicturesCB->setChecked(true);
    dialog.PageBreaksCB->setChecked(false);
    dialog.WCB->setChecked(false);
    dialog.PColontitulCB->setCurrentIndex(0);
    // Unchecking Continuo clears SuppressPageHeadersFooters and entry 0 selects hfText;
    // OpenAfterExport keeps its value.
    dialog.Apply();
  }
  EXPECT_EQ(rtf.PageNumbers, "2-3");
  EXPECT_FALSE(rtf.SuppressPageHeadersFooters);
  EXPECT_TRUE(rtf.ExportPictures);
  EXPECT_FALSE(rtf.ExportPageBreaks);
  EXPECT_FALSE(rtf.Wysiwyg);
  EXPECT_TRUE(rtf.OpenAfterExport);
  EXPECT_EQ(rtf.HeaderFooterMode, hfText);

  // Headers and footers in the document's own: every page has them, so
  // the pages' own are suppressed whatever "Continuo" says.
  TfrxRTFExportDialog dialog(rtf);
  // A non-empty PageNumbers selects the page-numbers option when the dialog opens.
  EXPECT_TRUE(dialog.Range->PageNumbersRB->isChecked());
  dialog.PColontitulCB->setCurrentIndex(1);
  dialog.Apply();
  EXPECT_EQ(rtf.HeaderFooterMode, hfPrint);
  EXPECT_TRUE(rtf.SuppressPageHeadersFooters);
}

TEST(RTFExportDialog, SlaveExportHidesAndClearsOpening) {
  TfrxRTFExport rtf;
  rtf.SlaveExport = true;
  rtf.OpenAfterExport = true;
  // A slave export hides the open option and starts it unchecked; Apply keeps OpenAfterExport
  // false even when the box is checked.
  TfrxRTFExportDialog dialog(rtf);
  EXPECT_FALSE(dialog.OpenCB->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.OpenCB->isChecked());
  dialog.OpenCB->setChecked(true);
  dialog.Apply();
  EXPECT_FALSE(rtf.OpenAfterExport);
}

// The window's export: settings confirmed, then the save dialog proposes
// the report's name with the filter's extension; cancelling it cancels.
TEST(RTFExportDialog, SaveDialogFollowsTheSettings) {
  // With the dialog registered, ShowModal shows it first, and ConfirmNextDialog accepts it.
  frxRegisterRTFExportDialog();
  TfrxReport report;
  SetReportFileName(report, "/informes/factura.fp3");
  QStringList proposed;
  QString answer = "/datos/factura.rtf";
  // The chooser replaces the save dialog: it records the proposed name and returns answer, where
  // an empty answer means cancel.
  frxSetExportFileChooser([&](const TfrxCustomExportFilter& Filter) {
    proposed << Filter.ProposedFileName();
    return answer;
  });
  TfrxRTFExport rtf;
  rtf.Report = &report;
  ConfirmNextDialog();
  EXPECT_EQ(rtf.ShowModal(), 1);
  EXPECT_EQ(rtf.FileName, "/datos/factura.rtf");
  // The proposal is the report file's base name with DefaultExt.
  EXPECT_EQ(proposed, QStringList{"factura.rtf"});

  answer.clear();
  ConfirmNextDialog();
  // An empty name from the chooser makes ShowModal return 2.
  EXPECT_EQ(rtf.ShowModal(), 2);

  // A stream needs no dialog at all.
  QBuffer buffer;
  rtf.Stream = &buffer;
  EXPECT_EQ(rtf.ShowModal(), 1);
  // The chooser is global, so it is cleared for the tests that follow.
  frxSetExportFileChooser(nullptr);
}

}  // namespace
