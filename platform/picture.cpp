#include "platform/picture.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/files.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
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

// Reads a picture's bytes in order, for the checks that walk its structure to its end. Any read
// past the end marks the walk failed.
class Walk {
public:
  explicit Walk(QIODevice* device) : m_device(device) {}
  bool ok() const { return m_ok; }
  int byte() {
    char c = 0;
    if (!m_device->getChar(&c)) m_ok = false;
    return m_ok ? uchar(c) : 0;
  }
  quint32 bigEndian(int bytes) {
    quint32 v = 0;
    while (bytes-- > 0) v = v << 8 | byte();
    return v;
  }
  quint32 littleEndian(int bytes) {
    quint32 v = 0;
    for (int shift = 0; shift < bytes * 8; shift += 8) v |= quint32(byte()) << shift;
    return v;
  }
  void skip(qint64 n) { seek(m_device->pos() + n); }
  void seek(qint64 at) {
    if (!m_ok || at < m_device->pos() || at > m_device->size() || !m_device->seek(at)) m_ok = false;
  }
  qint64 size() const { return m_device->size(); }

private:
  QIODevice* m_device;
  bool m_ok = true;
};

// Run-length rows end in the end-of-bitmap escape (0, 1): without it the data was cut short.
bool wholeRunLengths(Walk& in, bool fourBits) {
  while (in.ok()) {
    const int count = in.byte(), value = in.byte();
    if (count > 0) continue; // a run of one value
    if (value == 1) return in.ok();
    if (value == 2) in.skip(2); // a move
    if (value > 2) {            // literal pixels, padded to a word
      const int bytes = fourBits ? (value + 1) / 2 : value;
      in.skip((bytes + 1) / 2 * 2);
    }
  }
  return false;
}

// A bitmap holds every row its header counts, whichever header it has (the old 12-byte one or a
// 40-byte or longer one): one cut short is no picture (the reader would give missing rows blank).
bool wholeBitmap(Walk& in) {
  in.skip(10);
  const quint32 dataAt = in.littleEndian(4), headerSize = in.littleEndian(4);
  qint64 width = 0, height = 0;
  quint32 bits = 0, compression = 0;
  if (headerSize == 12) {
    width = in.littleEndian(2);
    height = in.littleEndian(2);
    in.skip(2);
    bits = in.littleEndian(2);
  } else if (headerSize >= 40) {
    width = qint32(in.littleEndian(4));
    height = qint32(in.littleEndian(4));
    in.skip(2);
    bits = in.littleEndian(2);
    compression = in.littleEndian(4);
  } else {
    return false;
  }
  if (!in.ok()) return false;
  if (compression == 1 || compression == 2) {
    in.seek(dataAt);
    return wholeRunLengths(in, compression == 2);
  }
  const qint64 rowBytes = (qAbs(width) * bits + 31) / 32 * 4, held = in.size() - qint64(dataAt);
  return held >= 0 && (rowBytes == 0 || qAbs(height) <= held / rowBytes); // no product to overflow
}

// A PNG is its chunks up to and with the end chunk.
bool wholePng(Walk& in) {
  in.skip(8);
  while (in.ok()) {
    const quint32 length = in.bigEndian(4), type = in.bigEndian(4);
    in.skip(qint64(length) + 4); // data and check sum
    if (type == 0x49454E44) return in.ok(); // "IEND"
  }
  return false;
}

// The sub-blocks of a GIF: sizes up to a zero one.
void skipGifBlocks(Walk& in) {
  for (int size = in.byte(); size > 0 && in.ok(); size = in.byte()) in.skip(size);
}

// A GIF is its frames and extensions up to the trailer byte.
bool wholeGif(Walk& in) {
  in.skip(10);
  const int flags = in.byte();
  in.skip(2);
  if (flags & 0x80) in.skip(3 << ((flags & 7) + 1)); // the global colour table
  while (in.ok()) {
    switch (in.byte()) {
    case 0x3B: return in.ok(); // the trailer
    case 0x21:                 // an extension
      in.skip(1);
      skipGifBlocks(in);
      break;
    case 0x2C: { // a frame
      in.skip(8);
      const int frameFlags = in.byte();
      if (frameFlags & 0x80) in.skip(3 << ((frameFlags & 7) + 1));
      in.skip(1); // the code size
      skipGifBlocks(in);
      break;
    }
    default: return false;
    }
  }
  return false;
}

// A JPEG is its segments up to the end-of-image marker; the coded data after a start-of-scan runs
// to the next marker that is neither a stuffed zero nor a restart.
bool wholeJpeg(Walk& in) {
  if (in.bigEndian(2) != 0xFFD8) return false;
  int marker = 0;
  while (in.ok()) {
    if (marker == 0) {
      if (in.byte() != 0xFF) return false;
      do marker = in.byte();
      while (marker == 0xFF && in.ok());
    }
    if (marker == 0xD9) return in.ok();
    const bool scan = marker == 0xDA;
    if (marker != 0x01 && (marker < 0xD0 || marker > 0xD7)) in.skip(qint64(in.bigEndian(2)) - 2);
    marker = 0;
    while (scan && marker == 0 && in.ok()) {
      if (in.byte() != 0xFF) continue;
      int next = in.byte();
      while (next == 0xFF && in.ok()) next = in.byte();
      if (next != 0 && (next < 0xD0 || next > 0xD7)) marker = next;
    }
  }
  return false;
}

// Whether the bytes of a common format hold the whole picture, not one cut short. The device is
// left at its start.
bool wholePicture(QIODevice* device, const QByteArray& format) {
  Walk in(device);
  bool whole = true;
  if (format == "bmp") whole = wholeBitmap(in);
  if (format == "png") whole = wholePng(in);
  if (format == "gif") whole = wholeGif(in);
  if (format == "jpeg") whole = wholeJpeg(in);
  return device->seek(0) && whole;
}

QImage decode(QByteArray data, const QByteArray& format);

// The data of a "data:" address: after the first comma, in base64 where the address says so.
// Empty when it is no such address or its base64 does not decode whole.
QByteArray dataOfAddress(QStringView address) {
  if (!address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) return {};
  const qsizetype comma = address.indexOf(QLatin1Char(','));
  if (comma < 0) return {};
  QByteArray payload = address.mid(comma + 1).toLatin1();
  if (!address.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
    return QByteArray::fromPercentEncoding(payload);
  // Editors wrap long base64 lines; any other character outside base64 refuses it.
  payload.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
  auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
  return decoded ? *decoded : QByteArray();
}

// An embedded bitmap as a PNG of our own, decoded by the one decoder whatever its address says;
// empty when it is no whole picture of a common format (an SVG inside is never read).
QString embeddedPng(QStringView address) {
  const QByteArray bytes = dataOfAddress(address);
  const QByteArray format = formatOf(bytes);
  const QImage image = format.isEmpty() ? QImage() : decode(bytes, format);
  QByteArray png;
  QBuffer buffer(&png);
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Every url(...) in a text names a part of the document ("#id"), and it imports no style sheet.
bool inlineUrls(QStringView text) {
  for (qsizetype at = text.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(QLatin1String("url("), at + 4, Qt::CaseInsensitive)) {
    QStringView rest = text.mid(at + 4).trimmed();
    if (rest.startsWith(QLatin1Char('"')) || rest.startsWith(QLatin1Char('\''))) rest = rest.mid(1);
    if (!rest.startsWith(QLatin1Char('#'))) return false;
  }
  return !text.contains(QLatin1String("@import"), Qt::CaseInsensitive);
}

// What an SVG picture may hold: drawing elements, and their geometry and paint.
bool drawingElement(QStringView name) {
  static const QSet<QString> names{"svg", "g", "defs", "use", "path", "rect", "circle", "ellipse", "line",
                                   "polyline", "polygon", "text", "tspan", "tbreak", "textArea", "image",
                                   "linearGradient", "radialGradient", "stop", "solidColor", "title", "desc"};
  return names.contains(name.toString());
}

bool drawingAttribute(QStringView name) {
  static const QSet<QString> names{
      "id", "x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "fx", "fy", "x1", "y1", "x2", "y2", "d",
      "points", "transform", "viewBox", "preserveAspectRatio", "version", "baseProfile", "offset",
      "gradientUnits", "gradientTransform", "spreadMethod", "fill", "fill-opacity", "fill-rule", "stroke",
      "stroke-width", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "stroke-dasharray",
      "stroke-dashoffset", "stroke-opacity", "opacity", "color", "stop-color", "stop-opacity", "solid-color",
      "solid-opacity", "font-family", "font-size", "font-style", "font-weight", "font-variant", "text-anchor",
      "visibility", "display", "vector-effect", "viewport-fill", "viewport-fill-opacity"};
  return names.contains(name.toString());
}

// An SVG document written again from what it may hold, for the renderer to see nothing else:
// drawing elements with their drawing attributes (a style attribute's declarations among them),
// references only inside the document, every embedded bitmap decoded and embedded again as a PNG.
// No declaration, processing instruction, style sheet or other element is carried over. Empty
// when the document names anything outside itself (a file, a style sheet, an entity) or is no
// well-formed document; the reader resolves and loads nothing itself.
QByteArray rewrittenSvg(const QByteArray& data) {
  static const QString svgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
  QXmlStreamReader xml(data);
  QByteArray out;
  QXmlStreamWriter writer(&out);
  writer.writeStartDocument();
  bool rootWritten = false;
  int skippedDepth = 0; // inside an element not carried over: its whole content goes with it
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
    case QXmlStreamReader::DTD:
      if (!xml.entityDeclarations().isEmpty() || !xml.notationDeclarations().isEmpty()) return {};
      break;
    case QXmlStreamReader::EntityReference: return {}; // one the document does not define
    case QXmlStreamReader::ProcessingInstruction:
      if (xml.processingInstructionTarget().compare(QLatin1String("xml-stylesheet"), Qt::CaseInsensitive) == 0)
        return {};
      break;
    case QXmlStreamReader::StartElement: {
      QList<std::pair<QString, QString>> kept;
      const auto keep = [&](const QString& name, const QString& value) {
        kept.removeIf([&](const auto& a) { return a.first == name; });
        kept.append({name, value});
      };
      QString style;
      for (const QXmlStreamAttribute& a : xml.attributes()) {
        const QString value = a.value().toString();
        if (!inlineUrls(value)) return {};
        if (a.name().compare(QLatin1String("href"), Qt::CaseInsensitive) == 0) {
          if (value.trimmed().startsWith(QLatin1Char('#'))) {
            keep(QStringLiteral("xlink:href"), value.trimmed());
            continue;
          }
          const QString png = embeddedPng(value.trimmed());
          if (png.isEmpty()) return {};
          keep(QStringLiteral("xlink:href"), png);
        } else if (a.namespaceUri().isEmpty() && a.name() == QLatin1String("style")) {
          style = value;
        } else if (a.namespaceUri().isEmpty() && drawingAttribute(a.name())) {
          keep(a.name().toString(), value);
        }
      }
      // The style attribute's declarations weigh over the attributes of the same name.
      for (const QString& declaration : style.split(QLatin1Char(';'))) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        const QString name = declaration.left(colon).trimmed();
        if (colon > 0 && drawingAttribute(name)) keep(name, declaration.mid(colon + 1).trimmed());
      }
      const bool drawing = (xml.namespaceUri() == svgNamespace || xml.namespaceUri().isEmpty()) &&
                           drawingElement(xml.name());
      if (skippedDepth > 0 || !drawing) {
        ++skippedDepth;
        break;
      }
      writer.writeStartElement(xml.name().toString());
      if (!rootWritten) {
        rootWritten = true;
        writer.writeDefaultNamespace(svgNamespace);
        writer.writeNamespace(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("xlink"));
      }
      for (const auto& [name, value] : kept) writer.writeAttribute(name, value);
      break;
    }
    case QXmlStreamReader::EndElement:
      if (skippedDepth > 0)
        --skippedDepth;
      else
        writer.writeEndElement();
      break;
    case QXmlStreamReader::Characters:
      if (!inlineUrls(xml.text())) return {};
      if (skippedDepth == 0) writer.writeCharacters(xml.text().toString());
      break;
    default: break;
    }
  }
  writer.writeEndDocument();
  return xml.hasError() ? QByteArray() : out;
}

// The one decoder of every picture, whatever brought it: a picture of a common format is decoded
// only when whole, and the pixels are bounded before anything is allocated.
QImage decode(QIODevice* device, const QByteArray& format) {
  if (!wholePicture(device, format)) return {};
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
    // Only the document written again is rendered, never the bytes as they came.
    const QByteArray document = rewrittenSvg(data);
    if (document.isEmpty()) throw RuntimeError::invalidPicture();
    pic.image = decode(document, "svg");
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
