#pragma once

#include <QString>
#include <QStringList>

#include "platform/exception.h"

// Raised for an index outside a line list.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// A list of 16-bit text lines: the text of text objects. Positions and
// lengths count UTF-16 units, as the stored texts do.
//
// Setting the text splits it into lines. A line ends at a carriage return, a
// line feed or the line separator U+2028; one break then consumes a carriage
// return, a line feed and a U+2028, in that order, each when present. So
// CR LF is one break, LF CR two, and CR LF U+2028 one. A break at the very end
// adds no empty last line. Reading the text puts CR LF after every line, the
// last one included.
class TfrxWideStrings {
 public:
  TfrxWideStrings() = default;
  explicit TfrxWideStrings(const QString& Text) { SetText(Text); }

  int Count() const { return int(FLines.size()); }
  bool IsEmpty() const { return FLines.isEmpty(); }

  // Index checked; EListError when out of range.
  const QString& Strings(int Index) const;
  void SetStrings(int Index, const QString& Value);
  const QString& operator[](int Index) const { return Strings(Index); }

  // Appends a line and returns its index.
  int Add(const QString& Line);
  // Index may equal Count (append).
  void Insert(int Index, const QString& Line);
  void Delete(int Index);
  void Clear() { FLines.clear(); }
  // Index of the first line equal to Line (exact comparison), or -1.
  int IndexOf(const QString& Line) const { return int(FLines.indexOf(Line)); }

  QString Text() const;
  void SetText(const QString& Text);

  const QStringList& Lines() const { return FLines; }
  bool operator==(const TfrxWideStrings& Other) const { return FLines == Other.FLines; }

 private:
  void CheckIndex(int Index, int Limit) const;

  QStringList FLines;
};
