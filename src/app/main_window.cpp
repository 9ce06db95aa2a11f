#include "app/main_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

TFVisor_Fp3::TFVisor_Fp3(QWidget* parent) : QWidget(parent), FpcUso(new QTabWidget(this)) {
  setObjectName("FVisor_Fp3");
  setWindowTitle(QString::fromUtf8(kMainWindowCaption));
  // What task bars show for the program (the X11 icon name).
  setWindowIconText(QString::fromUtf8(kApplicationTitle));
  QFont font("MS Sans Serif");
  font.setPixelSize(13);
  setFont(font);

  FpcUso->setObjectName("pcUso");
  FpcUso->setDocumentMode(true);  // flat-button look of the tab control
  for (const char* caption : {"&Principal", "Informe &Firmado", "&Configurar"}) {
    FpcUso->addTab(new QWidget(FpcUso), QString::fromUtf8(caption));
  }
  FpcUso->setCurrentIndex(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FpcUso);

  // Client area of 476 x 414 pixels in the centre of the screen.
  resize(476, 414);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(476 / 2, 414 / 2));
  }
}
