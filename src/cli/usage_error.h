#pragma once

#include <QString>

#include "platform/exception.h"

namespace cli {

// A mistake in the words of a command: one line and a pointer to the help,
// exit status 2.
class EUsage : public Exception {
 public:
  using Exception::Exception;
};

// A signed report that did not verify: the verification text, and the exit
// status 10 + its code, so that scripts tell a forged file from a missing one.
class ESignedRefused : public Exception {
 public:
  ESignedRefused(int ResultCode, QString Text) : Exception(std::move(Text)), Code(ResultCode) {}
  int Code;
};

}  // namespace cli
