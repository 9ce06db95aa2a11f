#pragma once

#include <QString>
#include <QStringList>

#include "platform/persistent.h"

// A list of text lines owned by an object as a property (column positions,
// guides). The serializer stores it as one "Text" attribute.
class TStringList : public TPersistent {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  QStringList Lines;

  // Every line followed by CR LF.
  QString Text() const;
  // Splits at CR LF, CR or LF; a break at the end adds no empty line.
  void SetText(const QString& Value);
  void Assign(const TStringList& Source) { Lines = Source.Lines; }
};
