#pragma once

#include <QByteArray>
#include <QImage>

// A GIF89a file of one image: the image reduced to 256 colours (Qt's
// palette reduction), a global colour table of 256 entries, a graphic
// control extension, the comment "Folioforge", and the pixels row by row
// compressed with LZW (codes of 9 to 12 bits, a clear code first and
// whenever the table is full, the end code last) in sub-blocks of at most
// 254 bytes.
QByteArray frxWriteGif(const QImage& Image);

// The LZW code stream of 8-bit pixels as a GIF carries it (without the
// sub-block framing): least significant bit first.
QByteArray frxGifLzw(const QByteArray& Pixels);
