#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <typeindex>

#include "platform/persistent.h"
#include "storage/component.h"
#include "storage/print_options.h"

class TfrxPreviewPages;

// How the preview opens its zoom.
enum TfrxZoomMode { zmDefault, zmWholePage, zmPageWidth, zmManyPages };

// The preview's tool bar buttons (bits 0 to 14 of TfrxPreviewOptions::Buttons).
enum TfrxPreviewButton {
  pbPrint,
  pbLoad,
  pbSave,
  pbExport,
  pbZoom,
  pbFind,
  pbOutline,
  pbPageSetup,
  pbTools,
  pbEdit,
  pbNavigator,
  pbExportQuick,
  pbNoClose,
  pbNoFullScreen,
  pbNoEmail,
};

// How the report makes its errors known.
enum TfrxSilentMode { simMessageBoxes, simSilent, simReThrow };

// How the preview window starts and behaves.
class TfrxPreviewOptions final : public TPersistent {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool AllowEdit = true;
  // Sum of (1 << TfrxPreviewButton); every tool bar button until the owner
  // chooses.
  int Buttons = (1 << (pbExportQuick + 1)) - 1;
  bool DoubleBuffered = true;
  bool Maximized = true;
  bool MDIChild = false;
  bool Modal = true;
  bool OutlineExpand = true;
  bool OutlineVisible = false;
  int OutlineWidth = 120;
  // Built pages the prepared pages keep before the oldest is dropped.
  int PagesInCache = 50;
  bool ShowCaptions = false;
  bool ThumbnailVisible = false;
  double Zoom = 1;
  TfrxZoomMode ZoomMode = zmDefault;
  // The picture cache of a report run keeps its pictures in temporary files.
  bool PictureCacheInFile = false;
  bool RTLPreview = false;  // not stored
};

// Descriptive data of the report.
class TfrxReportOptions final : public TPersistent {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  QString Name;
  // Day counts from 30 December 1899.
  double CreateDate = 0;
  double LastChange = 0;
  // Sent to a dot-matrix printer before the report (8-bit text).
  QString InitString;
};

// Settings of report runs and of error reporting.
class TfrxEngineOptions final : public TPersistent {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Page records and dropped built pages may be moved to a swap file.
  bool UseFileCache = false;
  // Megabytes of page records a run keeps in memory before swapping.
  int MaxMemSize = 10;
  // Folder of temporary files; empty means the system's temporary folder.
  QString TempDir;
  TfrxSilentMode SilentMode = simMessageBoxes;
  TfrxSilentMode NewSilentMode = simMessageBoxes;
};

// The report component: its options and the prepared report it holds.
class TfrxReport : public TfrxComponent {
 public:
  TfrxReport();
  ~TfrxReport() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  bool IsReport() const override { return true; }

  bool DotMatrixReport = false;
  TfrxPreviewOptions PreviewOptions;
  TfrxReportOptions ReportOptions;
  TfrxEngineOptions EngineOptions;
  TfrxPrintOptions PrintOptions;
  // The settings store of dialogs that remember their choices: a key of the
  // user's Registry when it begins with "\Software\", else a settings file.
  QString IniFile = QStringLiteral("\\Software\\Folioforge");
  // Failures that a silent report collected instead of showing them.
  QStringList Errors;

  TfrxPreviewPages& PreviewPages() const { return *FPreviewPages; }

  // An object that a higher layer keeps per report (the text layout
  // engine), made on first use and destroyed with the report.
  template <class T>
  T& Attached() {
    std::shared_ptr<void>& Slot = FAttached[std::type_index(typeid(T))];
    if (!Slot) Slot = std::make_shared<T>();
    return *static_cast<T*>(Slot.get());
  }

 private:
  std::unique_ptr<TfrxPreviewPages> FPreviewPages;
  std::map<std::type_index, std::shared_ptr<void>> FAttached;
};

// Registers TfrxReport by name.
void frxRegisterReportClass();
