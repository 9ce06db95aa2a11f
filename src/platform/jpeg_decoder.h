#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

// JPEG files read with libjpeg. Neither function raises: data that libjpeg
// rejects, data that ends before the image does, and corrupt entropy-coded
// data give an empty size or a null image.

// The image size in the file's frame header.
QSize JpegImageSize(QByteArrayView Data);

// The decoded image (RGB32; greyscale, YCbCr, RGB, CMYK and YCCK files), or
// a null image when the data is damaged or the image has more than
// MaxPixels pixels.
QImage DecodeJpeg(QByteArrayView Data, qint64 MaxPixels);
