#pragma once

#include <QString>
#include <optional>

// The zoom typed or chosen in the zoom box ("150%", "20", "12,5 %"): the
// first "%" and every blank are dropped and the rest, with "," or "." as
// decimal separator, is a percentage. Empty for an empty or non-numeric text.
std::optional<double> ZoomFromText(const QString& Text);

// The zoom as the box shows it: the rounded percentage ("25%").
QString ZoomPercentText(double Zoom);

// The name a prepared report is saved under: ".fp3" is appended unless the
// name already ends with it (letter case ignored), so a typed name never
// loses a part that could make it collide with another file.
QString WithFp3Extension(const QString& FileName);
