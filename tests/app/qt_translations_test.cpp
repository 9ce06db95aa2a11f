/*
 * Checks that once the Spanish Qt texts are installed, the main window's confirmation box labels
 * its buttons "&Sí" and "&No", and that pressing No makes Confirm return false.
 */
#include "app/qt_translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/main_window.h"

namespace {

// The main window whose confirmation box is shown for real.
class ConfirmingWindow : public TFVisor_Fp3 {
 public:
  using TFVisor_Fp3::Confirm;
};

TEST(QtSpanishTexts, ConfirmationBoxesAnswerSiOrNo) {
  ASSERT_TRUE(frxInstallQtSpanishTexts());
  ConfirmingWindow window;
  QString yes, no;
  // The zero-delay timer fires inside the box's modal loop. If no box is modal, both texts stay
  // empty and the equality checks fail.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    yes = box->button(QMessageBox::Yes)->text();
    no = box->button(QMessageBox::No)->text();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_FALSE(window.Confirm("Ya existe el fichero destino"));
  EXPECT_EQ(yes, "&Sí");
  EXPECT_EQ(no, "&No");
}

}  // namespace
