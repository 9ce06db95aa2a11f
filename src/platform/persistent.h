#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

// Run-time type information for the objects that are stored by name: every
// class describes its serializable properties (name, kind, default, stored
// condition, accessors) so that the serializer can write and read any object
// by walking them, and registers itself by name so that objects can be
// created from the class names kept in files.

class TPersistent;
struct TClassInfo;

enum class TTypeKind {
  tkInteger,      // signed integer, colour, cursor
  tkChar,         // a character, stored as its code
  tkEnumeration,  // stored by name (Booleans are the enumeration False, True)
  tkSet,          // stored as the sum of the member bits
  tkFloat,
  tkString,
  tkVariant,
  tkClass,   // an owned sub-object, or a reference to another component
  tkMethod,  // an event: the name of a script procedure, kept as text
};

// Names of an enumeration's values, by ordinal.
struct TEnumInfo {
  QStringList Names;
  // Ordinal of a name (letter case ignored), or -1.
  int Find(QStringView Name) const;
};

// The Boolean enumeration: False, True.
const TEnumInfo& BooleanEnum();

// The value of one property, as the serializer handles it.
using TPropValue = std::variant<qint64, double, QString, QVariant, TPersistent*>;

struct TPropInfo {
  QString Name;
  TTypeKind Kind = TTypeKind::tkInteger;
  const TEnumInfo* Enum = nullptr;  // enumerations; for sets, the member names
  bool HasDefault = false;          // ordinal kinds: omitted when equal to Default
  qint64 Default = 0;
  bool IsReference = false;  // tkClass: a reference to a component, not an owned object
  std::function<TPropValue(const TPersistent&)> Get;
  // Null for a property that cannot be written (tkClass sub-objects are
  // written through the object Get returns).
  std::function<void(TPersistent&, const TPropValue&)> Set;
  // The stored-condition; null means always.
  std::function<bool(const TPersistent&)> Stored;

  bool IsStored(const TPersistent& Object) const { return !Stored || Stored(Object); }
};

// One class: its name, base, factory and its own serializable properties in
// declaration order.
struct TClassInfo {
  TClassInfo(QString Name, const TClassInfo* Base, std::function<std::unique_ptr<TPersistent>()> Factory,
             std::vector<TPropInfo> Properties)
      : ClassName(std::move(Name)), Parent(Base), Create(std::move(Factory)), Props(std::move(Properties)) {}
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;

  QString ClassName;
  const TClassInfo* Parent = nullptr;
  // Creates an object of the class; null for abstract classes.
  std::function<std::unique_ptr<TPersistent>()> Create;
  std::vector<TPropInfo> Props;

  // Every serializable property, those of the base classes first.
  const std::vector<const TPropInfo*>& AllProps() const;
  // A property by name, letter case ignored; null when there is none.
  const TPropInfo* FindProp(QStringView Name) const;
  bool InheritsFrom(const TClassInfo& Base) const;

 private:
  mutable std::vector<const TPropInfo*> FAllProps;
  mutable bool FAllPropsBuilt = false;
};

// Base of every object with run-time type information.
class TPersistent {
 public:
  virtual ~TPersistent() = default;
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;

  virtual const TClassInfo& ClassInfo() const = 0;
  QString ClassName() const { return ClassInfo().ClassName; }
  bool InheritsFrom(const TClassInfo& Base) const { return ClassInfo().InheritsFrom(Base); }

  // Custom data beyond the properties (pictures, rich text, chart data...),
  // as named binary records. Writing lists the records to store; reading is
  // handed one record at a time and ignores names it does not know.
  virtual void DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const;
  virtual void ReadProperty(const QString& Name, QByteArrayView Value);
};

// The table of classes that can be created by name; names match without
// regard to letter case. Registering a class registers its ancestors too.
namespace TClassRegistry {
void RegisterClass(const TClassInfo& Class);
// The class of that name, or null.
const TClassInfo* FindClass(QStringView Name);
}  // namespace TClassRegistry
