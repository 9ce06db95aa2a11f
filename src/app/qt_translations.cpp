#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

bool frxInstallQtSpanishTexts() {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Owned by the application: the texts are looked up as long as it runs.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_es"), folder)) {
    delete translator;
    std::fprintf(stderr,
                 "visor-fp3: Qt's Spanish texts (qtbase_es.qm) are not in %s; Qt's own buttons and dialogs "
                 "stay in English\n",
                 qPrintable(folder));
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}
