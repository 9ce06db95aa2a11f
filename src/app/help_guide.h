#pragma once

#include <QString>
#include <QUrl>
#include <vector>

// The user guide: HTML pages with their pictures that the program carries
// inside itself (so it never depends on an installed copy), read by the help
// window from there, or copied to the user's cache folder for the desktop's
// browser. A topic is "page.html" or "page.html#section".

// A page of the guide's contents: its file and its title.
struct THelpPage {
  QString File;
  QString Title;
};

QUrl frxGuideUrl(const QString& Topic);
// The pages in the order the contents list them.
std::vector<THelpPage> frxGuidePages();
// The topic in the copy of the guide in Folder (the cache folder when
// empty), written first where it is missing or differs.
QUrl frxGuideFileUrl(const QString& Topic, const QString& Folder = {});

// Whether F1 opens the desktop's browser rather than the help window; the
// user's choice is kept in the settings.
bool frxHelpInBrowser();
void frxSetHelpInBrowser(bool Value);
