/*
 * Registers every band kind from frxBandKinds, then the null band, the three page classes, picture
 * view, sub-report and style item, with TClassRegistry so stored objects are created by class
 * name.
 */
#include "objects/model_classes.h"

#include "objects/bands.h"
#include "objects/picture_view.h"
#include "objects/report_page.h"
#include "objects/style_item.h"
#include "objects/subreport.h"

void frxRegisterModelClasses() {
  for (const TClassInfo* band : frxBandKinds()) TClassRegistry::RegisterClass(*band);
  for (const TClassInfo* info :
       {&TfrxNullBand::StaticClassInfo(), &TfrxReportPage::StaticClassInfo(), &TfrxDialogPage::StaticClassInfo(),
        &TfrxDataPage::StaticClassInfo(), &TfrxPictureView::StaticClassInfo(), &TfrxSubreport::StaticClassInfo(),
        &TfrxStyleItem::StaticClassInfo()})
    TClassRegistry::RegisterClass(*info);
}
