#include "platform/picture.h"
#include "platform/errors.h"
#include "platform/files.h"
#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>
#include <csetjmp>
#include <cstdio> // before libjpeg's headers
#include <jpeglib.h>
#include <jerror.h>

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

// Real pictures hold tens of segments or chunks (a PNG of 32 MB written in 8 KB data chunks holds
// 4,096) and animations some hundreds of frames, their data in sub-blocks of 255 bytes (130,000
// in a GIF of 32 MB). The readers' work grows with these numbers, not only with the bytes, so
// each is bounded far above any real picture.
constexpr int PartLimit = 8192;        // JPEG segments, PNG chunks, GIF frames and extensions
constexpr int SubBlockLimit = 1 << 20; // GIF sub-blocks

// A JPEG decoder passes over the whole frame once for every scan. libjpeg writes ten scans and
// optimisers some dozens; a frame of the largest size may take 64.
constexpr qint64 ScanPixelLimit = 64 * PicturePixelLimit;

// Walks a picture's bytes in order, for the checks that go through its structure to its end. Any
// read past the end, or a part past its bound, marks the walk failed.
class Walk {
public:
  explicit Walk(const QByteArray& data) : m_data(data) {}
  bool ok() const { return m_ok; }
  qint64 at() const { return m_at; }
  int byte() {
    if (m_at >= m_data.size()) m_ok = false;
    return m_ok ? uchar(m_data[m_at++]) : 0;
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
  void skip(qint64 n) { seek(m_at + n); }
  void seek(qint64 to) {
    if (!m_ok || to < m_at || to > m_data.size()) m_ok = false;
    else m_at = to;
  }
  qint64 size() const { return m_data.size(); }
  // One more part of a kind the picture may hold at most limit of.
  void count(int& parts, int limit) {
    if (++parts > limit) m_ok = false;
  }

private:
  const QByteArray& m_data;
  qint64 m_at = 0;
  bool m_ok = true;
};

// Run-length rows end in the end-of-bitmap escape (0, 1), reached once the runs, row ends and
// moves have come to the last pixel: ending before, or without it, the data was cut short.
bool wholeRunLengths(Walk& in, bool fourBits, qint64 width, qint64 height) {
  qint64 x = 0, y = 0;
  while (in.ok()) {
    const int count = in.byte(), value = in.byte();
    if (count > 0) { // a run of one value
      x = qMin(x + count, width);
    } else if (value == 0) { // the end of a row
      x = 0;
      ++y;
    } else if (value == 1) {
      return in.ok() && y * width + x >= width * height;
    } else if (value == 2) { // a move
      x = qMin(x + in.byte(), width);
      y += in.byte();
    } else { // literal pixels, padded to a word
      x = qMin(x + value, width);
      const int bytes = fourBits ? (value + 1) / 2 : value;
      in.skip((bytes + 1) / 2 * 2);
    }
  }
  return false;
}

// What the reader is given beyond a whole bitmap's bytes, for it to read the picture they hold:
// black entries for a colour table shorter than its bits allow, put before the pixels, and the
// padding its last row lacks, after them.
struct BitmapFill {
  qint64 colours = 0;
  qint64 padding = 0;
};

// A bitmap holds every row its header counts, whichever header it has (the old 12-byte one or a
// 40-byte or longer one): one cut short is no picture (the reader would give missing rows blank).
// Only the padding after its last pixel may be missing. Its pixels begin after its headers,
// masks and the colour table its header declares: where its offset points inside them (never
// inside its headers), they are read right after them, as other readers read them. A table whose
// size is not declared (the old header, or a count of 0) may end before the largest its bits
// allow.
bool wholeBitmap(Walk& in, BitmapFill& fill) {
  in.skip(10);
  const quint32 dataAt = in.littleEndian(4), headerSize = in.littleEndian(4);
  qint64 width = 0, height = 0;
  quint32 bits = 0, compression = 0, colours = 0;
  if (headerSize == 12) {
    width = in.littleEndian(2);
    height = in.littleEndian(2);
    in.skip(2);
    bits = in.littleEndian(2);
  } else if (headerSize >= 40) {
    width = qAbs(qint64(qint32(in.littleEndian(4))));
    height = qAbs(qint64(qint32(in.littleEndian(4))));
    in.skip(2);
    bits = in.littleEndian(2);
    compression = in.littleEndian(4);
    in.skip(12);
    colours = in.littleEndian(4);
  } else {
    return false;
  }
  qint64 tableEnd = 14 + qint64(headerSize);
  if (bits <= 8 && colours > 0) tableEnd += qint64(colours) * 4;
  else if (headerSize == 40 && (compression == 3 || compression == 6)) tableEnd += compression == 3 ? 12 : 16;
  if (!in.ok() || dataAt < 14 + qint64(headerSize)) return false;
  const qint64 pixelsAt = qMax<qint64>(dataAt, tableEnd);
  if (bits <= 8 && colours == 0)
    fill.colours = qMax<qint64>(0, tableEnd + (qint64(1) << bits) * (headerSize == 12 ? 3 : 4) - dataAt);
  if (compression == 1 || compression == 2) {
    in.seek(pixelsAt);
    return wholeRunLengths(in, compression == 2, width, height);
  }
  const qint64 rowBytes = (width * bits + 31) / 32 * 4, lastRow = (width * bits + 7) / 8,
               held = in.size() - pixelsAt;
  if (rowBytes == 0 || height == 0) return held >= 0;
  if (held < lastRow || height - 1 > (held - lastRow) / rowBytes) return false; // no product to overflow
  fill.padding = qMax<qint64>(0, height * rowBytes - held);
  return true;
}

// A PNG is its chunks up to and with the end chunk.
bool wholePng(Walk& in) {
  in.skip(8);
  for (int chunks = 0; in.ok();) {
    in.count(chunks, PartLimit);
    const quint32 length = in.bigEndian(4), type = in.bigEndian(4);
    in.skip(qint64(length) + 4); // data and check sum
    if (type == 0x49454E44) return in.ok(); // "IEND"
  }
  return false;
}

// The sub-blocks of a GIF: sizes up to a zero one.
void skipGifBlocks(Walk& in, int& subBlocks) {
  for (int size = in.byte(); size > 0 && in.ok(); size = in.byte()) {
    in.count(subBlocks, SubBlockLimit);
    in.skip(size);
  }
}

// A GIF frame's image data: LZW codes in sub-blocks. Whether they give the frame's pixels before
// their end code (or a code the table cannot hold yet): the pixels are counted, never made.
bool wholeGifImage(Walk& in, qint64 pixels, int& subBlocks) {
  const int rootBits = in.byte();
  if (rootBits < 2 || rootBits > 11) return false; // codes of at most 12 bits
  const int clear = 1 << rootBits, end = clear + 1;
  quint16 lengths[4096]; // of the string each code stands for
  int next = end + 1, bits = rootBits + 1, previous = 0; // previous: the last string's length, 0 after a clear
  quint32 held = 0;
  int heldBits = 0;
  qint64 counted = 0;
  bool ended = false;
  for (int size = in.byte(); size > 0 && in.ok(); size = in.byte()) {
    in.count(subBlocks, SubBlockLimit);
    for (int i = 0; i < size && in.ok(); ++i) {
      const int byte = in.byte();
      if (ended) continue; // the rest is walked, not read
      held |= quint32(byte) << heldBits;
      for (heldBits += 8; !ended && heldBits >= bits;) {
        const int code = int(held & ((1u << bits) - 1));
        held >>= bits;
        heldBits -= bits;
        if (code == clear) {
          next = end + 1;
          bits = rootBits + 1;
          previous = 0;
          continue;
        }
        ended = code == end || code > next || (previous == 0 && code >= clear);
        if (ended) break;
        const int length = code < clear ? 1 : code < next ? lengths[code] : previous + 1;
        if (previous > 0 && next < 4096) {
          lengths[next++] = quint16(previous + 1);
          if (next == 1 << bits && bits < 12) ++bits;
        }
        counted += length;
        previous = length;
      }
    }
  }
  return in.ok() && counted >= pixels;
}

// A GIF is its frames and extensions up to the trailer byte, each frame of some pixels, its data
// whole.
bool wholeGif(Walk& in) {
  in.skip(10);
  const int flags = in.byte();
  in.skip(2);
  if (flags & 0x80) in.skip(3 << ((flags & 7) + 1)); // the global colour table
  int parts = 0, subBlocks = 0;
  while (in.ok()) {
    in.count(parts, PartLimit);
    switch (in.byte()) {
    case 0x3B: return in.ok(); // the trailer
    case 0x21:                 // an extension
      in.skip(1);
      skipGifBlocks(in, subBlocks);
      break;
    case 0x2C: { // a frame
      in.skip(4);
      const qint64 width = in.littleEndian(2), height = in.littleEndian(2);
      if (width == 0 || height == 0) return false; // no pixels, drawn as a blank screen
      const int frameFlags = in.byte();
      if (frameFlags & 0x80) in.skip(3 << ((frameFlags & 7) + 1));
      if (!wholeGifImage(in, width * height, subBlocks)) return false;
      break;
    }
    default: return false;
    }
  }
  return false;
}

// A JPEG is its segments up to the end-of-image marker. The coded data after a start-of-scan runs
// to the next marker that is neither a stuffed zero nor a restart. Its scans give every
// component: in a progressive one, every coefficient of each down to its last bit. Its scans pass
// over at most ScanPixelLimit pixels.
bool wholeJpeg(Walk& in) {
  if (in.bigEndian(2) != 0xFFD8) return false;
  struct Component {
    int id;
    quint64 finished; // the coefficients a scan gave to their last bit
  };
  QVarLengthArray<Component, 4> components;
  bool progressive = false, scanned = false;
  qint64 framePixels = 0, scanPixels = 0;
  int marker = 0, segments = 0;
  while (in.ok()) {
    // Before the first scan, bytes up to the next marker (a stuffed zero among them) are passed
    // over as libjpeg passes over them; after it, every segment follows the one before.
    while (marker == 0 && in.ok()) {
      int c = in.byte();
      if (c != 0xFF && scanned) return false;
      while (c != 0xFF && in.ok()) c = in.byte();
      do marker = in.byte();
      while (marker == 0xFF && in.ok());
      if (marker == 0 && scanned) return false;
    }
    if (marker == 0xD9)
      return in.ok() && !components.isEmpty() &&
             std::all_of(components.begin(), components.end(), [](const Component& c) { return c.finished == ~0ull; });
    in.count(segments, PartLimit);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    const bool scan = marker == 0xDA;
    if (marker != 0x01 && (marker < 0xD0 || marker > 0xD7)) {
      const qint64 length = in.bigEndian(2), segmentEnd = in.at() - 2 + length;
      if (frame) {
        progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        in.skip(1);
        framePixels = qint64(in.bigEndian(2)) * in.bigEndian(2);
        components.clear();
        for (int n = in.byte(); n > 0 && in.ok(); --n) {
          components.append({in.byte(), 0});
          in.skip(2);
        }
      }
      if (scan) {
        scanned = true;
        const int n = in.byte();
        if (n < 1 || n > 4 || (scanPixels += framePixels) > ScanPixelLimit) return false;
        int ids[4];
        for (int i = 0; i < n; ++i) {
          ids[i] = in.byte();
          in.skip(1);
        }
        const int first = in.byte(), last = qMin(in.byte(), 63), lastBit = in.byte() & 15;
        const quint64 given = !progressive ? ~0ull
                              : lastBit > 0 || first > last ? 0
                                  : (~0ull >> (63 - last)) & (~0ull << first);
        for (int i = 0; i < n; ++i)
          for (Component& c : components)
            if (c.id == ids[i]) c.finished |= given;
      }
      in.seek(segmentEnd);
    }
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

bool hexDigit(char16_t c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

// A line of an X bitmap as its reader takes one: up to and with its line end, at most 299
// characters.
QByteArrayView xbmLine(const QByteArray& data, qsizetype& at) {
  QByteArrayView line = QByteArrayView(data).sliced(at, qMin<qsizetype>(data.size() - at, 299));
  if (const qsizetype end = line.indexOf('\n'); end >= 0) line = line.first(end + 1);
  at += line.size();
  return line;
}

// An X bitmap gives every byte of its rows, found as its reader finds them: after the header's
// lines (those up to the width's "#define", and the height's after it), each a "0x" and two hex
// digits inside one line as the reader takes it, where a NUL ends the search and a "0x" too near
// the line's end is passed over. The reader leaves the bytes it does not find blank.
bool wholeXbm(const QByteArray& data, QSize size) {
  qsizetype at = 0;
  while (at < data.size() && !xbmLine(data, at).startsWith('#')) // up to the width's line
    ;
  xbmLine(data, at); // the height's
  qint64 bytes = qint64(size.height()) * ((size.width() + 7) / 8);
  while (bytes > 0 && at < data.size()) {
    const QByteArrayView line = xbmLine(data, at);
    const QByteArrayView searched = line.first(line.indexOf('\0') < 0 ? line.size() : line.indexOf('\0'));
    for (qsizetype p = searched.indexOf("0x"); p >= 0 && p < line.size() - 3 && bytes > 0;
         p = searched.indexOf("0x", p + 2)) {
      if (!hexDigit(line[p + 2]) || !hexDigit(line[p + 3])) return false;
      --bytes;
    }
  }
  return bytes == 0;
}

// Whether the bytes of a picture hold the whole picture, not one cut short. Bytes of no format
// named are walked as the format the reader finds in them. `fill`: what a bitmap's reader is
// given beyond its bytes.
bool wholePicture(const QByteArray& data, const QByteArray& format, BitmapFill& fill) {
  Walk in(data);
  if (format == "bmp") return wholeBitmap(in, fill);
  if (format == "png") return wholePng(in);
  if (format == "gif") return wholeGif(in);
  if (format == "jpeg") return wholeJpeg(in);
  if (format.isEmpty()) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.format() == "xbm") return wholeXbm(data, reader.size());
  }
  return true;
}

// The characters and spans an SVG lays out as text: a drawing's labels hold some hundreds, a page
// of text some thousands; the renderer's work grows with each.
constexpr qint64 SvgTextLimit = 65536;

QImage decode(const QByteArray& data, const QByteArray& format, qint64& pixels);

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

// The bitmaps an SVG document embeds, each decoded once by the one decoder whatever its address
// says and embedded again as a PNG of our own.
class EmbeddedImages {
public:
  explicit EmbeddedImages(qint64& pixels) : m_pixels(pixels) {}
  // The address of the PNG standing for a bitmap's address; empty when it is no whole picture of
  // a common format (an SVG inside is never read) or past the document's pixels. The renderer
  // decodes every image element again, so each takes its pixels from the bound.
  QString png(QStringView address) {
    const QByteArray bytes = dataOfAddress(address);
    auto found = m_done.constFind(bytes);
    if (found == m_done.cend()) {
      const QByteArray format = pictureFormatOf(bytes);
      qint64 room = m_pixels;
      const QImage image = format.isEmpty() ? QImage() : decode(bytes, format, room);
      QByteArray png;
      QBuffer buffer(&png);
      Done done{image.size(), {}};
      if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"))
        done.address = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
      found = m_done.insert(bytes, done);
    }
    m_pixels -= qint64(found->size.width()) * found->size.height();
    return m_pixels < 0 ? QString() : found->address;
  }

private:
  struct Done {
    QSize size;
    QString address;
  };
  qint64& m_pixels;
  QHash<QByteArray, Done> m_done;
};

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

// A style sheet's text with its escapes written out, as the renderer reads them: a backslash and
// up to six hex digits (and one space after them) stand for that character, a backslash and any
// other character for that character.
QString cssUnescaped(QStringView css) {
  QString plain;
  for (qsizetype i = 0; i < css.size(); ++i) {
    if (css[i] != QLatin1Char('\\') || i + 1 == css.size()) {
      plain += css[i];
      continue;
    }
    qsizetype digits = 0;
    while (digits < 6 && i + 1 + digits < css.size() && hexDigit(css[i + 1 + digits].unicode())) ++digits;
    if (digits == 0) {
      plain += css[++i];
      continue;
    }
    const char32_t code = css.mid(i + 1, digits).toUInt(nullptr, 16);
    plain += QString::fromUcs4(&code, 1);
    i += digits;
    if (i + 1 < css.size() && css[i + 1].isSpace()) ++i;
  }
  return plain;
}

// What an SVG picture may hold: drawing elements and style sheets, and their geometry and paint.
bool drawingElement(QStringView name) {
  static const QSet<QString> names{"svg", "g", "defs", "use", "path", "rect", "circle", "ellipse", "line",
                                   "polyline", "polygon", "text", "tspan", "tbreak", "textArea", "image",
                                   "linearGradient", "radialGradient", "stop", "solidColor", "title", "desc", "style"};
  return names.contains(name.toString());
}

bool drawingAttribute(QStringView name) {
  static const QSet<QString> names{
      "id", "class", "type", "x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "fx", "fy", "x1", "y1", "x2",
      "y2", "d", "points", "transform", "viewBox", "preserveAspectRatio", "version", "baseProfile", "offset",
      "gradientUnits", "gradientTransform", "spreadMethod", "fill", "fill-opacity", "fill-rule", "stroke",
      "stroke-width", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "stroke-dasharray",
      "stroke-dashoffset", "stroke-opacity", "opacity", "color", "stop-color", "stop-opacity", "solid-color",
      "solid-opacity", "font-family", "font-size", "font-style", "font-weight", "font-variant", "text-anchor",
      "visibility", "display", "vector-effect", "viewport-fill", "viewport-fill-opacity"};
  return names.contains(name.toString());
}

// An SVG document written again from what it may hold, for the renderer to see nothing else:
// drawing elements with their drawing attributes (a style attribute's declarations among them)
// and classes, style sheets that name nothing outside the document, references only inside the
// document, every embedded bitmap decoded and embedded again as a PNG. No declaration, processing
// instruction or other element is carried over. Empty when the document names anything outside
// itself (a file, a style sheet, an entity; an image whose address is no bitmap in the document),
// is no well-formed document, or its images or text pass their bounds; the reader resolves and
// loads nothing itself.
QByteArray rewrittenSvg(const QByteArray& data, qint64& pixels) {
  static const QString svgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
  QXmlStreamReader xml(data);
  QByteArray out;
  QXmlStreamWriter writer(&out);
  writer.writeStartDocument();
  bool rootWritten = false;
  int skippedDepth = 0; // inside an element not carried over: its whole content goes with it
  EmbeddedImages images(pixels);
  qint64 text = 0;   // characters and spans laid out
  int textDepth = 0; // inside a text element written out
  bool inSheet = false; // inside a style element written out, whose text is checked whole at its end
  QString sheet;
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
      const bool written = skippedDepth == 0 && !inSheet && drawingElement(xml.name()) &&
                           (xml.namespaceUri() == svgNamespace || xml.namespaceUri().isEmpty());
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
          // The renderer takes an image's address that is no "data:" one for a file's name;
          // other elements refer to parts of the document. Data in what is left out is not read.
          const QString address = value.trimmed();
          if (written && xml.name() == QLatin1String("image")) {
            const QString png = images.png(address);
            if (png.isEmpty()) return {};
            keep(QStringLiteral("xlink:href"), png);
          } else if (address.startsWith(QLatin1Char('#'))) {
            keep(QStringLiteral("xlink:href"), address);
          } else if (written || !address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
            return {};
          }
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
      if (!written) {
        ++skippedDepth;
        break;
      }
      if (textDepth > 0 || xml.name() == QLatin1String("text") || xml.name() == QLatin1String("textArea")) {
        ++textDepth;
        if (++text > SvgTextLimit) return {};
      }
      writer.writeStartElement(xml.name().toString());
      if (!rootWritten) {
        rootWritten = true;
        writer.writeDefaultNamespace(svgNamespace);
        writer.writeNamespace(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("xlink"));
      }
      for (const auto& [name, value] : kept) writer.writeAttribute(name, value);
      inSheet = xml.name() == QLatin1String("style");
      break;
    }
    case QXmlStreamReader::EndElement:
      if (skippedDepth > 0) {
        --skippedDepth;
        break;
      }
      if (inSheet) { // its text as the renderer reads it: in one piece, escapes written out
        if (!inlineUrls(cssUnescaped(sheet))) return {};
        writer.writeCharacters(sheet);
        sheet.clear();
        inSheet = false;
      }
      if (textDepth > 0) --textDepth;
      writer.writeEndElement();
      break;
    case QXmlStreamReader::Characters:
      if (!inlineUrls(xml.text())) return {};
      if (skippedDepth > 0) break;
      if (inSheet) {
        sheet += xml.text();
        break;
      }
      if (textDepth > 0 && (text += xml.text().size()) > SvgTextLimit) return {};
      writer.writeCharacters(xml.text().toString());
      break;
    default: break;
    }
  }
  writer.writeEndDocument();
  return xml.hasError() ? QByteArray() : out;
}

// libjpeg reads on past every fault in a JPEG with a warning, whose code it hands us one by one.
// What loses no pixel is taken: an unknown JFIF revision, a sequential scan's odd spectral end,
// an unknown Adobe transform or a bad ICC marker, bytes passed over before the first scan (its
// headers) or right before the end marker (after the last pixel). Any other warning (a scan's
// data running out, a marker where data is due, bad codes, a progression that does not add up,
// bytes between scans) ends the reading as an error does: the picture is no picture.
struct JpegErrors : jpeg_error_mgr {
  jmp_buf back;
};

extern "C" void jpegFailed(j_common_ptr info) {
  longjmp(static_cast<JpegErrors*>(info->err)->back, 1);
}

extern "C" void jpegMessage(j_common_ptr info, int level) {
  if (level >= 0) return; // a trace
  const jpeg_error_mgr& message = *info->err;
  switch (message.msg_code) {
  case JWRN_JFIF_MAJOR:
  case JWRN_NOT_SEQUENTIAL:
  case JWRN_ADOBE_XFORM:
  case JWRN_BOGUS_ICC: return;
  case JWRN_EXTRANEOUS_DATA:
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number == 0 || message.msg_parm.i[1] == JPEG_EOI)
      return;
    break;
  default: break;
  }
  jpegFailed(info);
}

// Reads the JPEG into the image as Qt's reader did: 32-bit RGB, or 8-bit grey for one component,
// CMYK (Adobe's inverted) multiplied out; density from the JFIF header; EXIF orientation not
// applied. Its pixels are taken from the bound once its header is read. Nothing here may need
// destroying when libjpeg jumps back out.
bool readJpeg(jpeg_decompress_struct& info, JpegErrors& errors, const QByteArray& data, qint64& pixels,
              QImage& image) {
  if (setjmp(errors.back)) return false;
  jpeg_mem_src(&info, reinterpret_cast<const uchar*>(data.constData()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  QImage::Format format = QImage::Format_RGB32;
  if (info.out_color_space == JCS_GRAYSCALE) format = QImage::Format_Grayscale8;
  else if (info.out_color_space == JCS_RGB) // straight into the image's 32-bit words
    info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
  else if (info.out_color_space != JCS_CMYK) return false;
  if ((pixels -= qint64(info.image_width) * info.image_height) < 0) return false;
  image = QImage(int(info.image_width), int(info.image_height), format);
  if (image.isNull()) return false;
  const JSAMPARRAY cmyk = info.out_color_space != JCS_CMYK ? nullptr
                          : (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                      info.image_width * 4, 1);
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    uchar* line = image.scanLine(int(info.output_scanline));
    JSAMPROW row = cmyk ? cmyk[0] : line;
    jpeg_read_scanlines(&info, &row, 1);
    auto* out = reinterpret_cast<QRgb*>(line);
    for (const uchar* in = row; cmyk && in < row + info.output_width * 4; in += 4)
      *out++ = qRgb(in[3] * in[0] / 255, in[3] * in[1] / 255, in[3] * in[2] / 255);
  }
  jpeg_finish_decompress(&info);
  if (info.density_unit == 1 || info.density_unit == 2) { // dots an inch or a centimetre
    const auto perMetre = [&](double density) {
      return int(info.density_unit == 1 ? 100. * density / 2.54 : 100. * density);
    };
    image.setDotsPerMeterX(perMetre(info.X_density));
    image.setDotsPerMeterY(perMetre(info.Y_density));
  }
  return true;
}

QImage decodeJpeg(const QByteArray& data, qint64& pixels) {
  JpegErrors errors;
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&errors);
  errors.error_exit = jpegFailed;
  errors.emit_message = jpegMessage;
  jpeg_create_decompress(&info);
  QImage image;
  if (!readJpeg(info, errors, data, pixels, image)) image = QImage();
  jpeg_destroy_decompress(&info);
  return image;
}

// The bitmap with its colour table filled up with black entries to the largest its bits allow,
// its pixels moved after them: the reader reads that many entries before it seeks to the pixels,
// and would take their first bytes for colours and read the rest from the wrong place. Its last
// row padded whole: the reader reads rows whole.
QByteArray filledUp(QByteArray bitmap, const BitmapFill& fill) {
  if (fill.colours > 0) {
    const quint32 dataAt = qFromLittleEndian<quint32>(bitmap.constData() + 10);
    bitmap.insert(dataAt, QByteArray(fill.colours, '\0'));
    qToLittleEndian<quint32>(quint32(dataAt + fill.colours), bitmap.data() + 10);
  }
  return bitmap + QByteArray(fill.padding, '\0');
}

// The image a reader reads into, of the size and format it will read, its memory cleared: a
// reader leaves pixels the picture does not set (those a run-length bitmap moves over, ...) as the
// memory held, which would carry what an earlier picture left there. Null where the reader does
// not tell its format, or the image would pass the allocation limit (the reader refuses it).
QImage clearedImage(const QImageReader& reader, QSize size) {
  const QImage::Format format = reader.imageFormat();
  if (!size.isValid() || format == QImage::Format_Invalid ||
      qint64(size.width()) * size.height() * QImage::toPixelFormat(format).bitsPerPixel() / 8 >
          qint64(PictureAllocationLimitMB) << 20)
    return {};
  QImage image(size, format);
  if (!image.isNull()) std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
  return image;
}

// The one decoder of every picture, whatever brought it: a picture of a common format is decoded
// only when whole, and its pixels are taken from the bound before anything is allocated.
QImage decode(const QByteArray& data, const QByteArray& format, qint64& pixels) {
  BitmapFill fill;
  if (!wholePicture(data, format, fill)) return {};
  if (format == "jpeg") return decodeJpeg(data, pixels);
  QBuffer buffer;
  buffer.setData(fill.colours > 0 || fill.padding > 0 ? filledUp(data, fill) : data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader::setAllocationLimit(PictureAllocationLimitMB);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(format.isEmpty());
  if (format.isEmpty() && reader.format().startsWith("svg")) return {};
  const auto take = [&](QSize size) {
    pixels -= qint64(size.width()) * size.height();
    return pixels >= 0;
  };
  // A bitmap's reader gives a top-down bitmap's height negative, and reads its rows as any other's.
  QSize size = reader.size();
  if (size.height() < 0 && size.height() > std::numeric_limits<int>::min()) size.setHeight(-size.height());
  if (size.isValid() && !take(size)) return {};
  QImage image = clearedImage(reader, size);
  if (!reader.read(&image)) return {};
  return size.isValid() || take(image.size()) ? image : QImage();
}

// The indexed image's colour table filled up with black entries to every index its bits allow: a
// reader gives the table its file holds, whose pixels may use indices past it, and painting takes
// each pixel's colour from the table unchecked.
void fillColourTable(QImage& image) {
  const QImage::Format format = image.format();
  const int all = format == QImage::Format_Indexed8                                    ? 256
                  : format == QImage::Format_Mono || format == QImage::Format_MonoLSB ? 2
                                                                                       : 0;
  if (image.colorCount() >= all) return;
  QList<QRgb> colours = image.colorTable();
  colours.resize(all, qRgb(0, 0, 0));
  image.setColorTable(colours);
}

// Picture bytes held whole, whatever brought them (a file, a field, the clipboard): its type and,
// for a cursor, its hot spot. Error 481 for anything that is no whole picture.
Picture decodeHeld(QByteArray data) {
  if (data.size() > FileReadLimit) throw RuntimeError::invalidPicture();
  qint64 pixels = PicturePixelLimit;
  Picture pic;
  pic.type = Picture::Bitmap;
  quint16 iconType = 0;
  QPoint hot;
  if (const QByteArray format = pictureFormatOf(data); !format.isEmpty()) {
    pic.image = decode(data, format, pixels);
    // Whole as its walk found it, but of more pixels than the bound: too large, not invalid.
    if (pic.image.isNull() && pixels < 0) throw RuntimeError::outOfMemory();
  } else if (iconHeader(data, &iconType, &hot)) {
    if (iconType == 2) {
      // Qt reads cursor files as icons once the type word says icon.
      data[2] = 1;
      pic.type = Picture::Cursor;
    } else {
      pic.type = Picture::Icon;
    }
    pic.image = decode(data, "ico", pixels);
    pic.hotSpot = iconType == 2 ? hot : QPoint(pic.image.width() / 2, pic.image.height() / 2);
  } else if (data.contains("<svg")) {
    pic.type = Picture::Metafile;
    // Only the document written again is rendered, never the bytes as they came.
    const QByteArray document = rewrittenSvg(data, pixels);
    if (document.isEmpty()) throw RuntimeError::invalidPicture();
    pic.image = decode(document, "svg", pixels);
  } else {
    pic.image = decode(data, QByteArray(), pixels);
  }
  if (pic.image.isNull()) throw RuntimeError::invalidPicture();
  fillColourTable(pic.image);
  return pic;
}

} // namespace

QByteArray pictureFormatOf(const QByteArray& data) {
  if (data.startsWith("BM")) return "bmp";
  if (data.startsWith("\x89PNG")) return "png";
  if (data.startsWith("GIF8")) return "gif";
  if (data.startsWith("\xFF\xD8")) return "jpeg";
  return {};
}

Picture decodeHere(const QByteArray& bytes) {
  return decodeHeld(bytes);
}

} // namespace vb
