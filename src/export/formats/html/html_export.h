#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "export/layout/table_export.h"

struct TfrxExportFormat;

// The HTML export: the pages laid out by the layout matrix and written as
// HTML 4.01 tables (one per report page) with a CSS class per matrix style,
// pictures as image files beside the document, report hyperlinks as links
// between pages, and optionally one file per page and a frame set with a
// page navigator. Everything is UTF-8 with CR LF line ends.
//
// Around the main file F (folder D, name B without its extension) the
// export writes: the pictures folder D/B.files/ (or, with PicsInSameFolder,
// files named D/B.<name> beside F) holding img0.jpg, img1.jpg ... and, with
// Multipage, 1.html, 2.html ...; with Navigator, nav.html and main.html (the
// single document) there and the frame set in F.
class TfrxHTMLExport : public TfrxTableExport {
 public:
  TfrxHTMLExport();
  ~TfrxHTMLExport() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool OpenAfterExport = false;
  // Each page table gets a fixed total width.
  bool FixedWidth = true;
  // Non-text objects become image files; without it they are left out.
  bool ExportPictures = true;
  // Pictures and page files go beside F, named after it, not into a folder.
  bool PicsInSameFolder = false;
  // A style sheet, and a style class on every cell.
  bool ExportStyles = true;
  // A frame set with a page navigator.
  bool Navigator = false;
  // One HTML file per report page.
  bool Multipage = false;
  // Kept for stored settings; no output depends on it.
  bool MozillaFrames = false;
  // Image files are JPEG, or GIF; with neither, BMP.
  bool UseJpeg = true;
  bool UseGif() const { return FUseGif; }
  // Setting it clears UseJpeg.
  void SetUseGif(bool Value);
  // Picture and page references carry F's absolute folder.
  bool AbsLinks = false;
  // The page's background (its picture and fill) as the body's background.
  bool Background = false;
  // The page tables are centred.
  bool Centered = false;
  // False removes the grid rows that hold no object.
  bool EmptyLines = true;
  // Written at the start of every page file, one entry per line.
  QStringList HTMLDocumentBegin;
  // Written right after the opening body tag.
  QStringList HTMLDocumentBody;
  // Written at the end of every page file.
  QStringList HTMLDocumentEnd;
  // Target frame of report hyperlinks; empty for none.
  QString URLTarget;
  // The page file prints itself when opened.
  bool Print = false;

  QString GetDescription() const override { return QStringLiteral("Archivo HTML"); }
  QString ShortName() const override { return QStringLiteral("html"); }
  int ShowModal() override;
  bool Start() override;
  void StartPage(TfrxComponent& Page, int Index) override;
  void ExportObject(TfrxComponent& Obj) override;
  void FinishPage(TfrxComponent& Page, int Index) override;
  void Finish() override;

  // The settings a slave export always has: pictures beside the file, one
  // document, no navigator, background or opening.
  void ApplySlaveSettings();

 private:
  class TPageWriter;
  class TLineSink;

  // F's name parts.
  QString FolderOfMain() const;
  QString BaseOfMain() const;
  // Where pictures and page files go: "D/B.files/" or "D/B.".
  QString PicturesFolder() const;
  // What the HTML puts in front of a picture's or page file's name.
  QString ReferencePrefix() const;
  // What the frame set puts in front of nav.html and the page files.
  QString FramePrefix() const;

  void WriteNavigator(TLineSink& Sink);
  void WriteFrameSet(TLineSink& Sink);
  // Writes one file atomically and records it; EStreamError naming the file
  // when it cannot be written (nothing of it is left then).
  void WriteFile(const QString& Name, const std::function<void(TLineSink&)>& Writer);
  // Writes F through the filter's output (or the caller's stream).
  void WriteMain(const std::function<void(TLineSink&)>& Writer);
  // Saves a picture in the pictures folder; returns its reference.
  QString SavePicture(const QImage& Image, const QString& Name);
  // Runs Write; a failure is reported as the report's silent mode asks and
  // the export goes on, or it is raised as it came when the mode raises.
  void Guarded(const std::function<void()>& Write);
  // Drops F unwritten.
  void DiscardMain();
  // Removes every file this export wrote: a failed or cancelled export
  // leaves none of its output behind.
  void Abandon();
  QString ReportTitle() const;

  bool FUseGif = false;
  int FPageCount = 0;
  int FPictureCount = 0;
  QImage FBackground;
  // Whether this export made the pictures folder (removed again when the
  // export is abandoned and it is empty).
  bool FMadeFolder = false;
};

// Lets the command line make the filter by its short name "html".

// A memo's text as a cell's content: "&" as "&amp;", CR LF as "<br>", '"' as
// "&quot;", lone line feeds dropped, the rest unchanged, trimmed; "&nbsp;"
// when nothing is left. With Markup the text's tags pass unchanged (quotes
// within them too); without, "<" and ">" are entities.
QString frxHtmlCellText(const QString& Text, bool Markup);

// The format as the window and the command line offer it (html_registration.cpp).
TfrxExportFormat frxHTMLExportFormat();
