#pragma once

#include <QString>
#include <concepts>
#include <type_traits>

#include "platform/persistent.h"

// Short declarations of serializable properties over fields or accessors:
//
//   TProperty<TfrxFrame>::Field("Typ", &TfrxFrame::FTyp).AsSet(FrameTypes).Default(0)
//   TProperty<TfrxView>::Accessors("Color", &TfrxView::Color, &TfrxView::SetColor)
//
// The kind follows from the C++ type: bool is the Boolean enumeration,
// integers are integers, double is float, QString is string, and an enum
// type is an enumeration whose names EnumInfoOf<E>() gives.

// Specialise for every enumeration type used in properties.
template <class E>
const TEnumInfo& EnumInfoOf();

namespace property_builder_detail {

template <class V>
constexpr TTypeKind KindOf() {
  if constexpr (std::is_same_v<V, bool> || std::is_enum_v<V>)
    return TTypeKind::tkEnumeration;
  else if constexpr (std::is_integral_v<V>)
    return TTypeKind::tkInteger;
  else if constexpr (std::is_floating_point_v<V>)
    return TTypeKind::tkFloat;
  else if constexpr (std::is_same_v<V, QString>)
    return TTypeKind::tkString;
  else if constexpr (std::is_same_v<V, QVariant>)
    return TTypeKind::tkVariant;
  else
    return TTypeKind::tkClass;
}

template <class V>
TPropValue ToValue(const V& v) {
  if constexpr (std::is_same_v<V, bool>)
    return qint64(v ? 1 : 0);
  else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>)
    return qint64(v);
  else if constexpr (std::is_floating_point_v<V>)
    return double(v);
  else if constexpr (std::is_same_v<V, QString> || std::is_same_v<V, QVariant>)
    return v;
  else
    return static_cast<TPersistent*>(v);
}

template <class V>
V FromValue(const TPropValue& value) {
  if constexpr (std::is_same_v<V, bool>)
    return std::get<qint64>(value) != 0;
  else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>)
    return static_cast<V>(std::get<qint64>(value));
  else if constexpr (std::is_floating_point_v<V>)
    return static_cast<V>(std::get<double>(value));
  else if constexpr (std::is_same_v<V, QString> || std::is_same_v<V, QVariant>)
    return std::get<V>(value);
  else
    return dynamic_cast<V>(std::get<TPersistent*>(value));
}

}  // namespace property_builder_detail

// A property being declared; converts to TPropInfo.
class TPropertyDecl {
 public:
  explicit TPropertyDecl(TPropInfo Info) : FInfo(std::move(Info)) {}
  TPropertyDecl& Default(qint64 Value) {
    FInfo.HasDefault = true;
    FInfo.Default = Value;
    return *this;
  }
  TPropertyDecl& AsSet(const TEnumInfo& Members) {
    FInfo.Kind = TTypeKind::tkSet;
    FInfo.Enum = &Members;
    return *this;
  }
  TPropertyDecl& AsChar() {
    FInfo.Kind = TTypeKind::tkChar;
    return *this;
  }
  TPropertyDecl& AsMethod() {
    FInfo.Kind = TTypeKind::tkMethod;
    return *this;
  }
  TPropertyDecl& AsReference() {
    FInfo.IsReference = true;
    return *this;
  }
  template <class T, class Predicate>
  TPropertyDecl& StoredWhen(Predicate Stored) {
    FInfo.Stored = [Stored](const TPersistent& o) { return Stored(static_cast<const T&>(o)); };
    return *this;
  }
  operator TPropInfo() const { return FInfo; }

 private:
  TPropInfo FInfo;
};

template <class T>
struct TProperty {
  // A property over a field of T (or of a base class).
  template <class V, class Owner>
  requires std::derived_from<T, Owner>
  static TPropertyDecl Field(const char* Name, V Owner::*Member) {
    using namespace property_builder_detail;
    TPropInfo info;
    info.Name = QString::fromLatin1(Name);
    info.Kind = KindOf<V>();
    if constexpr (std::is_same_v<V, bool>)
      info.Enum = &BooleanEnum();
    else if constexpr (std::is_enum_v<V>)
      info.Enum = &EnumInfoOf<V>();
    info.Get = [Member](const TPersistent& o) { return ToValue<V>(static_cast<const T&>(o).*Member); };
    info.Set = [Member](TPersistent& o, const TPropValue& v) { static_cast<T&>(o).*Member = FromValue<V>(v); };
    return TPropertyDecl(std::move(info));
  }

  // A property over a getter and an optional setter of T.
  template <class Getter, class Setter = std::nullptr_t>
  static TPropertyDecl Accessors(const char* Name, Getter Get, Setter Set = nullptr) {
    using namespace property_builder_detail;
    using V = std::decay_t<std::invoke_result_t<Getter, const T&>>;
    TPropInfo info;
    info.Name = QString::fromLatin1(Name);
    info.Kind = KindOf<V>();
    if constexpr (std::is_same_v<V, bool>)
      info.Enum = &BooleanEnum();
    else if constexpr (std::is_enum_v<V>)
      info.Enum = &EnumInfoOf<V>();
    info.Get = [Get](const TPersistent& o) { return ToValue<V>(std::invoke(Get, static_cast<const T&>(o))); };
    if constexpr (!std::is_same_v<Setter, std::nullptr_t>)
      info.Set = [Set](TPersistent& o, const TPropValue& v) { std::invoke(Set, static_cast<T&>(o), FromValue<V>(v)); };
    return TPropertyDecl(std::move(info));
  }
};
