#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens the targets of hyperlinks that are not page numbers or anchors. A
// target comes from the report file, which is outside input: only web and
// mail addresses open directly; anything else opens only once the user
// confirms it, and a local program or launcher never opens at all.
class TfrxLinkOpener {
 public:
  // Hands the URL to the desktop; false when it could not.
  std::function<bool(const QUrl&)> OpenUrl;
  // Asks the user whether Target may be opened.
  std::function<bool(const QString& Target)> Confirm;
  // Tells the user why Target is not opened.
  std::function<void(const QString& Target)> Refuse;

  // Desktop opener, message box confirmation.
  TfrxLinkOpener();
  // Whether the target was handed to the desktop.
  bool Follow(const QString& Target) const;

  // http, https, ftp and mailto addresses with something after the scheme.
  static bool IsSafe(const QUrl& Url);
};
