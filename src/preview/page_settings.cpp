/*
 * Runs the page settings dialog. The six line edits show millimetre values divided by FUnit: 10
 * for centimetres, 25.4 for inches. Choosing a paper or an orientation rewrites width and height.
 * Typing either of them switches the paper to the custom entry. Accept only closes once every
 * field reads as a number, and Apply then converts all fields back to millimetres into the page.
 */
#include "preview/page_settings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "objects/report_page.h"
#include "platform/exception.h"
#include "platform/paper_sizes.h"
#include "platform/registry.h"
#include "storage/value_text.h"

// Example: "1 234,5" becomes "1234.5", read as 1234.5. "1.234,5" becomes "1.234.5" and is
// rejected, as are empty text and infinite or NaN values.
double ReadTypedNumber(const QString& Text) {
  QString text = Text;
  text.remove(' ');
  text.replace(',', '.');
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) throw Exception("'" + Text + "' no es un número válido");
  return value;
}

namespace {

// A picture of a sheet standing or lying.
QPixmap SheetPicture(bool Landscape) {
  // A 40 by 40 transparent icon holding a 22 by 32 sheet, or 32 by 22 when lying. Grey text lines
  // run across it every 4 pixels, 4 pixels in from each side.
  QPixmap picture(40, 40);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  const QRect sheet = Landscape ? QRect(4, 10, 32, 22) : QRect(10, 4, 22, 32);
  painter.setPen(QColor(0x2b, 0x3a, 0x55));
  painter.setBrush(Qt::white);
  painter.drawRect(sheet);
  painter.setPen(QColor(0x8a, 0x96, 0xa8));
  for (int y = sheet.top() + 5; y < sheet.bottom() - 3; y += 4)
    painter.drawLine(sheet.left() + 4, y, sheet.right() - 4, y);
  return picture;
}

// True exactly when ReadTypedNumber accepts the text, without letting the exception out.
bool ReadTypedNumberOk(const QLineEdit& Edit) {
  try {
    ReadTypedNumber(Edit.text());
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

int DesignerUnits() {
  try {
    // A missing value gives 0, that is centimetres.
    return Registry().ReadInteger("\\Software\\Folioforge\\Form.TfrxDesignerForm", "Units", 0);
  } catch (const Exception&) {
    return 0;  // a damaged settings store leaves the default unit
  }
}

// Any Units other than 1 shows centimetres.
TfrxPageSettingsForm::TfrxPageSettingsForm(TfrxReportPage& Page, int Units, QWidget* Parent)
    : QDialog(Parent),
      FPage(Page),
      FUnit(Units == 1 ? 25.4 : 10),
      FPaper(new QComboBox(this)),
      FPortrait(new QRadioButton("Vertical", this)),
      FLandscape(new QRadioButton("Horizontal", this)),
      FAllPages(new QRadioButton("Aplicar a todas las páginas", this)) {
  setWindowTitle("Configurar página");
  const QString unit = Units == 1 ? "in" : "cm";

  // The custom entry must stay at index 0, because SizeTyped chooses it by that index.
  FPaper->addItem("Personalizado", DMPAPER_USER);
  for (const TfrxPaperSize& paper : frxPaperSizes()) FPaper->addItem(frxPaperName(paper), paper.Number);
  const int paperIndex = FPaper->findData(Page.PaperSize());
  // A paper number with no entry falls back to the custom entry.
  FPaper->setCurrentIndex(paperIndex < 0 ? 0 : paperIndex);

  const double values[] = {Page.PaperWidth(), Page.PaperHeight(), Page.LeftMargin,
                           Page.TopMargin,    Page.RightMargin,   Page.BottomMargin};
  for (int i = 0; i < 6; ++i) {
    // Page values are in millimetres; a 210 mm width shows as "21" in centimetres.
    FFields[i] = new QLineEdit(Shown(values[i]), this);
    FFields[i]->setMaximumWidth(90);
  }

  auto* size = new QGroupBox("Tamaño", this);
  auto* sizeLayout = new QFormLayout(size);
  sizeLayout->addRow(FPaper);
  sizeLayout->addRow("Ancho", FFields[0]);
  sizeLayout->addRow("Largo", FFields[1]);
  for (QFormLayout* form : {sizeLayout}) form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  sizeLayout->addRow(new QLabel(unit, size));

  auto* orientation = new QGroupBox("Orientación", this);
  auto* orientationLayout = new QGridLayout(orientation);
  auto* portraitPicture = new QLabel(this);
  portraitPicture->setPixmap(SheetPicture(false));
  auto* landscapePicture = new QLabel(this);
  landscapePicture->setPixmap(SheetPicture(true));
  orientationLayout->addWidget(portraitPicture, 0, 0);
  orientationLayout->addWidget(FPortrait, 0, 1);
  orientationLayout->addWidget(landscapePicture, 1, 0);
  orientationLayout->addWidget(FLandscape, 1, 1);
  (Page.Orientation() == TPrinterOrientation::poLandscape ? FLandscape : FPortrait)->setChecked(true);

  auto* margins = new QGroupBox("Márgenes", this);
  auto* marginsLayout = new QGridLayout(margins);
  const char* const captions[] = {"Izquierda", "Arriba", "Derecha", "Abajo"};
  for (int i = 0; i < 4; ++i) {
    // The four margins fill a 2 by 2 grid of label and field pairs; "Derecha" (i = 2) lands in row
    // 1, columns 0 and 1.
    marginsLayout->addWidget(new QLabel(captions[i], margins), i / 2, (i % 2) * 2);
    marginsLayout->addWidget(FFields[2 + i], i / 2, (i % 2) * 2 + 1);
  }

  auto* others = new QGroupBox("Otros", this);
  auto* othersLayout = new QVBoxLayout(others);
  // This button is not kept; the choice is read only from FAllPages.
  auto* currentPage = new QRadioButton("Aplicar a la página actual", others);
  currentPage->setChecked(true);
  othersLayout->addWidget(currentPage);
  othersLayout->addWidget(FAllPages);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("Aceptar", QDialogButtonBox::AcceptRole);
  buttons->addButton("Cancelar", QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // Every field must read as a number before the dialog closes.
    try {
      // The first field that does not read as a number shows its message, and the dialog stays
      // open.
      for (QLineEdit* field : FFields) Millimetres(*field);
      accept();
    } catch (const Exception& error) {
      QMessageBox::warning(this, windowTitle(), error.Message());
    }
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(size, 0, 0);
  grid->addWidget(orientation, 0, 1);
  grid->addWidget(margins, 1, 0);
  grid->addWidget(others, 1, 1);
  grid->addWidget(buttons, 2, 0, 1, 2);

  // activated and textEdited fire only for the user's own actions. The setCurrentIndex in
  // SizeTyped and the setText in PaperOrOrientationChosen therefore do not set off each other.
  connect(FPaper, &QComboBox::activated, this, &TfrxPageSettingsForm::PaperOrOrientationChosen);
  connect(FPortrait, &QRadioButton::clicked, this, &TfrxPageSettingsForm::PaperOrOrientationChosen);
  connect(FLandscape, &QRadioButton::clicked, this, &TfrxPageSettingsForm::PaperOrOrientationChosen);
  connect(FFields[0], &QLineEdit::textEdited, this, &TfrxPageSettingsForm::SizeTyped);
  connect(FFields[1], &QLineEdit::textEdited, this, &TfrxPageSettingsForm::SizeTyped);
}

QString TfrxPageSettingsForm::Shown(double Millimetres) const { return FloatToStr(Millimetres / FUnit); }

double TfrxPageSettingsForm::Millimetres(const QLineEdit& Edit) const { return ReadTypedNumber(Edit.text()) * FUnit; }

bool TfrxPageSettingsForm::ApplyToAllPages() const { return FAllPages->isChecked(); }

void TfrxPageSettingsForm::PaperOrOrientationChosen() {
  const bool landscape = FLandscape->isChecked();
  // The current paper number; the custom entry finds no paper size and goes the custom way.
  const int number = FPaper->currentData().toInt();
  double width = 0;
  double height = 0;
  if (const TfrxPaperSize* paper = frxFindPaperSize(number)) {
    // Paper sizes are held in tenths of a millimetre: 2100 becomes 210 mm, shown as "21" cm.
    width = paper->Width / 10.0;
    height = paper->Height / 10.0;
    if (landscape) std::swap(width, height);
  } else if (!ReadTypedNumberOk(*FFields[0]) || !ReadTypedNumberOk(*FFields[1])) {
    return;
  } else {
    // A custom size turns with the sheet: its sides change places.
    const bool wasLandscape = Millimetres(*FFields[0]) > Millimetres(*FFields[1]);
    width = Millimetres(*FFields[0]);
    height = Millimetres(*FFields[1]);
    if (wasLandscape != landscape) std::swap(width, height);
  }
  FFields[0]->setText(Shown(width));
  FFields[1]->setText(Shown(height));
}

void TfrxPageSettingsForm::SizeTyped() { FPaper->setCurrentIndex(0); }

void TfrxPageSettingsForm::Apply() {
  // Assumes every field reads as a number, which the accept handler has already checked; otherwise
  // the Exception is passed on.
  const double width = Millimetres(*FFields[0]);
  const double height = Millimetres(*FFields[1]);
  // The orientation is set before the paper number and sizes, and the margins are set before
  // UpdateDimensions and AlignChildren run.
  FPage.SetOrientation(FLandscape->isChecked() ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
  FPage.SetSizeAndDimensions(FPaper->currentData().toInt(), width, height);
  FPage.LeftMargin = Millimetres(*FFields[2]);
  FPage.TopMargin = Millimetres(*FFields[3]);
  FPage.RightMargin = Millimetres(*FFields[4]);
  FPage.BottomMargin = Millimetres(*FFields[5]);
  FPage.UpdateDimensions();
  FPage.AlignChildren();
}
