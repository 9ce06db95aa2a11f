#pragma once

#include <memory>

#include "storage/component.h"

// A reference from one object of the tree to another that it does not own
// (a band's Child, a view's DataSet, a sub-report's Page). It reads as null
// once the referenced object has been destroyed, so that nothing ever reaches
// a freed object through it.
template <class T>
class TfrxComponentRef {
 public:
  T* Get() const { return FAlive.expired() ? nullptr : FObject; }
  void Set(T* Value) {
    FObject = Value;
    FAlive = Value ? Value->LifeToken() : std::weak_ptr<const void>();
  }

 private:
  T* FObject = nullptr;
  std::weak_ptr<const void> FAlive;
};
