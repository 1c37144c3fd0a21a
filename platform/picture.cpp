#include "platform/picture.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/files.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QXmlStreamReader>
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

// An uncompressed bitmap holds every row its header counts: one cut short is no picture (the
// reader would give the missing rows blank).
bool wholeBitmap(const QByteArray& header, qint64 fileSize) {
  if (header.size() < 34) return false;
  const auto* p = reinterpret_cast<const uchar*>(header.constData());
  const quint32 headerSize = qFromLittleEndian<quint32>(p + 14);
  if (headerSize < 40) return true; // the old OS/2 header: left to the reader
  const qint64 width = qFromLittleEndian<qint32>(p + 18), height = qFromLittleEndian<qint32>(p + 22);
  const quint16 bits = qFromLittleEndian<quint16>(p + 28);
  const quint32 compression = qFromLittleEndian<quint32>(p + 30);
  if (compression != 0 && compression != 3) return true; // run-length rows have no fixed size
  const qint64 rowBytes = (qAbs(width) * bits + 31) / 32 * 4;
  return fileSize >= qint64(qFromLittleEndian<quint32>(p + 10)) + rowBytes * qAbs(height);
}

// A reference in an SVG document that stays inside it: a part of it ("#id"), or a bitmap of a
// common format carried in the address itself ("data:image/png;base64,...").
bool inlineReference(QStringView value) {
  value = value.trimmed();
  if (value.startsWith(QLatin1Char('#'))) return true;
  if (!value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) return false;
  const qsizetype comma = value.indexOf(QLatin1Char(','));
  if (comma < 0) return false;
  const QByteArray payload = value.mid(comma + 1).toLatin1();
  // Decoded by content whatever the address says: an SVG inside would be read unchecked.
  return !formatOf(value.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
                       ? QByteArray::fromBase64(payload)
                       : QByteArray::fromPercentEncoding(payload))
              .isEmpty();
}

// Every url(...) in a text names a part of the document.
bool inlineUrls(QStringView text) {
  for (qsizetype at = text.indexOf(QLatin1String("url(")); at >= 0; at = text.indexOf(QLatin1String("url("), at + 4)) {
    QStringView rest = text.mid(at + 4).trimmed();
    if (rest.startsWith(QLatin1Char('"')) || rest.startsWith(QLatin1Char('\''))) rest = rest.mid(1);
    if (!rest.startsWith(QLatin1Char('#'))) return false;
  }
  return !text.contains(QLatin1String("@import"));
}

// An SVG document that reads no other file: no link, image, style sheet or external entity naming
// anything outside it. The renderer would open such a name, a FIFO or a device included.
bool standsAlone(const QByteArray& data) {
  QXmlStreamReader xml(data);
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
    case QXmlStreamReader::DTD:
      for (const QXmlStreamEntityDeclaration& e : xml.entityDeclarations())
        if (!e.systemId().isEmpty() || !e.publicId().isEmpty()) return false;
      break;
    case QXmlStreamReader::EntityReference: return false; // one that names no text of the document
    case QXmlStreamReader::StartElement:
      for (const QXmlStreamAttribute& a : xml.attributes())
        if ((a.name() == QLatin1String("href") && !inlineReference(a.value())) || !inlineUrls(a.value()))
          return false;
      break;
    case QXmlStreamReader::Characters:
      if (!inlineUrls(xml.text())) return false;
      break;
    default: break;
    }
  }
  return !xml.hasError();
}

// The one decoder of every picture, whatever brought it: the pixels are bounded before anything
// is allocated, and an SVG is read only as a document checked to stand alone, never guessed.
QImage decode(QIODevice* device, const QByteArray& format) {
  if (format == "bmp" && !wholeBitmap(device->peek(34), device->size())) return {};
  QImageReader::setAllocationLimit(PictureAllocationLimitMB);
  QImageReader reader(device, format);
  reader.setAutoDetectImageFormat(format.isEmpty());
  if (format.isEmpty() && reader.format().startsWith("svg")) return {};
  const QSize size = reader.size();
  if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(PictureAllocationLimitMB) << 20) return {};
  return reader.read();
}

QImage decode(QByteArray data, const QByteArray& format) {
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  return decode(&buffer, format);
}

// Picture bytes held whole (a file that is no common bitmap, a field, the clipboard): its type
// and, for a cursor, its hot spot. Error 481 for anything that is no whole picture.
Picture decodeHeld(QByteArray data) {
  if (data.size() > FileReadLimit) throw RuntimeError::invalidPicture();
  Picture pic;
  pic.type = Picture::Bitmap;
  quint16 iconType = 0;
  QPoint hot;
  if (const QByteArray format = formatOf(data); !format.isEmpty()) {
    pic.image = decode(data, format);
  } else if (iconHeader(data, &iconType, &hot)) {
    if (iconType == 2) {
      // Qt reads cursor files as icons once the type word says icon.
      data[2] = 1;
      pic.type = Picture::Cursor;
    } else {
      pic.type = Picture::Icon;
    }
    pic.image = decode(data, "ico");
    pic.hotSpot = iconType == 2 ? hot : QPoint(pic.image.width() / 2, pic.image.height() / 2);
  } else if (data.contains("<svg")) {
    pic.type = Picture::Metafile;
    if (!standsAlone(data)) throw RuntimeError::invalidPicture();
    pic.image = decode(data, "svg");
  } else {
    pic.image = decode(data, QByteArray());
  }
  if (pic.image.isNull()) throw RuntimeError::invalidPicture();
  return pic;
}

} // namespace

QImage decodeImage(const QByteArray& bytes) {
  try {
    return decodeHeld(bytes).image;
  } catch (const RuntimeError&) {
    return {};
  }
}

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

  const String path = drives::toWindows(local);
  Picture pic;
  if (const QByteArray format = formatOf(file.peek(4)); !format.isEmpty()) {
    // A bitmap of a common format is decoded as it is read, without the whole file held first.
    pic.type = Picture::Bitmap;
    pic.image = decode(&file, format);
    if (pic.image.isNull()) throw RuntimeError::invalidPicture();
  } else {
    pic = decodeHeld(file.read(FileReadLimit + 1));
  }
  pic.path = path;
  return pic;
}

} // namespace vb
