#pragma once

#include <QString>

// The in-process "Excel.Application" automation server: a spreadsheet
// application without a window that answers the calls the workbook export
// makes (application, workbooks, worksheet, ranges by address, rows,
// columns, named styles, values, merged cells, borders, number formats,
// page breaks, page setup, pasted pictures, SaveAs, Quit) and writes what
// they set as an Office Open XML workbook when SaveAs is called.
//
// Ranges are addressed as "A1", "A1:C3" or lists of those joined by ";"
// (or ","), at most 255 characters per address text. Booleans are -1 and
// 0. There is no system clipboard behind PasteSpecial: the caller puts the
// picture (a QImage) into the application's "Clipboard" property, and a
// range's PasteSpecial places it at the range's top-left cell.
//
// SaveAs writes into a temporary file in the target folder and renames it
// over the target, so a failed save leaves no partial file; it raises
// EOleError naming the file when the workbook cannot be written.

// Registers the server under the ProgID "Excel.Application".
void frxRegisterExcelAutomation();

// Column number (1-based) as letters: 1 "A", 26 "Z", 27 "AA", 16384 "XFD".
QString frxExcelColumnName(int Column);
