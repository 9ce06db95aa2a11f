#pragma once

#include <vector>

#include "storage/component.h"

// A table writer that notes, after each object it took, where the object's
// page then lies: the preview may be showing that page, so a writer must
// leave it where the export walk put it.
template <class TFilter>
class TPageTopWatch : public TFilter {
 public:
  using TFilter::TFilter;
  void ExportObject(TfrxComponent& Obj) override {
    TFilter::ExportObject(Obj);
    if (const TfrxComponent* page = Obj.GetPage()) Tops.push_back(page->Top());
  }
  std::vector<double> Tops;
};
