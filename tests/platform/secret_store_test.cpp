#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "export/formats/mail/mail_export.h"
#include "platform/registry.h"
#include "platform/secret_protection.h"
#include "platform/secret_store.h"
#include "storage/report.h"

namespace {

// Each test runs in a program of its own (one per case under CTest) with a
// private session bus that starts nothing on demand, and folders of its own
// for the keyring, the settings and the key file: a test never reaches the
// user's own keyring.
class SecretStore : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "secret_store_tests";
    static char* argv[] = {name, nullptr};
    App = new QCoreApplication(argc, argv);
    Home = new QTemporaryDir;
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
      qputenv(variable, Home->path().toUtf8());
    QFile config(Home->filePath("bus.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(
        "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
        "<allow own=\"*\"/></policy></busconfig>");
    config.close();
    Bus = new QProcess;
    Bus->start("dbus-daemon", {"--nofork", "--print-address=1", "--config-file=" + config.fileName()});
    ASSERT_TRUE(Bus->waitForStarted()) << "dbus-daemon: " << Bus->errorString().toStdString();
    ASSERT_TRUE(Bus->waitForReadyRead(10000)) << "the session bus gave no address";
    qputenv("DBUS_SESSION_BUS_ADDRESS", Bus->readLine().trimmed());
  }
  static void TearDownTestSuite() {
    // The keyring daemon leaves with its bus.
    Bus->kill();
    Bus->waitForFinished();
    delete Bus;
    delete Home;
    delete App;
  }

  static bool KeyringInstalled() { return !QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty(); }

  // A keyring on the private bus, unlocked with a password given here; true
  // once it answers there under the Secret Service's name.
  static bool StartKeyring() {
    QProcess keyring;
    keyring.start("gnome-keyring-daemon", {"--daemonize", "--unlock", "--components=secrets"});
    keyring.write("prueba");
    keyring.closeWriteChannel();
    if (!keyring.waitForFinished(20000) || keyring.exitCode() != 0) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
      QProcess ask;
      ask.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
      ask.waitForFinished(5000);
      if (ask.readAllStandardOutput().contains("boolean true")) return true;
      QThread::msleep(100);
    }
    return false;
  }

  // What the keyring holds for an owner, asked through another client.
  static QString KeyringHolds(const TSecretOwner& Owner) {
    QProcess lookup;
    lookup.start("secret-tool", {"lookup", "store", Owner.Store, "server", Owner.Server, "user", Owner.User});
    lookup.waitForFinished(20000);
    return QString::fromUtf8(lookup.readAllStandardOutput());
  }

  QString KeyFile() const { return Keys.filePath("secret.key"); }

  static inline QCoreApplication* App = nullptr;
  static inline QTemporaryDir* Home = nullptr;
  static inline QProcess* Bus = nullptr;
  QTemporaryDir Keys;
  const TSecretOwner Ana{"\\Software\\Folioforge", "smtp.example", "ana"};
};

TEST_F(SecretStore, WithoutAKeyringThePasswordIsProtectedWithTheKeyFile) {
  const QString value = RememberSecret(Ana, "contraseña", Keys.path());
  EXPECT_TRUE(IsProtectedSecret(value));
  EXPECT_FALSE(value.contains("contraseña"));
  EXPECT_TRUE(QFile::exists(KeyFile()));
  EXPECT_EQ(RecallSecret(value, Ana, Keys.path()), "contraseña");
  // Remembering no password leaves nothing to recall.
  EXPECT_EQ(RememberSecret(Ana, "", Keys.path()), "");
}

TEST_F(SecretStore, AKeyringThatAnswersKeepsThePassword) {
  if (!KeyringInstalled()) GTEST_SKIP() << "no gnome-keyring-daemon: the key file path is tested alone";
  ASSERT_TRUE(StartKeyring()) << "the keyring does not answer on the private bus";
  const QString value = RememberSecret(Ana, "contraseña", Keys.path());
  EXPECT_TRUE(IsRememberedSecret(value));
  EXPECT_FALSE(IsProtectedSecret(value));
  EXPECT_FALSE(value.contains("contraseña"));
  EXPECT_FALSE(QFile::exists(KeyFile())) << "no key file is made while the keyring takes the password";
  EXPECT_EQ(KeyringHolds(Ana), "contraseña");
  EXPECT_EQ(RecallSecret(value, Ana, Keys.path()), "contraseña");
  // Another server or user is not given Ana's password.
  EXPECT_EQ(RecallSecret(value, {Ana.Store, Ana.Server, "eva"}, Keys.path()), "");

  // A new account of the same settings replaces the old one in the keyring,
  // and forgetting the password removes it.
  const TSecretOwner eva{Ana.Store, "smtp.otro.example", "eva"};
  RememberSecret(eva, "otra", Keys.path());
  EXPECT_EQ(KeyringHolds(Ana), "");
  EXPECT_EQ(KeyringHolds(eva), "otra");
  EXPECT_EQ(RememberSecret(eva, "", Keys.path()), "");
  EXPECT_EQ(KeyringHolds(eva), "");
  EXPECT_EQ(RecallSecret(value, eva, Keys.path()), "");
}

TEST_F(SecretStore, TheMailExportRemembersItsPasswordInTheKeyring) {
  if (!KeyringInstalled()) GTEST_SKIP() << "no gnome-keyring-daemon: the key file path is tested alone";
  ASSERT_TRUE(StartKeyring()) << "the keyring does not answer on the private bus";
  TfrxReport report;
  TfrxMailDialogFields shown;
  frxSetMailExportDialog([&](TfrxMailExport&, TfrxMailDialogFields& Fields) {
    shown = Fields;
    if (shown.Host.isEmpty()) {
      Fields.Host = "smtp.example";
      Fields.Login = "ana";
      Fields.Password = "secreto";
      Fields.Remember = true;
    }
    return 1;
  });
  for (int time = 0; time < 2; ++time) {
    TfrxMailExport mail;
    mail.Report = &report;
    ASSERT_EQ(mail.ShowModal(), 1);
  }
  frxSetMailExportDialog(nullptr);
  EXPECT_EQ(shown.Password, "secreto");
  EXPECT_EQ(KeyringHolds({report.IniFile, "smtp.example", "ana"}), "secreto");
  QFile hive(Registry().FileName());
  ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
  const QByteArray settings = hive.readAll();
  EXPECT_TRUE(settings.contains("{SecretService}"));
  EXPECT_FALSE(settings.contains("AES-GCM"));
}

}  // namespace
