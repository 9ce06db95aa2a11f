#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

#include "platform/exception.h"

// A small late-bound object layer: objects answer properties and methods
// by name (letter case ignored) with variant arguments and variant results.
// An object returned by a call travels inside the variant as a
// TAutomationRef. Servers are found by their ProgID among the factories
// registered in this process; loading servers from shared libraries named
// in the Registry is not part of this layer yet.

class TAutomationObject;
using TAutomationRef = std::shared_ptr<TAutomationObject>;

// A failed automation call: an unknown name, a bad argument, a server that
// cannot be created, or the server's own failure.
class EOleError : public Exception {
 public:
  using Exception::Exception;
};

// An argument left out of a call ("use your default").
struct TOleOmitted {
  bool operator==(const TOleOmitted&) const { return true; }
};

class TAutomationObject {
 public:
  virtual ~TAutomationObject() = default;
  TAutomationObject() = default;
  TAutomationObject(const TAutomationObject&) = delete;
  TAutomationObject& operator=(const TAutomationObject&) = delete;

  // Reads a property; Args are its indexes ("Rows(3)" is Get("Rows", {3})).
  virtual QVariant Get(const QString& Name, const QVariantList& Args = {});
  // Writes a property.
  virtual void Set(const QString& Name, const QVariant& Value, const QVariantList& Args = {});
  // Calls a method; methods that return nothing return an invalid variant.
  virtual QVariant Call(const QString& Name, const QVariantList& Args = {});

 protected:
  // EOleError naming the member this object does not have.
  [[noreturn]] static void UnknownName(const QString& Name);
};

// An object as a variant, and back. ToObject raises EOleError when the
// variant holds no object.
QVariant ToVariant(TAutomationRef Object);
TAutomationRef ToObject(const QVariant& Value);
bool HoldsObject(const QVariant& Value);
// The omitted-argument marker as a variant, and the test for it (an invalid
// variant counts as omitted too).
QVariant OleOmitted();
bool IsOmitted(const QVariant& Value);
// An automation boolean: -1 is true, 0 false; bool variants are taken too.
bool OleBool(const QVariant& Value);
inline QVariant OleBoolValue(bool Value) { return Value ? -1 : 0; }

// Makes a new instance of a server.
using TAutomationFactory = std::function<TAutomationRef()>;
// Registers the in-process server for ProgID (letter case ignored); a later
// registration replaces an earlier one, a null factory removes it.
void RegisterAutomationServer(const QString& ProgID, TAutomationFactory Factory);
bool AutomationServerRegistered(const QString& ProgID);
// A new instance of the server registered for ProgID; EOleError
// ("Invalid class string") when there is none or it fails to start.
TAutomationRef CreateOleObject(const QString& ProgID);

Q_DECLARE_METATYPE(TAutomationRef)
Q_DECLARE_METATYPE(TOleOmitted)
