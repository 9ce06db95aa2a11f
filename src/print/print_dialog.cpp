/*
 * Builds the print dialog and a small printer-properties dialog, and installs both as the hooks
 * that printing calls. The constructor fills every control from the print options and the dialog
 * data, and only then connects the printer, mode, properties and collate controls. Choosing a
 * printer makes it current through frxPrinters() at once and refills the sheet list from its
 * papers. Accepting runs Apply, which writes the controls back into the options and the data.
 * Rejecting, or cancelling the file name, makes the printer current again that was current when
 * the dialog opened. The properties dialog writes the chosen tray and duplex into the printer's
 * FBin and FDuplex, and ShowProperties copies that duplex into the duplex list.
 */
#include "print/print_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/paper_sizes.h"
#include "platform/printer.h"
#include "preview/tool_icons.h"
#include "storage/print_options.h"
#include "storage/resources.h"

namespace {

// The copies as they come out: two sets of sheets 1 2 3 when collated,
// stacks 1 1, 2 2 and 3 3 otherwise.
QPixmap CollatePicture(bool Collated) {
  // Each inner list is one stack, drawn left to right; the numbers are the labels printed on its
  // sheets.
  const QList<QList<int>> stacks =
      Collated ? QList<QList<int>>{{1, 2, 3}, {1, 2, 3}} : QList<QList<int>>{{1, 1}, {2, 2}, {3, 3}};
  QPixmap picture(104, 40);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(QColor(0x2b, 0x3a, 0x55));
  painter.setBrush(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(9);
  painter.setFont(font);
  // Each sheet lies over the right part of the one before; its number
  // stands in the part left in view.
  constexpr int kStep = 9;
  int x = 2;
  for (const QList<int>& stack : stacks) {
    for (int i = 0; i < stack.size(); ++i) {
      // Each later sheet in a stack sits kStep to the right and 3 pixels lower; the third one ends
      // at 10 + 24 = 34, inside the 40-pixel height.
      const QRect sheet(x + i * kStep, 4 + i * 3, 18, 24);
      painter.drawRect(sheet);
      painter.drawText(QRect(sheet.left() + 1, sheet.top(), kStep, 14), Qt::AlignCenter, QString::number(stack[i]));
    }
    // Each stack advances x by one sheet, the offsets of the sheets after it, and 6 pixels.
    // Collated stacks start at 2 and 44. Uncollated stacks start at 2, 35 and 68, and the last
    // ends at 95, inside the 104-pixel width.
    x += 18 + kStep * int(stack.size() - 1) + 6;
  }
  return picture;
}

// A sheet with the pages a mode puts on it.
QIcon ModePicture(TfrxPrintMode Mode) {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(QColor(0x2b, 0x3a, 0x55));
  painter.setBrush(Qt::white);
  const QRect sheet(6, 2, 20, 28);
  painter.drawRect(sheet);
  painter.setPen(QColor(0x8a, 0x96, 0xa8));
  // Default shows text lines. Split quarters the sheet with two lines. Join shows four small
  // pages. Scale shows a smaller page with strokes from two corners toward it.
  switch (Mode) {
    case pmDefault:
      for (int y = 7; y < 27; y += 4) painter.drawLine(10, y, 22, y);
      break;
    case pmSplit:
      painter.drawLine(6, 16, 26, 16);
      painter.drawLine(16, 2, 16, 30);
      break;
    case pmJoin:
      painter.drawRect(8, 4, 7, 11);
      painter.drawRect(17, 4, 7, 11);
      painter.drawRect(8, 17, 7, 11);
      painter.drawRect(17, 17, 7, 11);
      break;
    case pmScale:
      painter.drawRect(10, 8, 12, 16);
      painter.drawLine(8, 4, 12, 8);
      painter.drawLine(24, 28, 20, 24);
      break;
  }
  return QIcon(picture);
}

// Position of the duplex list for a device duplex code of the properties
// dialog: 1 simplex, 2 vertical, 3 horizontal.
int DuplexEntry(int Code) {
  // Any other code gives -1, and ShowProperties then leaves the duplex list unchanged.
  switch (Code) {
    case 1:
      return int(TfrxDuplexMode::dmSimplex);
    case 2:
      return int(TfrxDuplexMode::dmVertical);
    case 3:
      return int(TfrxDuplexMode::dmHorizontal);
    default:
      return -1;
  }
}

// The tray and duplex of the printer's next document.
class TfrxPrinterPropertiesDialog : public QDialog {
 public:
  explicit TfrxPrinterPropertiesDialog(TfrxCustomPrinter& Printer, QWidget* Parent = nullptr)
      : QDialog(Parent), FPrinter(Printer) {
    setWindowTitle(QStringLiteral("Propiedades de %1").arg(Printer.Name()));
    FBinCB = new QComboBox(this);
    for (const TfrxNamedNumber& bin : Printer.Bins()) FBinCB->addItem(bin.Name, bin.Number);
    // A negative FBin means no tray has been set, so the dialog shows DMBIN_AUTO. A negative index
    // from BinIndex falls back to the first entry.
    FBinCB->setCurrentIndex(std::max(0, Printer.BinIndex(Printer.FBin >= 0 ? Printer.FBin : DMBIN_AUTO)));
    FDuplexCB = new QComboBox(this);
    // The data codes 1 to 3 are the same codes DuplexEntry maps.
    FDuplexCB->addItem(QStringLiteral("Simple"), 1);
    FDuplexCB->addItem(QStringLiteral("Vertical"), 2);
    FDuplexCB->addItem(QStringLiteral("Horizontal"), 3);
    // A negative FDuplex means no duplex has been set, so the dialog shows the printer's default.
    FDuplexCB->setCurrentIndex(
        std::max(0, FDuplexCB->findData(Printer.FDuplex >= 0 ? Printer.FDuplex : Printer.DefDuplex())));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Bandeja:"), FBinCB);
    form->addRow(QStringLiteral("Duplex:"), FDuplexCB);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(frxResources().Get("1"), QDialogButtonBox::AcceptRole);
    buttons->addButton(frxResources().Get("2"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
  }

  void accept() override {
    // The tray is always written. The duplex is written only when it differs from the one shown on
    // opening, so an unchanged choice leaves an unset FDuplex negative.
    FPrinter.FBin = FBinCB->currentData().toInt();
    const int duplex = FDuplexCB->currentData().toInt();
    if (duplex != (FPrinter.FDuplex >= 0 ? FPrinter.FDuplex : FPrinter.DefDuplex())) FPrinter.FDuplex = duplex;
    QDialog::accept();
  }

 private:
  TfrxCustomPrinter& FPrinter;
  QComboBox* FBinCB;
  QComboBox* FDuplexCB;
};

}  // namespace

TfrxPrintDialog::TfrxPrintDialog(TfrxPrintDialogData& Data, QWidget* Parent)
    : QDialog(Parent), FData(Data), FOldPrinter(frxPrinters().PrinterIndex()) {
  setWindowTitle(QStringLiteral("Imprimir"));
  const TfrxPrintOptions& options = Data.Options;
  TfrxPrinters& printers = frxPrinters();

  auto* printerBox = new QGroupBox(QStringLiteral("Impresora"), this);
  PrintersCB = new QComboBox(printerBox);
  // The list follows the order of Printers(), so PrinterIndex selects the current printer in it.
  for (const QString& name : printers.Printers()) PrintersCB->addItem(ToolIcon(TToolIcon::Print, 16), name);
  PrintersCB->setCurrentIndex(printers.PrinterIndex());
  PortL = new QLabel(printers.Printer()->Port(), printerBox);
  PropButton = new QPushButton(QStringLiteral("Propiedades..."), printerBox);
  FileCB = new QCheckBox(QStringLiteral("Imprimir en fichero"), printerBox);
  auto* printerGrid = new QGridLayout(printerBox);
  printerGrid->addWidget(new QLabel(QStringLiteral("Nombre:"), printerBox), 0, 0);
  printerGrid->addWidget(PrintersCB, 0, 1);
  printerGrid->addWidget(PropButton, 0, 2);
  printerGrid->addWidget(new QLabel(QStringLiteral("Condición:"), printerBox), 1, 0);
  printerGrid->addWidget(PortL, 1, 1);
  printerGrid->addWidget(FileCB, 1, 2);
  printerGrid->setColumnStretch(1, 1);

  auto* pagesBox = new QGroupBox(QStringLiteral("Páginas"), this);
  AllRB = new QRadioButton(QStringLiteral("Todo"), pagesBox);
  CurPageRB = new QRadioButton(QStringLiteral("Página actual"), pagesBox);
  PageNumbersRB = new QRadioButton(QStringLiteral("Páginas:"), pagesBox);
  PageNumbersE = new QLineEdit(options.PageNumbers, pagesBox);
  // Through eventFilter, giving this edit focus selects the "Páginas:" radio button.
  PageNumbersE->installEventFilter(this);
  auto* note = new QLabel(
      QStringLiteral("Indique los números de página y/o un rango, separado por comas. Por ejemplo: 1,3,5-12"),
      pagesBox);
  note->setWordWrap(true);
  (options.PageNumbers.isEmpty() ? AllRB : PageNumbersRB)->setChecked(true);
  auto* pagesGrid = new QGridLayout(pagesBox);
  pagesGrid->addWidget(AllRB, 0, 0, 1, 2);
  pagesGrid->addWidget(CurPageRB, 1, 0, 1, 2);
  pagesGrid->addWidget(PageNumbersRB, 2, 0);
  pagesGrid->addWidget(PageNumbersE, 2, 1);
  pagesGrid->addWidget(note, 3, 0, 1, 2);

  auto* copiesBox = new QGroupBox(QStringLiteral("Copias"), this);
  CopiesE = new QSpinBox(copiesBox);
  CopiesE->setRange(1, 9999);
  // Options with zero or negative copies still show 1, the lowest value the spin box allows.
  CopiesE->setValue(std::max(1, options.Copies));
  CollateCB = new QCheckBox(QStringLiteral("Intercalar"), copiesBox);
  CollateCB->setChecked(options.Collate);
  CollateImage = new QLabel(copiesBox);
  CollateImage->setPixmap(CollatePicture(options.Collate));
  auto* copiesGrid = new QGridLayout(copiesBox);
  copiesGrid->addWidget(new QLabel(QStringLiteral("Número de copias"), copiesBox), 0, 0);
  copiesGrid->addWidget(CopiesE, 0, 1);
  copiesGrid->addWidget(CollateImage, 1, 0);
  copiesGrid->addWidget(CollateCB, 1, 1);

  auto* modeBox = new QGroupBox(QStringLiteral("Modo de Impresión"), this);
  PrintModeCB = new QComboBox(modeBox);
  const QString modes[] = {QStringLiteral("Predefinido"), QStringLiteral("Partir páginas grandes"),
                           QStringLiteral("Unir páginas pequeñas"), QStringLiteral("Escala")};
  // Combo positions follow the mode values. ModeChosen and Apply rely on this when they treat the
  // index as a TfrxPrintMode.
  for (int m = pmDefault; m <= pmScale; ++m) PrintModeCB->addItem(ModePicture(TfrxPrintMode(m)), modes[m]);
  PrintModeCB->setCurrentIndex(options.PrintMode);
  SheetCB = new QComboBox(modeBox);
  auto* modeForm = new QFormLayout(modeBox);
  modeForm->addRow(PrintModeCB);
  modeForm->addRow(QStringLiteral("Tamaño del papel"), SheetCB);

  auto* otherBox = new QGroupBox(QStringLiteral("Otra"), this);
  PagesCB = new QComboBox(otherBox);
  PagesCB->addItems({QStringLiteral("Todas las páginas"), QStringLiteral("Páginas impares"),
                     frxResources().Get(QStringLiteral("ppEven"))});
  // Positions follow the TfrxPrintPages values, and Apply casts the index back.
  PagesCB->setCurrentIndex(options.PrintPages);
  DuplexCB = new QComboBox(otherBox);
  // Positions are TfrxDuplexMode values. Data.Duplex selects the entry, Apply casts the index
  // back, and DuplexEntry returns positions in the same order.
  DuplexCB->addItems({QStringLiteral("Predeterminada"), QStringLiteral("Vertical"), QStringLiteral("Horizontal"),
                      QStringLiteral("Simple")});
  DuplexCB->setCurrentIndex(int(Data.Duplex));
  OrderCB = new QComboBox(otherBox);
  OrderCB->addItems({QStringLiteral("Directo (1-9)"), QStringLiteral("Inverso (9-1)")});
  OrderCB->setCurrentIndex(options.Reverse ? 1 : 0);
  auto* otherForm = new QFormLayout(otherBox);
  otherForm->addRow(QStringLiteral("Imprimir"), PagesCB);
  otherForm->addRow(QStringLiteral("Duplex"), DuplexCB);
  otherForm->addRow(QStringLiteral("Orden"), OrderCB);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(frxResources().Get("1"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(frxResources().Get("2"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(printerBox, 0, 0, 1, 2);
  grid->addWidget(pagesBox, 1, 0);
  grid->addWidget(copiesBox, 1, 1);
  grid->addWidget(modeBox, 2, 0);
  grid->addWidget(otherBox, 2, 1);
  grid->addWidget(buttons, 3, 0, 1, 2);

  FillSheets(options.PrintMode == pmDefault ? -1 : options.PrintOnSheet);
  // This is set by hand because ModeChosen is connected only further down, so the setCurrentIndex
  // call above reached no slot.
  SheetCB->setEnabled(options.PrintMode != pmDefault);

  // Called only from Apply, and only when "Imprimir en fichero" is checked.
  AskFileName = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Imprimir en archivo"), QString(),
                                        QStringLiteral("Archivos de impresora (*.prn)"));
  };
  // The connections come after every control is filled, so the setup's setCurrentIndex and
  // setChecked calls trigger none of these slots.
  connect(PrintersCB, &QComboBox::currentIndexChanged, this, &TfrxPrintDialog::PrinterChosen);
  connect(PrintModeCB, &QComboBox::currentIndexChanged, this, &TfrxPrintDialog::ModeChosen);
  connect(PropButton, &QPushButton::clicked, this, &TfrxPrintDialog::ShowProperties);
  connect(CollateCB, &QCheckBox::toggled, this, [this](bool On) { CollateImage->setPixmap(CollatePicture(On)); });
  connect(PageNumbersRB, &QRadioButton::clicked, this, [this] { PageNumbersE->setFocus(); });
}

bool TfrxPrintDialog::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == PageNumbersE && Event->type() == QEvent::FocusIn) PageNumbersRB->setChecked(true);
  // Returning the base result lets the focus event still reach the edit.
  return QDialog::eventFilter(Watched, Event);
}

void TfrxPrintDialog::FillSheets(int KeepPaper) {
  SheetCB->clear();
  // The first entry carries DMPAPER_USER, so printer papers with that number are skipped and it is
  // never listed twice.
  SheetCB->addItem(QStringLiteral("Predefinido"), DMPAPER_USER);
  for (const TfrxNamedNumber& paper : frxPrinters().Printer()->Papers())
    if (paper.Number != DMPAPER_USER) SheetCB->addItem(paper.Name, paper.Number);
  // If KeepPaper is not in the new list, findData gives -1 and the first entry is selected.
  SheetCB->setCurrentIndex(std::max(0, SheetCB->findData(KeepPaper)));
}

void TfrxPrintDialog::PrinterChosen(int Index) {
  TfrxPrinters& printers = frxPrinters();
  // The switch happens at once, so Port, Papers and the properties dialog refer to the new
  // printer; reject undoes it.
  printers.SetPrinterIndex(Index);
  PortL->setText(printers.Printer()->Port());
  // The paper chosen before stays selected if the new printer offers it.
  FillSheets(SheetCB->currentData().toInt());
}

void TfrxPrintDialog::ModeChosen(int Index) {
  SheetCB->setEnabled(Index != pmDefault);
  // Leaving default mode while the first entry is selected moves the list to the entry whose data
  // is 9, but only if that entry is not the first one.
  if (Index != pmDefault && SheetCB->currentIndex() == 0) {
    const int a4 = SheetCB->findData(9);
    if (a4 > 0) SheetCB->setCurrentIndex(a4);
  }
}

void TfrxPrintDialog::ShowProperties() {
  TfrxCustomPrinter* printer = frxPrinters().Printer();
  // If the properties dialog is not confirmed, nothing changes here.
  if (!printer->PropertiesDlg()) return;
  const int entry = DuplexEntry(printer->FDuplex);
  // Codes outside 1 to 3 leave the duplex list as it was.
  if (entry >= 0) DuplexCB->setCurrentIndex(entry);
}

bool TfrxPrintDialog::Apply() {
  if (FileCB->isChecked()) {
    // With no AskFileName set, the step counts as cancelled.
    const QString name = AskFileName ? AskFileName() : QString();
    if (name.isEmpty()) return false;
    const QFileInfo file(name);
    // The extension becomes ".prn". "report.txt" gives "report.prn", and "a.b.ps" gives "a.b.prn",
    // because completeBaseName drops only the last suffix.
    FData.FileName = file.dir().filePath(file.completeBaseName() + QStringLiteral(".prn"));
  }
  TfrxPrintOptions& options = FData.Options;
  options.Copies = CopiesE->value();
  options.Collate = CollateCB->isChecked();
  if (AllRB->isChecked())
    options.PageNumbers.clear();
  else if (CurPageRB->isChecked())
    options.PageNumbers = QString::number(FData.CurPreviewPage);
  else
    options.PageNumbers = PageNumbersE->text();
  options.PrintPages = TfrxPrintPages(PagesCB->currentIndex());
  options.Reverse = OrderCB->currentIndex() == 1;
  options.PrintMode = TfrxPrintMode(PrintModeCB->currentIndex());
  // The sheet number comes from the shown paper name, looked up by the current printer, not from
  // the item's data.
  options.PrintOnSheet = frxPrinters().Printer()->PaperNameToNumber(SheetCB->currentText());
  FData.Duplex = TfrxDuplexMode(DuplexCB->currentIndex());
  return true;
}

void TfrxPrintDialog::accept() {
  // A cancelled print-to-file step cancels printing.
  if (Apply())
    QDialog::accept();
  else
    reject();
}

void TfrxPrintDialog::reject() {
  // This also runs when accept falls through to reject.
  frxPrinters().SetPrinterIndex(FOldPrinter);
  QDialog::reject();
}

void frxRegisterPrintDialogs() {
  // Each job gets a new modal dialog over the active window, and only "Aceptar" returns true.
  frxSetPrintDialog([](TfrxPrintDialogData& Data) {
    TfrxPrintDialog dialog(Data, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
  });
  frxSetPrinterPropertiesDialog([](TfrxCustomPrinter& Printer) {
    TfrxPrinterPropertiesDialog dialog(Printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
  });
}
