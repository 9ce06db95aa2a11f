#pragma once

#include <QColor>
#include <QFont>

// The shared looks of the main window's own widgets.
inline const QColor kLooksDarkBlue(0x00, 0x40, 0x80);
inline const QColor kLooksLinkBlue(0x11, 0x66, 0xAA);

// The window's face font at a pixel size.
inline QFont LooksFont(int PixelSize, bool Bold = false) {
  QFont font("MS Sans Serif");
  font.setPixelSize(PixelSize);
  font.setBold(Bold);
  return font;
}
