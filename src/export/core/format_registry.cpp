/*
 * Holds the settings every window filter starts from and one-line descriptions of settings shared
 * by all filters, which a format's own descriptions override.
 */
#include "export/core/format_registry.h"

// Make applies these before a format's WindowSettings, so a format can still override any of them.
void frxApplyWindowFilterSettings(TfrxCustomExportFilter& Filter) {
  Filter.UseFileCache = true;
  Filter.ShowProgress = true;
  Filter.OverwritePrompt = false;
}

QString frxSettingMeaning(const TfrxExportFormat& Format, const QString& Setting) {
  // Built once, on the first call, and shared by every format.
  static const QHash<QString, QString> common = {
      {"ExportNotPrintable", "also export the objects marked not to be printed"},
      {"UseFileCache", "keep pages in a temporary file rather than in memory while exporting"},
      {"OpenAfterExport", "open the written file with the desktop's program for it"},
      {"OpenExcelAfterExport", "open the written file with the desktop's spreadsheet program"},
      {"SuppressPageHeadersFooters", "leave out page headers and footers but those of the first page"},
      {"ExportStyles", "carry fonts, colours and frames over"},
      {"ExportPageBreaks", "start each report page on a new page"},
      {"PageBreaks", "mark the end of each report page"},
      {"ExportPictures", "include pictures"},
      {"ExportEMF", "include pictures as vector metafiles rather than bitmaps"},
      {"Wysiwyg", "keep the layout as on the page, splitting cells where objects overlap"},
      {"Background", "include the page's background and its picture"},
      {"EmptyLines", "keep rows that hold no text"},
      {"Creator", "the program named as the document's creator"},
      {"OEMCodepage", "write in the OEM code page (850) instead of Windows-1252 (the same as Encoding=OEM)"},
      {"Encoding", "the bytes of the texts: ANSI (Windows-1252), OEM (code page 850) or UTF8"},
      {"UTF8BOM", "with Encoding=UTF8, start the file with a byte order mark (for spreadsheet programs)"},
  };
  // A format's own line wins even for a shared name such as ExportNotPrintable; an empty own line
  // counts as absent, so the common text is used, and a name neither table knows gives an empty
  // string.
  const QString own = Format.SettingMeanings.value(Setting);
  return own.isEmpty() ? common.value(Setting) : own;
}
