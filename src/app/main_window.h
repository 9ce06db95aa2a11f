#pragma once

#include <QWidget>

class QTabWidget;

// The program's one main window. Its tabs are filled in step by step; for now
// it carries the caption, the size and the three tabs.
class TFVisor_Fp3 : public QWidget {
  Q_OBJECT
 public:
  explicit TFVisor_Fp3(QWidget* parent = nullptr);

  QTabWidget* pcUso() const { return FpcUso; }

 private:
  QTabWidget* FpcUso;
};

// Caption of the main window and the application title shown by the task bar.
inline constexpr const char* kMainWindowCaption = "Quorvanta VF: Visor de Informes Folioforge (1.2.2.0)";
inline constexpr const char* kApplicationTitle = "Quorvanta VF: Visor de Informes Folioforge";
