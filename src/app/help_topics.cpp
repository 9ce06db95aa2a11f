/*
 * Finds the guide topic for an object. frxHelpTopic walks from the object up through its parents.
 * For each one, TopicOf looks in a single table keyed by both object names and class names. The
 * first hit wins, so the innermost known part decides.
 */
#include "app/help_topics.h"

#include <QMetaObject>
#include <QObject>
#include <map>

namespace {

// Every window and dialog of the program, and the parts of a window with a
// section of their own, by object name or class name.
const std::map<QString, QString>& Topics() {
  static const std::map<QString, QString> topics = {
      {"TFVisor_Fp3", "ventana-principal.html"},
      {"TfrxPreviewForm", "vista-previa.html"},
      {"SearchResults", "vista-previa.html#buscar-todo"},
      {"TfrxSearchDialog", "vista-previa.html#buscar"},
      {"TfrxPageEditor", "vista-previa.html#editar"},
      {"TfrxPageSettingsForm", "vista-previa.html#configurar-pagina"},
      {"TfrxPrintDialog", "imprimir.html"},
      {"TfrxDotMatrixExportDialog", "imprimir.html#matricial"},
      {"TfrxPDFExportDialog", "exportar-pdf.html"},
      {"TfrxXMLExportDialog", "exportar-excel.html#xml"},
      {"TfrxXLSExportDialog", "exportar-excel.html#libro"},
      {"TfrxCSVExportDialog", "exportar-csv.html"},
      {"TfrxHTMLExportDialog", "exportar-html.html"},
      {"TfrxSimpleTextExportDialog", "exportar-texto.html"},
      {"TfrxRTFExportDialog", "exportar-rtf.html"},
      {"TfrxODFExportDialog", "exportar-opendocument.html"},
      {"TfrxImageExportDialog", "exportar-imagen.html"},
      {"TfrxMailExportDialog", "correo.html"},
      {"AccountSheet", "correo.html#servidor"},
      {"THelpWindow", "index.html#ayuda"},
  };
  return topics;
}

QString TopicOf(const QObject* Object) {
  const auto& topics = Topics();
  // The object name is tried before any class, so a named part gets its own section even when its
  // class also has an entry.
  if (const auto byName = topics.find(Object->objectName()); byName != topics.end()) return byName->second;
  // Climbing superClass lets a class derived from a listed class take its base's topic.
  for (const QMetaObject* meta = Object->metaObject(); meta; meta = meta->superClass())
    if (const auto byClass = topics.find(QString::fromLatin1(meta->className())); byClass != topics.end())
      return byClass->second;
  return {};
}

}  // namespace

QString frxHelpTopic(const QObject* Control) {
  for (const QObject* object = Control; object; object = object->parent())
    if (QString topic = TopicOf(object); !topic.isEmpty()) return topic;
  // Reached when no object in the chain matched, or when Control is null.
  return QStringLiteral("index.html");
}
