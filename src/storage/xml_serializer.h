#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

#include "platform/exception.h"
#include "platform/persistent.h"
#include "storage/component.h"

class TfrxXMLItem;

// A class name that the class registry does not know ("Class %s not found").
class EClassNotFound : public Exception {
 public:
  explicit EClassNotFound(const QString& ClassName) : Exception(QStringLiteral("Class %1 not found").arg(ClassName)) {}
};

// A reference between objects read from text, resolved once the whole tree
// has been read: Obj's property PropInfo is to point at the component named
// Value.
struct TfrxFixupItem {
  TPersistent* Obj = nullptr;
  const TPropInfo* PropInfo = nullptr;
  QString Value;
};

// A class name and attribute text ("ClassName attrs") read once, so that
// many new objects can be given it without reading it again: attributes
// that name a plain property keep their converted value, the others their
// text.
class TfrxPreparedComponent {
 public:
  const QString& Text() const { return FText; }

 private:
  friend class TfrxXMLSerializer;
  // A step from an object of class Class to the owned sub-object Prop holds.
  struct TStep {
    const TClassInfo* Class;
    const TPropInfo* Prop;
  };
  struct TAttribute {
    QStringView Name, Value;  // into FText
    std::vector<TStep> Path;
    // The class of the object the property is set on; null when the
    // attribute is applied from its text.
    const TClassInfo* TargetClass = nullptr;
    const TPropInfo* Prop = nullptr;
    TPropValue Converted;
  };
  QString FText;
  const TClassInfo* FClass = nullptr;
  std::vector<TAttribute> FAttributes;
};

// Turns report objects into attribute texts (name="value" ...) and back,
// walks whole trees into and out of XML items, and creates objects from
// their class names.
class TfrxXMLSerializer {
 public:
  // Stream (not owned) is used by the operations that take no item.
  explicit TfrxXMLSerializer(QIODevice* Stream = nullptr);
  TfrxXMLSerializer(const TfrxXMLSerializer&) = delete;
  TfrxXMLSerializer& operator=(const TfrxXMLSerializer&) = delete;

  QIODevice* Stream = nullptr;
  // The root names are resolved against.
  TfrxComponent* Owner = nullptr;
  // Write simple properties even when they equal the default or ancestor.
  bool SerializeDefaultValues = false;
  // The text comes from an old-form document: memo texts hold UTF-8 bytes.
  bool OldFormat = false;
  // Consulted for an ancestor by component name when writing without one.
  std::function<TfrxComponent*(const QString&)> OnGetAncestor;

  // Problems met while reading, sorted, without duplicates (letter case
  // ignored).
  const QStringList& Errors() const { return FErrors; }

  // The attribute text of Obj: " name=\"value\"" for every stored property
  // that differs from Ancestor's (or from its default), Add before each name.
  // An ancestor of another class than Obj's is not compared against.
  QString ObjToXML(const TPersistent* Obj, const QString& Add = {}, const TPersistent* Ancestor = nullptr);
  // Applies an attribute text to Obj. Problems with single attributes go to
  // Errors; references are kept as pending fixups.
  void XMLToObj(QStringView Text, TPersistent* Obj);

  // The class name followed by ObjToXML.
  QString WriteComponentStr(const TfrxComponent* Component);
  // Creates an object (child of Root, which owns it) from "ClassName attrs".
  // Empty text gives null; an unregistered class raises EClassNotFound.
  // DontFixup drops references instead of resolving them. Root must be set.
  TfrxComponent* ReadComponentStr(TfrxComponent* Root, QStringView Text, bool DontFixup = false);

  // Text read once for ReadComponentStr with a base; null when it has to be
  // read whole each time (no such class, attributes that do not end cleanly).
  static std::unique_ptr<TfrxPreparedComponent> PrepareComponentStr(const QString& Text);
  // ReadComponentStr of Base's text followed by a blank and Text.
  TfrxComponent* ReadComponentStr(TfrxComponent* Root, const TfrxPreparedComponent& Base, QStringView Text,
                                  bool DontFixup = false);

  // <ClassName attrs/> to / from Stream.
  void WriteComponent(const TfrxComponent* Component);
  TfrxComponent* ReadComponent(TfrxComponent* Root);

  // A whole tree into Item, or, without item, as an indented document to Stream.
  void WriteRootComponent(const TfrxComponent* Root, bool SaveChildren = true, bool Streaming = false,
                          TfrxXMLItem* Item = nullptr);
  // A whole tree from Item (or a document read from Stream) into Root.
  // Unknown classes are noted in Errors and their subtrees skipped.
  void ReadRootComponent(TfrxComponent* Root, TfrxXMLItem* Item = nullptr);

  // Applies an attribute text to any object and resolves references against Root.
  void ReadPersistentStr(TfrxComponent* Root, TPersistent* Obj, QStringView Text);
  // Appends copies of the pending references.
  void CopyFixupList(std::vector<TfrxFixupItem>& FixList) const {
    FixList.insert(FixList.end(), FFixups.begin(), FFixups.end());
  }

 private:
  void WriteObject(QString& Out, const TPersistent& Obj, QStringView Add, const TPersistent* Ancestor);
  void WriteProperty(QString& Out, const TPersistent& Obj, const TPropInfo& Prop, QStringView Add,
                     const TPersistent* Ancestor);
  void WriteReference(QString& Out, const TPersistent* Value, const TPropInfo& Prop, QStringView Add,
                      const TPersistent* Ancestor);
  // The name a reference to Component is written with; empty when it cannot
  // be named from Owner's tree.
  QString ReferenceName(const TPersistent* Component) const;

  // XMLToObj for an object whose component side (null for none) is known.
  void ApplyText(QStringView Text, TPersistent& Obj, TfrxComponent* Component);
  void ApplyAttribute(TPersistent& Obj, TfrxComponent* Component, QStringView Name, QStringView Value);
  void ApplyProperty(TPersistent& Obj, const TPropInfo& Prop, QStringView Value);
  // A memo text value, through the code page for old-form texts.
  QString MemoValue(QStringView Value) const;

  void ApplyPrepared(const TfrxPreparedComponent& Base, TfrxComponent& Component);
  TfrxComponent* CreateComponent(TfrxComponent* Root, QStringView ClassName, QStringView Attributes, bool DontFixup);
  TfrxComponent* ReadInto(TfrxComponent* Root, std::unique_ptr<TfrxComponent> Created,
                          const TfrxPreparedComponent* Base, QStringView Attributes, bool DontFixup);
  void ReadTree(TfrxComponent* Root, const TfrxXMLItem& RootItem);
  void AddError(const QString& Message);
  void ResolveFixups();

  QChar FDecimalSeparator;
  QStringList FErrors;
  std::vector<TfrxFixupItem> FFixups;
};

// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value and
// final inversion all ones).
quint32 frxCRC32(QByteArrayView Data);
