/*
 * Gives the carried-data base class its property table and passes every custom data record through
 * FCustomData. The base table has no factory; the per-kind TfrxStandInView classes register their
 * own factories on top of it.
 */
#include "objects/stand_in_views.h"

const TClassInfo& TfrxCarriedDataView::StaticClassInfo() {
  namespace v = frx_view_props;
  // The view's own settings, so that fill and frame are kept too.
  static const TClassInfo info{"TfrxCarriedDataView",
                               &TfrxView::StaticClassInfo(),
                               nullptr,
                               {v::BrushStyle(), v::Color(), v::Cursor(), v::DataField(), v::DataSet(),
                                v::DataSetName(), v::Frame(), v::TagStr(), v::URL()}};
  return info;
}

// The records are written from FCustomData as it holds them, whatever their names.
void TfrxCarriedDataView::DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const {
  FCustomData.Define(Records);
}

void TfrxCarriedDataView::ReadProperty(const QString& Name, QByteArrayView Value) { FCustomData.Read(Name, Value); }
