// The verification library: registration, the object layer that loads it,
// VERIFICA and FIRMA, and the command line's verify and sign.

#include <dlfcn.h>
#include <QDir>
#include <QFileInfo>
#include <functional>

#include "aeatfact/aeatfact_names.h"
#include "platform/registry.h"
#include "run_program.h"
#include "signed_test_support.h"

namespace {

const QString kProgID = QString::fromLatin1(kAeatFactProgID);

// Calls VERIFICA through a new library object. CAFile is set only when one is given, so an empty
// argument leaves trust to the system and the settings. The result starts with a two-digit status
// code.
QString Verify(const QString& Source, const QString& Destination, const QString& CAFile = {}) {
  const TAutomationRef library = TSignedTest::Library();
  if (!CAFile.isEmpty()) library->Set("CAFile", CAFile);
  return library->Call("VERIFICA", {Source, Destination}).toString();
}

// The DER inside a signed file, and a signed file of DER.
QByteArray Der(const QString& Signed) { return QByteArray::fromBase64(ReadAll(Signed).replace("\n", "")); }
// Splits the Base64 text of Der into pieces of Width characters, each followed by Eol, with the
// last piece possibly shorter. For example, 10 characters at width 7 give seven characters plus
// Eol, then three plus Eol.
QByteArray Base64Lines(const QByteArray& Der, int Width, const char* Eol) {
  const QByteArray text = Der.toBase64();
  QByteArray lines;
  for (qsizetype at = 0; at < text.size(); at += Width) lines += text.mid(at, Width) + Eol;
  return lines;
}

// Hidden entries are listed too, so a leftover temporary file whose name starts with a dot is
// still seen.
QStringList Entries(const QString& Folder) {
  return QDir(Folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

}  // namespace

// --- registration and the object layer ---

using Registration = TSignedTest;

// Loads the library directly to reach its two registration entry points. Creation by ProgID must
// fail before registering, work after it, and fail again after unregistering.
TEST_F(Registration, RegisteredLibraryIsCreatedByProgIDUntilUnregistered) {
  void* handle = dlopen(AEATFACT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  using TEntry = int (*)();
  const auto registerServer = reinterpret_cast<TEntry>(dlsym(handle, "DllRegisterServer"));
  const auto unregisterServer = reinterpret_cast<TEntry>(dlsym(handle, "DllUnregisterServer"));
  ASSERT_TRUE(registerServer && unregisterServer);

  EXPECT_THROW(CreateOleObject(kProgID), EOleError);
  EXPECT_EQ(registerServer(), 0);
  EXPECT_EQ(RegisteredServerLibrary(kProgID), QFileInfo(AEATFACT_LIBRARY).absoluteFilePath());
  EXPECT_EQ(Registry(TRegistryHive::ClassesRoot).ReadString(kProgID + "\\InprocServer32", "ThreadingModel"),
            "Apartment");
  // Letter case does not matter in a ProgID.
  const QString missing =
      CreateOleObject("aeatfact.aeatfactctl")->Call("VERIFICA", {Path("none"), Path("o")}).toString();
  // A missing source gives "01", which shows the object was really created and its method reached.
  EXPECT_TRUE(missing.startsWith("01")) << missing.toStdString();

  EXPECT_EQ(unregisterServer(), 0);
  EXPECT_EQ(unregisterServer(), 0) << "unregistering twice is no failure";
  EXPECT_FALSE(Registry(TRegistryHive::ClassesRoot).KeyExists(kProgID));
  // After unregistering, creation must raise the invalid class string error that quotes the
  // ProgID.
  try {
    CreateOleObject(kProgID);
    ADD_FAILURE() << "created after unregistering";
  } catch (const EOleError& e) {
    EXPECT_EQ(e.Message(), "Invalid class string, ProgID: \"AEATFACT.AeatFactCtl\"");
  }
  dlclose(handle);
}

// Each case provokes one failure of the object layer. The error message must contain the expected
// text, which names the library path, the ProgID or the calling mistake.
TEST_F(Registration, ObjectLayerFailuresNameTheReasonAndTheProgID) {
  WriteAll(Path("not-a-library.so"), "text");
  // A registry entry pointing at a library file that was never written.
  Registry(TRegistryHive::ClassesRoot).WriteString("Stale.Server\\InprocServer32", "", Path("gone.so"));
  const struct {
    std::function<void()> Call;
    const char* Message;
  } cases[] = {
      {[&] { CreateOleObjectFromLibrary(Path("not-a-library.so"), kProgID); },
       "Cannot load the library \"%1/not-a-library.so\""},
      {[&] { CreateOleObject("Stale.Server"); }, "Cannot load the library \"%1/gone.so\""},
      {[&] { CreateOleObjectFromLibrary(AEATFACT_LIBRARY, "Other.Server"); },
       "Class not registered, ProgID: \"Other.Server\""},
      {[&] { CreateOleObject("Bad\\Name"); }, "Invalid class string, ProgID: \"Bad\\Name\""},
      {[&] { Library()->Call("VERIFICA", {Path("a")}); }, "Invalid number of parameters"},
      {[&] {
         // A null QVariant as the credentials argument must be refused with "Type mismatch".
         Library()->Call("FIRMA", {Path("a"), QVariant(), Path("b")});
       },
       "Type mismatch"},
      {[&] { Library()->Call("BORRA", {}); }, "Unknown name \"BORRA\""},
  };
  for (const auto& c : cases) {
    // %1 becomes Work.path(), so the expected paths match those built by Path.
    const QString expected = QString(c.Message).replace("%1", Work.path());
    SCOPED_TRACE(c.Message);
    try {
      c.Call();
      ADD_FAILURE() << "no error";
    } catch (const EOleError& e) {
      // Containment rather than equality, so the message may carry more text around the expected
      // part.
      EXPECT_TRUE(e.Message().contains(expected)) << e.what();
    }
  }
}

// --- VERIFICA ---

using Verification = TSignedTest;

TEST_F(Verification, GoodFileWritesTheEnclosedReportAndNamesTheSigner) {
  const QString signedFile = SignSample("signer");
  const QString result = Verify(signedFile, Path("out.fp3"), Pki.Certificate("ca"));
  ASSERT_TRUE(result.startsWith("00")) << result.toStdString();
  // The signed file goes through VERIFICA. The written report, and the signer's name, serial
  // number and signing time in the result, are all checked.
  EXPECT_EQ(ReadAll(Path("out.fp3")), SampleReport()) << "byte for byte, line ends and zero included";
  EXPECT_TRUE(result.contains("CN=Ana Firmante Pérez")) << result.toStdString();
  EXPECT_TRUE(result.contains("Número de serie: 1234")) << result.toStdString();
  // Only the first two digits of the year are checked, since the signing time changes with each
  // run.
  EXPECT_TRUE(result.contains("Fecha de firma: 20")) << result.toStdString();
  // An existing destination is replaced, not appended to.
  WriteAll(Path("old.fp3"), QByteArray(5000, 'x'));
  EXPECT_TRUE(Verify(signedFile, Path("old.fp3"), Pki.Certificate("ca")).startsWith("00"));
  EXPECT_EQ(ReadAll(Path("old.fp3")), SampleReport());
}

// The same DER is given as one line, as 64-column lines with CRLF, and as 7-column lines ending in
// a blank, a tab and a newline. Verification must skip all such whitespace and still give "00" and
// the exact report.
TEST_F(Verification, AnyLineWrappingOfTheBase64Text) {
  const QByteArray der = Der(SignSample("signer"));
  const struct {
    const char* Name;
    QByteArray Text;
  } cases[] = {
      {"one line", der.toBase64()},
      {"64 columns, CRLF", Base64Lines(der, 64, "\r\n")},
      {"odd widths and blanks", Base64Lines(der, 7, " \t\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteAll(Path("wrapped.fp3f64"), c.Text);
    const QString result = Verify(Path("wrapped.fp3f64"), Path("out.fp3"), Pki.Certificate("ca"));
    EXPECT_TRUE(result.startsWith("00")) << result.toStdString();
    EXPECT_EQ(ReadAll(Path("out.fp3")), SampleReport());
  }
}

// Without settings or property the test authority is unknown and the result is "04". Naming it in
// the settings gives "00". The property adds a second authority, so a stranger's file verifies
// with "other-ca" while the settings still hold "ca".
TEST_F(Verification, TrustedAuthoritiesComeFromTheSystemTheSettingsAndTheCAFileProperty) {
  const QString signedFile = SignSample("signer");
  EXPECT_TRUE(Verify(signedFile, Path("a.fp3")).startsWith("04")) << "the test authority is no system authority";
  Registry().WriteString(kAeatFactSettingsKey, kAeatFactCAFileValue, Pki.Certificate("ca"));
  EXPECT_TRUE(Verify(signedFile, Path("b.fp3")).startsWith("00"));
  // Both sources count: the property adds to the settings.
  EXPECT_TRUE(Verify(SignSample("stranger", "s.fp3f64"), Path("c.fp3"), Pki.Certificate("other-ca")).startsWith("00"));
  // A settings entry naming a missing file fails with "08", names that file, and writes no
  // destination.
  Registry().WriteString(kAeatFactSettingsKey, kAeatFactCAFileValue, Path("missing-ca.pem"));
  const QString result = Verify(signedFile, Path("d.fp3"));
  EXPECT_TRUE(result.startsWith("08")) << result.toStdString();
  EXPECT_TRUE(result.contains("missing-ca.pem")) << result.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("d.fp3")));
}

// Each case builds a bad signed file and checks its code against both an existing and a new
// destination. The existing file must keep its content, and no other file may appear.
TEST_F(Verification, EveryFailureHasItsCodeAndWritesNothing) {
  const QByteArray der = Der(SignSample("signer"));
  QByteArray changed = der;
  // Finds the text "preparedreport" in the DER and changes its first letter to 'P'. The structure
  // stays readable but the signature no longer matches, giving "03".
  const qsizetype at = changed.indexOf("preparedreport");
  ASSERT_GT(at, 0);
  changed[at] = 'P';
  const struct {
    const char* Name;
    std::function<QString()> Make;  // the signed file
    const char* Code;
    const char* CAFile;
  } cases[] = {
      {"a changed content byte",
       [&] {
         WriteAll(Path("x"), changed.toBase64());
         return Path("x");
       },
       "03", "ca"},
      {"an untrusted signer", [&] { return SignSample("stranger", "x"); }, "04", "ca"},
      {"an expired certificate", [&] { return SignSample("expired", "x"); }, "05", "ca"},
      {"a certificate not valid yet", [&] { return SignSample("future", "x"); }, "05", "ca"},
      {"garbage",
       [&] {
         WriteAll(Path("x"), "esto no es Base64 ni CMS\n");
         return Path("x");
       },
       "02", "ca"},
      {"Base64 of something else",
       [&] {
         WriteAll(Path("x"), SampleReport().toBase64());
         return Path("x");
       },
       "02", "ca"},
      {"an empty file",
       [&] {
         WriteAll(Path("x"), "");
         return Path("x");
       },
       "02", "ca"},
      {"a truncated file",
       [&] {
         // Half of the DER, so the structure ends early and cannot be parsed, giving "02".
         WriteAll(Path("x"), der.left(der.size() / 2).toBase64());
         return Path("x");
       },
       "02", "ca"},
      {"bytes after the signature",
       [&] {
         // Two zero bytes after a complete signature must be refused as well, not ignored.
         WriteAll(Path("x"), (der + QByteArray(2, 0)).toBase64());
         return Path("x");
       },
       "02", "ca"},
      {"a missing file", [&] { return Path("missing.fp3f64"); }, "01", "ca"},
      {"a folder", [&] { return Path(""); }, "01", "ca"},
      {"a CA file that is not there", [&] { return SignSample("signer", "x"); }, "08", "no-such"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new folder for each case, so the entry check at the end sees only this case's files.
    QTemporaryDir out;
    WriteAll(out.filePath("kept.fp3"), "previous");
    const QString source = c.Make();
    // Each destination is tried in turn: one that exists and must keep "previous", and one that
    // must not be created.
    for (const QString& destination : {out.filePath("kept.fp3"), out.filePath("new.fp3")}) {
      const QString result = Verify(source, destination, Pki.Certificate(c.CAFile));
      EXPECT_EQ(result.left(2), c.Code) << result.toStdString();
      EXPECT_GT(result.size(), 2) << "an error text follows the code";
    }
    EXPECT_EQ(ReadAll(out.filePath("kept.fp3")), "previous");
    EXPECT_EQ(Entries(out.path()), QStringList{"kept.fp3"}) << "no new file, no temporary file left";
  }
}

// The destinations are a path in a folder that does not exist, Path(""), and an empty string. All
// three must give "06", and the missing folder must not be created on the way.
TEST_F(Verification, UnwritableDestinationGivesItsCode) {
  const QString signedFile = SignSample("signer");
  for (const QString& destination : {Path("no-folder/out.fp3"), Path(""), QString()}) {
    SCOPED_TRACE(destination.toStdString());
    const QString result = Verify(signedFile, destination, Pki.Certificate("ca"));
    EXPECT_TRUE(result.startsWith("06")) << result.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(Path("no-folder")));
}

// --- FIRMA ---

using Signing = TSignedTest;

// The certificate and the key are concatenated into one PEM file, passed as the single credentials
// argument.
TEST_F(Signing, OnePemFileMayHoldCertificateAndKey) {
  WriteAll(Path("both.pem"), ReadAll(Pki.Certificate("signer")) + ReadAll(Pki.Key("signer")));
  const QString result = Library()->Call("FIRMA", {Path("report.fp3"), Path("both.pem"), Path("s.fp3f64")}).toString();
  ASSERT_TRUE(result.startsWith("00")) << result.toStdString();
  EXPECT_TRUE(result.contains("CN=Ana Firmante Pérez")) << result.toStdString();
  // Lines of 76 characters, as mail and most tools write Base64.
  const QList<QByteArray> lines = ReadAll(Path("s.fp3f64")).split('\n');
  EXPECT_EQ(lines.front().size(), 76);
  EXPECT_TRUE(Verify(Path("s.fp3f64"), Path("out.fp3"), Pki.Certificate("ca")).startsWith("00"));
}

// Credentials may also be a certificate and a key joined by ';'. A key that does not belong to the
// certificate, or a missing certificate, gives "07".
TEST_F(Signing, FailuresHaveTheirCodesAndWriteNothing) {
  const struct {
    const char* Name;
    QString Source, Credentials, Destination;
    const char* Code;
  } cases[] = {
      {"a key of another certificate", Path("report.fp3"), Pki.Certificate("signer") + ';' + Pki.Key("stranger"),
       Path("out/s.fp3f64"), "07"},
      {"a missing certificate", Path("report.fp3"), Path("none.pem"), Path("out/s.fp3f64"), "07"},
      {"a missing report", Path("none.fp3"), Pki.Credentials("signer"), Path("out/s.fp3f64"), "01"},
      {"a destination in no folder", Path("report.fp3"), Pki.Credentials("signer"), Path("none/s.fp3f64"), "06"},
  };
  // The output folder exists beforehand, so the first three cases fail for their own reason. The
  // last case points into "none", which does not exist, giving "06".
  QDir().mkpath(Path("out"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString result = Library()->Call("FIRMA", {c.Source, c.Credentials, c.Destination}).toString();
    EXPECT_EQ(result.left(2), c.Code) << result.toStdString();
    // No case may leave a signed file or a partial file in the output folder.
    EXPECT_TRUE(Entries(Path("out")).isEmpty());
  }
}

// --- the command line ---

using SignedCommandLine = TSignedTest;

// Signs with --cert and --key, then verifies with --ca. Without registration the program must
// still find the library beside it.
TEST_F(SignedCommandLine, SignThenVerifyWithTheLibraryBesideTheProgram) {
  // No registration in these settings: the program loads its neighbour.
  ASSERT_TRUE(RegisteredServerLibrary(kProgID).isEmpty());
  const TRun sign = RunProgram(VISOR_PROGRAM, {"sign", Path("report.fp3"), "--cert", Pki.Certificate("signer"), "--key",
                                               Pki.Key("signer"), "-o", Path("s.fp3f64")});
  ASSERT_EQ(sign.Exit, 0) << sign.Out.toStdString();
  EXPECT_TRUE(sign.Out.startsWith("00CN=Ana Firmante Pérez")) << sign.Out.toStdString();

  const TRun verify =
      RunProgram(VISOR_PROGRAM, {"verify", Path("s.fp3f64"), "-o", Path("out.fp3"), "--ca", Pki.Certificate("ca")});
  EXPECT_EQ(verify.Exit, 0) << verify.Out.toStdString();
  EXPECT_TRUE(verify.Out.startsWith("00")) << verify.Out.toStdString();
  EXPECT_EQ(ReadAll(Path("out.fp3")), SampleReport());

  // A refusal: the library's text against the file, status 10 + its code.
  const TRun untrusted = RunProgram(VISOR_PROGRAM, {"verify", Path("s.fp3f64"), "-o", Path("other.fp3")});
  // 14 is 10 plus the library's code "04" for an untrusted signer.
  EXPECT_EQ(untrusted.Exit, 14);
  // The refusal is reported as "visor-fp3: " and the source path, followed by the library's own
  // text starting with its code.
  EXPECT_TRUE(untrusted.Out.startsWith("visor-fp3: " + Path("s.fp3f64") + ": 04")) << untrusted.Out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("other.fp3")));
}

// The other commands take a signed report directly: verified first, and
// refused with the verification's status when it does not verify, with
// nothing written.
TEST_F(SignedCommandLine, CommandsVerifySignedReportsFirst) {
  // The example invoice is copied into the work folder, so the signed and tampered files sit
  // beside it.
  WriteAll(Path("invoice.fp3"), ReadAll(VISOR_EXAMPLES "/invoice.fp3"));
  ASSERT_EQ(RunProgram(VISOR_PROGRAM, {"sign", Path("invoice.fp3"), "--cert", Pki.Certificate("signer"), "--key",
                                       Pki.Key("signer"), "-o", Path("signed.fp3f64")})
                .Exit,
            0);
  QByteArray tampered = ReadAll(Path("signed.fp3f64"));
  // A letter of the Base64 text changed in the middle of the content.
  const qsizetype middle = tampered.size() / 2;
  // Replaces the middle Base64 letter: 'A' becomes 'B' and any other letter becomes 'A', so the
  // letter always changes.
  tampered[middle] = tampered[middle] == 'A' ? 'B' : 'A';
  WriteAll(Path("tampered.fp3f64"), tampered);

  const QString ca = Pki.Certificate("ca");
  // With the authority given, the signed report exports to a file that starts like a PDF.
  const TRun good =
      RunProgram(VISOR_PROGRAM, {"export", "pdf", Path("signed.fp3f64"), "--ca", ca, "-o", Path("s.pdf")});
  EXPECT_EQ(good.Exit, 0) << good.Out.toStdString();
  EXPECT_TRUE(ReadAll(Path("s.pdf")).startsWith("%PDF-"));
  // The "--ca=value" form is accepted as well, and info reports the report's three pages.
  const TRun info = RunProgram(VISOR_PROGRAM, {"info", Path("signed.fp3f64"), "--ca=" + ca});
  EXPECT_EQ(info.Exit, 0) << info.Out.toStdString();
  EXPECT_TRUE(info.Out.contains("\"pages\": 3")) << info.Out.toStdString();

  // Exit 0 in a case means the exact status is not checked, only that it is 11 or more, a
  // verification refusal. The untrusted export must give exactly 14.
  struct Case {
    QStringList Args;
    int Exit;
  } cases[] = {
      {{"export", "pdf", Path("signed.fp3f64"), "-o", Path("untrusted.pdf")}, 14},
      {{"export", "pdf", Path("tampered.fp3f64"), "--ca", ca, "-o", Path("tampered.pdf")}, 0},
      {{"render", Path("tampered.fp3f64"), "--ca", ca, "--page", "1", "-o", Path("tampered.png")}, 0},
  };
  for (const Case& c : cases) {
    const TRun run = RunProgram(VISOR_PROGRAM, c.Args);
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    EXPECT_GE(run.Exit, 11);
    if (c.Exit) {
      EXPECT_EQ(run.Exit, c.Exit);
    }
    // The file named in the message is the third argument for export (after "export" and the
    // format) and the second argument for the other commands.
    EXPECT_TRUE(run.Out.startsWith("visor-fp3: " + c.Args[c.Args[0] == "export" ? 2 : 1] + ": "))
        << run.Out.toStdString();
    // The last argument, the output file, must not have been written.
    EXPECT_FALSE(QFileInfo::exists(c.Args.back()));
  }
}

// Each list misses something required or repeats an option: no -o, no source, --ca without a
// value, two sources, sign without --key, or --key given twice. All must exit with 2 and point to
// more information.
TEST_F(SignedCommandLine, UsageErrorsExitWithTwo) {
  const QStringList cases[] = {
      {"verify", Path("s.fp3f64")},
      {"verify", "-o", Path("out.fp3")},
      {"verify", Path("s.fp3f64"), "-o", Path("out.fp3"), "--ca"},
      {"verify", Path("a"), Path("b"), "-o", Path("out.fp3")},
      {"sign", Path("report.fp3"), "--cert", Pki.Certificate("signer"), "-o", Path("s.fp3f64")},
      {"sign", Path("report.fp3"), "--key", "k", "--key", "k", "--cert", "c", "-o", "o"},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const TRun run = RunProgram(VISOR_PROGRAM, args);
    EXPECT_EQ(run.Exit, 2) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("for more information")) << run.Out.toStdString();
  }
}
