#include "export/core/format_registry.h"

void frxApplyWindowFilterSettings(TfrxCustomExportFilter& Filter) {
  Filter.UseFileCache = true;
  Filter.ShowProgress = true;
  Filter.OverwritePrompt = false;
}
