#pragma once

#include <QString>
#include <vector>

#include "export/core/format_registry.h"

// The program's export formats, in the order the main window's export menu
// lists them. Adding a format: its folder beside the others, with a
// registration file that returns its TfrxExportFormat, and one entry here.
const std::vector<TfrxExportFormat>& frxExportFormats();

// Adds a format after the program's own (a test's filter, say).
void frxAddExportFormat(TfrxExportFormat Format);

// The format whose ShortName is Name (letter case ignored), or null.
const TfrxExportFormat* frxFindExportFormat(const QString& Name);
