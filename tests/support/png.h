#pragma once
// PNGs for tests: a chunk with its check sum, for PNGs of kinds Qt's writer does not write, and a
// plain picture of one colour as Qt writes it.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>
#include <zlib.h>

inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
  QByteArray length(4, '\0'), sum(4, '\0');
  qToBigEndian<quint32>(quint32(data.size()), length.data());
  const QByteArray body = type + data;
  qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
                        sum.data());
  return length + body + sum;
}

inline QByteArray plainPng(QRgb colour, int side = 16) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}
