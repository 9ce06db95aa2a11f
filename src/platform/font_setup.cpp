#include "platform/font_setup.h"

#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QFont>
#include <QStringList>

namespace {

constexpr const char* kCompatibilityFontFolder = "/usr/share/wine/fonts";

// Only the outline fonts of that folder: its bitmap fonts would win at
// small sizes and look nothing like the outline faces when zoomed.
void AddCompatibilityFonts() {
  const QDir folder(QString::fromLatin1(kCompatibilityFontFolder));
  for (const QString& name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
    const QByteArray path = QFile::encodeName(folder.filePath(name));
    FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.constData()));
  }
}

}  // namespace

void frxSetUpFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  FcInit();
  AddCompatibilityFonts();
  QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
  QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif")});
  QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono")});
}
