#include "export/core/format_registry.h"
#include "export/formats/pdf/pdf_export.h"

TfrxExportFormat frxPDFExportFormat() {
  return frxExportFormat<TfrxPDFExport>([](TfrxPDFExport& pdf) {
    pdf.PrintOptimized = false;
    pdf.Outline = false;
    pdf.Background = false;
    pdf.HTMLTags = true;
    pdf.Author = "Folioforge";
    pdf.Subject = "Folioforge PDF export";
    pdf.Creator = "Folioforge (www.folioforge.example)";
    pdf.SetProtectionFlags(ePrint | eModify | eCopy | eAnnot);
  });
}
