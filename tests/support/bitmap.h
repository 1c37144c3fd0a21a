#pragma once
// A picture written as a BMP file's bytes, as Qt's writer writes it.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

inline QByteArray bitmapOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}
