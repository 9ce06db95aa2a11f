#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <memory>

#include "platform/picture.h"

// Gives Picture a PNG graphic of the image.
inline void SetPng(TPicture& Picture, const QImage& Image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  Image.save(&buffer, "PNG");
  auto png = std::make_unique<TPngImage>();
  png->LoadFromData(bytes);
  Picture.SetGraphic(std::move(png));
}

// Gives Picture a PNG graphic of the given size in one colour.
inline void SetTestPng(TPicture& Picture, int Width, int Height) {
  QImage image(Width, Height, QImage::Format_RGB32);
  image.fill(Qt::blue);
  SetPng(Picture, image);
}
