/*
 * Holds the process-wide printer list and its hooks. It also gives every printer its tray and
 * paper lookups, and provides a virtual printer that measures papers and records pages without
 * printing. frxPrinters builds the list lazily from the installed source, which is frxCupsPrinters
 * unless frxSetPrinterSource replaced it, and frxSetPrinters can swap the list. Each hook lives in
 * a function-local static, so it exists on first use whatever the initialisation order. Choosing a
 * printer through SetPrinterIndex also calls its Init.
 */
#include "platform/printer.h"

#include <algorithm>

#include "platform/cups_printer.h"
#include "platform/paper_sizes.h"
#include "platform/recording_canvas.h"

namespace {

// Stays empty until frxSetPrinterPropertiesDialog installs a dialog.
std::function<bool(TfrxCustomPrinter&)>& PropertiesDialog() {
  static std::function<bool(TfrxCustomPrinter&)> dialog;
  return dialog;
}

std::function<std::unique_ptr<TfrxPrinters>()>& PrinterSource() {
  static std::function<std::unique_ptr<TfrxPrinters>()> source = frxCupsPrinters;
  return source;
}

// Null until frxPrinters first reads the source, and null again after frxSetPrinters(nullptr).
std::unique_ptr<TfrxPrinters>& ProcessPrinters() {
  static std::unique_ptr<TfrxPrinters> printers;
  return printers;
}

int IndexByNumber(const QList<TfrxNamedNumber>& List, int Number) {
  const auto it = std::find_if(List.begin(), List.end(), [&](const TfrxNamedNumber& e) { return e.Number == Number; });
  return it == List.end() ? -1 : int(it - List.begin());
}

// Names must match exactly, letter case included. An unknown name falls back to the first entry's
// number, and an empty list gives 0.
int NumberByName(const QList<TfrxNamedNumber>& List, const QString& Name) {
  const auto it = std::find_if(List.begin(), List.end(), [&](const TfrxNamedNumber& e) { return e.Name == Name; });
  if (it != List.end()) return it->Number;
  return List.isEmpty() ? 0 : List.front().Number;
}

constexpr double kVirtualMargin = 5;

}  // namespace

// --- TfrxCustomPrinter ---

TfrxCustomPrinter::TfrxCustomPrinter(QString Name, QString Port) : FName(std::move(Name)), FPort(std::move(Port)) {
  // Every printer's lists start with the automatic tray and the custom paper, so the name fallback
  // of NumberByName yields one of these two.
  FBins.append({QStringLiteral("Por defecto"), DMBIN_AUTO});
  FPapers.append({QStringLiteral("Personalizar"), DMPAPER_USER});
}

TfrxCustomPrinter::~TfrxCustomPrinter() = default;

bool TfrxCustomPrinter::PropertiesDlg() {
  const auto& dialog = PropertiesDialog();
  // The empty std::function is tested first. Without a dialog the result is false, and FBin and
  // FDuplex stay as they were.
  return dialog && dialog(*this);
}

int TfrxCustomPrinter::BinIndex(int ABin) const { return IndexByNumber(FBins, ABin); }
int TfrxCustomPrinter::PaperIndex(int APaper) const { return IndexByNumber(FPapers, APaper); }
int TfrxCustomPrinter::BinNameToNumber(const QString& AName) const { return NumberByName(FBins, AName); }
int TfrxCustomPrinter::PaperNameToNumber(const QString& AName) const { return NumberByName(FPapers, AName); }

int TfrxCustomPrinter::DuplexCode(TfrxDuplexMode Mode) {
  // Simplex is the last mode but the first device code.
  if (Mode == TfrxDuplexMode::dmNone) return 0;
  // dmVertical (1) gives 2 and dmHorizontal (2) gives 3, while dmSimplex (3) gives 1 instead of 4.
  return Mode == TfrxDuplexMode::dmSimplex ? 1 : int(Mode) + 1;
}

// --- TfrxVirtualPrinter ---

TfrxVirtualPrinter::TfrxVirtualPrinter() : TfrxCustomPrinter(QStringLiteral("Virtual"), QString()) {}

TfrxVirtualPrinter::~TfrxVirtualPrinter() = default;

void TfrxVirtualPrinter::Init() {
  // Repeat calls do nothing, so the papers are appended once even though SetPrinterIndex calls
  // Init on every selection.
  if (FInitialized) return;
  FDPI = {600, 600};
  // The standard papers are appended after the custom paper from the constructor, which stays
  // first.
  for (const TfrxPaperSize& paper : frxPaperSizes()) FPapers.append({frxPaperName(paper), paper.Number});
  FDefPaper = 9;
  FDefOrientation = TPrinterOrientation::poPortrait;
  // The default size is measured through SetViewParams, so FDefPaperWidth and FDefPaperHeight are
  // in the same millimetres as the current size.
  SetViewParams(FDefPaper, FDefOrientation, 0, 0);
  FDefPaperWidth = FPaperWidth;
  FDefPaperHeight = FPaperHeight;
  FInitialized = true;
}

void TfrxVirtualPrinter::Abort() { EndDoc(); }
void TfrxVirtualPrinter::BeginDoc() { FPrinting = true; }
void TfrxVirtualPrinter::BeginPage() {}
void TfrxVirtualPrinter::EndDoc() { FPrinting = false; }
void TfrxVirtualPrinter::EndPage() {}

void TfrxVirtualPrinter::SetViewParams(int APaperSize, TPrinterOrientation AOrientation, double APaperWidth,
                                       double APaperHeight) {
  if (const TfrxPaperSize* known = frxFindPaperSize(APaperSize)) {
    FPaper = APaperSize;
    // Table sizes are divided by ten: an entry of 2100 x 2970 gives 210 x 297 mm, which landscape
    // swaps to 297 x 210.
    FPaperWidth = known->Width / 10.0;
    FPaperHeight = known->Height / 10.0;
    if (AOrientation == TPrinterOrientation::poLandscape) std::swap(FPaperWidth, FPaperHeight);
  } else {
    // A number that is not in the table becomes a custom paper of exactly the given width and
    // height; no swap is done for orientation.
    FPaper = DMPAPER_USER;
    FPaperWidth = APaperWidth;
    FPaperHeight = APaperHeight;
  }
  FOrientation = AOrientation;
  // All four margins are reset to 5 mm on every call, whatever the paper.
  FLeftMargin = FTopMargin = FRightMargin = FBottomMargin = kVirtualMargin;
}

void TfrxVirtualPrinter::SetPrintParams(int APaperSize, TPrinterOrientation AOrientation, double APaperWidth,
                                        double APaperHeight, int, TfrxDuplexMode, int) {
  // Tray, duplex and copies are ignored, so only paper and orientation take effect.
  SetViewParams(APaperSize, AOrientation, APaperWidth, APaperHeight);
}

Canvas& TfrxVirtualPrinter::GetCanvas() {
  // The canvas is made on first use at the vertical DPI, which is 600 after Init, or 600 when the
  // DPI is still zero. Every later call reuses it.
  if (!FCanvas) FCanvas = std::make_unique<TRecordingCanvas>(FDPI.y() > 0 ? FDPI.y() : 600);
  return *FCanvas;
}

// --- TfrxPrinters ---

TfrxPrinters::TfrxPrinters(std::vector<std::unique_ptr<TfrxCustomPrinter>> Printers, const QString& DefaultName)
    : FPrinters(std::move(Printers)), FHasPhysicalPrinters(!FPrinters.empty()) {
  if (FPrinters.empty()) FPrinters.push_back(std::make_unique<TfrxVirtualPrinter>());
  for (const auto& printer : FPrinters) FNames.append(printer->Name());
  // An unknown or empty default name gives -1, so the first printer becomes current. In both cases
  // SetPrinterIndex initialises it.
  const int index = IndexOf(DefaultName);
  SetPrinterIndex(index < 0 ? 0 : index);
}

TfrxPrinters::~TfrxPrinters() = default;

void TfrxPrinters::SetPrinterIndex(int Value) {
  // An index out of range keeps the current printer and skips Init.
  if (Value < 0 || Value >= Count()) return;
  FPrinterIndex = Value;
  Printer()->Init();
}

int TfrxPrinters::IndexOf(const QString& Name) const {
  for (int i = 0; i < FNames.size(); ++i)
    if (FNames[i].compare(Name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

TfrxPrinters& frxPrinters() {
  auto& printers = ProcessPrinters();
  // The source runs only while no list is held: on the first call and after
  // frxSetPrinters(nullptr).
  if (!printers) printers = PrinterSource()();
  return *printers;
}

// Assigning destroys the previous list and its printers, so pointers obtained from its Printer()
// or Items() dangle afterwards.
void frxSetPrinters(std::unique_ptr<TfrxPrinters> Value) { ProcessPrinters() = std::move(Value); }

void frxSetPrinterSource(std::function<std::unique_ptr<TfrxPrinters>()> Source) { PrinterSource() = std::move(Source); }

void frxSetPrinterPropertiesDialog(std::function<bool(TfrxCustomPrinter&)> Dialog) {
  PropertiesDialog() = std::move(Dialog);
}
