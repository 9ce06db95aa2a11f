/*
 * Checks that a settings file keeps its sections and value lines when opened again, with section
 * and value names matched without regard to letter case; that a store named by a registry-style
 * key keeps its values under the configuration home; and that a protected secret opens only with
 * the key file of the folder that protected it and refuses any altered value.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/secret_protection.h"
#include "platform/settings_store.h"

namespace {

TEST(SettingsStore, AFileStoreKeepsSectionsAndLinesAcrossOpenings) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("ajustes.ini");
  {
    TfrxSettingsStore store(ini);
    EXPECT_FALSE(store.SectionExists("EmailExport.Properties"));
    // The value holds CRLF line breaks, leading spaces and runs of backslashes, so reading it back
    // shows that all of them pass through the file unchanged.
    store.WriteString("EmailExport.Properties", "Signature", "--\r\nUn saludo,\r\n  C:\\nuevo\\\\x");
    store.WriteString("EmailExport.RecentAddresses", "uno@example.com", "");
    store.WriteString("EmailExport.RecentAddresses", "dos@example.com", "");
    // Section and value name differ only in letter case from an earlier line, so this write
    // replaces that entry instead of adding a third; the ValueNames check below shows that the
    // first spelling of the name is the one kept.
    store.WriteString("emailexport.recentaddresses", "UNO@example.com", "");
  }
  const TfrxSettingsStore store(ini);
  EXPECT_TRUE(store.SectionExists("emailexport.properties"));
  EXPECT_EQ(store.ReadString("EmailExport.Properties", "signature"), "--\r\nUn saludo,\r\n  C:\\nuevo\\\\x");
  EXPECT_EQ(store.ValueNames("EmailExport.RecentAddresses"), (QStringList{"uno@example.com", "dos@example.com"}));
  // A value that was never written gives back the default passed in.
  EXPECT_EQ(store.ReadString("EmailExport.Properties", "SmtpPort", "25"), "25");
}

TEST(SettingsStore, ARegistryStoreLivesUnderItsKey) {
  QTemporaryDir dir;
  // The key-backed store writes under the configuration home, so pointing it at a temporary folder
  // keeps the test away from the user's own settings.
  qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
  TfrxSettingsStore store("\\Software\\Folioforge");
  store.WriteString("EmailExport.Properties", "SmtpHost", "smtp.example");
  EXPECT_TRUE(TfrxSettingsStore("\\Software\\Folioforge").SectionExists("EmailExport.Properties"));
  EXPECT_EQ(TfrxSettingsStore("\\Software\\Folioforge").ReadString("EmailExport.Properties", "SmtpHost"),
            "smtp.example");
  qunsetenv("XDG_CONFIG_HOME");
}

TEST(SecretProtection, OpensOnlyWithTheUsersKeyAndUntouched) {
  QTemporaryDir mine, theirs;
  const QString value = ProtectSecret("contraseña", mine.path());
  EXPECT_TRUE(IsProtectedSecret(value));
  EXPECT_FALSE(value.contains("contraseña"));
  EXPECT_NE(value, ProtectSecret("contraseña", mine.path()));  // a fresh nonce each time
  EXPECT_EQ(UnprotectSecret(value, mine.path()), "contraseña");
  // Nobody but the user reads the key.
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  // The key file is created as secret.key in the folder given to ProtectSecret.
  EXPECT_FALSE(QFile::permissions(mine.filePath("secret.key")) & others);

  // Creates a different key in the second folder, so opening the first value with it must throw
  // and must not return some other text.
  ProtectSecret("x", theirs.path());
  EXPECT_THROW(UnprotectSecret(value, theirs.path()), ESecretError);
  QString changed = value;
  // Changes one character near the end of the value; any alteration must make opening fail.
  changed[changed.size() - 3] = changed[changed.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_THROW(UnprotectSecret(changed, mine.path()), ESecretError);
  // The marker with nothing after it is rejected as well.
  EXPECT_THROW(UnprotectSecret("{AES-GCM}", mine.path()), ESecretError);
  // An encoded string without the marker is not reported as protected.
  EXPECT_FALSE(IsProtectedSecret("c2VjcmV0bw=="));
}

}  // namespace
