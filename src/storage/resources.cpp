#include "storage/resources.h"

#include <QBuffer>
#include <QFile>

#include "platform/exception.h"
#include "storage/xml_document.h"
#include "storage/xml_item.h"

// The table lives in a static library, whose resource initialiser the linker
// may drop; registering it by hand keeps ":/frxRes.xml" reachable. The macro
// must stand outside any namespace.
static void InitResourceTable() { Q_INIT_RESOURCE(resource_table); }

QString TfrxResources::Get(const QString& Key) const {
  const auto it = FTexts.constFind(Key);
  return it == FTexts.constEnd() ? Key : it.value();
}

void TfrxResources::Add(const QString& Name, const QString& Text) { FTexts.insert(Name, Text); }

void TfrxResources::LoadFromStream(QIODevice& Stream) {
  TfrxXMLDocument document;
  document.LoadFromStream(Stream);
  // The attribute texts arrive already decoded (UTF-8, or the code page for
  // the old form of the dialect), so the root's CodePage needs no handling.
  const TfrxXMLItem* root = document.Root();
  for (int i = 0; i < root->Count(); ++i) {
    const TfrxXMLItem* item = root->ChildAt(i);
    if (item->Name().compare(QLatin1String("StrRes"), Qt::CaseInsensitive) != 0) continue;
    const QString name = item->ReadProp(QStringLiteral("Name"));
    if (name.isEmpty()) continue;
    Add(name, item->ReadProp(QStringLiteral("Text")));
  }
}

void TfrxResources::LoadFromXML(const QByteArray& Xml) {
  QByteArray data(Xml);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  LoadFromStream(buffer);
}

void TfrxResources::LoadBuiltIn() {
  InitResourceTable();
  QFile file(QStringLiteral(":/frxRes.xml"));
  if (!file.open(QIODevice::ReadOnly))
    throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
  LoadFromStream(file);
}

TfrxResources& frxResources() {
  struct TBuiltInResources : TfrxResources {
    TBuiltInResources() { LoadBuiltIn(); }
  };
  static TBuiltInResources resources;
  return resources;
}
