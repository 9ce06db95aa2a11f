/*
 * Backs the run-time type information with case-insensitive lookups of enumeration names and class
 * properties, an inheritance test that follows the Parent links, and a process-wide class registry
 * keyed by upper-cased name under a mutex. A class's full property list is assembled on first
 * request, with the parent's properties first, and then reused.
 */
#include "platform/persistent.h"

#include <QHash>
#include <QMutex>

int TEnumInfo::Find(QStringView Name) const {
  for (int i = 0; i < Names.size(); ++i)
    if (Names[i].compare(Name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

const TEnumInfo& BooleanEnum() {
  static const TEnumInfo info{{"False", "True"}};
  return info;
}

const std::vector<const TPropInfo*>& TClassInfo::AllProps() const {
  // Built once, on first call; Props added after that are not seen by AllProps or FindProp.
  if (!FAllPropsBuilt) {
    if (Parent) FAllProps = Parent->AllProps();
    for (const TPropInfo& prop : Props) FAllProps.push_back(&prop);
    FAllPropsBuilt = true;
  }
  return FAllProps;
}

const TPropInfo* TClassInfo::FindProp(QStringView Name) const {
  for (const TPropInfo* prop : AllProps())
    if (prop->Name.compare(Name, Qt::CaseInsensitive) == 0) return prop;
  return nullptr;
}

bool TClassInfo::InheritsFrom(const TClassInfo& Base) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == &Base) return true;
  return false;
}

void TPersistent::DefineProperties(std::vector<std::pair<QString, QByteArray>>&) const {}

void TPersistent::ReadProperty(const QString&, QByteArrayView) {}

namespace TClassRegistry {
namespace {

QMutex& Lock() {
  static QMutex mutex;
  return mutex;
}

QHash<QString, const TClassInfo*>& Table() {
  static QHash<QString, const TClassInfo*> table;
  return table;
}

}  // namespace

void RegisterClass(const TClassInfo& Class) {
  QMutexLocker locker(&Lock());
  // Each ancestor is inserted too; a later class with the same upper-cased name replaces the
  // earlier entry.
  for (const TClassInfo* c = &Class; c; c = c->Parent) Table().insert(c->ClassName.toUpper(), c);
}

const TClassInfo* FindClass(QStringView Name) {
  QMutexLocker locker(&Lock());
  // Upper-casing both here and at insertion is what makes the lookup ignore letter case.
  return Table().value(Name.toString().toUpper(), nullptr);
}

}  // namespace TClassRegistry
