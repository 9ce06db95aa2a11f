// The main window's "Informe Firmado" tab: the destination name, the input
// checks, the outcome of the verification library in the result box, and
// showing the report it wrote.

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include "aeatfact/signed_test_support.h"
#include "app/image_button.h"
#include "app/main_window.h"
#include "app/recording_window.h"
#include "platform/registry.h"
#include "preview/qt_test_environment.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// Registering at static initialisation has gtest run this environment's setup once before any
// test. gtest owns the object; the pointer is kept only so that the call runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);
// The ProgID the window asks for. Each test registers its own factory for it, and registering
// nullptr removes that factory before the next test.
const QString kProgID = QStringLiteral("AEATFACT.AeatFactCtl");

// A verification object that answers with a fixed text.
class TFixedVerifier : public TAutomationObject {
 public:
  explicit TFixedVerifier(QString Result) : FResult(std::move(Result)) {}
  QVariant Call(const QString& Name, const QVariantList& Args) override {
    // Only a VERIFICA call with exactly two arguments is expected. Any other name or argument
    // count goes to UnknownName.
    if (Name.compare("VERIFICA", Qt::CaseInsensitive) != 0 || Args.size() != 2) UnknownName(Name);
    return FResult;
  }

 private:
  QString FResult;
};

// The Base colour of the result box is how these tests read the outcome: (D2,FF,D2) after a
// correct verification and (FF,BF,BF) after any failure.
QColor ResultColor(const TFVisor_Fp3& Window) { return Window.mResultVer()->palette().color(QPalette::Base); }

// Lets whole box contents be compared as a list. An empty box gives one empty string, not an empty
// list.
QStringList ResultLines(const TFVisor_Fp3& Window) { return Window.mResultVer()->toPlainText().split('\n'); }

// A source ending in ".fp3f64" gives a destination with ".fp3" in the same folder. Button 1 moves
// it to the user temp folder, button 0 moves it back, and clearing the source clears the
// destination.
TEST(SignedTab, DestinationFollowsTheSourceAndTheFolderChoice) {
  TFVisor_Fp3 window;
  EXPECT_EQ(ResultLines(window), TFVisor_Fp3::VerificationExplanation());
  window.fInfFirmado()->SetFileName("/datos/recibidos/factura.fp3f64");
  EXPECT_EQ(window.fInfDestino()->FileName(), "/datos/recibidos/factura.fp3");
  window.rgDestino()->button(1)->click();
  EXPECT_EQ(window.fInfDestino()->FileName(), TFVisor_Fp3::GetUserTempDir() + "factura.fp3");
  window.rgDestino()->button(0)->click();
  EXPECT_EQ(window.fInfDestino()->FileName(), "/datos/recibidos/factura.fp3");
  window.fInfFirmado()->SetFileName(QString());
  EXPECT_EQ(window.fInfDestino()->FileName(), QString());
}

// Each click stops at the first check that fails, in this order: no source, source missing, no
// destination, destination already there. Only the last asks for confirmation, and Answer false
// declines it.
TEST(SignedTab, InputChecksStopWithTheirMessages) {
  QTemporaryDir dir;
  RecordingWindow window;
  window.btVerificar()->click();
  window.fInfFirmado()->SetFileName(dir.filePath("no-existe.fp3f64"));
  window.btVerificar()->click();
  const QString source = dir.filePath("f.fp3f64");
  WriteAll(source, "x");
  window.fInfFirmado()->SetFileName(source);
  window.fInfDestino()->SetFileName(QString());
  window.btVerificar()->click();
  // Creating the destination beforehand is what makes the fourth click reach the overwrite
  // question.
  WriteAll(dir.filePath("f.fp3"), "old");
  window.fInfDestino()->SetFileName(dir.filePath("f.fp3"));
  window.Answer = false;
  window.btVerificar()->click();
  EXPECT_EQ(window.Events,
            (QStringList{"message Falta el fichero a verificar!!", "message El fichero a verificar no existe!!",
                         "message Falta el fichero destino de la verificación!!",
                         "confirm Ya existe el fichero destino \"" + dir.filePath("f.fp3") +
                             "\"\r¿Quieres sobreescrir el mismo?"}));
  // Declining leaves the result box as it was.
  EXPECT_EQ(ResultLines(window), TFVisor_Fp3::VerificationExplanation());
}

// "00" means success and adds the signer line. Otherwise the first two characters are the error
// code and the rest is the message: "03El contenido…" gives code "03" and "El contenido no
// corresponde a la firma".
TEST(SignedTab, TheLibrarysAnswerIsShownInItsColour) {
  const struct {
    QString Result;
    QStringList Lines;
    QColor Color;
  } cases[] = {
      {"00", {"La verificación del fichero es correcta", "Datos del firmante: \"\""}, QColor(0xD2, 0xFF, 0xD2)},
      {"03El contenido no corresponde a la firma",
       {"Error en verificación código \"03\"", "Error \"El contenido no corresponde a la firma\""},
       QColor(0xFF, 0xBF, 0xBF)},
  };
  QTemporaryDir dir;
  const QString source = dir.filePath("f.fp3f64");
  WriteAll(source, "x");
  for (const auto& c : cases) {
    // The factory holds the case by reference. It is safe because the window calls it during the
    // click, while c is still alive.
    RegisterAutomationServer(kProgID, [&c] { return std::make_shared<TFixedVerifier>(c.Result); });
    TFVisor_Fp3 window;
    window.fInfFirmado()->SetFileName(source);
    window.btVerificar()->click();
    EXPECT_EQ(ResultLines(window), QStringList{"Verificando fichero, espere por favor..."} + c.Lines +
                                       QStringList{"Fin del proceso de verificación"});
    EXPECT_EQ(ResultColor(window), c.Color);
  }
  // Removes the fixed verifier so that later tests do not get it.
  RegisterAutomationServer(kProgID, nullptr);
}

TEST(SignedTab, WithoutTheLibraryTheTwoErrorLinesOnRed) {
  QTemporaryDir config, dir;
  // An empty config folder makes the window start from empty user settings. With no factory
  // registered, the verification object cannot be made.
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  RegisterAutomationServer(kProgID, nullptr);
  const QString source = dir.filePath("f.fp3f64");
  WriteAll(source, "x");
  TFVisor_Fp3 window;
  window.fInfFirmado()->SetFileName(source);
  window.btVerificar()->click();
  EXPECT_EQ(ResultLines(window),
            (QStringList{"Verificando fichero, espere por favor...", "Error en el proceso de verificación",
                         "No ha podido crearse el objeto AEAT, compruebe que tiene registrado el fichero "
                         "AEATFACT.dll"}));
  // Failing to create the object colours the box the same as a verification error.
  EXPECT_EQ(ResultColor(window), QColor(0xFF, 0xBF, 0xBF));
  qunsetenv("XDG_CONFIG_HOME");
}

// The real library, reached by its ProgID: a signed report verifies and
// shows; a changed one stays red and writes nothing.
class SignedTabWithLibrary : public TSignedTest {
 protected:
  // The same invoice is stored as report.fp3 so that the verified destination can later be
  // compared with it byte for byte.
  void SetUp() override {
    WriteAll(Path("report.fp3"), ReadAll(VISOR_EXAMPLES "/invoice.fp3"));
    RegisterAutomationServer(kProgID, [] { return TSignedTest::Library(); });
    // The test's authority is trusted through the user's settings.
    Registry().WriteString("\\Software\\Folioforge\\Firma", "CAFile", Pki.Certificate("ca"));
  }
  // Runs after every test in the fixture, so the real library never answers the ProgID in other
  // tests.
  void TearDown() override { RegisterAutomationServer(kProgID, nullptr); }
};

TEST_F(SignedTabWithLibrary, ASignedReportVerifiesAndShows) {
  const QString signedFile = SignSample("signer");
  RecordingWindow window;
  window.OpenReportFile(signedFile);
  // Opening a signed file switches the window to tab 1, the signed-report tab.
  EXPECT_EQ(window.pcUso()->currentIndex(), 1);
  window.btVerificar()->click();
  const QStringList lines = ResultLines(window);
  // Expected lines: the "wait" line, the result, the signer and the end line. The message prints
  // every line if the count differs.
  ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[1], "La verificación del fichero es correcta");
  EXPECT_TRUE(lines[2].startsWith("Datos del firmante: \"") && lines[2].contains("CN=")) << lines[2].toStdString();
  EXPECT_EQ(ResultColor(window), QColor(0xD2, 0xFF, 0xD2));
  // Verification writes the signed content to the destination unchanged.
  EXPECT_EQ(ReadAll(window.fInfDestino()->FileName()), ReadAll(Path("report.fp3")));
  window.Events.clear();
  // The view button previews the written report. The recording window logs "preview N" with the
  // page count, 3 for the invoice.
  window.findChild<TImageButton*>("btVisInfVer")->click();
  EXPECT_EQ(window.Events, QStringList{"preview 3"});

  // One changed byte of the Base64 text: red, and no report written.
  QByteArray text = ReadAll(signedFile);
  // Flips the middle character between 'A' and 'B', so it always changes whatever it was.
  text[text.size() / 2] = text[text.size() / 2] == 'A' ? 'B' : 'A';
  WriteAll(Path("tampered.fp3f64"), text);
  window.fInfFirmado()->SetFileName(Path("tampered.fp3f64"));
  window.btVerificar()->click();
  EXPECT_EQ(ResultColor(window), QColor(0xFF, 0xBF, 0xBF));
  // The destination derived from "tampered.fp3f64" is "tampered.fp3", and it must not be created.
  EXPECT_FALSE(QFile::exists(Path("tampered.fp3")));
}

}  // namespace

namespace {

// Each test runs against temp config and data folders. Associating twice reports success both
// times, and removing deletes the association keys.
TEST(SettingsTab, AssociateAndRemoveReportTheirOutcome) {
  QTemporaryDir config, data;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  RecordingWindow window;
  window.findChild<TImageButton*>("btAsigExt")->click();
  window.findChild<TImageButton*>("btAsigExt")->click();
  // The ".fp3f64" extension is checked after the second association, before removal.
  EXPECT_EQ(Registry(TRegistryHive::ClassesRoot).ReadString(".fp3f64", ""), "Folioforge3.PreparedReportF64");
  window.findChild<TImageButton*>("btDelExt")->click();
  EXPECT_EQ(window.Events, (QStringList{"message Extensiones registradas", "message Extensiones registradas",
                                        "message Extensiones des-registradas"}));
  EXPECT_FALSE(Registry(TRegistryHive::ClassesRoot).KeyExists(".fp3"));
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_DATA_HOME");
}

}  // namespace

namespace {

// The library buttons: the program writes out the library it carries next
// to itself, or into the user's data folder where it cannot, and never over
// a copy already there; registering makes the ProgID reach the copy and
// unregistering removes it again.
struct TLibraryFolders {
  // Points the user's config and data folders at temp folders for the object's lifetime. The
  // destructor unsets the variables rather than restoring earlier values.
  TLibraryFolders() {
    qputenv("XDG_CONFIG_HOME", Config.path().toUtf8());
    qputenv("XDG_DATA_HOME", Data.path().toUtf8());
  }
  ~TLibraryFolders() {
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
  }
  // A folder that cannot be made: its parent is a file.
  QString Unwritable() {
    // Makes "file" a regular file, so the returned "file/folder" can never be created.
    QFile file(Program.filePath("file"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return Program.filePath("file/folder");
  }
  QTemporaryDir Config, Data, Program;
};

// A file that cannot be opened reads as empty, so a missing file and an empty file compare the
// same.
QByteArray Contents(const QString& Path) {
  QFile file(Path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Finds the button by object name. A missing name gives a null pointer.
void Click(const RecordingWindow& Window, const char* Button) { Window.findChild<TImageButton*>(Button)->click(); }

// The program folder is a writable temp folder, so the library is written beside the program.
// Registering a second time reuses the copy and still reports success.
TEST(SettingsTab, LibraryIsWrittenBesideTheProgramAndRegistered) {
  TLibraryFolders folders;
  RecordingWindow window;
  window.Folder = folders.Program.path();
  const QString library = folders.Program.filePath("aeatfact.dll");
  Click(window, "btRegDll");
  Click(window, "btRegDll");
  EXPECT_EQ(window.Events, (QStringList{"message Librería \"aeatfact.dll\" registrada sin problemas",
                                        "message Librería \"aeatfact.dll\" registrada sin problemas"}));
  // The copy written matches the library the program carries.
  EXPECT_EQ(Contents(library), Contents(AEATFACT_LIBRARY));
  EXPECT_EQ(RegisteredServerLibrary(kProgID), library);
  Click(window, "btDesrDll");
  EXPECT_EQ(window.Events.last(), "message Librería \"aeatfact.dll\" des-registrada sin problemas");
  EXPECT_TRUE(RegisteredServerLibrary(kProgID).isEmpty());
  // The file stays.
  EXPECT_TRUE(QFile::exists(library));
}

// A file already in place keeps its foreign content, and registration then fails.
TEST(SettingsTab, LibraryAlreadyThereIsKept) {
  TLibraryFolders folders;
  RecordingWindow window;
  window.Folder = folders.Program.path();
  QFile other(folders.Program.filePath("aeatfact.dll"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("not a library");
  other.close();
  Click(window, "btRegDll");
  EXPECT_EQ(window.Events, QStringList{"message No se ha podido registrar la librería \"aeatfact.dll\""});
  EXPECT_EQ(Contents(other.fileName()), "not a library");
}

TEST(SettingsTab, LibraryGoesToTheUsersDataFolderWhereTheProgramsIsNotWritable) {
  TLibraryFolders folders;
  RecordingWindow window;
  window.Folder = folders.Unwritable();
  // Where the program folder cannot be written, the copy goes to "visor-fp3" inside the user's
  // data folder.
  const QString library = folders.Data.filePath("visor-fp3/aeatfact.dll");
  Click(window, "btRegDll");
  EXPECT_EQ(window.Events, QStringList{"message Librería \"aeatfact.dll\" registrada sin problemas"});
  EXPECT_EQ(RegisteredServerLibrary(kProgID), library);
  Click(window, "btDesrDll");
  EXPECT_EQ(window.Events.last(), "message Librería \"aeatfact.dll\" des-registrada sin problemas");
  EXPECT_TRUE(RegisteredServerLibrary(kProgID).isEmpty());
}

TEST(SettingsTab, LibraryThatCannotBeWrittenAnywhereIsNotRegistered) {
  TLibraryFolders folders;
  RecordingWindow window;
  window.Folder = folders.Unwritable();
  // The data folder becomes the same unwritable path, so both places fail.
  qputenv("XDG_DATA_HOME", window.Folder.toUtf8());
  Click(window, "btRegDll");
  ASSERT_EQ(window.Events.size(), 1);
  EXPECT_TRUE(window.Events[0].startsWith(
      "message Error al crear la librería \"aeatfact.dll\"!!\nComprueba que tienes permisos de escritura en el "
      "directorio desde donde se ha ejecutado esta aplicación\nError: "))
      << window.Events[0].toStdString();
  // The error message names the folder that could not be written.
  EXPECT_TRUE(window.Events[0].contains(window.Folder)) << window.Events[0].toStdString();
  Click(window, "btDesrDll");
  // With nothing registered, unregistering reports failure.
  EXPECT_EQ(window.Events.last(), "message No se ha podido des-registrar la librería \"aeatfact.dll\"");
  EXPECT_TRUE(RegisteredServerLibrary(kProgID).isEmpty());
}

}  // namespace
