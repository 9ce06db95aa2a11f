#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// Value texts of the storage format.

// The decimal separator of the user's locale, which float texts are written with.
QChar DecimalSeparator();

// A float in the general format with at most 15 significant digits and the
// locale's decimal separator: fixed notation unless the decimal exponent is
// above 15 or below -3, then "1.5E-7" style; no trailing zeros.
QString FloatToStr(double Value, QChar Separator = DecimalSeparator());

// Reads a float written with either "," or "." as decimal separator.
bool TryStrToFloat(QStringView Text, double& Value);

// The integer a text holds; EConvertError ("'12x' is not a valid integer
// value") when it holds none.
int StrToInt(const QString& Text);
