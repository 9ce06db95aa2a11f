/*
 * Tests the print dialog against two recording printers that the fixture installs as the global
 * printer list. Building the dialog copies the job's options and duplex mode into its widgets.
 * Changing the printer or the print mode refills and enables the sheet list, and a printer choice
 * becomes current at once. Accepting writes the choices back through the dialog data into the
 * options, while rejecting restores the printer that was current when the dialog opened.
 */
#include "print/print_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "print/print_test_support.h"
#include "storage/print_options.h"
#include "test_printers.h"

namespace {

// Gathers every item text of a combo box in order, so a whole list can be compared in one check.
QStringList Items(const QComboBox& Box) {
  QStringList items;
  for (int i = 0; i < Box.count(); ++i) items << Box.itemText(i);
  return items;
}

// Two printers: "Oficina" knows A3, A4 and A5, "Almacén" only A4 and
// letter; "Almacén" is current.
class PrintDialogTest : public ::testing::Test {
 protected:
  // The second printer's papers 1 and 9 show as "Carta" and "A4"; naming it current gives it index
  // 1.
  void SetUp() override {
    std::vector<std::unique_ptr<TfrxCustomPrinter>> printers;
    printers.push_back(std::make_unique<TRecordingPrinter>("Oficina"));
    printers.push_back(std::make_unique<TRecordingPrinter>("Almacén", QList<int>{1, 9}));
    frxSetPrinters(std::make_unique<TfrxPrinters>(std::move(printers), "Almacén"));
  }
  // Clears both globals so the next test starts without these printers or a leftover properties
  // callback.
  void TearDown() override {
    frxSetPrinters(nullptr);
    frxSetPrinterPropertiesDialog(nullptr);
  }

  TfrxPrintOptions Options;
  // Options is given to the data, so what accept writes is read back from Options; the 2 is what
  // "Página actual" turns into, as the accept test shows.
  TfrxPrintDialogData Data{Options, TfrxDuplexMode::dmNone, 2, QString()};
};

TEST_F(PrintDialogTest, OpensWithTheOptionsOfTheJob) {
  Options.Copies = 3;
  Options.Collate = false;
  Options.PageNumbers = "2-3";
  Options.PrintPages = ppEven;
  Options.Reverse = true;
  Options.PrintMode = pmJoin;
  Options.PrintOnSheet = 9;
  Data.Duplex = TfrxDuplexMode::dmHorizontal;
  TfrxPrintDialog dialog(Data);
  EXPECT_EQ(dialog.windowTitle(), "Imprimir");
  EXPECT_EQ(Items(*dialog.PrintersCB), (QStringList{"Oficina", "Almacén"}));
  EXPECT_EQ(dialog.PrintersCB->currentText(), "Almacén");
  EXPECT_EQ(dialog.PortL->text(), "ipp://localhost/printers/Almacén");
  EXPECT_EQ(dialog.CopiesE->value(), 3);
  EXPECT_FALSE(dialog.CollateCB->isChecked());
  EXPECT_TRUE(dialog.PageNumbersRB->isChecked());
  EXPECT_EQ(dialog.PageNumbersE->text(), "2-3");
  EXPECT_EQ(dialog.PagesCB->currentText(), "Páginas pares");
  EXPECT_EQ(dialog.OrderCB->currentText(), "Inverso (9-1)");
  EXPECT_EQ(dialog.PrintModeCB->currentText(), "Unir páginas pequeñas");
  // "Predefinido" heads the sheet list, before the current printer's papers.
  EXPECT_EQ(Items(*dialog.SheetCB), (QStringList{"Predefinido", "Carta", "A4"}));
  EXPECT_EQ(dialog.SheetCB->currentText(), "A4");
  EXPECT_TRUE(dialog.SheetCB->isEnabled());
  EXPECT_EQ(dialog.DuplexCB->currentText(), "Horizontal");
  EXPECT_EQ(Items(*dialog.DuplexCB), (QStringList{"Predeterminada", "Vertical", "Horizontal", "Simple"}));
}

TEST_F(PrintDialogTest, SheetListFollowsTheModeAndThePrinter) {
  TfrxPrintDialog dialog(Data);
  EXPECT_TRUE(dialog.AllRB->isChecked());
  // In the default mode the sheet list is disabled at "Predefinido"; scale mode enables it and
  // picks A4.
  EXPECT_FALSE(dialog.SheetCB->isEnabled());
  EXPECT_EQ(dialog.SheetCB->currentText(), "Predefinido");
  dialog.PrintModeCB->setCurrentIndex(pmScale);
  EXPECT_TRUE(dialog.SheetCB->isEnabled());
  EXPECT_EQ(dialog.SheetCB->currentText(), "A4");

  // Another printer is current at once; the sheet stays when it has it.
  dialog.PrintersCB->setCurrentIndex(0);
  // The printer changes globally before the dialog closes; A4 stays because "Oficina" lists it,
  // whereas A3, missing from "Almacén", falls back to "Predefinido".
  EXPECT_EQ(frxPrinters().PrinterIndex(), 0);
  EXPECT_EQ(dialog.PortL->text(), "ipp://localhost/printers/Oficina");
  EXPECT_EQ(Items(*dialog.SheetCB), (QStringList{"Predefinido", "A3", "A4", "A5"}));
  EXPECT_EQ(dialog.SheetCB->currentText(), "A4");
  dialog.SheetCB->setCurrentText("A3");
  dialog.PrintersCB->setCurrentIndex(1);
  EXPECT_EQ(dialog.SheetCB->currentText(), "Predefinido");

  // Cancelling makes the first printer current again.
  dialog.PrintersCB->setCurrentIndex(0);
  dialog.reject();
  // Rejecting puts back index 1, the printer that was current when the dialog opened.
  EXPECT_EQ(frxPrinters().PrinterIndex(), 1);
}

TEST_F(PrintDialogTest, AcceptWritesTheChoicesIntoTheOptions) {
  const struct {
    const char* Choice;
    const char* Expected;
  } pages[] = {{"Todo", ""}, {"Página actual", "2"}, {"Páginas:", "1,3"}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.Choice);
    TfrxPrintDialog dialog(Data);
    dialog.PageNumbersE->setText("1,3");
    // Picks the radio button by its label, so each pass checks one page choice against the same
    // edit text "1,3".
    for (QRadioButton* button : {dialog.AllRB, dialog.CurPageRB, dialog.PageNumbersRB})
      if (button->text() == p.Choice) button->setChecked(true);
    dialog.CopiesE->setValue(4);
    dialog.CollateCB->setChecked(false);
    // Index 1 in these combos means odd pages and reversed order; duplex index 3 is "Simple", read
    // back as dmSimplex.
    dialog.PagesCB->setCurrentIndex(1);
    dialog.OrderCB->setCurrentIndex(1);
    dialog.PrintModeCB->setCurrentIndex(pmSplit);
    dialog.DuplexCB->setCurrentIndex(3);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Options.PageNumbers, p.Expected);
    EXPECT_EQ(Options.Copies, 4);
    EXPECT_FALSE(Options.Collate);
    EXPECT_EQ(Options.PrintPages, ppOdd);
    EXPECT_TRUE(Options.Reverse);
    EXPECT_EQ(Options.PrintMode, pmSplit);
    EXPECT_EQ(Options.PrintOnSheet, 9);
    EXPECT_EQ(Data.Duplex, TfrxDuplexMode::dmSimplex);
    EXPECT_TRUE(Data.FileName.isEmpty());
  }
  // "Predefinido" is the custom sheet.
  TfrxPrintDialog dialog(Data);
  dialog.PrintModeCB->setCurrentIndex(pmDefault);
  dialog.SheetCB->setCurrentIndex(0);
  dialog.accept();
  EXPECT_EQ(Options.PrintOnSheet, DMPAPER_USER);
}

TEST_F(PrintDialogTest, PrintingToAFileAsksForAPrnFile) {
  TfrxPrintDialog dialog(Data);
  dialog.FileCB->setChecked(true);
  dialog.AskFileName = [] { return QStringLiteral("/tmp/salidas/factura.txt"); };
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The extension of the chosen name is replaced with .prn.
  EXPECT_EQ(Data.FileName, "/tmp/salidas/factura.prn");

  // Cancelling the file step cancels printing.
  TfrxPrintDialog cancelled(Data);
  cancelled.FileCB->setChecked(true);
  cancelled.AskFileName = [] { return QString(); };
  // Copies is reset so that seeing 1 afterwards proves the cancelled file step wrote nothing from
  // the dialog.
  Options.Copies = 1;
  cancelled.CopiesE->setValue(7);
  cancelled.accept();
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
  EXPECT_EQ(Options.Copies, 1);
}

TEST_F(PrintDialogTest, PageEditAndPropertiesSetTheirChoices) {
  TfrxPrintDialog dialog(Data);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  // Focusing the page edit selects the "Páginas:" button, but only once the dialog is shown,
  // active and its events processed.
  dialog.PageNumbersE->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.PageNumbersRB->isChecked());

  frxSetPrinterPropertiesDialog([](TfrxCustomPrinter& Printer) {
    Printer.FDuplex = 3;
    return true;
  });
  dialog.PropButton->click();
  EXPECT_EQ(dialog.DuplexCB->currentText(), "Horizontal");
}

}  // namespace
