#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>

namespace {

TEST(TFVisor_Fp3, CaptionSizeAndTabs) {
  int argc = 1;
  char name[] = "app_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  TFVisor_Fp3 window;
  EXPECT_EQ(window.windowTitle(), "Quorvanta VF: Visor de Informes Folioforge (1.2.2.0)");
  EXPECT_EQ(window.windowIconText(), "Quorvanta VF: Visor de Informes Folioforge");
  EXPECT_EQ(window.size(), QSize(476, 414));
  QTabWidget* tabs = window.pcUso();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), "&Principal");
  EXPECT_EQ(tabs->tabText(1), "Informe &Firmado");
  EXPECT_EQ(tabs->tabText(2), "&Configurar");
  EXPECT_EQ(tabs->currentIndex(), 0);
}

}  // namespace
