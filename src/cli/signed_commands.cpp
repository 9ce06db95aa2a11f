#include "cli/signed_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <cstdio>

#include "aeatfact/aeatfact_names.h"
#include "cli/command_line.h"
#include "platform/automation.h"

namespace cli {

namespace {

// The words after the subcommand's name: one file and options that take a
// value each, or the reason they are not.
struct TSignedWords {
  QString File;
  QMap<QString, QString> Options;
  QString Mistake;
};

TSignedWords Read(const QStringList& Words, const QStringList& Required, const QStringList& Optional) {
  TSignedWords read;
  for (qsizetype at = 0; at < Words.size() && read.Mistake.isEmpty(); ++at) {
    const QString& word = Words[at];
    if (Required.contains(word) || Optional.contains(word)) {
      if (at + 1 == Words.size())
        read.Mistake = QStringLiteral("option '%1' needs a value").arg(word);
      else if (read.Options.contains(word))
        read.Mistake = QStringLiteral("option '%1' is given twice").arg(word);
      else
        read.Options.insert(word, Words[++at]);
    } else if (word.startsWith('-') && word != "-") {
      read.Mistake = QStringLiteral("unknown option '%1'").arg(word);
    } else if (!read.File.isEmpty()) {
      read.Mistake = QStringLiteral("too many arguments");
    } else {
      read.File = word;
    }
  }
  if (read.Mistake.isEmpty() && read.File.isEmpty()) read.Mistake = QStringLiteral("a FILE is needed");
  for (const QString& option : Required)
    if (read.Mistake.isEmpty() && !read.Options.contains(option))
      read.Mistake = QStringLiteral("%1 is needed").arg(option);
  return read;
}

int UsageError(const char* Command, const QString& Mistake) {
  std::fprintf(stderr, "visor-fp3 %s: %s\n%s", Command, qPrintable(Mistake), qPrintable(UsageText()));
  return ExitUsage;
}

// The library that came with the program: beside it (a build, an unpacked
// program) or, for an installed one, in its own folder of the libraries.
QString BundledLibrary() {
  const QDir program(QCoreApplication::applicationDirPath());
  const QString name = QString::fromLatin1(kAeatFactLibraryName);
  const QString installed = program.filePath(QStringLiteral("../lib/visor-fp3/") + name);
  return !QFileInfo::exists(program.filePath(name)) && QFileInfo::exists(installed) ? QFileInfo(installed).absoluteFilePath()
                                                                                   : program.filePath(name);
}

// The library's object: the server the Registry names, or the library that
// came with the program while none is registered (it works before anyone
// presses the register button).
TAutomationRef AeatFactObject() {
  const QString progID = QString::fromLatin1(kAeatFactProgID);
  if (AutomationServerRegistered(progID) || !RegisteredServerLibrary(progID).isEmpty())
    return CreateOleObject(progID);
  return CreateOleObjectFromLibrary(BundledLibrary(), progID);
}

// The result text on stdout; its code decides the exit status.
int Report(const QVariant& Result) {
  const QString text = Result.toString();
  std::printf("%s\n", qPrintable(text));
  return text.startsWith(QLatin1String("00")) ? ExitOk : ExitFailure;
}

// Names as the library should see them: absolute, since it may resolve
// them elsewhere than in our working folder.
QString Full(const QString& Name) { return Name.isEmpty() ? Name : QDir::current().absoluteFilePath(Name); }

}  // namespace

int VerifyCommand(const QStringList& Words) {
  const TSignedWords words = Read(Words, {"-o"}, {"--ca"});
  if (!words.Mistake.isEmpty()) return UsageError("verify", words.Mistake);
  const TAutomationRef library = AeatFactObject();
  if (words.Options.contains("--ca")) library->Set("CAFile", Full(words.Options.value("--ca")));
  return Report(library->Call("VERIFICA", {Full(words.File), Full(words.Options.value("-o"))}));
}

int SignCommand(const QStringList& Words) {
  const TSignedWords words = Read(Words, {"--cert", "--key", "-o"}, {});
  if (!words.Mistake.isEmpty()) return UsageError("sign", words.Mistake);
  const QString certificate = Full(words.Options.value("--cert")), key = Full(words.Options.value("--key"));
  // FIRMA takes one PEM file holding both, or the two names joined by ';'.
  const QString credentials = certificate == key ? certificate : certificate + ';' + key;
  return Report(AeatFactObject()->Call("FIRMA", {Full(words.File), credentials, Full(words.Options.value("-o"))}));
}

}  // namespace cli
