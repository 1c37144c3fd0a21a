#pragma once
// A picture as a JPEG written by Qt: baseline or progressive (libjpeg's ten scans), at a quality
// (-1: Qt's own, 75).
#include <QBuffer>
#include <QImage>
#include <QImageWriter>

inline QByteArray jpegOf(const QImage& img, bool progressive, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(progressive);
  writer.write(img);
  return bytes;
}
