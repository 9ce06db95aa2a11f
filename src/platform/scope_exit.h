#pragma once

#include <exception>
#include <utility>

// Runs an action when the scope ends, also by an exception.
template <class Action>
class TScopeExit {
 public:
  explicit TScopeExit(Action A) : FAction(std::move(A)) {}
  ~TScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() > FPending) {
      try {
        FAction();
      } catch (...) {  // the first failure is the one to report
      }
    } else {
      FAction();
    }
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  Action FAction;
  int FPending = std::uncaught_exceptions();
};
