#pragma once

#include "objects/component_ref.h"
#include "objects/view.h"

class TfrxReportPage;

// The place of an embedded sub-report page. It stays in the template: it is
// not copied into prepared pages.
class TfrxSubreport : public TfrxView {
 public:
  TfrxSubreport();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  // The embedded page, which refers back to this object.
  TfrxReportPage* Page() const { return FPage.Get(); }
  void SetPage(TfrxReportPage* Value);
  bool PrintOnParent = false;

 private:
  TfrxComponentRef<TfrxReportPage> FPage;
};
