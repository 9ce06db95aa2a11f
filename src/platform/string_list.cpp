/*
 * Converts a TStringList to and from one block of text, and provides its class info with a factory
 * that makes empty lists.
 */
#include "platform/string_list.h"

#include <memory>

const TClassInfo& TStringList::StaticClassInfo() {
  // Built once on first use; every call returns the same object.
  static const TClassInfo info{"TStringList", nullptr, [] { return std::make_unique<TStringList>(); }, {}};
  return info;
}

QString TStringList::Text() const {
  QString text;
  for (const QString& line : Lines) text += line + QStringLiteral("\r\n");
  return text;
}

void TStringList::SetText(const QString& Value) {
  Lines.clear();
  qsizetype start = 0;
  const qsizetype n = Value.size();
  while (start < n) {
    qsizetype end = start;
    while (end < n && Value[end] != u'\r' && Value[end] != u'\n') ++end;
    Lines.append(Value.mid(start, end - start));
    if (end < n && Value[end] == u'\r') ++end;
    if (end < n && Value[end] == u'\n') ++end;
    start = end;
  }
}
