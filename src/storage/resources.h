#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>

// The Spanish texts of the report pack, by key: a decimal number written as
// text ("8923") or a name ("clFP3files"). A key the table lacks looks up as
// itself, so a missing text shows its key instead of nothing.
//
// The table is filled from XML in the storage dialect: a root "Resources"
// (attribute CodePage) whose "StrRes" children carry the attributes Name and
// Text. Loading more entries replaces the text of a name already present.
class TfrxResources {
 public:
  // An empty table; frxResources() is the filled one of the process.
  TfrxResources() = default;
  TfrxResources(const TfrxResources&) = delete;
  TfrxResources& operator=(const TfrxResources&) = delete;

  QString Get(const QString& Key) const;
  QString Get(int Key) const { return Get(QString::number(Key)); }
  void Add(const QString& Name, const QString& Text);
  int Count() const { return int(FTexts.size()); }

  // Raise TfrxInvalidXMLException for malformed XML; entries read before the
  // failure stay.
  void LoadFromStream(QIODevice& Stream);
  void LoadFromXML(const QByteArray& Xml);
  // The table built into the program (":/frxRes.xml").
  void LoadBuiltIn();

 private:
  QHash<QString, QString> FTexts;
};

// The process's table, filled with the built-in texts on first use.
TfrxResources& frxResources();
