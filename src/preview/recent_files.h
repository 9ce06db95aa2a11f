#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "storage/report.h"

class TfrxSettingsStore;

// How a file was last shown: its zoom mode, zoom and page.
struct TfrxRememberedView {
  TfrxZoomMode ZoomMode = zmDefault;
  double Zoom = 1;
  int PageNo = 1;
};

// The files the preview showed most recently, newest first, each with the
// view it was closed at; at most MaxFiles are kept. Kept in a settings store
// as one value of lines "zoom mode;zoom;page;path".
class TfrxRecentFiles {
 public:
  static constexpr int MaxFiles = 100;

  explicit TfrxRecentFiles(TfrxSettingsStore& Store);

  QStringList Files() const;
  std::optional<TfrxRememberedView> View(const QString& FileName) const;
  // Puts FileName first with View, dropping the oldest beyond MaxFiles.
  void Remember(const QString& FileName, const TfrxRememberedView& View);

 private:
  struct TEntry {
    QString FileName;
    TfrxRememberedView View;
  };
  void Save() const;

  TfrxSettingsStore& FStore;
  QList<TEntry> FEntries;
};
