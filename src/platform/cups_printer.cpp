/*
 * Prints to CUPS destinations. ReadCapabilities asks the CUPS server once for a destination's
 * resolution, media, tray names and defaults. SetViewParams and SetPrintParams turn the report's
 * paper, bin and duplex choices into a CUPS media keyword, a tray keyword and a sides keyword.
 * Between BeginDoc and EndDoc each page is painted through a QPainter into a temporary PDF at the
 * destination's resolution. EndDoc then copies that PDF to FFileName, or submits it as one CUPS
 * job carrying those options. Raw documents skip the PDF and stream bytes straight to a CUPS job
 * or a file. Init must succeed before BeginDoc, and pages run BeginPage, GetCanvas, EndPage in
 * that order.
 */
#include "platform/cups_printer.h"

#include <cups/cups.h>

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSizeF>
#include <QTemporaryFile>
#include <cmath>
#include <cstring>

#include "platform/painter_canvas.h"
#include "platform/paper_sizes.h"

namespace {

// The destinations of the CUPS server, freed with the reader.
class TCupsDests {
 public:
  // cupsGetDests2 fills FDests and returns its count. Every pointer handed out by At or Find
  // points into that list, so it must not outlive this object.
  TCupsDests() { FCount = cupsGetDests2(CUPS_HTTP_DEFAULT, &FDests); }
  ~TCupsDests() { cupsFreeDests(FCount, FDests); }
  // A copy would free the same list a second time.
  TCupsDests(const TCupsDests&) = delete;
  TCupsDests& operator=(const TCupsDests&) = delete;

  int Count() const { return FCount; }
  // There is no bounds check, so Index must lie in [0, Count()).
  cups_dest_t* At(int Index) const { return &FDests[Index]; }
  cups_dest_t* Find(const QString& Name) const {
    // With a null instance the lookup finds the queue itself rather than one of its instances.
    return cupsGetDest(Name.toUtf8().constData(), nullptr, FCount, FDests);
  }

 private:
  cups_dest_t* FDests = nullptr;
  int FCount = 0;
};

// What CUPS knows of one destination's capabilities.
class TCupsDestInfo {
 public:
  // FInfo is null when CUPS cannot report on the destination, so callers test Valid first. Dest
  // belongs to a TCupsDests, which must outlive this object.
  explicit TCupsDestInfo(cups_dest_t* Dest) : FDest(Dest), FInfo(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, Dest)) {}
  ~TCupsDestInfo() { cupsFreeDestInfo(FInfo); }
  TCupsDestInfo(const TCupsDestInfo&) = delete;
  TCupsDestInfo& operator=(const TCupsDestInfo&) = delete;

  bool Valid() const { return FInfo != nullptr; }
  cups_dest_t* Dest() const { return FDest; }
  cups_dinfo_t* Info() const { return FInfo; }
  ipp_attribute_t* Default(const char* Option) const {
    return cupsFindDestDefault(CUPS_HTTP_DEFAULT, FDest, FInfo, Option);
  }
  ipp_attribute_t* Supported(const char* Option) const {
    return cupsFindDestSupported(CUPS_HTTP_DEFAULT, FDest, FInfo, Option);
  }
  // When CUPS has no translation, the raw keyword itself is shown.
  QString Localized(const char* Option, const char* Value) const {
    const char* text = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, FDest, FInfo, Option, Value);
    return QString::fromUtf8(text ? text : Value);
  }

 private:
  cups_dest_t* FDest;
  cups_dinfo_t* FInfo;
};

// Tray numbers of the trays both systems name; other trays count from 256.
int TrayNumber(const QString& Keyword, int Position) {
  // Several keywords share a number, for example "top", "upper" and "tray-1" all give 1.
  static const struct {
    const char* Keyword;
    int Number;
  } known[] = {{"top", 1},     {"tray-1", 1},          {"upper", 1},  {"bottom", 2}, {"tray-2", 2},
               {"lower", 2},   {"middle", 3},          {"tray-3", 3}, {"manual", 4}, {"envelope", 5},
               {"tractor", 8}, {"large-capacity", 11}, {"main", 15}};
  for (const auto& k : known)
    if (Keyword == QLatin1String(k.Keyword)) return k.Number;
  // Position is the keyword's index in the destination's supported list, so unknown trays get
  // distinct numbers. For example, an unknown keyword at index 3 gives 259.
  return 256 + Position;
}

// Any other value, including the empty string of a destination with no default, counts as
// one-sided (1).
int SidesCode(const QString& Sides) {
  if (Sides == QLatin1String("two-sided-long-edge")) return 2;
  if (Sides == QLatin1String("two-sided-short-edge")) return 3;
  return 1;
}

// This is the inverse of SidesCode, and unknown codes fall back to one-sided.
const char* SidesKeyword(int Code) {
  switch (Code) {
    case 2:
      return "two-sided-long-edge";
    case 3:
      return "two-sided-short-edge";
    default:
      return "one-sided";
  }
}

QString FirstString(ipp_attribute_t* Attr) {
  // A missing attribute, or one whose first value is not a string, gives an empty string.
  if (!Attr) return {};
  const char* value = ippGetString(Attr, 0, nullptr);
  return value ? QString::fromUtf8(value) : QString();
}

// CUPS sizes are hundredths of a millimetre.
double Mm(int Hundredths) { return Hundredths / 100.0; }

// The size a PWG media name describes, in millimetres; invalid for a name
// that is not a size.
QSizeF PwgSize(const char* Name) {
  // The result is null for a name that is neither a known size nor a self-describing one.
  const pwg_media_t* media = pwgMediaForPWG(Name);
  return media ? QSizeF(Mm(media->width), Mm(media->length)) : QSizeF();
}

// The self-describing name of a sheet of free size, such as
// "custom_150x100mm_150x100mm".
QString CustomMediaName(double Width, double Length) {
  char name[64];
  // The size goes in as whole hundredths of a millimetre. For example, 150.004 x 99.996 mm rounds
  // to 15000 x 10000.
  pwgFormatSizeName(name, sizeof name, "custom", nullptr, qRound(Width * 100), qRound(Length * 100), nullptr);
  return QString::fromLatin1(name);
}

// The standard paper number of a size within a millimetre, or 0.
int StandardNumber(double Width, double Height) {
  // Paper table sizes are in tenths of a millimetre, hence the division by 10. The match is
  // portrait only and needs both sides within 1 mm, so 210 x 297 finds A4 (2100 x 2970). The first
  // match wins.
  for (const TfrxPaperSize& paper : frxPaperSizes())
    if (std::abs(paper.Width / 10.0 - Width) < 1 && std::abs(paper.Height / 10.0 - Height) < 1) return paper.Number;
  return 0;
}

}  // namespace

TfrxPrinter::TfrxPrinter(QString Name, QString Port) : TfrxCustomPrinter(std::move(Name), std::move(Port)) {}

TfrxPrinter::~TfrxPrinter() {
  // Finishing the painter here keeps it from outliving the writer and the spool it writes to.
  if (FPrinting) CloseDocument();
  // A raw job that was begun but never ended is cancelled so it does not stay open on the server.
  if (FRawJob != 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, FName.toUtf8().constData(), FRawJob, 0);
}

void TfrxPrinter::Init() {
  // FInitialized is set only at the end of a successful read, so a destination that failed is
  // asked again on the next Init.
  if (FInitialized) return;
  ReadCapabilities();
}

void TfrxPrinter::ReadCapabilities() {
  // dests must outlive both dest and info, which point into it.
  const TCupsDests dests;
  cups_dest_t* dest = dests.Find(FName);
  if (!dest) return;
  const TCupsDestInfo info(dest);
  if (!info.Valid()) return;

  int xres = 0, yres = 0;
  ipp_res_t units = IPP_RES_PER_INCH;
  // ippGetResolution returns the x resolution and fills in y and the units.
  if (ipp_attribute_t* res = info.Default("printer-resolution")) xres = ippGetResolution(res, 0, &yres, &units);
  // Dots per centimetre are converted to dots per inch, so 118 per cm becomes 300 dpi.
  if (units == IPP_RES_PER_CM) {
    xres = qRound(xres * 2.54);
    yres = qRound(yres * 2.54);
  }
  // A destination that does not say prints at the resolution most do.
  FDPI = xres > 0 && yres > 0 ? QPoint(xres, yres) : QPoint(600, 600);

  cups_size_t size{};
  // Flags 0 counts all the destination's media, not a subset.
  const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info.Info(), 0);
  for (int i = 0; i < count; ++i) {
    if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info.Info(), i, 0, &size)) continue;
    TMedia media{0,
                 QString::fromUtf8(size.media),
                 Mm(size.width),
                 Mm(size.length),
                 Mm(size.left),
                 Mm(size.top),
                 Mm(size.right),
                 Mm(size.bottom)};
    media.Number = StandardNumber(media.Width, media.Height);
    // A size with no standard number gets its own number past DMPAPER_USER, unique per media
    // index.
    if (media.Number == 0) media.Number = DMPAPER_USER + 1 + i;
    // When two media share a standard number (for example two entries both 210 x 297), only the
    // first one listed is kept.
    if (PaperIndex(media.Number) >= 0) continue;
    const char* name = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info.Info(), 0, &size);
    // The display name is cut to 64 characters, and the keyword stands in when CUPS gives none.
    // FPapers and FMedia grow together.
    FPapers.append({name ? QString::fromUtf8(name).left(64) : media.Keyword, media.Number});
    FMedia.push_back(media);
  }

  // A destination that takes sheets of any size between two lists their
  // bounds among its media.
  if (ipp_attribute_t* supported = info.Supported("media")) {
    QSizeF least, most;
    for (int i = 0; i < ippGetCount(supported); ++i) {
      const char* name = ippGetString(supported, i, nullptr);
      if (!name) continue;
      // 11 is the length of the "custom_min_" prefix, and the same holds for "custom_max_".
      if (std::strncmp(name, "custom_min_", 11) == 0) least = PwgSize(name);
      if (std::strncmp(name, "custom_max_", 11) == 0) most = PwgSize(name);
    }
    // A free-size range is recorded only when both bounds were found.
    if (least.isValid() && most.isValid())
      FCustomSizes = TCustomRange{least.width(), least.height(), most.width(), most.height()};
  }

  if (ipp_attribute_t* sources = info.Supported("media-source")) {
    for (int i = 0; i < ippGetCount(sources); ++i) {
      const QString keyword = QString::fromUtf8(ippGetString(sources, i, nullptr));
      // "auto" gets no tray number; DMBIN_AUTO is resolved to FDefBin in SetPrintParams instead.
      if (keyword == QLatin1String("auto")) continue;
      const int number = TrayNumber(keyword, i);
      // Keywords mapping to a number already listed are skipped, so "tray-1" after "top" adds
      // nothing.
      if (BinIndex(number) >= 0) continue;
      // The display name is cut to 24 characters.
      FBins.append({info.Localized("media-source", keyword.toUtf8().constData()).left(24), number});
      FTrays.push_back({number, keyword});
    }
  }
  const QString defaultTray = FirstString(info.Default("media-source"));
  // When the default source is "auto" or missing, FDefBin keeps its previous value.
  for (const TTray& tray : FTrays)
    if (tray.Keyword == defaultTray) FDefBin = tray.Number;
  FDefDuplex = SidesCode(FirstString(info.Default("sides")));
  FDefOrientation = TPrinterOrientation::poPortrait;

  // With no media, FInitialized stays false, so BeginDoc refuses to start.
  if (FMedia.empty()) return;
  // The destination's default paper; the first one when it names none.
  const TMedia* current = &FMedia.front();
  const QString defaultMedia = FirstString(info.Default("media"));
  for (const TMedia& media : FMedia)
    if (media.Keyword == defaultMedia) current = &media;
  // The default paper is made current, so that the default width and height below come from it.
  FDefPaper = current->Number;
  SelectMedia(*current, FDefOrientation);
  FDefPaperWidth = FPaperWidth;
  FDefPaperHeight = FPaperHeight;
  // -1 means no properties-dialog choice overrides the report's bin or duplex.
  FBin = FDuplex = -1;
  FInitialized = true;
}

const TfrxPrinter::TMedia* TfrxPrinter::MediaByNumber(int Number) const {
  for (const TMedia& media : FMedia)
    if (media.Number == Number) return &media;
  return nullptr;
}

QString TfrxPrinter::MediaForSheet(double Width, double Height) const {
  // How far a paper is from the sheet, turned as it fits best.
  const auto distance = [&](const TMedia& Media) {
    const auto apart = [](double A, double B, double C, double D) {
      return std::max(std::abs(A - C), std::abs(B - D));
    };
    return std::min(apart(Media.Width, Media.Height, Width, Height), apart(Media.Width, Media.Height, Height, Width));
  };
  const TMedia* nearest = nullptr;
  // On equal distances the media listed first is kept.
  for (const TMedia& media : FMedia)
    if (!nearest || distance(media) < distance(*nearest)) nearest = &media;
  // The destination's own paper of the size, by the name it knows it by.
  if (nearest && distance(*nearest) < 1) return nearest->Keyword;
  // A sheet cut to size, lying as the page does when the device takes it so.
  if (FCustomSizes) {
    // The sheet is tried as it lies first, then turned.
    if (FCustomSizes->Holds(Width, Height)) return CustomMediaName(Width, Height);
    if (FCustomSizes->Holds(Height, Width)) return CustomMediaName(Height, Width);
  }
  // Otherwise the paper closest to it rather than whatever the queue defaults to.
  return nearest ? nearest->Keyword : QString();
}

void TfrxPrinter::SelectMedia(const TMedia& Media, TPrinterOrientation AOrientation) {
  FPaper = Media.Number;
  FOrientation = AOrientation;
  // Whole millimetres, as the device reports them; the margins turn with the sheet.
  FPaperWidth = std::round(Media.Width);
  FPaperHeight = std::round(Media.Height);
  FLeftMargin = Media.Left;
  FTopMargin = Media.Top;
  FRightMargin = Media.Right;
  FBottomMargin = Media.Bottom;
  // For landscape the sheet turns a quarter: the old left margin becomes the top, bottom becomes
  // left, right becomes bottom and top becomes right.
  if (AOrientation == TPrinterOrientation::poLandscape) {
    std::swap(FPaperWidth, FPaperHeight);
    const double left = FLeftMargin;
    FLeftMargin = FBottomMargin;
    FBottomMargin = FRightMargin;
    FRightMargin = FTopMargin;
    FTopMargin = left;
  }
  // The job names the media by its portrait keyword whatever the orientation.
  FJobMedia = Media.Keyword;
}

void TfrxPrinter::SetViewParams(int APaperSize, TPrinterOrientation AOrientation, double APaperWidth,
                                double APaperHeight) {
  // A paper the destination lists takes its own size and margins.
  if (const TMedia* media = MediaByNumber(APaperSize)) {
    SelectMedia(*media, AOrientation);
    return;
  }
  const TfrxPaperSize* standard = frxFindPaperSize(APaperSize);
  // A number that is neither listed, standard nor DMPAPER_USER changes nothing.
  if (APaperSize != DMPAPER_USER && !standard) return;
  // A custom sheet, or a paper the destination does not list, keeps the
  // margins of A4 (or of the default paper).
  const TMedia* base = MediaByNumber(9);
  if (!base) base = MediaByNumber(FDefPaper);
  // Only the margins of base are kept, because the size is overwritten just below. Without a base
  // the previous margins stay.
  if (base) SelectMedia(*base, AOrientation);
  FPaper = APaperSize;
  FOrientation = AOrientation;
  // Standard sizes are stored portrait in tenths of a millimetre. A custom size already lies as
  // given, so it is not swapped.
  if (standard) {
    FPaperWidth = standard->Width / 10.0;
    FPaperHeight = standard->Height / 10.0;
    if (AOrientation == TPrinterOrientation::poLandscape) std::swap(FPaperWidth, FPaperHeight);
  } else {
    FPaperWidth = APaperWidth;
    FPaperHeight = APaperHeight;
  }
  // The CUPS media is chosen from the sheet as it now lies.
  FJobMedia = MediaForSheet(FPaperWidth, FPaperHeight);
}

void TfrxPrinter::SetPrintParams(int APaperSize, TPrinterOrientation AOrientation, double APaperWidth,
                                 double APaperHeight, int ABin, TfrxDuplexMode ADuplex, int ACopies) {
  // A custom size is given as the sheet lies.
  SetViewParams(APaperSize, AOrientation, APaperWidth, APaperHeight);
  // A properties-dialog bin overrides the report's bin, and DMBIN_AUTO means the destination's
  // default tray.
  int bin = FBin >= 0 ? FBin : ABin;
  if (bin == DMBIN_AUTO) bin = FDefBin;
  FJobTray.clear();
  // When no tray has the number, FJobTray stays empty, no media-source option is sent and CUPS
  // picks the tray.
  for (const TTray& tray : FTrays)
    if (tray.Number == bin) FJobTray = tray.Keyword;
  // dmNone means the destination's default sides.
  if (FDuplex >= 0)
    FJobDuplex = FDuplex;
  else
    FJobDuplex = ADuplex == TfrxDuplexMode::dmNone ? FDefDuplex : DuplexCode(ADuplex);
  // A copies count of zero or less still prints one copy.
  FJobCopies = std::max(1, ACopies);
  // Between the pages of an open document, the new size reaches the writer at once.
  if (FPrinting && !FPageOpen) ApplyPageLayout();
}

void TfrxPrinter::ApplyPageLayout() {
  // The PDF page is the sheet as it lies; its margins are the unprintable
  // ones, so that the painter's origin is the printable area's corner.
  const QPageLayout layout(QPageSize(QSizeF(FPaperWidth, FPaperHeight), QPageSize::Millimeter), QPageLayout::Portrait,
                           QMarginsF(FLeftMargin, FTopMargin, FRightMargin, FBottomMargin), QPageLayout::Millimeter);
  // The layout applies to the page the writer starts next, which is why BeginPage sets it before
  // starting one.
  FWriter->setPageLayout(layout);
}

void TfrxPrinter::BeginDoc() {
  if (FPrinting) return;
  if (!FInitialized) throw EPrinterError(QStringLiteral("Printer selected is not valid"));
  // QTemporaryFile replaces XXXXXX with a unique part and deletes the file when FSpool is
  // destroyed.
  FSpool = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/visor-fp3-print-XXXXXX.pdf"));
  if (!FSpool->open())
    throw EPrinterError(
        QStringLiteral("No se puede crear el fichero temporal de impresión: %1").arg(FSpool->errorString()));
  FWriter = std::make_unique<QPdfWriter>(FSpool.get());
  FWriter->setTitle(FTitle.isEmpty() ? QStringLiteral("Folioforge Document") : FTitle);
  FWriter->setCreator(QStringLiteral("visor-fp3"));
  // The PDF's device units become dots at the destination's vertical resolution.
  FWriter->setResolution(FDPI.y());
  FPrinting = true;
  FPagesDone = 0;
  // The first page's layout must be set before the painter begins, since beginning starts that
  // page.
  ApplyPageLayout();
}

void TfrxPrinter::BeginPage() {
  if (!FPrinting) throw EPrinterError(QStringLiteral("No document is open on printer %1").arg(FName));
  if (FPageOpen) return;
  ApplyPageLayout();
  if (FPagesDone == 0) {
    // The painter is begun only once per document. Beginning it opens the first page, and later
    // pages come from newPage.
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FWriter.get()))
      throw EPrinterError(QStringLiteral("No se puede empezar el documento de la impresora %1").arg(FName));
  } else {
    FWriter->newPage();
  }
  FCanvas = std::make_unique<TPainterCanvas>(*FPainter, true);
  FPageOpen = true;
}

void TfrxPrinter::EndPage() {
  // Calling EndPage with no open page does nothing, so EndDoc can call it unconditionally.
  if (!FPageOpen) return;
  FCanvas.reset();
  FPageOpen = false;
  ++FPagesDone;
}

Canvas& TfrxPrinter::GetCanvas() {
  // A canvas exists only between BeginPage and EndPage.
  if (!FCanvas) throw EPrinterError(QStringLiteral("No page is open on printer %1").arg(FName));
  return *FCanvas;
}

void TfrxPrinter::CloseDocument() {
  FCanvas.reset();
  // Ending the painter completes the PDF data in the spool before the writer goes.
  if (FPainter && FPainter->isActive()) FPainter->end();
  FPainter.reset();
  FWriter.reset();
  FPageOpen = false;
  FPrinting = false;
  // The properties dialog's choice lasts one document.
  FBin = FDuplex = -1;
}

void TfrxPrinter::BeginRAWDoc() {
  // Only one raw document, to a file or to a job, may be open at a time.
  if (FRawJob != 0 || FRawFile) throw EPrinterError(QStringLiteral("A raw document is already open"));
  if (!FFileName.isEmpty()) {
    FRawFile = std::make_unique<QSaveFile>(FFileName);
    // On a failed open FRawFile is cleared, so a later BeginRAWDoc may try again.
    if (!FRawFile->open(QIODevice::WriteOnly)) {
      const QString reason = FRawFile->errorString();
      FRawFile.reset();
      throw EPrinterError(QStringLiteral("No se puede escribir el fichero %1: %2").arg(FFileName, reason));
    }
    return;
  }
  const QByteArray name = FName.toUtf8();
  const QByteArray title = (FTitle.isEmpty() ? QStringLiteral("Folioforge Document") : FTitle).toUtf8();
  // cupsCreateJob returns 0 on failure. cupsStartDocument, marked as the last document, answers
  // HTTP_STATUS_CONTINUE when it is ready for data.
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
  if (job == 0 || cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1) !=
                      HTTP_STATUS_CONTINUE) {
    const QString reason = QString::fromUtf8(cupsLastErrorString());
    // A job created but not started is cancelled so it does not wait on the server.
    if (job != 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
    throw EPrinterError(QStringLiteral("La impresora %1 no ha aceptado el trabajo: %2").arg(FName, reason));
  }
  // FRawJob is set only after success, which keeps the destructor and Abort from touching a failed
  // job.
  FRawJob = job;
}

void TfrxPrinter::WriteRAWDoc(const QByteArray& Buffer) {
  if (FRawFile) {
    // A short write throws, but the file stays open; EndRAWDoc or Abort must still follow.
    if (FRawFile->write(Buffer) != Buffer.size())
      throw EPrinterError(
          QStringLiteral("No se puede escribir el fichero %1: %2").arg(FFileName, FRawFile->errorString()));
    return;
  }
  if (FRawJob == 0) throw EPrinterError(QStringLiteral("No raw document is open"));
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, Buffer.constData(), size_t(Buffer.size())) != HTTP_STATUS_CONTINUE)
    throw EPrinterError(QStringLiteral("La impresora %1 no ha aceptado el trabajo: %2")
                            .arg(FName, QString::fromUtf8(cupsLastErrorString())));
}

void TfrxPrinter::EndRAWDoc() {
  if (FRawFile) {
    // Moving the file into a local releases it even when commit throws, so a new raw document can
    // start.
    const std::unique_ptr<QSaveFile> file = std::move(FRawFile);
    if (!file->commit())
      throw EPrinterError(QStringLiteral("No se puede escribir el fichero %1: %2").arg(FFileName, file->errorString()));
    return;
  }
  if (FRawJob == 0) return;
  // The job is cleared before finishing so that neither a failure nor the destructor tries to
  // cancel it again.
  FRawJob = 0;
  // IPP statuses from IPP_STATUS_REDIRECTION_OTHER_SITE upward count as refusal.
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, FName.toUtf8().constData()) >= IPP_STATUS_REDIRECTION_OTHER_SITE)
    throw EPrinterError(QStringLiteral("La impresora %1 no ha aceptado el trabajo: %2")
                            .arg(FName, QString::fromUtf8(cupsLastErrorString())));
}

void TfrxPrinter::Abort() {
  // A raw document: the file stays as it was, the job is cancelled.
  FRawFile.reset();
  if (FRawJob != 0) {
    const QByteArray name = FName.toUtf8();
    // The document is finished before the job is cancelled.
    cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), FRawJob, 0);
    FRawJob = 0;
  }
  if (!FPrinting) return;
  CloseDocument();
  // Deleting the spool means nothing is submitted.
  FSpool.reset();
}

void TfrxPrinter::EndDoc() {
  if (!FPrinting) return;
  // A page the caller left open is closed and counted.
  EndPage();
  const int pages = FPagesDone;
  CloseDocument();
  // Taking the spool means it is deleted when this method returns or throws.
  std::unique_ptr<QTemporaryFile> spool = std::move(FSpool);
  // A document without pages writes no file and submits no job.
  if (pages == 0) return;
  // The painter's data must be on disk before the file is read back or handed to CUPS by name.
  spool->flush();
  if (!FFileName.isEmpty()) {
    // A complete file or none: the spool is copied beside the target, a
    // piece at a time (a long job's PDF need not fit in memory), first.
    QSaveFile out(FFileName);
    spool->seek(0);
    bool written = out.open(QIODevice::WriteOnly);
    while (written && !spool->atEnd()) {
      // Pieces are 1 MiB, and an empty read before the end counts as a failure.
      const QByteArray piece = spool->read(1 << 20);
      written = !piece.isEmpty() && out.write(piece) == piece.size();
    }
    if (!written || !out.commit())
      throw EPrinterError(QStringLiteral("No se puede escribir el fichero %1: %2").arg(FFileName, out.errorString()));
    return;
  }
  cups_option_t* options = nullptr;
  int count = 0;
  if (!FJobMedia.isEmpty()) count = cupsAddOption("media", FJobMedia.toUtf8().constData(), count, &options);
  if (!FJobTray.isEmpty()) count = cupsAddOption("media-source", FJobTray.toUtf8().constData(), count, &options);
  // Sides is always sent, even for one-sided printing, so the queue's own default does not apply.
  count = cupsAddOption("sides", SidesKeyword(FJobDuplex), count, &options);
  count = cupsAddOption("copies", QByteArray::number(FJobCopies).constData(), count, &options);
  if (FJobCopies > 1)
    count = cupsAddOption("multiple-document-handling", "separate-documents-uncollated-copies", count, &options);
  // The pages are already laid out for the sheet: no scaling by the filters.
  count = cupsAddOption("print-scaling", "none", count, &options);
  const QByteArray title = (FTitle.isEmpty() ? QStringLiteral("Folioforge Document") : FTitle).toUtf8();
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, FName.toUtf8().constData(),
                                 QFile::encodeName(spool->fileName()).constData(), title.constData(), count, options);
  cupsFreeOptions(count, options);
  // cupsPrintFile2 returns 0 when the job was not accepted.
  if (job == 0)
    throw EPrinterError(QStringLiteral("La impresora %1 no ha aceptado el trabajo: %2")
                            .arg(FName, QString::fromUtf8(cupsLastErrorString())));
}

std::unique_ptr<TfrxPrinters> frxCupsPrinters() {
  std::vector<std::unique_ptr<TfrxCustomPrinter>> printers;
  QString defaultName;
  const TCupsDests dests;
  for (int i = 0; i < dests.Count(); ++i) {
    cups_dest_t* dest = dests.At(i);
    // Instances (name/instance) share their queue's printer.
    if (dest->instance) continue;
    const QString name = QString::fromUtf8(dest->name);
    // The device URI becomes the port, and is empty when the destination gives none.
    const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
    printers.push_back(std::make_unique<TfrxPrinter>(name, QString::fromUtf8(uri ? uri : "")));
    // defaultName stays empty when CUPS marks no destination as default.
    if (dest->is_default) defaultName = name;
  }
  return std::make_unique<TfrxPrinters>(std::move(printers), defaultName);
}
