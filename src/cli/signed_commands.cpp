#include "cli/signed_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "aeatfact/aeatfact_names.h"
#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/command_line.h"
#include "cli/usage_error.h"
#include "platform/automation.h"

namespace cli {

namespace {

// The library that came with the program: beside it (a build, an unpacked
// program) or, for an installed one, in its own folder of the libraries.
QString BundledLibrary() {
  const QDir program(QCoreApplication::applicationDirPath());
  const QString name = QString::fromLatin1(kAeatFactLibraryName);
  const QString installed = program.filePath(QStringLiteral("../lib/visor-fp3/") + name);
  return !QFileInfo::exists(program.filePath(name)) && QFileInfo::exists(installed)
             ? QFileInfo(installed).absoluteFilePath()
             : program.filePath(name);
}

// The library's object: the server the Registry names, or the library that
// came with the program while none is registered (it works before anyone
// presses the register button).
TAutomationRef AeatFactObject() {
  const QString progID = QString::fromLatin1(kAeatFactProgID);
  if (AutomationServerRegistered(progID) || !RegisteredServerLibrary(progID).isEmpty()) return CreateOleObject(progID);
  return CreateOleObjectFromLibrary(BundledLibrary(), progID);
}

// The result's two-digit code decides; a text without one is a failure of
// the library rather than a verdict on the file.
void CheckResult(const QString& Result) {
  bool ok = false;
  const int code = Result.left(2).toInt(&ok);
  if (!ok || Result.size() < 2)
    throw Exception(QStringLiteral("the verification library gave no result code: '%1'").arg(Result));
  if (code != 0) throw ESignedRefused(code, Result);
}

// Names as the library should see them: absolute, since it may resolve
// them elsewhere than in our working folder.
QString Full(const QString& Name) { return Name.isEmpty() ? Name : QDir::current().absoluteFilePath(Name); }

QString TheOnlyFile(const TArguments& Args) {
  if (Args.Positional.isEmpty()) throw EUsage(QStringLiteral("a FILE is needed"));
  if (Args.Positional.size() > 1) throw EUsage(QStringLiteral("too many arguments"));
  return Args.Positional.front();
}

QString Required(const TArguments& Args, const QString& Option) {
  if (!Args.Has(Option)) throw EUsage(QStringLiteral("%1 is needed").arg(Option));
  return Args.Option(Option);
}

QString Verify(const QString& Source, const QString& Destination, const QString& CAFile) {
  const TAutomationRef library = AeatFactObject();
  if (!CAFile.isEmpty()) library->Set("CAFile", Full(CAFile));
  return library->Call("VERIFICA", {Full(Source), Full(Destination)}).toString();
}

}  // namespace

void VerifySignedReport(const QString& Source, const QString& Destination, const QString& CAFile) {
  CheckResult(Verify(Source, Destination, CAFile));
}

int VerifyCommand(const QStringList& Words) {
  const TArguments args(Words, {"-o", "--ca"});
  const QString file = TheOnlyFile(args);
  const QString out = Required(args, "-o");
  return RunOnFile(file, [&] {
    const QString result = Verify(file, out, args.Option("--ca"));
    CheckResult(result);
    std::printf("%s\n", qPrintable(result));
  });
}

int SignCommand(const QStringList& Words) {
  const TArguments args(Words, {"--cert", "--key", "-o"});
  const QString file = TheOnlyFile(args);
  const QString certificate = Full(Required(args, "--cert")), key = Full(Required(args, "--key"));
  const QString out = Required(args, "-o");
  // FIRMA takes one PEM file holding both, or the two names joined by ';'.
  const QString credentials = certificate == key ? certificate : certificate + ';' + key;
  return RunOnFile(file, [&] {
    const QString result = AeatFactObject()->Call("FIRMA", {Full(file), credentials, Full(out)}).toString();
    CheckResult(result);
    std::printf("%s\n", qPrintable(result));
  });
}

}  // namespace cli
