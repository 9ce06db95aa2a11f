#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

#include "run_program.h"

// LibreOffice headless converts File with the export Filter into the
// subfolder "lo" of Folder, with a profile of its own in Folder; the bytes
// of the converted file (its name File's base name + Ext), empty with a
// test failure when there is none.
inline QByteArray ConvertWithLibreOffice(const QString& Folder, const QString& File, const QString& Filter,
                                         const QString& Ext) {
  const TRun out = RunProgram("soffice", {"-env:UserInstallation=file://" + Folder + "/profile", "--headless",
                                          "--convert-to", Filter, "--outdir", Folder + "/lo", File});
  EXPECT_EQ(out.Exit, 0) << out.Bytes.toStdString();
  QFile converted(Folder + "/lo/" + QFileInfo(File).completeBaseName() + Ext);
  EXPECT_TRUE(converted.open(QIODevice::ReadOnly)) << out.Bytes.toStdString();
  return converted.readAll();
}
