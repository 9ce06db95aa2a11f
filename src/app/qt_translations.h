#pragma once

// Qt draws some texts of its own: the buttons of standard message boxes
// ("Yes", "No"), the file dialogs, the context menus of edits. In a Spanish
// program they must be Spanish too, so the window program installs Qt's
// Spanish catalogue (qtbase_es.qm, from Qt's translations folder) into the
// application before its first window.

// Installs the catalogue into the running application; call after the
// application object is made. Without the catalogue the program goes on
// with Qt's English texts: it says so on stderr and returns false.
bool frxInstallQtSpanishTexts();
