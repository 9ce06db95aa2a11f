/*
 * Checks how the export menu, the quick-button lookup and the dot-matrix lookup read the
 * export-filter registry. Each test builds TPosingFilter objects, which register themselves as
 * they are constructed and report a chosen class name and description. The results of
 * frxExportMenuItems, frxFindExportFilterOfClass and frxDotMatrixExport are then compared against
 * the order of construction. The second test builds the dot-matrix filter inside a block, so
 * frxExportFilterFor is seen both without it and with it.
 */
#include "export/core/export_menu.h"

#include <gtest/gtest.h>

#include "export/core/recording_filter.h"
#include "storage/report.h"

namespace {

// A filter posing as one of the program's filter classes.
class TPosingFilter : public TRecordingFilter {
 public:
  // FInfo gives the chosen class name with TfrxCustomExportFilter's class info as parent, so
  // lookups by class name match this object.
  TPosingFilter(const char* ClassName, const char* Description)
      : FInfo(QString::fromLatin1(ClassName), &TfrxCustomExportFilter::StaticClassInfo(), nullptr, {}),
        FDescription(QString::fromLatin1(Description)) {
    // Listed as the window lists the filters it owns.
    ExportFilterRegistry().Register(this);
  }
  const TClassInfo& ClassInfo() const override { return FInfo; }
  QString GetDescription() const override { return FDescription; }

 private:
  TClassInfo FInfo;
  QString FDescription;
};

// Joins each item's caption and tag as "Caption #Tag", so one list comparison checks both.
QStringList Captions() {
  QStringList Result;
  for (const TfrxExportMenuItem& Item : frxExportMenuItems())
    Result << QStringLiteral("%1 #%2").arg(Item.Caption).arg(Item.Tag);
  return Result;
}

TEST(ExportMenu, FilledFromTheRegistry) {
  EXPECT_TRUE(Captions().isEmpty());
  TPosingFilter Rtf("TfrxRTFExport", "Archivo RTF");
  TPosingFilter FirstPdf("TfrxPDFExport", "Archivo PDF");
  TPosingFilter DotMatrix("TfrxDotMatrixExport", "Matricial");
  TPosingFilter Pdf("TfrxPDFExport", "Archivo PDF");
  // The tags follow the order of registration (0, 1, 3); the dot-matrix filter at 2 is left out of
  // the menu, and both PDF filters are listed.
  EXPECT_EQ(Captions(), QStringList({"Archivo RTF... #0", "Archivo PDF... #1", "Archivo PDF... #3"}));
  // With several filters of a class the last one makes the quick button.
  EXPECT_EQ(frxFindExportFilterOfClass("TfrxPDFExport"), &Pdf);
  EXPECT_EQ(frxFindExportFilterOfClass("TfrxMailExport"), nullptr);
  EXPECT_EQ(frxDotMatrixExport(), &DotMatrix);
}

TEST(ExportMenu, DotMatrixReportExportsTextThroughTheDotMatrixFilter) {
  TPosingFilter Text("TfrxTextExport", "Texto");
  TPosingFilter Pdf("TfrxPDFExport", "Archivo PDF");
  TfrxReport Report;
  Report.DotMatrixReport = true;
  EXPECT_EQ(frxExportFilterFor(Report, &Text), &Text);  // no dot-matrix filter yet
  {
    TPosingFilter DotMatrix("TfrxDotMatrixExport", "Matricial");
    EXPECT_EQ(frxExportFilterFor(Report, &Text), &DotMatrix);
    // Only the text filter is swapped for the dot-matrix one; other filters pass through.
    EXPECT_EQ(frxExportFilterFor(Report, &Pdf), &Pdf);
    Report.DotMatrixReport = false;
    EXPECT_EQ(frxExportFilterFor(Report, &Text), &Text);
  }
}

}  // namespace
