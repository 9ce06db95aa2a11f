#pragma once

#include <QByteArray>
#include <QImage>

// Baseline JPEG (3 components, RGB colour) of Image at Quality (1..100),
// written with libjpeg. Exception when libjpeg refuses the image.
QByteArray EncodeJpeg(const QImage& Image, int Quality);
