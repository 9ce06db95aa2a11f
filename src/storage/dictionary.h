#pragma once

#include <QString>
#include <vector>

class TfrxComponent;

// Ties the short names of prepared-page records (one lower-case letter and a
// number: "m1", "b12") to the source objects they stand for. Each entry also
// keeps the source name, "Page" + source page number + "." + object name.
class TfrxDictionary {
 public:
  // A name that is already present (letter case ignored) keeps its first entry.
  void Add(const QString& Name, const QString& SourceName, TfrxComponent* Object);
  struct TEntry {
    QString Name, SourceName;
    TfrxComponent* Object;
  };
  // Add for each entry in turn, sorting once instead of once per entry.
  void AddAll(std::vector<TEntry> Entries);
  // Adds under CreateUniqueName(Base) and returns that name.
  QString AddUnique(const QString& Base, const QString& SourceName, TfrxComponent* Object);
  // Base followed by a number that no entry uses. Probing 10000, 5000, 2500,
  // ... finds roughly where a dense run of numbers ends, so that counting up
  // from there stays short.
  QString CreateUniqueName(const QString& Base) const;
  // The source object of a short name; null when the name is unknown or its
  // entry has no object.
  TfrxComponent* GetObject(const QString& Name) const;
  // Empty when the name is unknown.
  QString GetSourceName(const QString& Name) const;
  void Clear();

  // The short names in text order without regard to case (b10 before b2).
  int Count() const { return int(FNames.size()); }
  const QString& Names(int Index) const { return FNames[size_t(Index)].Name; }

 private:
  struct TSourceEntry {
    QString SourceName;
    TfrxComponent* Object;
  };
  struct TNameEntry {
    QString Name;
    size_t Source;  // position in FSourceNames
  };
  // The sorted position where Name is or would be.
  std::vector<TNameEntry>::const_iterator LowerBound(const QString& Name) const;
  const TNameEntry* Find(const QString& Name) const;

  std::vector<TSourceEntry> FSourceNames;  // in order of addition
  std::vector<TNameEntry> FNames;          // sorted by Name, case ignored
};
