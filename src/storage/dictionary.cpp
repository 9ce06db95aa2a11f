#include "storage/dictionary.h"

#include <algorithm>

std::vector<TfrxDictionary::TNameEntry>::const_iterator TfrxDictionary::LowerBound(const QString& Name) const {
  return std::lower_bound(FNames.begin(), FNames.end(), Name, [](const TNameEntry& Entry, const QString& Key) {
    return QString::compare(Entry.Name, Key, Qt::CaseInsensitive) < 0;
  });
}

const TfrxDictionary::TNameEntry* TfrxDictionary::Find(const QString& Name) const {
  const auto it = LowerBound(Name);
  if (it == FNames.end() || QString::compare(it->Name, Name, Qt::CaseInsensitive) != 0) return nullptr;
  return &*it;
}

void TfrxDictionary::Add(const QString& Name, const QString& SourceName, TfrxComponent* Object) {
  const auto it = LowerBound(Name);
  if (it != FNames.end() && QString::compare(it->Name, Name, Qt::CaseInsensitive) == 0) return;
  FNames.insert(it, {Name, FSourceNames.size()});
  FSourceNames.push_back({SourceName, Object});
}

QString TfrxDictionary::AddUnique(const QString& Base, const QString& SourceName, TfrxComponent* Object) {
  const QString name = CreateUniqueName(Base);
  Add(name, SourceName, Object);
  return name;
}

QString TfrxDictionary::CreateUniqueName(const QString& Base) const {
  auto used = [&](int Number) { return Find(Base + QString::number(Number)) != nullptr; };
  int number = 10000;
  while (number > 1 && !used(number)) number /= 2;
  while (used(number)) ++number;
  return Base + QString::number(number);
}

TfrxComponent* TfrxDictionary::GetObject(const QString& Name) const {
  const TNameEntry* entry = Find(Name);
  return entry ? FSourceNames[entry->Source].Object : nullptr;
}

QString TfrxDictionary::GetSourceName(const QString& Name) const {
  const TNameEntry* entry = Find(Name);
  return entry ? FSourceNames[entry->Source].SourceName : QString();
}

void TfrxDictionary::Clear() {
  FNames.clear();
  FSourceNames.clear();
}
