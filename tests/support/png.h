#pragma once
// A PNG chunk with its check sum, for tests that write PNGs of kinds Qt's writer does not.
#include <QByteArray>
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
