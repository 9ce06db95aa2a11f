#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "storage/report.h"

namespace cli {

// A prepared report named on the command line, loaded. A signed file
// (.fp3f64) is verified first through the verification library, trusting
// CAFile too when given, into a private temporary folder that lives as long
// as the input; one that does not verify is refused with ESignedRefused
// before anything else happens.
class TReportInput {
 public:
  TReportInput(const QString& File, const QString& CAFile);
  TReportInput(const TReportInput&) = delete;
  TReportInput& operator=(const TReportInput&) = delete;

  TfrxReport& Report() { return FReport; }

  static bool IsSigned(const QString& File);

 private:
  std::unique_ptr<QTemporaryDir> FVerified;
  TfrxReport FReport;
};

}  // namespace cli
