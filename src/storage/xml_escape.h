#pragma once

#include <QString>
#include <QVariant>

// Escapes an attribute value: line feed, carriage return, double quote,
// ampersand, less-than and greater-than become decimal numeric references
// ("&#34;"); an ampersand that begins "&quot;" takes the six characters as an
// escaped double quote. Every other character passes unchanged.
QString EscapeAttributeText(const QString& Value);

// Reverses EscapeAttributeText: decimal numeric references and the entities
// &quot; &amp; &lt; &gt;. A lone ampersand, and a numeric reference without a
// closing semicolon, stay as they are. Digits that are no number raise
// EConvertError.
QString UnescapeAttributeText(const QString& Value);

// Attribute text of a variant: integers in decimal, floats in the general
// format of the locale, dates in its short date format, strings escaped,
// Booleans as "1"/"0", anything else empty.
QString ValueToAttributeText(const QVariant& Value);
