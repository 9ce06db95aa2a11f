/*
 * Loads a prepared report named on the command line. A signed file is verified first into a copy
 * inside a temporary folder that this input owns, and it is that copy which loads.
 */
#include "cli/report_input.h"

#include "cli/signed_commands.h"
#include "export/core/export_filter.h"
#include "platform/exception.h"
#include "storage/preview_pages.h"

namespace cli {

TReportInput::TReportInput(const QString& File, const QString& CAFile) {
  QString loaded = File;
  if (IsSigned(File)) {
    FVerified = std::make_unique<QTemporaryDir>();
    if (!FVerified->isValid())
      throw EStreamError(QStringLiteral("Cannot make a temporary folder: %1").arg(FVerified->errorString()));
    loaded = FVerified->filePath(QStringLiteral("verified.fp3"));
    // VerifySignedReport throws when the file is refused, so loading never starts on a file that
    // failed verification.
    VerifySignedReport(File, loaded, CAFile);
  }
  FReport.PreviewPages().LoadFromFile(loaded, true);
  // Exports name the report after the file the user gave, not the copy.
  SetReportFileName(FReport, File);
}

bool TReportInput::IsSigned(const QString& File) {
  // The match ignores letter case, so "R.FP3F64" counts as signed.
  return File.endsWith(QLatin1String(".fp3f64"), Qt::CaseInsensitive);
}

}  // namespace cli
