/*
 * Converts floats and integers to and from stored value text. FloatToStr formats through
 * std::to_chars, which ignores the locale, then lays out the digits itself with the separator it
 * is given. TryStrToFloat accepts either separator by turning commas into points before Qt's
 * C-locale parse.
 */
#include "storage/value_text.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/exception.h"

QChar DecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  // An empty decimal point falls back to '.'.
  return point.isEmpty() ? QChar('.') : point.front();
}

QString FloatToStr(double Value, QChar Separator) {
  if (std::isnan(Value)) return QStringLiteral("NAN");
  if (std::isinf(Value)) return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (Value == 0) return QStringLiteral("0");

  // 15 significant digits, rounded: d.dddddddddddddde[+-]x, with a point
  // whatever the C library's locale (its printf writes the user's separator).
  char buffer[40];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(Value),
                                     std::chars_format::scientific, 14);
  *written.ptr = '\0';
  QString digits;
  for (const char* p = buffer; *p && *p != 'e'; ++p)
    if (*p != '.') digits += QChar(*p);
  // The exponent text is signed, e.g. "e-04" gives -4.
  const int exp10 = std::atoi(std::strchr(buffer, 'e') + 1);
  while (digits.size() > 1 && digits.endsWith('0')) digits.chop(1);

  QString out = Value < 0 ? QStringLiteral("-") : QString();
  const int pointAfter = exp10 + 1;  // digits before the decimal separator
  // 0.00012345 prints as "1.23450000000000e-04": digits "12345", pointAfter -3, so fixed
  // "0.00012345". 1e20 gives pointAfter 21, so "1E20".
  if (pointAfter > 15 || pointAfter < -3) {
    out += digits.front();
    if (digits.size() > 1) out += Separator + digits.mid(1);
    out += QStringLiteral("E%1").arg(exp10);
  } else if (pointAfter <= 0) {
    out += QChar('0') + QString(Separator) + QString(-pointAfter, '0') + digits;
  } else {
    // Pads to the separator's place: 1.5e3 gives digits "15", pointAfter 4, then "1500".
    if (digits.size() < pointAfter) digits += QString(pointAfter - digits.size(), '0');
    out += digits.left(pointAfter);
    if (digits.size() > pointAfter) out += Separator + digits.mid(pointAfter);
  }
  return out;
}

bool TryStrToFloat(QStringView Text, double& Value) {
  QString text = Text.trimmed().toString();
  // "1,5" becomes "1.5" and reads as 1.5.
  text.replace(',', '.');
  bool ok = false;
  const double v = text.toDouble(&ok);  // always the C locale
  if (ok) Value = v;
  return ok;
}

int StrToInt(const QString& Text) {
  bool ok = false;
  const int value = Text.toInt(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
  return value;
}
