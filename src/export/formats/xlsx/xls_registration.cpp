#include "export/core/format_registry.h"
#include "export/formats/xlsx/excel_automation.h"
#include "export/formats/xlsx/xls_export.h"
#include "platform/automation.h"

TfrxExportFormat frxXLSExportFormat() {
  // The workbook is filled through "Excel.Application": our in-process
  // server, unless one is registered already (tests put a recording one).
  if (!AutomationServerRegistered(QStringLiteral("Excel.Application"))) frxRegisterExcelAutomation();
  TfrxExportFormat format = frxExportFormat<TfrxXLSExport>([](TfrxXLSExport& xls) {
    xls.ExportEMF = true;
    xls.AsText = false;
    xls.Background = true;
    xls.FastExport = true;
    xls.PageBreaks = true;
    xls.EmptyLines = true;
    xls.SuppressPageHeadersFooters = false;
  });
  format.SettingMeanings = {
      {"MergeCells", "merge the cells an object covers"},
      {"AsText", "write every value as text, not as numbers"},
      {"FastExport", "fill the workbook in blocks rather than cell by cell"},
  };
  return format;
}
