#include "platform/picture.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/files.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <unistd.h>

namespace vb {
namespace {

// Icon and cursor files share one layout: a 6-byte header (0, type, count) and 16-byte entries.
// A cursor (type 2) keeps its hot spot where an icon keeps planes and bit count.
bool iconHeader(const QByteArray& data, quint16* type, QPoint* hotSpot) {
  if (data.size() < 22) return false;
  const auto* p = reinterpret_cast<const uchar*>(data.constData());
  if (qFromLittleEndian<quint16>(p) != 0) return false;
  *type = qFromLittleEndian<quint16>(p + 2);
  if ((*type != 1 && *type != 2) || qFromLittleEndian<quint16>(p + 4) == 0) return false;
  *hotSpot = QPoint(qFromLittleEndian<quint16>(p + 10), qFromLittleEndian<quint16>(p + 12));
  return true;
}

// The common formats told by their first bytes: with the format named and no detection, the
// reader loads only the plugin that reads it, not every image plugin to ask each.
QByteArray formatOf(const QByteArray& data) {
  if (data.startsWith("BM")) return "bmp";
  if (data.startsWith("\x89PNG")) return "png";
  if (data.startsWith("GIF8")) return "gif";
  if (data.startsWith("\xFF\xD8\xFF")) return "jpeg";
  return {};
}

QImage decode(QIODevice* device, const QByteArray& format) {
  QImageReader reader(device, format);
  reader.setAutoDetectImageFormat(format.isEmpty());
  reader.setAllocationLimit(PictureAllocationLimitMB);
  return reader.read();
}

QImage decode(QByteArray data, const QByteArray& format) {
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  return decode(&buffer, format);
}

} // namespace

QImage decodeImage(const QByteArray& bytes) { return decode(bytes, formatOf(bytes)); }

Picture designPicture(const String& fileName) {
  const String local = QDir(drives::sampleDrive()).filePath(QStringLiteral("../design/") + fileName);
  try {
    return LoadPicture(QDir::cleanPath(local));
  } catch (const RuntimeError&) {
    return {};
  }
}

Picture LoadPicture(const String& windowsPath) {
  if (windowsPath.isEmpty()) return {};
  const String local = drives::toLocal(windowsPath);
  QFile file;
  const int fd = openRegularFile(local, RuntimeError::invalidPicture());
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    throw RuntimeError::badFileName();
  }

  Picture pic;
  pic.path = drives::toWindows(local);
  pic.type = Picture::Bitmap;
  if (const QByteArray format = formatOf(file.peek(4)); !format.isEmpty()) {
    // A bitmap of a common format is decoded as it is read, without the whole file held first.
    pic.image = decode(&file, format);
  } else {
    QByteArray data = file.read(FileReadLimit + 1);
    if (data.size() > FileReadLimit) throw RuntimeError::invalidPicture();
    quint16 iconType = 0;
    QPoint hot;
    if (iconHeader(data, &iconType, &hot)) {
      if (iconType == 2) {
        // Qt reads cursor files as icons once the type word says icon.
        data[2] = 1;
        pic.type = Picture::Cursor;
      } else {
        pic.type = Picture::Icon;
      }
      pic.image = decode(data, "ico");
      if (pic.image.isNull()) throw RuntimeError::invalidPicture();
      pic.hotSpot = iconType == 2 ? hot : QPoint(pic.image.width() / 2, pic.image.height() / 2);
      return pic;
    }
    const bool svg = data.contains("<svg");
    if (svg) pic.type = Picture::Metafile;
    pic.image = decode(data, svg ? "svg" : QByteArray());
  }
  if (pic.image.isNull()) throw RuntimeError::invalidPicture();
  return pic;
}

} // namespace vb
