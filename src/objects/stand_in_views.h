#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

#include "objects/report_page.h"
#include "objects/view.h"

// A view of an object kind whose content the viewer does not interpret (OLE
// object, chart, cross-tab). It draws as a plain view and keeps every custom
// data record it was given, writing them back unchanged and in order.
class TfrxCarriedDataView : public TfrxView {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  void DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const override;
  void ReadProperty(const QString& Name, QByteArrayView Value) override;

 private:
  TfrxCarriedRecords FCustomData;
};

// One registered class name of such a kind.
template <const char* KindName>
class TfrxStandInView final : public TfrxCarriedDataView {
 public:
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info{QString::fromLatin1(KindName),
                                 &TfrxCarriedDataView::StaticClassInfo(),
                                 [] { return std::make_unique<TfrxStandInView>(); },
                                 {}};
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

inline constexpr char TfrxOLEViewName[] = "TfrxOLEView";
inline constexpr char TfrxChartViewName[] = "TfrxChartView";
inline constexpr char TfrxCrossViewName[] = "TfrxCrossView";
inline constexpr char TfrxDBCrossViewName[] = "TfrxDBCrossView";

using TfrxOLEView = TfrxStandInView<TfrxOLEViewName>;
using TfrxChartView = TfrxStandInView<TfrxChartViewName>;
using TfrxCrossView = TfrxStandInView<TfrxCrossViewName>;
using TfrxDBCrossView = TfrxStandInView<TfrxDBCrossViewName>;
