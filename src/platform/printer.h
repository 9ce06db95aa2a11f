#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/exception.h"
#include "platform/print_settings.h"

class Canvas;

// A printer that cannot do what it was asked: no such destination, a job
// the print system refused, an output file that cannot be written.
class EPrinterError : public Exception {
 public:
  using Exception::Exception;
};

// One entry of a printer's paper or tray list: the name shown and the
// number that selects it.
struct TfrxNamedNumber {
  QString Name;
  int Number = 0;
  bool operator==(const TfrxNamedNumber&) const = default;
};

// Tray number of the printer's automatic choice ("Por defecto").
inline constexpr int DMBIN_AUTO = 7;

// A printer: its papers and trays, its current paper and unprintable
// margins, and the document it prints. Sizes are in millimetres. Pages are
// drawn on GetCanvas() between BeginPage and EndPage, in device pixels whose
// origin is the corner of the printable area.
class TfrxCustomPrinter {
 public:
  TfrxCustomPrinter(QString Name, QString Port);
  virtual ~TfrxCustomPrinter();
  TfrxCustomPrinter(const TfrxCustomPrinter&) = delete;
  TfrxCustomPrinter& operator=(const TfrxCustomPrinter&) = delete;

  // Reads the device's papers, trays, defaults and capabilities, once.
  // Leaves Initialized() false when the device cannot be used.
  virtual void Init() = 0;
  // Drops the document being printed.
  virtual void Abort() = 0;
  virtual void BeginDoc() = 0;
  virtual void BeginPage() = 0;
  virtual void EndDoc() = 0;
  virtual void EndPage() = 0;
  // Selects a paper (DMPAPER_USER with Width x Height for a custom size)
  // and orientation for measuring, not for a document.
  virtual void SetViewParams(int APaperSize, TPrinterOrientation AOrientation, double APaperWidth,
                             double APaperHeight) = 0;
  // Selects the paper, orientation, tray, duplex and copies of the next
  // pages of the document.
  virtual void SetPrintParams(int APaperSize, TPrinterOrientation AOrientation, double APaperWidth, double APaperHeight,
                              int ABin, TfrxDuplexMode ADuplex, int ACopies) = 0;
  // The canvas of the open document's current page; EPrinterError when no
  // document is open.
  virtual Canvas& GetCanvas() = 0;

  // A raw document titled FTitle: bytes the device takes as they are (a
  // dot-matrix printer's characters and escape sequences), in one page.
  // A printer that cannot take them drops them.
  virtual void BeginRAWDoc() {}
  virtual void WriteRAWDoc(const QByteArray& Buffer) { (void)Buffer; }
  virtual void EndRAWDoc() {}

  // Shows the installed properties dialog (a tray and duplex for the next
  // document); false when it was not confirmed or none is installed.
  bool PropertiesDlg();

  // Position of a tray or paper in its list by number; -1 when absent.
  int BinIndex(int ABin) const;
  int PaperIndex(int APaper) const;
  // Number of a tray or paper by its exact name; the first entry's number
  // (automatic tray, custom paper) for an unknown name.
  int BinNameToNumber(const QString& AName) const;
  int PaperNameToNumber(const QString& AName) const;

  // The tray and duplex chosen in the properties dialog for the next
  // document; -1 for none. Duplex values: 1 simplex, 2 vertical, 3 horizontal.
  int FBin = -1;
  int FDuplex = -1;
  // Output file of the next document instead of the printer; empty = printer.
  QString FFileName;
  // Title of the next document.
  QString FTitle;

  const QString& Name() const { return FName; }
  const QString& Port() const { return FPort; }
  bool Initialized() const { return FInitialized; }
  bool Printing() const { return FPrinting; }
  const QList<TfrxNamedNumber>& Papers() const { return FPapers; }
  const QList<TfrxNamedNumber>& Bins() const { return FBins; }
  QPoint DPI() const { return FDPI; }
  int Paper() const { return FPaper; }
  double PaperWidth() const { return FPaperWidth; }
  double PaperHeight() const { return FPaperHeight; }
  double LeftMargin() const { return FLeftMargin; }
  double TopMargin() const { return FTopMargin; }
  double RightMargin() const { return FRightMargin; }
  double BottomMargin() const { return FBottomMargin; }
  TPrinterOrientation Orientation() const { return FOrientation; }
  int DefPaper() const { return FDefPaper; }
  int DefBin() const { return FDefBin; }
  int DefDuplex() const { return FDefDuplex; }
  TPrinterOrientation DefOrientation() const { return FDefOrientation; }

  // Windows duplex code of a duplex mode (1 simplex, 2 vertical, 3
  // horizontal); 0 for dmNone, which keeps the device's default.
  static int DuplexCode(TfrxDuplexMode Mode);

 protected:
  QList<TfrxNamedNumber> FBins;
  QList<TfrxNamedNumber> FPapers;
  TPrinterOrientation FDefOrientation = TPrinterOrientation::poPortrait;
  int FDefPaper = 9;
  double FDefPaperHeight = 0;
  double FDefPaperWidth = 0;
  int FDefDuplex = 1;
  int FDefBin = DMBIN_AUTO;
  QPoint FDPI{0, 0};
  bool FInitialized = false;
  QString FName;
  int FPaper = 9;
  double FPaperHeight = 0;
  double FPaperWidth = 0;
  double FLeftMargin = 0;
  double FTopMargin = 0;
  double FRightMargin = 0;
  double FBottomMargin = 0;
  TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
  QString FPort;
  bool FPrinting = false;
};

// The printer used when the system has none: 600 dots per inch, every
// standard paper, margins of 5 mm; its documents print nothing.
class TfrxVirtualPrinter final : public TfrxCustomPrinter {
 public:
  TfrxVirtualPrinter();
  ~TfrxVirtualPrinter() override;

  void Init() override;
  void Abort() override;
  void BeginDoc() override;
  void BeginPage() override;
  void EndDoc() override;
  void EndPage() override;
  void SetViewParams(int APaperSize, TPrinterOrientation AOrientation, double APaperWidth,
                     double APaperHeight) override;
  void SetPrintParams(int APaperSize, TPrinterOrientation AOrientation, double APaperWidth, double APaperHeight,
                      int ABin, TfrxDuplexMode ADuplex, int ACopies) override;
  Canvas& GetCanvas() override;

 private:
  std::unique_ptr<Canvas> FCanvas;
};

// The printers of the system, one of them current.
class TfrxPrinters {
 public:
  // The given printers in their order, DefaultName (letter case ignored)
  // current, else the first. Without printers a virtual printer named
  // "Virtual" stands in and HasPhysicalPrinters() is false.
  TfrxPrinters(std::vector<std::unique_ptr<TfrxCustomPrinter>> Printers, const QString& DefaultName);
  ~TfrxPrinters();
  TfrxPrinters(const TfrxPrinters&) = delete;
  TfrxPrinters& operator=(const TfrxPrinters&) = delete;

  // The current printer; never null.
  TfrxCustomPrinter* Printer() const { return FPrinters[size_t(FPrinterIndex)].get(); }
  int PrinterIndex() const { return FPrinterIndex; }
  // Makes printer Value current and initialises it; an index out of range
  // changes nothing.
  void SetPrinterIndex(int Value);
  // Position of the printer named Name, letter case ignored; -1 when absent.
  int IndexOf(const QString& Name) const;
  const QStringList& Printers() const { return FNames; }
  TfrxCustomPrinter* Items(int Index) const { return FPrinters[size_t(Index)].get(); }
  int Count() const { return int(FPrinters.size()); }
  bool HasPhysicalPrinters() const { return FHasPhysicalPrinters; }

 private:
  std::vector<std::unique_ptr<TfrxCustomPrinter>> FPrinters;
  QStringList FNames;
  int FPrinterIndex = 0;
  bool FHasPhysicalPrinters = false;
};

// The process's printers, read from the print system on first use.
TfrxPrinters& frxPrinters();
// Replaces the process's printers (a test's own, or a fresh reading after
// the print system changed); null reads them again on next use.
void frxSetPrinters(std::unique_ptr<TfrxPrinters> Value);
// What reads the printers on first use; the CUPS reading unless replaced.
void frxSetPrinterSource(std::function<std::unique_ptr<TfrxPrinters>()> Source);

// The dialog PropertiesDlg shows: it may set the printer's FBin and
// FDuplex and returns true when confirmed.
void frxSetPrinterPropertiesDialog(std::function<bool(TfrxCustomPrinter&)> Dialog);
