/*
 * Dispatches the automation object's property and method calls by case-insensitive name to the
 * signing code of signed_report.h, and hands every other name to TAutomationObject. Arguments are
 * checked by Texts before any work is done: a wrong count or an argument that is not a text raises
 * EOleError. VERIFICA reads the authorities file named in the user's settings on every call, then
 * passes it together with the CAFile property.
 */
#include "aeatfact/aeat_fact_ctl.h"

#include "aeatfact/aeatfact_names.h"
#include "aeatfact/signed_report.h"
#include "platform/registry.h"

namespace {

bool Is(const QString& Name, const char* Member) {
  return Name.compare(QLatin1String(Member), Qt::CaseInsensitive) == 0;
}

// The arguments of Member as texts: exactly Count of them, each a string
// (or something that reads as one).
QStringList Texts(const QString& Member, const QVariantList& Args, qsizetype Count) {
  if (Args.size() != Count)
    throw EOleError(QStringLiteral("Invalid number of parameters: %1 takes %2").arg(Member).arg(Count));
  QStringList texts;
  for (const QVariant& arg : Args) {
    // Objects and omitted arguments are refused even where a QVariant could turn them into text.
    if (HoldsObject(arg) || IsOmitted(arg) || !arg.canConvert<QString>())
      throw EOleError(QStringLiteral("Type mismatch: the arguments of %1 are texts").arg(Member));
    texts << arg.toString();
  }
  return texts;
}

// The authorities file the user's settings name; a damaged settings store
// is reported as an authorities file that cannot be read.
QString SettingsCAFile(QString& Failure) {
  try {
    return Registry(TRegistryHive::CurrentUser)
        .ReadString(QString::fromLatin1(kAeatFactSettingsKey), QString::fromLatin1(kAeatFactCAFileValue));
  } catch (const ERegistryException& e) {
    Failure = SignResult(TSignCode::BadCAFile, e.Message());
    return {};
  }
}

}  // namespace

QVariant TAeatFactCtl::Get(const QString& Name, const QVariantList& Args) {
  if (Is(Name, "CAFile") && Args.isEmpty()) return FCAFile;
  return TAutomationObject::Get(Name, Args);
}

void TAeatFactCtl::Set(const QString& Name, const QVariant& Value, const QVariantList& Args) {
  // Only the form without arguments is handled here; CAFile with arguments goes to the base class.
  if (Is(Name, "CAFile") && Args.isEmpty()) {
    // Setting the property goes through Texts, so it takes exactly one text value or raises
    // EOleError.
    FCAFile = Texts(Name, {Value}, 1).front();
    return;
  }
  TAutomationObject::Set(Name, Value, Args);
}

QVariant TAeatFactCtl::Call(const QString& Name, const QVariantList& Args) {
  if (Is(Name, "VERIFICA")) {
    const QStringList names = Texts(Name, Args, 2);
    QString failure;
    const QString settingsFile = SettingsCAFile(failure);
    // A damaged settings store stops verification with the BadCAFile result before the signed file
    // is read.
    if (!failure.isEmpty()) return failure;
    return VerifySignedReport(names[0], names[1], {settingsFile, FCAFile});
  }
  if (Is(Name, "FIRMA")) {
    const QStringList names = Texts(Name, Args, 3);
    return SignReport(names[0], names[1], names[2]);
  }
  return TAutomationObject::Call(Name, Args);
}
