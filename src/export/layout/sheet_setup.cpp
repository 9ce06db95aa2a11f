/*
 * Copies a report page's margins and orientation into the sheet setup; other components are
 * ignored.
 */
#include "export/layout/sheet_setup.h"

#include "objects/report_page.h"

void TfrxSheetSetup::Take(const TfrxComponent& Page) {
  const auto* page = dynamic_cast<const TfrxReportPage*>(&Page);
  if (!page) return;
  Left = page->LeftMargin;
  Top = page->TopMargin;
  Right = page->RightMargin;
  Bottom = page->BottomMargin;
  Orientation = page->Orientation();
}
