/*
 * Keeps two parallel vectors: FSourceNames in order of addition, and FNames sorted by name with
 * case ignored, each holding the position of its FSourceNames entry. Every lookup is a binary
 * search through LowerBound. Add inserts at the sorted position, while AddAll appends and then
 * sorts once. FSourceNames is only appended to or cleared together with FNames, so every stored
 * Source position stays valid.
 */
#include "storage/dictionary.h"

#include <algorithm>
#include <numeric>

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
  // FSourceNames.size() is read before the push_back below, so it is exactly the position that
  // entry takes.
  FNames.insert(it, {Name, FSourceNames.size()});
  FSourceNames.push_back({SourceName, Object});
}

void TfrxDictionary::AddAll(std::vector<TEntry> Entries) {
  const auto less = [](const QString& A, const QString& B) { return QString::compare(A, B, Qt::CaseInsensitive) < 0; };
  // As Add one by one: of equal names the first entry wins, and a name that
  // is already present keeps its entry.
  std::vector<size_t> order(Entries.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // The stable sort keeps equal names in input order, so the first of each run of equal names is
  // the earliest entry.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t A, size_t B) { return less(Entries[A].Name, Entries[B].Name); });
  std::vector<bool> keep(Entries.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const QString& name = Entries[order[k]].Name;
    // Find still sees FNames as it was before this call. Example: entries "b1", "B1", "m1" with
    // "m1" already present keep only "b1".
    keep[order[k]] = (k == 0 || less(Entries[order[k - 1]].Name, name)) && !Find(name);
  }
  for (size_t i = 0; i < Entries.size(); ++i) {
    if (!keep[i]) continue;
    FNames.push_back({std::move(Entries[i].Name), FSourceNames.size()});
    FSourceNames.push_back({std::move(Entries[i].SourceName), Entries[i].Object});
  }
  // The kept names differ from each other and from the old ones, so an unstable sort is enough.
  std::sort(FNames.begin(), FNames.end(),
            [&](const TNameEntry& A, const TNameEntry& B) { return less(A.Name, B.Name); });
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
