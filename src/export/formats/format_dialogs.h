#pragma once

// Installs the settings dialog of every export format, for the exports
// started from the window. The writers stay free of Qt Widgets, so the
// dialogs are listed here rather than in frxExportFormats().
void frxRegisterExportFormatDialogs();
