/*
 * Tests the file type associations inside a private desktop by pointing XDG_CONFIG_HOME and
 * XDG_DATA_HOME at temporary folders for each test. The associate and remove functions are checked
 * against the Registry's classes-root values, the desktop entry, the MIME package and
 * mimeapps.list that they write. One test shows a repeated run leaves file times unchanged, and
 * another damages files one at a time and expects the next run to restore them. A third asks the
 * desktop's own tools what they make of the result and is skipped when they are missing.
 */
#include "platform/file_associations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

#include "platform/registry.h"

namespace {

// Associations in a private desktop: the Registry, the MIME packages, the
// desktop entries and mimeapps.list all under temporary folders.
class FileAssociations : public ::testing::Test {
 protected:
  void SetUp() override {
    // Setting these before any association call makes the Registry file, desktop entries and
    // mimeapps.list land in the temporary folders, not the user's.
    qputenv("XDG_CONFIG_HOME", Config.path().toUtf8());
    qputenv("XDG_DATA_HOME", Data.path().toUtf8());
  }
  void TearDown() override {
    // The variables are cleared so later tests in the program do not write into folders deleted
    // with the fixture.
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
  }
  QString Hive() const {
    QFile file(Registry(TRegistryHive::ClassesRoot).FileName());
    // A missing hive file reads as an empty text, so a removal that deletes the file also passes
    // the contains check.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  static QString Output(const QString& Program, const QStringList& Args) {
    QProcess process;
    process.start(Program, Args);
    // Waits at most 60 seconds and returns the trimmed standard output, so a tool's trailing
    // newline does not spoil comparisons.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }

  QTemporaryDir Config, Data;
  const QString Program = "/opt/visor/visor-fp3";
};

TEST_F(FileAssociations, WriteOnceCompareAfterAndRemoveEverything) {
  AssociateFp3(Program);
  AssociateFp3f64(Program);
  const Registry classes(TRegistryHive::ClassesRoot);
  // The extension names the prepared-report class, whose open command quotes %1 so paths with
  // spaces reach the program whole.
  EXPECT_EQ(classes.ReadString(".fp3", ""), "Folioforge3.PreparedReport");
  EXPECT_EQ(classes.ReadString("Folioforge3.PreparedReport\\shell\\open\\command", ""), Program + " \"%1\"");
  EXPECT_EQ(classes.ReadString("Folioforge3.PreparedReportF64\\DefaultIcon", ""), Program + ",0");
  const QString entry = Data.filePath("applications/visor-fp3-fp3.desktop");
  ASSERT_TRUE(QFile::exists(entry));
  ASSERT_TRUE(QFile::exists(Data.filePath("mime/packages/visor-fp3-fp3f64.xml")));

  // A second run writes nothing.
  const QDateTime hiveTime = QFileInfo(Registry(TRegistryHive::ClassesRoot).FileName()).lastModified();
  // The timestamps taken after the first run are what the second run must leave unchanged.
  const QDateTime entryTime = QFileInfo(entry).lastModified();
  AssociateFp3(Program);
  AssociateFp3f64(Program);
  EXPECT_EQ(QFileInfo(Registry(TRegistryHive::ClassesRoot).FileName()).lastModified(), hiveTime);
  EXPECT_EQ(QFileInfo(entry).lastModified(), entryTime);

  RemoveFp3Association();
  RemoveFp3f64Association();
  // No value or key containing fp3 may remain in the classes hive after both removals.
  EXPECT_FALSE(Hive().contains("fp3"));
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_FALSE(QFile::exists(Data.filePath("mime/packages/visor-fp3-fp3.xml")));
  // Removing again, with nothing there, is no failure.
  EXPECT_NO_THROW(RemoveFp3Association());
}

TEST_F(FileAssociations, DesktopFilesLostOrChangedAreWrittenAgain) {
  const QString entry = Data.filePath("applications/visor-fp3-fp3.desktop");
  const QString package = Data.filePath("mime/packages/visor-fp3-fp3.xml");
  const QString list = Config.filePath("mimeapps.list");
  const QString chosen = "application/x-folioforge-fp3=visor-fp3-fp3.desktop";
  const auto read = [](const QString& Name) {
    QFile file(Name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const auto write = [](const QString& Name, const QByteArray& Text) {
    QFile file(Name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
  };
  AssociateFp3(Program);
  const QByteArray entryText = read(entry), packageText = read(package);
  // Each repair is compared against these texts from the first run, so a rewrite must reproduce
  // them byte for byte.
  ASSERT_TRUE(read(list).contains(chosen.toUtf8()));

  // The Registry still holds every value, so only the files show what is missing.
  const struct {
    const char* Change;
    std::function<void()> Damage;
  } cases[] = {
      {"desktop entry deleted", [&] { QFile::remove(entry); }},
      {"MIME package deleted", [&] { QFile::remove(package); }},
      {"desktop entry of another program", [&] { write(entry, "[Desktop Entry]\nExec=/old/visor %f\n"); }},
      {"another default application",
       [&] { write(list, "[Default Applications]\napplication/x-folioforge-fp3=x.desktop\n"); }},
      {"mimeapps.list deleted", [&] { QFile::remove(list); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Change);
    c.Damage();
    AssociateFp3(Program);
    EXPECT_EQ(read(entry).toStdString(), entryText.toStdString());
    EXPECT_EQ(read(package).toStdString(), packageText.toStdString());
    EXPECT_TRUE(read(list).contains(chosen.toUtf8())) << read(list).constData();
    // Replacing another program's default must drop its entry, not add ours beside it.
    EXPECT_FALSE(read(list).contains("x.desktop"));
  }
}

TEST_F(FileAssociations, TheDesktopKnowsTheTypesAndTheProgram) {
  // The test needs all four tools and is skipped as soon as one is not found.
  for (const char* tool : {"desktop-file-validate", "xdg-mime", "mimetype", "update-mime-database"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
  AssociateFp3(Program);
  AssociateFp3f64(Program);
  QProcess validate;
  validate.setProcessChannelMode(QProcess::MergedChannels);
  validate.start("desktop-file-validate", {Data.filePath("applications/visor-fp3-fp3.desktop")});
  validate.waitForFinished();
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().constData();
  QTemporaryDir files;
  const QString report = files.filePath("factura.fp3");
  {
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is only a placeholder with the .fp3 name; xdg-mime must give it the registered
    // type.
    file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?><preparedreport/>");
  }
  EXPECT_EQ(Output("xdg-mime", {"query", "filetype", report}), "application/x-folioforge-fp3");
  EXPECT_EQ(Output("xdg-mime", {"query", "default", "application/x-folioforge-fp3f64"}), "visor-fp3-fp3f64.desktop");
  RemoveFp3Association();
  // After removal the default may be anything but our desktop entry.
  EXPECT_NE(Output("xdg-mime", {"query", "default", "application/x-folioforge-fp3"}), "visor-fp3-fp3.desktop");
}

}  // namespace
