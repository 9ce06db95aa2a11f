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
// TAutomationRef. A server is found by its ProgID among the factories
// registered in this process, or else in the classes hive of the Registry,
// whose key "<ProgID>\\InprocServer32" names (in its default value, the
// empty name) the shared library that serves it.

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
// A new instance of the server for ProgID: the in-process one, or the one
// the Registry names. EOleError when it cannot be made; its text is the
// reason followed by ", ProgID: " and the ProgID in double quotes ("Invalid
// class string, ProgID: \"X.Y\"" when nothing serves the ProgID).
TAutomationRef CreateOleObject(const QString& ProgID);
// The library the Registry names for ProgID, empty when none.
QString RegisteredServerLibrary(const QString& ProgID);
// A new instance of ProgID from the server library FileName, whether the
// Registry names it or not; EOleError as CreateOleObject.
TAutomationRef CreateOleObjectFromLibrary(const QString& FileName, const QString& ProgID);

// The class factory a server library exports, by the name
// kAutomationClassFactory:
//   extern "C" int DllGetClassObject(const char* ProgID, int InterfaceVersion,
//                                    TAutomationObject** Object);
// ProgID is UTF-8. On success it stores a new object, which the caller owns
// and deletes through the virtual destructor, and returns 0; otherwise it
// returns non-zero and stores nothing. The entry has C linkage so that it
// can be found by name, but what crosses it is C++: the library must be
// built with the same compiler, standard library, Qt and this header as the
// program, which InterfaceVersion checks as far as a number can (raise it
// whenever TAutomationObject changes). Exceptions the object raises reach
// the caller as usual. A loaded server library is never unloaded, so no
// object, vtable or Qt type registration can outlive its code.
inline constexpr int kAutomationInterfaceVersion = 1;
inline constexpr char kAutomationClassFactory[] = "DllGetClassObject";
using TAutomationClassFactory = int (*)(const char* ProgID, int InterfaceVersion, TAutomationObject** Object);

Q_DECLARE_METATYPE(TAutomationRef)
Q_DECLARE_METATYPE(TOleOmitted)
