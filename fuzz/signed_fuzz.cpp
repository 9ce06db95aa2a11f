// Feeds arbitrary bytes to the verification library's VERIFICA as the signed
// file, with a temporary destination. The authority of the seeds is trusted,
// so that mutations of a good file reach the certificate checks and the
// writing of the report, not only the decoders.
//
// A sanitizer report, an exception, or a broken invariant (abort) is a
// finding:
// - the result starts with a code "00" to "09" and carries a text;
// - the destination exists after "00" and does not after any other code.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "aeatfact/aeat_fact_ctl.h"

namespace {

[[noreturn]] void Fail(const char* what, const QString& result = {}) {
  std::fprintf(stderr, "signed_fuzz: %s %s\n", what, qPrintable(result));
  std::abort();
}

QTemporaryDir* Folder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder = new QTemporaryDir;
  // The library reads the user's settings: give it empty ones of its own.
  qputenv("XDG_CONFIG_HOME", Folder->filePath("config").toUtf8());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QString source = Folder->filePath("input.fp3f64"), destination = Folder->filePath("out.fp3");
  {
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size)) != static_cast<qint64>(Size))
      Fail("cannot write the input file");
  }
  QFile::remove(destination);
  QString result;
  try {
    TAeatFactCtl library;
    library.Set("CAFile", QStringLiteral(SIGNED_FUZZ_CA));
    result = library.Call("VERIFICA", {source, destination}).toString();
  } catch (const std::exception& e) {
    Fail("VERIFICA raised", QString::fromUtf8(e.what()));
  }
  bool number = false;
  const int code = result.left(2).toInt(&number);
  if (result.size() < 2 || !result[0].isDigit() || !result[1].isDigit() || !number || code > 9)
    Fail("result without a code:", result);
  if (code != 0 && result.size() == 2) Fail("error without a text:", result);
  if ((code == 0) != QFileInfo::exists(destination)) Fail("destination does not follow the code:", result);
  return 0;
}
