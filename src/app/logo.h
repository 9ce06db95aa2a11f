#pragma once

#include <QPixmap>

// The maker's logo, drawn for a Width x Height area.
QPixmap QuorvantaLogo(int Width, int Height);
