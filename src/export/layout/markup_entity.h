#pragma once

#include <QChar>
#include <QLatin1String>
#include <QString>

// Appends C to OUT, as its entity when it would end a markup text or an
// attribute early (&, ", <, >). Returns false, appending nothing, for any
// other character, so that each writer applies its own rule to line breaks.
inline bool frxAppendMarkupEntity(QString& Out, QChar C) {
  switch (C.unicode()) {
    case '&':
      Out += QLatin1String("&amp;");
      return true;
    case '"':
      Out += QLatin1String("&quot;");
      return true;
    case '<':
      Out += QLatin1String("&lt;");
      return true;
    case '>':
      Out += QLatin1String("&gt;");
      return true;
    default:
      return false;
  }
}
