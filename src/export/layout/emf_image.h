#pragma once

#include <QByteArray>
#include <QImage>

// An enhanced metafile that shows Image: a header, one record that
// stretches the image's 24-bit pixels over its own size, and the end
// record. The frame assumes 96 pixels per inch.
QByteArray frxImageAsEmf(const QImage& Image);
