#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "export/core/export_filter.h"

struct TfrxExportFormat;

class QTemporaryFile;
class TfrxDMPPageBuffer;
struct TfrxDMPrinter;

// The output of dot-matrix reports: every page laid into a buffer of
// character cells with a print style per cell, frames drawn with line
// characters, and written row by row as text with the chosen printer's
// escape sequences where the style changes and a form feed after each
// page. The text goes to a ".prn" file (SaveToFile, or the command line's
// export) or, as a raw document, to the current printer.
class TfrxDotMatrixExport : public TfrxCustomExportFilter {
 public:
  TfrxDotMatrixExport();
  ~TfrxDotMatrixExport() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // --- published settings ---
  // Index of the printer's command set in frxDMPrinters().
  int EscModel = 0;
  // A form feed after each page.
  bool PageBreaks = true;
  // Texts in the OEM code page (non-breaking spaces as blanks); else in
  // the ANSI code page.
  bool OEMConvert = true;
  // Frames with the OEM code page's line-drawing characters instead of
  // "+", "-" and "|".
  bool GraphicFrames = false;
  // Exactly 15 characters: the frame characters to use instead.
  QString CustomFrameSet;
  // Sent after the printer's reset at the start, and again in front of the
  // data when printing.
  QString InitString;
  // Keep the output as the file FileName instead of printing it.
  bool SaveToFile = false;
  // The dialog starts from the settings of the last one.
  bool UseIniSettings = true;

  // May change each text (and command) before it is placed on the page.
  std::function<void(TfrxDotMatrixExport&, QByteArray&)> OnTranslate;
  // How many times a printout is sent.
  int Copies = 1;

  QString ShortName() const override { return QStringLiteral("prn"); }
  int ShowModal() override;
  bool Start() override;
  void StartPage(TfrxComponent& Page, int Index) override;
  void ExportObject(TfrxComponent& Obj) override;
  void FinishPage(TfrxComponent& Page, int Index) override;
  void Finish() override;

  // The command set EscModel selects (the first one for an index out of
  // range).
  const TfrxDMPrinter& Commands() const;
  // The 15 frame characters in use.
  QByteArray FrameSet() const;
  // Reads and writes the dialog's settings in the settings store.
  void LoadSettings();
  void SaveSettings() const;

 private:
  void Init();
  void Write(const QByteArray& Bytes);
  void WriteLine(const QByteArray& Bytes);
  QByteArray Encode(const QString& Text) const;
  QByteArray Translated(QByteArray Text);
  void ExportMemo(class TfrxDMPMemoView& Memo);
  void ExportLine(class TfrxDMPLineView& Line);

  std::unique_ptr<TfrxDMPPageBuffer> FPage;
  int FPageStyle = 0;
  int FRunningStyle = 0;
  // The printout on its way to the printer (when not saved to a file).
  std::unique_ptr<QTemporaryFile> FSpool;
};

// The format as the window and the command line offer it (dot_matrix_registration.cpp).
TfrxExportFormat frxDotMatrixExportFormat();
