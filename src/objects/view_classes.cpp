#include "objects/view_classes.h"

#include "objects/barcode_view.h"
#include "objects/check_box_view.h"
#include "objects/dot_matrix.h"
#include "objects/gradient_view.h"
#include "objects/line_view.h"
#include "objects/memo_view.h"
#include "objects/rich_view.h"
#include "objects/shape_view.h"
#include "objects/stand_in_views.h"

void frxRegisterViewClasses() {
  // Each pointer refers to a function-local static table, so every call passes the registry the
  // same objects.
  for (const TClassInfo* info : {
           &TfrxCustomMemoView::StaticClassInfo(),
           &TfrxMemoView::StaticClassInfo(),
           &TfrxSysMemoView::StaticClassInfo(),
           &TfrxCustomLineView::StaticClassInfo(),
           &TfrxLineView::StaticClassInfo(),
           &TfrxShapeView::StaticClassInfo(),
           &TfrxCheckBoxView::StaticClassInfo(),
           &TfrxGradientView::StaticClassInfo(),
           &TfrxBarCodeView::StaticClassInfo(),
           &TfrxRichView::StaticClassInfo(),
           &TfrxDMPPage::StaticClassInfo(),
           &TfrxDMPMemoView::StaticClassInfo(),
           &TfrxDMPLineView::StaticClassInfo(),
           &TfrxDMPCommand::StaticClassInfo(),
           &TfrxOLEView::StaticClassInfo(),
           &TfrxChartView::StaticClassInfo(),
           &TfrxCrossView::StaticClassInfo(),
           &TfrxDBCrossView::StaticClassInfo(),
       })
    TClassRegistry::RegisterClass(*info);
}
