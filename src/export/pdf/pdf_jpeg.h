#pragma once

#include <QByteArray>
#include <QImage>

// Baseline JPEG (3 components, RGB colour) of Image at Quality (1..100).
QByteArray PdfEncodeJpeg(const QImage& Image, int Quality);
