/*
 * Registers the PDF export as an export format. Each new TfrxPDFExport gets the settings made in
 * the lambda, and SettingMeanings gives every setting name a one-line statement of what it does.
 */
#include "export/core/format_registry.h"
#include "export/formats/pdf/pdf_export.h"

TfrxExportFormat frxPDFExportFormat() {
  TfrxExportFormat format = frxExportFormat<TfrxPDFExport>([](TfrxPDFExport& pdf) {
    pdf.PrintOptimized = false;
    pdf.Outline = false;
    pdf.Background = false;
    pdf.HTMLTags = true;
    pdf.Author = "Folioforge";
    pdf.Subject = "Folioforge PDF export";
    pdf.Creator = "Folioforge (www.folioforge.example)";
    // All four permission flags are set, so a protected document still allows printing, changing,
    // copying and annotating. PermissionValue of these flags (15) is -64 + 60 = -4.
    pdf.SetProtectionFlags(ePrint | eModify | eCopy | eAnnot);
  });
  // Each entry gives a setting's name first, then what the setting does.
  format.SettingMeanings = {
      {"Compressed", "compress the page contents"},
      {"EmbeddedFonts", "embed the fonts used"},
      {"EmbedFontsIfProtected", "embed fonts even when their licence marks them as protected"},
      {"PrintOptimized", "draw pictures at print resolution"},
      {"Outline", "carry the report's outline over as bookmarks"},
      {"HTMLTags", "read simple HTML tags in texts (bold, italic, colour)"},
      {"Title", "the document title; empty: the report's name"},
      {"Author", "the document author"},
      {"Subject", "the document subject"},
      {"Keywords", "the document keywords"},
      {"Producer", "the program named as the document's producer"},
      {"UserPassword", "the password needed to open the document"},
      {"OwnerPassword", "the password needed to change the permissions"},
      {"ProtectionFlags", "what a reader may do with a protected document"},
      {"HideToolbar", "ask the reader to hide its toolbar"},
      {"HideMenubar", "ask the reader to hide its menu bar"},
      {"HideWindowUI", "ask the reader to hide its window controls"},
      {"FitWindow", "ask the reader to fit its window to the first page"},
      {"CenterWindow", "ask the reader to centre its window"},
      {"PrintScaling", "let the reader scale pages when printing"},
      {"RichTextAsText", "write rich text objects as text rather than pictures"},
      {"BarcodesAsVectors", "write barcodes as filled bars and text instead of pictures"},
  };
  return format;
}
