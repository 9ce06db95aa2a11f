#pragma once

#include <QStringList>

#include "app/main_window.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

// The main window with its boxes, the preview and the desktop answered by
// the test and recorded in Events.
class RecordingWindow : public TFVisor_Fp3 {
 public:
  QStringList Events;
  bool UrlOpens = true;
  // The answer to confirmation boxes.
  bool Answer = true;
  // Where the program seems to live; empty: where it does.
  QString Folder;

 protected:
  void ShowPreparedReport() override { Events << QString("preview %1").arg(frxReport1().PreviewPages().Count()); }
  void ShowMessage(const QString& Text) override { Events << "message " + Text; }
  void ShowError(const QString& Text) override { Events << "error " + Text; }
  bool OpenUrl(const QString& Url) override {
    Events << "url " + Url;
    return UrlOpens;
  }
  QString ProgramFolder() const override { return Folder.isEmpty() ? TFVisor_Fp3::ProgramFolder() : Folder; }
  bool Confirm(const QString& Text) override {
    Events << "confirm " + Text;
    return Answer;
  }
};
