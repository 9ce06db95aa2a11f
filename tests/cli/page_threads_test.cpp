// The program's output does not depend on how many threads build the pages:
// every example exported to every format with one thread and with two gives
// the same files, byte for byte.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "run_program.h"

namespace {

const char* const kExamples[] = {"invoice", "listing", "dot-matrix"};
const char* const kFormats[] = {"pdf", "xml",  "csv", "html", "txt", "rtf", "ods",
                                "odt", "bmp",  "jpeg", "tiff", "gif", "xlsx", "prn"};

// Exports under a frozen clock, so that dates written into the files agree
// between runs; the clocks that measure intervals run on.
TRun Export(const QString& Format, const QString& Example, const QString& Out, int Threads) {
  return RunProgram(QStringLiteral("env"),
                    {QStringLiteral("VISOR_THREADS=%1").arg(Threads), QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC=1"),
                     QStringLiteral("faketime"), QStringLiteral("-f"), QStringLiteral("2024-03-01 10:00:00"), QStringLiteral(VISOR_PROGRAM),
                     QStringLiteral("export"), Format, Example, QStringLiteral("-o"), Out});
}

// Zip archives stamp their entries with the file time of the moment: the
// time and date fields of the local and central headers are cleared.
void ClearZipTimes(QByteArray& Bytes) {
  const auto clear = [&](const char* Signature, qsizetype TimeOffset) {
    for (qsizetype at = Bytes.indexOf(Signature); at >= 0; at = Bytes.indexOf(Signature, at + 4))
      if (at + TimeOffset + 4 <= Bytes.size()) std::fill_n(Bytes.begin() + at + TimeOffset, 4, '\0');
  };
  clear("PK\x03\x04", 10);
  clear("PK\x01\x02", 12);
}

// Every file below Dir by its relative name. The PDF file identifier is
// random in each file, so it is left out.
std::map<QString, QByteArray> FilesBelow(const QString& Dir) {
  static const QRegularExpression fileId(QStringLiteral("/ID \\[<[0-9a-f]+><[0-9a-f]+>\\]"));
  std::map<QString, QByteArray> files;
  QDirIterator it(Dir, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    QByteArray bytes = file.readAll();
    if (path.endsWith(QLatin1String(".pdf")))
      bytes = QString::fromLatin1(bytes).replace(fileId, QStringLiteral("/ID []")).toLatin1();
    if (bytes.startsWith("PK\x03\x04")) ClearZipTimes(bytes);
    files[QDir(Dir).relativeFilePath(path)] = bytes;
  }
  return files;
}

TEST(PageThreadsTest, OneThreadAndTwoWriteTheSameFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* example : kExamples) {
    const QString source = QStringLiteral(VISOR_EXAMPLES "/%1.fp3").arg(QLatin1String(example));
    for (const char* format : kFormats) {
      SCOPED_TRACE(QStringLiteral("%1 to %2").arg(QLatin1String(example), QLatin1String(format)).toStdString());
      std::map<QString, QByteArray> outputs[2];
      int status[2] = {-1, -1};
      for (int threads : {1, 2}) {
        const QString folder = dir.filePath(QStringLiteral("%1-%2-%3").arg(example).arg(format).arg(threads));
        ASSERT_TRUE(QDir().mkpath(folder));
        const TRun run = Export(QLatin1String(format), source, folder + QStringLiteral("/out.") + format, threads);
        status[threads - 1] = run.Exit;
        outputs[threads - 1] = FilesBelow(folder);
      }
      EXPECT_EQ(status[0], status[1]);
      if (status[0] != 0) continue;  // a format the example cannot take, as with either count
      ASSERT_FALSE(outputs[0].empty());
      EXPECT_EQ(outputs[0].size(), outputs[1].size());
      for (const auto& [name, bytes] : outputs[0]) {
        const auto other = outputs[1].find(name);
        ASSERT_NE(other, outputs[1].end()) << name.toStdString();
        EXPECT_TRUE(bytes == other->second) << name.toStdString() << " differs";
      }
    }
  }
}

}  // namespace
