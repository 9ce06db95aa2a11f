#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kForm = QStringLiteral("\\Software\\Folioforge\\Form.TfrxDesignerForm");

struct RegistryTest : ::testing::Test {
  QTemporaryDir Dir;
  QString Folder = Dir.filePath("config/visor-fp3");  // made on the first write
  Registry Settings{TRegistryHive::CurrentUser, Folder};

  QByteArray FileBytes() const {
    QFile File(Settings.FileName());
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
  }
};

TEST_F(RegistryTest, MissingFileReadsAsEmptyHive) {
  EXPECT_FALSE(QFile::exists(Settings.FileName()));
  EXPECT_FALSE(Settings.KeyExists(kForm));
  EXPECT_EQ(Settings.ReadString(kForm, "Caption", "none"), "none");
  EXPECT_EQ(Settings.ReadInteger(kForm, "Left", -1), -1);
  EXPECT_FALSE(Settings.DeleteValue(kForm, "Left"));
  EXPECT_FALSE(Settings.DeleteKey(kForm));
  EXPECT_FALSE(QFile::exists(Settings.FileName()));
}

// Values written by one instance are read back by another over the same
// file: every character of a string, both signs of integers, names in any
// letter case and the key with or without its leading separator.
TEST_F(RegistryTest, RoundTrip) {
  const QString Text = QStringLiteral("Línea 1\r\n\"comillas\" \\ = [x] ; \u20ac");
  Settings.WriteString(kForm, "Caption", Text);
  Settings.WriteInteger(kForm, "Left", -120);
  Settings.WriteInteger(kForm, "Width", 2147483647);
  Settings.WriteInteger("\\Software\\Folioforge\\PDF", "Compressed", 1);

  const Registry Again(TRegistryHive::CurrentUser, Folder);
  EXPECT_EQ(Again.ReadString("Software\\Folioforge\\form.tfrxdesignerform\\", "caption"), Text);
  EXPECT_EQ(Again.ReadInteger(kForm, "LEFT"), -120);
  EXPECT_EQ(Again.ReadInteger(kForm, "Width"), 2147483647);
  EXPECT_TRUE(Again.KeyExists("\\Software\\Folioforge"));
  EXPECT_FALSE(Again.KeyExists("\\Software\\Folio"));
  EXPECT_EQ(Again.GetKeyNames("\\Software\\Folioforge"), QStringList({"Form.TfrxDesignerForm", "PDF"}));
  EXPECT_EQ(Again.GetKeyNames(""), QStringList({"Software"}));
  EXPECT_EQ(Again.GetValueNames(kForm), QStringList({"Caption", "Left", "Width"}));

  // A name in another case replaces the value instead of adding one.
  Settings.WriteInteger(kForm, "left", 7);
  EXPECT_EQ(Again.ReadInteger(kForm, "Left"), 7);
  EXPECT_EQ(Again.GetValueNames(kForm).size(), 3);
}

TEST_F(RegistryTest, WrongTypeIsAnError) {
  Settings.WriteString(kForm, "Left", "100");
  Settings.WriteInteger(kForm, "Caption", 1);
  EXPECT_THROW(Settings.ReadInteger(kForm, "Left"), ERegistryException);
  EXPECT_THROW(Settings.ReadString(kForm, "Caption"), ERegistryException);
}

TEST_F(RegistryTest, DeleteValueAndKeyWithItsSubkeys) {
  Settings.WriteInteger("\\Software\\Folioforge\\A", "X", 1);
  Settings.WriteInteger("\\Software\\Folioforge\\A\\B", "Y", 2);
  Settings.WriteInteger("\\Software\\Folioforge\\AB", "Z", 3);
  Settings.CreateKey("\\Software\\Empty");
  EXPECT_TRUE(Settings.KeyExists("\\Software\\Empty"));

  EXPECT_TRUE(Settings.DeleteValue("\\Software\\Folioforge\\A", "x"));
  EXPECT_FALSE(Settings.ValueExists("\\Software\\Folioforge\\A", "X"));
  EXPECT_TRUE(Settings.KeyExists("\\Software\\Folioforge\\A"));

  EXPECT_TRUE(Settings.DeleteKey("\\Software\\Folioforge\\a"));
  EXPECT_FALSE(Settings.KeyExists("\\Software\\Folioforge\\A\\B"));
  EXPECT_EQ(Settings.ReadInteger("\\Software\\Folioforge\\AB", "Z"), 3);  // a sibling with the same prefix stays
  EXPECT_THROW(Settings.DeleteKey("\\"), ERegistryException);
}

// The hive is replaced whole through a temporary file: nothing else is left
// in the folder, and a damaged file is reported, never overwritten.
TEST_F(RegistryTest, AtomicWriteAndDamagedFile) {
  Settings.WriteInteger(kForm, "Left", 1);
  Settings.WriteInteger(kForm, "Top", 2);
  EXPECT_EQ(QDir(Folder).entryList(QDir::Files | QDir::Hidden), QStringList({"HKEY_CURRENT_USER.json"}));

  QFile File(Settings.FileName());
  ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
  File.write("{\"Software\": {\"Left\": 1");  // cut short
  File.close();
  const QByteArray Damaged = FileBytes();
  EXPECT_THROW(Settings.ReadInteger(kForm, "Left"), ERegistryException);
  EXPECT_THROW(Settings.WriteInteger(kForm, "Left", 5), ERegistryException);
  EXPECT_EQ(FileBytes(), Damaged);
}

TEST(RegistryHive, FileUnderConfigurationHome) {
  qputenv("XDG_CONFIG_HOME", "/tmp/visor-config-home");
  EXPECT_EQ(Registry().FileName(), "/tmp/visor-config-home/visor-fp3/HKEY_CURRENT_USER.json");
  EXPECT_EQ(Registry(TRegistryHive::ClassesRoot).FileName(), "/tmp/visor-config-home/visor-fp3/HKEY_CLASSES_ROOT.json");
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(Registry::DefaultDirectory(), QDir::homePath() + "/.config/visor-fp3");
}

}  // namespace
