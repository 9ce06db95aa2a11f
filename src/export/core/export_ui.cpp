/*
 * Keeps the process-wide installed user interface and a map from filter class to settings dialog,
 * both made on first use; the dialog lookup walks a filter's class chain, so a base class's dialog
 * serves subclasses that register none.
 */
#include "export/core/export_ui.h"

#include <map>

#include "export/core/export_filter.h"
#include "platform/persistent.h"

namespace {

std::unique_ptr<TfrxExportUserInterface>& InstalledInterface() {
  static std::unique_ptr<TfrxExportUserInterface> Value;
  return Value;
}

std::map<const TClassInfo*, TfrxExportDialog>& Dialogs() {
  static std::map<const TClassInfo*, TfrxExportDialog> Value;
  return Value;
}

}  // namespace

TfrxExportUserInterface* frxExportUserInterface() { return InstalledInterface().get(); }

void frxSetExportUserInterface(std::unique_ptr<TfrxExportUserInterface> Value) {
  InstalledInterface() = std::move(Value);
}

void frxRegisterExportDialog(const TClassInfo& Class, TfrxExportDialog Dialog) {
  Dialogs()[&Class] = std::move(Dialog);
}

const TfrxExportDialog* frxFindExportDialog(const TfrxCustomExportFilter& Filter) {
  // The filter's own class is tried first, then each Parent in turn until Parent is null.
  for (const TClassInfo* Class = &Filter.ClassInfo(); Class; Class = Class->Parent) {
    const auto Found = Dialogs().find(Class);
    if (Found != Dialogs().end()) return &Found->second;
  }
  return nullptr;
}
