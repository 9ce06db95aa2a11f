/*
 * Picks the page-building thread count; a value of 0 or less falls through to the next source.
 */
#include "export/core/page_pipeline.h"

#include <QByteArray>
#include <algorithm>

#include "storage/report.h"

int frxPageThreads(const TfrxReport& Report) {
  if (Report.EngineOptions.Threads > 0) return Report.EngineOptions.Threads;
  bool ok = false;
  const int fromEnvironment = qEnvironmentVariableIntValue("VISOR_THREADS", &ok);
  if (ok && fromEnvironment > 0) return fromEnvironment;
  // hardware_concurrency gives 0 when unknown, hence at least 1.
  return std::max(1, int(std::thread::hardware_concurrency()));
}
