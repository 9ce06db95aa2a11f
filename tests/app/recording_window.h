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

 protected:
  void ShowPreparedReport() override { Events << QString("preview %1").arg(frxReport1().PreviewPages().Count()); }
  void ShowMessage(const QString& Text) override { Events << "message " + Text; }
  void ShowError(const QString& Text) override { Events << "error " + Text; }
  bool OpenUrl(const QString& Url) override {
    Events << "url " + Url;
    return UrlOpens;
  }
  bool Confirm(const QString& Text) override {
    Events << "confirm " + Text;
    return Answer;
  }
};
