#pragma once

// Helpers shared by the tests of the concrete view classes: property names
// by class description, attribute texts through the serializer, and whole
// pages written to XML and read back.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <memory>

#include "objects/model_classes.h"
#include "objects/report_page.h"
#include "objects/view_classes.h"
#include "storage/value_text.h"
#include "storage/xml_item.h"
#include "storage/xml_serializer.h"
#include "test_printers.h"

namespace view_test {

// An expected attribute text written with periods, with the decimal
// separator the serializer writes under the user's locale: only values that
// are whole numbers with a fraction change.
inline QString Localized(QString Text) {
  static const QRegularExpression decimalPoint(QStringLiteral("=\"(-?\\d+)\\.(\\d+(E-?\\d+)?)\""));
  return Text.replace(decimalPoint, QStringLiteral("=\"\\1") + DecimalSeparator() + QStringLiteral("\\2\""));
}

inline void RegisterClasses() {
  frxRegisterModelClasses();
  frxRegisterViewClasses();
}

// The names Class publishes beyond those of Base, in enumeration order.
inline QStringList OwnPropertyNames(const TClassInfo& Class, const TClassInfo& Base) {
  QStringList names;
  const auto& all = Class.AllProps();
  for (size_t i = Base.AllProps().size(); i < all.size(); ++i) names << all[i]->Name;
  return names;
}

// The attribute text the serializer writes for Object without ancestor.
inline QString Attributes(const TPersistent& Object) { return TfrxXMLSerializer().ObjToXML(&Object); }

// Applies an attribute text to Object; the serializer's complaints, if any.
inline QStringList ApplyAttributes(TPersistent& Object, const QString& Text) {
  TfrxXMLSerializer serializer;
  serializer.XMLToObj(Text, &Object);
  return serializer.Errors();
}

// The page written as an XML tree and read into a new page.
inline std::unique_ptr<TfrxReportPage> ReadBack(const TfrxReportPage& Page) {
  TfrxXMLItem item;
  TfrxXMLSerializer().WriteRootComponent(&Page, true, false, &item);
  auto copy = std::make_unique<TfrxReportPage>();
  TfrxXMLSerializer reader;
  reader.ReadRootComponent(copy.get(), &item);
  EXPECT_TRUE(reader.Errors().isEmpty()) << reader.Errors().join(u'\n').toStdString();
  return copy;
}

struct TExpectedValue {
  const char* Name;
  TPropValue Value;
};

// Object's properties of these names hold these values.
inline void ExpectValues(const TPersistent& Object, std::initializer_list<TExpectedValue> Expected) {
  for (const TExpectedValue& expected : Expected) {
    SCOPED_TRACE(expected.Name);
    const TPropInfo* prop = Object.ClassInfo().FindProp(QString::fromLatin1(expected.Name));
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(prop->Get(Object) == expected.Value);
  }
}

// Every property of B has A's value: ordinal, float and text values equal,
// references name the same object, sub-objects write the same attributes.
inline void ExpectSameProperties(const TPersistent& A, const TPersistent& B) {
  ASSERT_EQ(&A.ClassInfo(), &B.ClassInfo());
  for (const TPropInfo* prop : A.ClassInfo().AllProps()) {
    SCOPED_TRACE(prop->Name.toStdString());
    const TPropValue a = prop->Get(A);
    const TPropValue b = prop->Get(B);
    if (prop->Kind != TTypeKind::tkClass) {
      EXPECT_TRUE(a == b);
      continue;
    }
    const TPersistent* subA = std::get<TPersistent*>(a);
    const TPersistent* subB = std::get<TPersistent*>(b);
    if (prop->IsReference) {
      const auto* refA = dynamic_cast<const TfrxComponent*>(subA);
      const auto* refB = dynamic_cast<const TfrxComponent*>(subB);
      ASSERT_EQ(refA == nullptr, refB == nullptr);
      if (refA) {
        EXPECT_EQ(refA->Name(), refB->Name());
      }
    } else {
      ASSERT_TRUE(subA && subB);
      EXPECT_EQ(Attributes(*subA), Attributes(*subB));
    }
  }
}

}  // namespace view_test
