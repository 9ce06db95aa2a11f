/*
 * Keeps the lines in a QStringList with every index checked against a limit, and converts between
 * one text and its lines. Text joins the lines with CR LF in a buffer reserved in advance, and
 * SetText scans the text once, cutting a line at each break.
 */
#include "storage/wide_strings.h"

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
constexpr char16_t kLineSeparator = u'\u2028';

bool IsBreak(QChar C) {
  const char16_t u = C.unicode();
  return u == kCR || u == kLF || u == kLineSeparator;
}

}  // namespace

// Limit is exclusive; Insert passes Count() + 1 so that Index may equal Count.
void TfrxWideStrings::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

const QString& TfrxWideStrings::Strings(int Index) const {
  CheckIndex(Index, Count());
  return FLines[Index];
}

void TfrxWideStrings::SetStrings(int Index, const QString& Value) {
  CheckIndex(Index, Count());
  FLines[Index] = Value;
}

int TfrxWideStrings::Add(const QString& Line) {
  FLines.append(Line);
  return Count() - 1;
}

void TfrxWideStrings::Insert(int Index, const QString& Line) {
  CheckIndex(Index, Count() + 1);
  FLines.insert(Index, Line);
}

void TfrxWideStrings::Delete(int Index) {
  CheckIndex(Index, Count());
  FLines.removeAt(Index);
}

QString TfrxWideStrings::Text() const {
  qsizetype size = 0;
  // Two extra units per line for its CR LF, so the appends below never reallocate.
  for (const QString& line : FLines) size += line.size() + 2;
  QString result;
  result.reserve(size);
  for (const QString& line : FLines) {
    result += line;
    result += QLatin1String("\r\n");
  }
  return result;
}

void TfrxWideStrings::SetText(const QString& Text) {
  FLines.clear();
  const qsizetype n = Text.size();
  qsizetype p = 0;
  // The loop runs only while text remains, so a final break ends the list
  // instead of opening an empty line.
  while (p < n) {
    const qsizetype start = p;
    while (p < n && !IsBreak(Text[p])) ++p;
    FLines.append(Text.mid(start, p - start));
    // "a\n\rb" consumes only the LF here, so the next pass meets the CR at once and adds an empty
    // line: "a", "", "b".
    if (p < n && Text[p] == QChar(kCR)) ++p;
    if (p < n && Text[p] == QChar(kLF)) ++p;
    if (p < n && Text[p] == QChar(kLineSeparator)) ++p;
  }
}
