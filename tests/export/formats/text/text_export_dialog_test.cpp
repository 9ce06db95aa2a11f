/*
 * Checks that the plain text export's dialog opens with the filter's page-break and frame
 * settings, and that Apply copies the changed boxes and the current-page choice back into the
 * filter.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "export/core/export_dialog_parts.h"
#include "export/formats/text/text_export.h"
#include "export/formats/text/text_export_dialog.h"

namespace {

TEST(SimpleTextExportDialog, ShowsAndWritesBackItsSettings) {
  TfrxSimpleTextExport text;
  TfrxSimpleTextExportDialog textDialog(text);
  EXPECT_EQ(textDialog.windowTitle(), "Exportar a Texto");
  EXPECT_TRUE(textDialog.PageBreaksCB->isChecked());
  EXPECT_FALSE(textDialog.FramesCB->isChecked());
  textDialog.FramesCB->setChecked(true);
  textDialog.EmptyLinesCB->setChecked(true);
  textDialog.PageBreaksCB->setChecked(false);
  textDialog.Range->CurPageRB->setChecked(true);
  // Nothing reaches the filter until Apply runs.
  textDialog.Apply();
  EXPECT_TRUE(text.Frames);
  EXPECT_TRUE(text.EmptyLines);
  EXPECT_FALSE(text.PageBreaks);
  EXPECT_TRUE(text.CurPage);
}

}  // namespace
