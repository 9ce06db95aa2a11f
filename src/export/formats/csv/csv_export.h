#pragma once

#include <QString>
#include <string>

#include "export/layout/text_grid_export.h"

struct TfrxExportFormat;

class TfrxIEMObject;

// The CSV export: each page's grid rows become lines and the cells that
// objects cover become fields, ended by the separator, quoted when their
// text needs it, in the chosen encoding.
class TfrxCSVExport : public TfrxTextGridExport {
 public:
  TfrxCSVExport();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  QString Separator = QStringLiteral(";");
  // Characters below code 32 are removed from fields.
  bool NoSysSymbols = true;
  // Every non-empty field is quoted.
  bool ForcedQuotes = false;

  QString GetDescription() const override { return QStringLiteral("Archivo CSV"); }
  QString ShortName() const override { return QStringLiteral("csv"); }
  void FinishPage(TfrxComponent& Page, int Index) override;

 private:
  std::string Field(const TfrxIEMObject& Obj, const std::string& Separator) const;
};

// The format as the window and the command line offer it (csv_registration.cpp).
TfrxExportFormat frxCSVExportFormat();
