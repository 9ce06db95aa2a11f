#pragma once

#include <QString>

// The two file associations of the program: prepared reports (".fp3") and
// signed ones (".fp3f64"). Each lives in the classes hive of the Registry
// (the extension key naming a class key with its description, open command
// and icon) and, so that the desktop really opens the files with the
// program, in an XDG MIME type package and a desktop entry under
// $XDG_DATA_HOME plus the default-application choice in
// $XDG_CONFIG_HOME/mimeapps.list (set through xdg-mime where it is
// installed). The desktop's databases are refreshed with
// update-mime-database and update-desktop-database when they exist.
//
// Failures (a hive or file that cannot be written) raise an Exception with
// the system's reason.

// Writes one association for Program, comparing before writing: values and
// files that already hold the right text are not rewritten, and the desktop
// is refreshed only when something had to be written.
void AssociateFp3(const QString& Program);
void AssociateFp3f64(const QString& Program);
// Deletes one association whatever its keys hold; deleting what is not
// there is no failure.
void RemoveFp3Association();
void RemoveFp3f64Association();

// Both associations at once, as the main window's buttons and the command
// line change them.
void AssociatePreparedReports(const QString& Program);
void RemovePreparedReportAssociations();
