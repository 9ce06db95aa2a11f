/*
 * Turns zoom box text into a zoom factor and back, and gives saved report names their ".fp3"
 * extension.
 */
#include "preview/preview_form_text.h"

#include <cmath>

std::optional<double> ZoomFromText(const QString& Text) {
  QString text = Text;
  const qsizetype percent = text.indexOf('%');
  if (percent >= 0) text[percent] = ' ';
  text.remove(' ');
  if (text.isEmpty()) return std::nullopt;
  bool ok = false;
  const double value = text.replace(',', '.').toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value / 100;
}

// std::lround rounds halves away from zero: 0.125 gives 12.5, shown as "13%".
QString ZoomPercentText(double Zoom) { return QString::number(std::lround(Zoom * 100)) + "%"; }

QString WithFp3Extension(const QString& FileName) {
  return FileName.endsWith(".fp3", Qt::CaseInsensitive) ? FileName : FileName + ".fp3";
}
