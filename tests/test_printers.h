#pragma once

// Lets test failures show Qt texts as text rather than as arrays of bytes.

#include <QByteArray>
#include <QString>
#include <cctype>
#include <ostream>
#include <string>

inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << '"' << bytes.toStdString() << '"'; }
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// A test name from free text: letters and digits kept, every other run of
// characters one underscore ("file:///bin/sh" -> "file_bin_sh").
inline std::string TestNameOf(const std::string& text) {
  std::string name;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}
