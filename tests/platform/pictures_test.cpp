// Real pictures load as they are: JPEGs whose warnings lose no pixel, bitmaps with short colour
// tables, camera photos, SVGs styled by class.
#include "platform/decoderprocess.h"
#include "platform/picture.h"
#include "tests/support/bitmap.h"
#include "tests/support/errorof.h"
#include "tests/support/jpeg.h"
#include "tests/support/png.h"
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio> // before libjpeg's headers
#include <gtest/gtest.h>
#include <jpeglib.h>

using namespace vb;

namespace {

void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QImage decodedHere(const QByteArray& bytes) {
  try {
    return decodeHere(bytes).image;
  } catch (const RuntimeError&) {
    return {};
  }
}

// What Qt's own reader makes of the bytes.
QImage qtReads(const QByteArray& bytes, const char* format) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return QImageReader(&buffer, format).read();
}

// A photo as a camera's: a gradient under noise, which compresses as real photos do.
QImage photo(QSize size, QImage::Format format = QImage::Format_RGB32) {
  QImage img(size, QImage::Format_RGB32);
  quint32 noise = 1;
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      noise = noise * 1103515245 + 12345;
      line[x] = qRgb(x * 255 / size.width() + int(noise >> 28), y * 255 / size.height(), int(noise >> 24));
    }
  }
  return img.convertToFormat(format);
}

// A JPEG written by libjpeg itself, for what Qt's writer does not make: CMYK (with Adobe's
// marker, plain or as YCCK), colours sampled in full (or 4:2:0, as cjpeg samples them),
// arithmetic coding; of the picture given, or of a photo; at a quality.
QByteArray libjpegOf(QSize size, J_COLOR_SPACE stored, bool arithmetic = false, bool progressive = false,
                     const QImage& picture = {}, int quality = 75, bool colours420 = false) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = JDIMENSION(size.width());
  info.image_height = JDIMENSION(size.height());
  const bool cmyk = stored == JCS_CMYK || stored == JCS_YCCK;
  info.input_components = cmyk ? 4 : 3;
  info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, stored);
  jpeg_set_quality(&info, quality, TRUE);
  if (!colours420) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
  info.arith_code = arithmetic;
  if (progressive) jpeg_simple_progression(&info);
  info.density_unit = 2; // dots a centimetre
  info.X_density = 47;
  info.Y_density = 59;
  jpeg_start_compress(&info, TRUE);
  QByteArray row(size.width() * info.input_components, '\0');
  const QImage img = picture.isNull() ? photo(size) : picture;
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < size.width(); ++x) {
      const QRgb p = img.pixel(x, int(info.next_scanline));
      uchar* at = reinterpret_cast<uchar*>(row.data()) + x * info.input_components;
      at[0] = uchar(qRed(p));
      at[1] = uchar(qGreen(p));
      at[2] = uchar(qBlue(p));
      if (cmyk) at[3] = uchar(255 - x % 64);
    }
    JSAMPROW line = reinterpret_cast<JSAMPROW>(row.data());
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
  free(out);
  return bytes;
}

// The JPEG with an Exif segment (APP1) after its JFIF one, of the given orientation.
QByteArray withExif(const QByteArray& jpeg, int orientation) {
  QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray::fromHex("49492a0008000000" "0100"
                                                                    "120103000100000000000000" "00000000");
  exif[24] = char(orientation);
  QByteArray segment = QByteArray::fromHex("ffe10000") + exif;
  qToBigEndian<quint16>(quint16(exif.size() + 2), segment.data() + 2);
  const qsizetype afterJfif = 4 + qFromBigEndian<quint16>(jpeg.constData() + 4);
  return jpeg.left(afterJfif) + segment + jpeg.mid(afterJfif);
}

// The bytes put before the first segment of the marker.
QByteArray withBytesBefore(QByteArray jpeg, uchar marker, const QByteArray& bytes) {
  return jpeg.insert(jpeg.indexOf(QByteArray(1, '\xFF') + char(marker)), bytes);
}

// The JPEG cut inside its first scan's data, its end marker put back.
QByteArray cutInItsScan(const QByteArray& jpeg) {
  const qsizetype scan = jpeg.indexOf("\xFF\xDA");
  return jpeg.left(scan + (jpeg.size() - scan) / 2) + "\xFF\xD9";
}

} // namespace

// A JPEG whose fault libjpeg warns of but which loses no pixel loads with the pixels of its twin
// without the fault: a JFIF header of an unknown revision, bytes between two header segments
// (before a quantisation table, before an Exif segment), a baseline scan whose spectral end is
// not 63. Cut in its scan, each is still no picture; so is one with bytes between its scans.
TEST(Pictures, AJpegWhoseWarningLosesNoPixelLoadsAsItsTwin) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/picture.jpg";
  const QByteArray clean = withExif(jpegOf(photo({120, 90}), false, 90), 1);
  const QByteArray progressive = withExif(jpegOf(photo({120, 90}), true, 90), 1);
  QByteArray revised = clean;
  revised[11] = 2;
  revised[12] = 1;
  QByteArray oddEnd = clean;
  const qsizetype scan = clean.indexOf("\xFF\xDA");
  oddEnd[scan + 5 + 2 * clean[scan + 4] + 1] = 0; // the scan's last coefficient
  const QByteArray shortApp = QByteArray::fromHex("0000001c02");
  const struct {
    const char* what;
    QByteArray twin, faulty;
  } cases[] = {
      {"an unknown JFIF revision (2.01)", clean, revised},
      {"bytes before a quantisation table", clean, withBytesBefore(clean, 0xDB, shortApp)},
      {"bytes before an Exif segment", clean, withBytesBefore(clean, 0xE1, shortApp)},
      {"a stuffed zero before a quantisation table", clean, withBytesBefore(clean, 0xDB, QByteArray::fromHex("ff00"))},
      {"a baseline scan ending at coefficient 0", clean, oddEnd},
      {"progressive, bytes before its Huffman tables", progressive, withBytesBefore(progressive, 0xC4, shortApp)},
  };
  for (const auto& c : cases) {
    const QImage expected = decodedHere(c.twin);
    ASSERT_FALSE(expected.isNull()) << c.what;
    EXPECT_EQ(decodedHere(c.faulty), expected) << c.what;
    EXPECT_EQ(decodeImage(c.faulty), expected) << c.what;
    put(file, c.faulty);
    Picture loaded;
    EXPECT_EQ(errorOf([&] { loaded = LoadPicture(file); }), 0) << c.what;
    EXPECT_EQ(loaded.image, expected) << c.what;
    EXPECT_EQ(errorOf([&] { decodeHere(cutInItsScan(c.faulty)); }), 481) << c.what << ", cut";
    EXPECT_TRUE(decodeImage(cutInItsScan(c.faulty)).isNull()) << c.what << ", cut";
  }
  // Bytes after a scan's data: data that no pixel took.
  QByteArray betweenScans = progressive;
  betweenScans.insert(progressive.indexOf("\xFF\xC4", progressive.indexOf("\xFF\xDA")), shortApp);
  EXPECT_EQ(errorOf([&] { decodeHere(betweenScans); }), 481);
  EXPECT_TRUE(decodeImage(betweenScans).isNull());
}

// JPEGs are decoded as Qt's reader decoded them: the same format, pixels and density, whatever
// their kind; an Exif orientation is not applied.
TEST(Pictures, AJpegIsDecodedAsQtsReaderDecodesIt) {
  const struct {
    const char* what;
    QByteArray jpeg;
  } cases[] = {
      {"baseline, colours sampled 4:2:0", jpegOf(photo({101, 77}), false, 90)},
      {"progressive", jpegOf(photo({101, 77}), true, 90)},
      {"grey", jpegOf(photo({64, 48}, QImage::Format_Grayscale8), false)},
      {"grey, progressive", jpegOf(photo({64, 48}, QImage::Format_Grayscale8), true)},
      {"quality 30", jpegOf(photo({64, 48}), false, 30)},
      {"colours sampled in full, density in dots a centimetre", libjpegOf({50, 40}, JCS_YCbCr)},
      {"CMYK", libjpegOf({50, 40}, JCS_CMYK)},
      {"YCCK", libjpegOf({50, 40}, JCS_YCCK)},
      {"turned by its Exif orientation", withExif(jpegOf(photo({40, 20}), false), 6)},
  };
  for (const auto& c : cases) {
    const QImage expected = qtReads(c.jpeg, "jpeg"), decoded = decodedHere(c.jpeg);
    ASSERT_FALSE(expected.isNull()) << c.what;
    EXPECT_EQ(decoded.format(), expected.format()) << c.what;
    EXPECT_EQ(decoded, expected) << c.what;
    EXPECT_EQ(decoded.dotsPerMeterX(), expected.dotsPerMeterX()) << c.what;
    EXPECT_EQ(decoded.dotsPerMeterY(), expected.dotsPerMeterY()) << c.what;
  }
}

namespace {

// An 8-bit bitmap of 16 x 16 pixels whose colour table holds `colours` entries, its pixels right
// after it: the old 12-byte header (entries of 3 bytes) or a 40-byte one (of 4), which gives
// `declared` as its count of colours (0: as many as 8 bits allow). Pixel (x, y) is colour
// (x + 16 y) % colours, colour i being (3i, 255 - i, i).
QByteArray paletteBitmap(int headerSize, int colours, int declared = 0) {
  const int entry = headerSize == 12 ? 3 : 4;
  QByteArray header(headerSize, '\0');
  auto* h = reinterpret_cast<uchar*>(header.data());
  qToLittleEndian<quint32>(headerSize, h);
  if (headerSize == 12) {
    qToLittleEndian<quint16>(16, h + 4);
    qToLittleEndian<quint16>(16, h + 6);
    qToLittleEndian<quint16>(1, h + 8);
    qToLittleEndian<quint16>(8, h + 10);
  } else {
    qToLittleEndian<qint32>(16, h + 4);
    qToLittleEndian<qint32>(16, h + 8);
    qToLittleEndian<quint16>(1, h + 12);
    qToLittleEndian<quint16>(8, h + 14);
    qToLittleEndian<quint32>(declared, h + 32);
  }
  QByteArray table(colours * entry, '\0');
  for (int i = 0; i < colours; ++i) {
    table[i * entry] = char(i);
    table[i * entry + 1] = char(255 - i);
    table[i * entry + 2] = char(3 * i);
  }
  QByteArray rows(16 * 16, '\0');
  for (int y = 0; y < 16; ++y) // bottom up
    for (int x = 0; x < 16; ++x) rows[(15 - y) * 16 + x] = char((x + 16 * y) % colours);
  QByteArray file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  qToLittleEndian<quint32>(quint32(14 + headerSize + table.size() + rows.size()), file.data() + 2);
  qToLittleEndian<quint32>(quint32(14 + headerSize + table.size()), file.data() + 10);
  return file + header + table + rows;
}

// The image painted on a canvas of 32-bit RGB, as a control paints it.
QImage painted(const QImage& image) {
  QImage canvas(image.size(), QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter(&canvas).drawImage(0, 0, image);
  return canvas;
}

} // namespace

// A bitmap whose header does not declare its number of colours may give fewer than its bits
// allow: one that holds every row loads and is drawn in its colours. One whose pixels use
// indices past the colours its header declares draws those black. One whose header declares
// more colours than it holds has its pixels read after the table it declares, and lacks pixel
// bytes there: still no picture.
TEST(Pictures, ABitmapWithAShortColourTableLoadsWhole) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/picture.bmp";
  const struct {
    const char* what;
    QByteArray bitmap;
    int colours; // the indices its pixels use
    int declared; // those of them it gives a colour
  } cases[] = {
      {"old header, 252 colours", paletteBitmap(12, 252), 252, 252},
      {"40-byte header, 252 colours, none declared", paletteBitmap(40, 252), 252, 252},
      {"40-byte header, 256 colours", paletteBitmap(40, 256), 256, 256},
      {"40-byte header, 16 colours declared, pixels of 256", paletteBitmap(40, 256, 16), 256, 16},
  };
  for (const auto& c : cases) {
    QImage expected(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const int i = (x + 16 * y) % c.colours;
        expected.setPixel(x, y, i < c.declared ? qRgb(3 * i % 256, 255 - i, i) : qRgb(0, 0, 0));
      }
    EXPECT_EQ(painted(decodedHere(c.bitmap)), expected) << c.what;
    put(file, c.bitmap);
    Picture loaded;
    EXPECT_EQ(errorOf([&] { loaded = LoadPicture(file); }), 0) << c.what;
    EXPECT_EQ(painted(loaded.image), expected) << c.what;
  }
  EXPECT_EQ(errorOf([&] { decodeHere(paletteBitmap(40, 252, 256)); }), 481);
  put(file, paletteBitmap(40, 252, 256));
  EXPECT_EQ(errorOf([&] { LoadPicture(file); }), 481);
}

namespace {

// The JPEG's frame made to declare another size.
QByteArray declaringSize(QByteArray jpeg, QSize size) {
  const qsizetype frame = jpeg.indexOf("\xFF\xC0");
  qToBigEndian<quint16>(quint16(size.height()), jpeg.data() + frame + 5);
  qToBigEndian<quint16>(quint16(size.width()), jpeg.data() + frame + 7);
  return jpeg;
}

// A bitmap of one bit a pixel, side x side, all rows held.
QByteArray monochromeBitmap(int side) {
  QImage img(side, side, QImage::Format_Mono);
  img.fill(1);
  return bitmapOf(img);
}

} // namespace

// Camera photos up to 48 megapixels (8000 x 6000) load, progressive ones too. A whole picture of
// more pixels is too large (7), not invalid; cut short it is still no picture (481).
TEST(Pictures, PhotosUpTo48MegapixelsLoadAndLargerOnesAreTooLarge) {
  const struct {
    const char* what;
    QSize size;
    bool progressive;
  } photos[] = {
      {"24 megapixels", {6000, 4000}, false},
      {"48 megapixels", {8000, 6000}, false},
      {"48 megapixels, progressive", {8000, 6000}, true},
  };
  for (const auto& p : photos) {
    const QImage decoded = decodedHere(jpegOf(photo(p.size), p.progressive, 90));
    EXPECT_EQ(decoded.size(), p.size) << p.what;
  }
  const QByteArray small = jpegOf(photo({64, 48}), false);
  const QByteArray tooLarge[] = {declaringSize(small, {8000, 6400}), declaringSize(small, {30000, 20000}),
                                 monochromeBitmap(8192)};
  for (const QByteArray& bytes : tooLarge) {
    EXPECT_EQ(errorOf([&] { decodeHere(bytes); }), 7) << bytes.size();
    EXPECT_EQ(errorOf([&] { decodeHere(bytes.left(bytes.size() * 3 / 4)); }), 481) << bytes.size();
  }
}

// Through the decoder's process too, in both ways a lesson hands it a picture.
TEST(Pictures, PhotosOf24And48MegapixelsLoadThroughTheDecoder) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/photo.jpg";
  for (const QSize size : {QSize(6000, 4000), QSize(8000, 6000)}) {
    const QByteArray jpeg = jpegOf(photo(size), false, 90);
    put(file, jpeg);
    Picture loaded;
    EXPECT_EQ(errorOf([&] { loaded = LoadPicture(file); }), 0) << size.width();
    EXPECT_EQ(loaded.image.size(), size) << size.width();
    EXPECT_EQ(decodeImage(jpeg).size(), size) << size.width();
  }
  // A whole picture of more pixels is too large there too: the decoder's word crosses to the lesson.
  put(file, declaringSize(jpegOf(photo({64, 48}), false), {8000, 6400}));
  EXPECT_EQ(errorOf([&] { LoadPicture(file); }), 7);
}

// An SVG styled by the classes of a style sheet is drawn as its twin whose fills are attributes;
// a style sheet that names anything outside the document, however it spells it, is no picture.
TEST(Pictures, AnSvgStyledByClassLooksAsItsTwinWithAttributes) {
  const auto svg = [](const QByteArray& inner) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>" + inner + "</svg>";
  };
  const QByteArray shapes = "<rect class='%1' width='20' height='20'/><circle class='%2 round' cx='30' cy='30' r='9'/>"
                            "<path class='%3' d='M0 40 L20 20 L20 40 z'/>";
  const QByteArray styled =
      svg("<defs><style type='text/css'><![CDATA[ .teal { fill: #008080 } .logo { fill: #ffffff; "
          "stroke: #004040; stroke-width: 2 } circle.round { opacity: 0.5 } ]]></style>"
          "<linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>"
          "</linearGradient><style>.shade { fill: url(#g) }</style></defs>" +
          QByteArray(shapes).replace("%1", "teal").replace("%2", "logo").replace("%3", "shade"));
  const QByteArray twin =
      svg("<defs><linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>"
          "</linearGradient></defs><rect fill='#008080' width='20' height='20'/><circle fill='#ffffff' "
          "stroke='#004040' stroke-width='2' opacity='0.5' cx='30' cy='30' r='9'/>"
          "<path fill='url(#g)' d='M0 40 L20 20 L20 40 z'/>");
  const QImage expected = qtReads(twin, "svg");
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(decodeImage(styled), expected);
  EXPECT_EQ(decodedHere(styled), expected);

  const QByteArray outside[] = {
      svg("<style>@import url(outside.css);</style><rect class='a' width='5' height='5'/>"),
      svg("<style>@\\69mport 'outside.css';</style><rect class='a' width='5' height='5'/>"),
      svg("<style>.a { fill: url(outside.svg#p) }</style><rect class='a' width='5' height='5'/>"),
      svg("<style>.a { fill: u\\72l(outside.svg#p) }</style><rect class='a' width='5' height='5'/>"),
      svg("<style>.a { fill: url(\"\\6f utside.svg#p\") }</style><rect class='a' width='5' height='5'/>"),
      svg("<style>.a { fill: ur<![CDATA[l(outside.svg#p) }]]></style><rect class='a' width='5' height='5'/>"),
      svg("<style>@font-face { font-family: f; src: url(outside.ttf) }</style><text font-family='f'>a</text>"),
  };
  for (const QByteArray& document : outside) {
    EXPECT_EQ(errorOf([&] { decodeHere(document); }), 481) << document.toStdString();
    EXPECT_TRUE(decodeImage(document).isNull()) << document.toStdString();
  }
}

namespace {

// A bitmap of `bits` a pixel (8 with a table of 252 colours its header declares, or 24), its
// pixel offset where a whole bitmap's is, or at `offset`; its last `cut` bytes left out. Pixel
// (x, y) is colour (x + 3 y) % 252, colour i being (3i, 255 - i, i).
QByteArray offsetBitmap(QSize size, int bits, quint32 offset = 0, int cut = 0) {
  const int colours = bits == 8 ? 252 : 0, rowBytes = (size.width() * bits + 31) / 32 * 4;
  QByteArray header(54 + colours * 4, '\0');
  auto* h = reinterpret_cast<uchar*>(header.data());
  h[0] = 'B';
  h[1] = 'M';
  qToLittleEndian<quint32>(offset ? offset : quint32(header.size()), h + 10);
  qToLittleEndian<quint32>(40, h + 14);
  qToLittleEndian<qint32>(size.width(), h + 18);
  qToLittleEndian<qint32>(size.height(), h + 22);
  qToLittleEndian<quint16>(1, h + 26);
  qToLittleEndian<quint16>(quint16(bits), h + 28);
  qToLittleEndian<quint32>(quint32(colours), h + 46);
  for (int i = 0; i < colours; ++i) {
    h[54 + 4 * i] = uchar(i);
    h[55 + 4 * i] = uchar(255 - i);
    h[56 + 4 * i] = uchar(3 * i);
  }
  QByteArray rows(rowBytes * size.height(), '\0');
  for (int y = 0; y < size.height(); ++y) // bottom up
    for (int x = 0; x < size.width(); ++x) {
      const int i = (x + 3 * y) % 252;
      uchar* at = reinterpret_cast<uchar*>(rows.data()) + (size.height() - 1 - y) * rowBytes + x * bits / 8;
      if (bits == 8) {
        at[0] = uchar(i);
      } else {
        at[0] = uchar(i);
        at[1] = uchar(255 - i);
        at[2] = uchar(3 * i);
      }
    }
  const QByteArray file = header + rows;
  return file.left(file.size() - cut);
}

} // namespace

// A bitmap whose pixel offset points inside its colour table is read as other readers read it:
// its pixels right after the table, drawn as its twin whose offset is right; so is one whose last
// row lacks some of its padding. One that lacks pixel bytes, or whose offset points inside its
// headers, is still no picture.
TEST(Pictures, ABitmapIsReadWhereAWholeBitmapsPixelsAre) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/picture.bmp";
  const QSize size(127, 64);
  const QByteArray twin8 = offsetBitmap(size, 8), twin24 = offsetBitmap(size, 24);
  const struct {
    const char* what;
    QByteArray twin, bitmap;
  } whole[] = {
      {"8 bits, the offset at the table's start", twin8, offsetBitmap(size, 8, 54)},
      {"8 bits, the offset in the middle of the table", twin8, offsetBitmap(size, 8, 554)},
      {"8 bits, the offset at the table's start, the last row a byte short", twin8, offsetBitmap(size, 8, 54, 1)},
      {"24 bits, the last row three bytes short", twin24, offsetBitmap(size, 24, 0, 3)},
  };
  QImage expected(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const int i = (x + 3 * y) % 252;
      expected.setPixel(x, y, qRgb(3 * i % 256, 255 - i, i));
    }
  for (const auto& c : whole) {
    ASSERT_EQ(decodedHere(c.twin).convertToFormat(QImage::Format_RGB32), expected) << c.what;
    EXPECT_EQ(decodedHere(c.bitmap), decodedHere(c.twin)) << c.what;
    put(file, c.bitmap);
    Picture loaded;
    EXPECT_EQ(errorOf([&] { loaded = LoadPicture(file); }), 0) << c.what;
    EXPECT_EQ(loaded.image, decodedHere(c.twin)) << c.what;
  }
  const struct {
    const char* what;
    QByteArray bitmap;
  } lacking[] = {
      {"8 bits, the offset at the table's start, cut by 1%",
       offsetBitmap(size, 8, 54, offsetBitmap(size, 8).size() / 100)},
      {"8 bits, the offset at the table's start, the last pixel's byte missing", offsetBitmap(size, 8, 54, 2)},
      {"24 bits, the last pixel's bytes missing", offsetBitmap(size, 24, 0, 6)},
      {"8 bits, the offset inside the headers", offsetBitmap(size, 8, 30)},
  };
  for (const auto& c : lacking) {
    EXPECT_EQ(errorOf([&] { decodeHere(c.bitmap); }), 481) << c.what;
    put(file, c.bitmap);
    EXPECT_EQ(errorOf([&] { LoadPicture(file); }), 481) << c.what;
  }
}

namespace {

// A GIF of one frame whose pixels (x, y) are colour (x + 3 y) % 256 of its table (colour i being
// (i, 255 - i, 3i)), its LZW data of the given minimum code size: each pixel a code of its own,
// with a clear code every thousand codes.
QByteArray gifOfCodeSize(QSize size, int rootBits) {
  QByteArray gif = "GIF89a";
  const auto word = [&](int v) {
    gif += char(v & 0xFF);
    gif += char(v >> 8);
  };
  word(size.width());
  word(size.height());
  gif += QByteArray::fromHex("f70000"); // a table of 256 colours
  for (int i = 0; i < 256; ++i) {
    gif += char(i);
    gif += char(255 - i);
    gif += char(3 * i);
  }
  gif += char(0x2C);
  word(0);
  word(0);
  word(size.width());
  word(size.height());
  gif += char(0);
  gif += char(rootBits);
  const int clear = 1 << rootBits;
  QByteArray codes;
  quint32 held = 0;
  int heldBits = 0, bits = rootBits + 1, next = clear + 2, sinceClear = 0;
  const auto put = [&](int code) {
    held |= quint32(code) << heldBits;
    for (heldBits += bits; heldBits >= 8; heldBits -= 8, held >>= 8) codes += char(held & 0xFF);
  };
  for (int p = 0; p < size.width() * size.height(); ++p) {
    if (sinceClear % 1000 == 0) {
      put(clear);
      bits = rootBits + 1;
      next = clear + 2;
      sinceClear = 0;
    }
    put((p % size.width() + 3 * (p / size.width())) % 256);
    if (sinceClear++ > 0 && ++next == 1 << bits && bits < 12) ++bits; // the code the reader made
  }
  put(clear + 1);
  if (heldBits > 0) codes += char(held & 0xFF);
  for (qsizetype at = 0; at < codes.size(); at += 255) {
    const QByteArray block = codes.mid(at, 255);
    gif += char(block.size()) + block;
  }
  return gif + '\0' + ';';
}

} // namespace

// A GIF whose LZW minimum code size is above 8 (its codes within 12 bits) is drawn whole, in the
// pixels it codes; cut short it is still no picture.
TEST(Pictures, AGifOfACodeSizeUpTo11LoadsWhole) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/picture.gif";
  const QSize size(100, 100);
  QImage expected(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const int i = (x + 3 * y) % 256;
      expected.setPixel(x, y, qRgb(i, 255 - i, 3 * i % 256));
    }
  for (const int rootBits : {8, 9, 10, 11}) {
    const QByteArray gif = gifOfCodeSize(size, rootBits);
    ASSERT_EQ(qtReads(gif, "gif").convertToFormat(QImage::Format_RGB32), expected) << rootBits;
    EXPECT_EQ(decodedHere(gif).convertToFormat(QImage::Format_RGB32), expected) << rootBits;
    put(file, gif);
    Picture loaded;
    EXPECT_EQ(errorOf([&] { loaded = LoadPicture(file); }), 0) << rootBits;
    EXPECT_EQ(loaded.image.convertToFormat(QImage::Format_RGB32), expected) << rootBits;
    for (const QByteArray& cut : {gif.left(gif.size() / 10), gif.left(gif.size() - 3) + ';'}) {
      EXPECT_EQ(errorOf([&] { decodeHere(cut); }), 481) << rootBits << ", cut to " << cut.size();
      put(file, cut);
      EXPECT_EQ(errorOf([&] { LoadPicture(file); }), 481) << rootBits << ", cut to " << cut.size();
    }
  }
}

namespace {

// A run-length bitmap of 16 x 8 pixels of `bits` a pixel (8 or 4), its rows the data given (from
// the bottom up, or top down); colour i of its table (i, 255 - 16 i, 40).
QByteArray runLengthBitmap(int bits, const QByteArray& data, bool topDown = false) {
  const int colours = 1 << bits;
  QByteArray header(54 + colours * 4, '\0');
  auto* h = reinterpret_cast<uchar*>(header.data());
  h[0] = 'B';
  h[1] = 'M';
  qToLittleEndian<quint32>(quint32(header.size()), h + 10);
  qToLittleEndian<quint32>(40, h + 14);
  qToLittleEndian<qint32>(16, h + 18);
  qToLittleEndian<qint32>(topDown ? -8 : 8, h + 22);
  qToLittleEndian<quint16>(1, h + 26);
  qToLittleEndian<quint16>(quint16(bits), h + 28);
  qToLittleEndian<quint32>(bits == 8 ? 1 : 2, h + 30);
  qToLittleEndian<quint32>(quint32(colours), h + 46);
  for (int i = 0; i < colours; ++i) {
    h[54 + 4 * i] = 40;
    h[55 + 4 * i] = uchar(255 - 16 * i);
    h[56 + 4 * i] = uchar(i);
  }
  return header + data;
}

// A PNG of 16-bit RGB samples with a transparency chunk (the colour black transparent).
QByteArray transparent16BitPng(QSize size) {
  QByteArray header(13, '\0');
  qToBigEndian<quint32>(quint32(size.width()), header.data());
  qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
  header[8] = 16;
  header[9] = 2; // RGB
  QByteArray rows;
  for (int y = 0; y < size.height(); ++y) {
    rows += '\0'; // no filter
    for (int x = 0; x < size.width(); ++x)
      for (const int sample : {x * 4000, y * 3000, (x + y) * 1000}) {
        rows += char(sample >> 8);
        rows += char(sample);
      }
  }
  return "\x89PNG\r\n\x1A\n" + pngChunk("IHDR", header) + pngChunk("tRNS", QByteArray(6, '\0')) +
         pngChunk("IDAT", qCompress(rows).mid(4)) + pngChunk("IEND", {});
}

// Noise in the image's size and format (seed 0: every byte 0x77), as a picture file: decoded, it
// leaves its pixels in the memory the decoder frees.
QByteArray noiseLike(const QImage& image, quint32 seed) {
  QImage noise(image.size(), image.format() == QImage::Format_Indexed8 ? QImage::Format_Indexed8 : QImage::Format_RGBA64);
  if (noise.format() == QImage::Format_Indexed8) {
    noise.setColorCount(256);
    for (int i = 0; i < 256; ++i) noise.setColor(i, qRgb(i, i, i));
  }
  for (qsizetype i = 0; i < noise.sizeInBytes(); ++i)
    noise.bits()[i] = seed == 0 ? 0x77 : uchar((seed = seed * 1103515245 + 12345) >> 24);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  noise.save(&buffer, noise.format() == QImage::Format_Indexed8 ? "BMP" : "PNG");
  return bytes;
}

} // namespace

// A picture's pixels are the same at every load: what its reader leaves unset (pixels a
// run-length bitmap moves over or ends its rows before, the samples of a 16-bit PNG with a
// transparency chunk) is what cleared memory gives, never what an earlier picture left, here or in
// the decoder. A run-length bitmap's skipped pixels are its first colour, a top-down one's too.
TEST(Pictures, APicturesPixelsAreTheSameAtEveryLoad) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/picture", noise = dir.path() + "/noise";
  const QByteArray rows = QByteArray::fromHex(QByteArray("10030000").repeated(6) + "0001");
  const struct {
    const char* what;
    QByteArray picture;
    QPoint skipped; // a pixel the picture does not set; (-1, -1) for none
  } cases[] = {
      // 3 pixels, a move to (8, 1), 4 pixels, the row's end, then six rows of 16
      {"8-bit run lengths, a move and a row ended early",
       runLengthBitmap(8, QByteArray::fromHex("0301" "00020501" "0402" "0000") + rows),
       {5, 7}},
      {"8-bit run lengths, a run past the row's end",
       runLengthBitmap(8, QByteArray::fromHex("2007" "0000" "0402" "0000") + rows),
       {6, 6}},
      {"8-bit run lengths, top down, a move and a row ended early",
       runLengthBitmap(8, QByteArray::fromHex("0301" "00020501" "0402" "0000") + rows, true),
       {5, 0}},
      {"4-bit run lengths, a move and a row ended early",
       runLengthBitmap(4, QByteArray::fromHex("0412" "00020501" "0334" "0000") + rows),
       {5, 7}},
      {"16-bit PNG with a transparency chunk", transparent16BitPng({40, 30}), {-1, -1}},
  };
  for (const auto& c : cases) {
    const QImage first = decodedHere(c.picture);
    ASSERT_FALSE(first.isNull()) << c.what;
    if (c.skipped.x() >= 0) {
      EXPECT_EQ(first.pixel(c.skipped), first.color(0)) << c.what;
    }
    QList<QImage> loads;
    for (const quint32 seed : {0u, 1u, 2u, 3u}) {
      const QByteArray dirt = noiseLike(first, seed);
      decodedHere(dirt);
      loads << decodedHere(c.picture);
      put(noise, dirt);
      put(file, c.picture);
      Picture loaded;
      EXPECT_EQ(errorOf([&] { LoadPicture(noise); }), 0) << c.what;
      EXPECT_EQ(errorOf([&] { loaded = LoadPicture(file); }), 0) << c.what;
      loads << loaded.image;
    }
    for (const QImage& load : loads) EXPECT_EQ(load, first) << c.what;
  }
}

namespace {

// The JPEG cut a tenth of the way into what follows its first scan's header, its end marker put
// back or not.
QByteArray cutToATenth(const QByteArray& jpeg, bool endMarker) {
  const qsizetype scan = jpeg.indexOf("\xFF\xDA");
  const qsizetype data = scan + 2 + qFromBigEndian<quint16>(jpeg.constData() + scan + 2);
  return jpeg.left(data + (jpeg.size() - data) / 10) + (endMarker ? "\xFF\xD9" : "");
}

// The pixels libjpeg's own decoder gives (djpeg's, with its defaults) of a JPEG of three
// components.
QImage libjpegReads(const QByteArray& jpeg) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const uchar*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  QImage img(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
  QByteArray row(int(info.output_width) * 3, '\0');
  while (info.output_scanline < info.output_height) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(int(info.output_scanline)));
    JSAMPROW samples = reinterpret_cast<JSAMPROW>(row.data());
    jpeg_read_scanlines(&info, &samples, 1);
    for (int x = 0; x < img.width(); ++x) line[x] = qRgb(uchar(row[3 * x]), uchar(row[3 * x + 1]), uchar(row[3 * x + 2]));
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return img;
}

// Drawings on white of 512 x 512, as logos, text and diagrams are: a brown disc, lines of text, a
// badge of shapes and letters.
QImage drawing(int which) {
  QImage img(512, 512, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter painter(&img);
  painter.setRenderHint(QPainter::Antialiasing);
  if (which == 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 90, 40));
    painter.drawEllipse(QPoint(256, 256), 160, 160);
  } else if (which == 1) {
    QFont font;
    font.setPixelSize(22);
    painter.setFont(font);
    for (int line = 0; line < 12; ++line)
      painter.drawText(30, 50 + 34 * line, QString("Line %1: the quick brown fox jumps over the lazy dog").arg(line));
  } else {
    painter.setPen(QPen(QColor(20, 60, 140), 6));
    painter.setBrush(QColor(60, 140, 220));
    painter.drawRoundedRect(60, 60, 392, 200, 30, 30);
    painter.setBrush(QColor(220, 40, 40));
    painter.drawPolygon(QPolygon({QPoint(256, 300), QPoint(330, 440), QPoint(182, 440)}));
    QFont font;
    font.setPixelSize(90);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(60, 60, 392, 200), Qt::AlignCenter, "LOGO");
  }
  return img;
}

// A picture of one colour, or one of a photo above and one colour below.
QImage flatBelow(QSize size, int row) {
  QImage img = photo(size);
  QPainter(&img).fillRect(0, row, size.width(), size.height() - row, QColor(40, 90, 160));
  return img;
}

} // namespace

// An arithmetic-coded JPEG is judged as every other. Whole, it loads with libjpeg's own pixels:
// photos (CMYK too), pictures of one colour below a row, progressive ones, and drawings whose
// coder leaves out the zero bytes that end their data (colours sampled 4:2:0, at quality 50, 75
// and 90), whose scans end early as a cut one may. Without its end marker it is no picture, nor
// is a progressive one cut in an earlier scan with its end marker put back.
TEST(Pictures, AnArithmeticCodedJpegIsJudgedAsEveryOther) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/picture.jpg";
  struct Case {
    QString what;
    QByteArray jpeg;
    bool progressive;
    bool cmyk = false; // multiplied out by Qt's reader as by ours, not by libjpeg's
  };
  QList<Case> whole = {
      {"48 x 32", libjpegOf({48, 32}, JCS_YCbCr, true), false},
      {"640 x 480", libjpegOf({640, 480}, JCS_YCbCr, true), false},
      {"100 x 100 CMYK", libjpegOf({100, 100}, JCS_CMYK, true), false, true},
      {"one colour", libjpegOf({640, 480}, JCS_YCbCr, true, false, flatBelow({640, 480}, 0)), false},
      {"one colour below its middle", libjpegOf({640, 480}, JCS_YCbCr, true, false, flatBelow({640, 480}, 240)), false},
      {"progressive, 100 x 100", libjpegOf({100, 100}, JCS_YCbCr, true, true), true},
      {"progressive, one colour below its middle",
       libjpegOf({640, 480}, JCS_YCbCr, true, true, flatBelow({640, 480}, 240)), true},
      {"progressive drawing", libjpegOf({512, 512}, JCS_YCbCr, true, true, drawing(0), 90, true), true},
  };
  const char* drawings[] = {"a brown disc", "text", "a badge"};
  for (int which = 0; which < 3; ++which)
    for (const int quality : {50, 75, 90})
      whole.append({QString("%1, quality %2").arg(drawings[which]).arg(quality),
                    libjpegOf({512, 512}, JCS_YCbCr, true, false, drawing(which), quality, true), false});
  for (const Case& c : whole) {
    const QImage expected = c.cmyk ? qtReads(c.jpeg, "jpeg") : libjpegReads(c.jpeg);
    EXPECT_EQ(decodedHere(c.jpeg), expected) << qPrintable(c.what);
    put(file, c.jpeg);
    Picture loaded;
    EXPECT_EQ(errorOf([&] { loaded = LoadPicture(file); }), 0) << qPrintable(c.what);
    EXPECT_EQ(loaded.image, expected) << qPrintable(c.what);
    for (const QByteArray& cut : {cutToATenth(c.jpeg, false), c.jpeg.left(c.jpeg.size() - 2)}) {
      EXPECT_EQ(errorOf([&] { decodeHere(cut); }), 481) << qPrintable(c.what) << ", cut to " << cut.size();
      put(file, cut);
      EXPECT_EQ(errorOf([&] { LoadPicture(file); }), 481) << qPrintable(c.what) << ", cut to " << cut.size();
    }
    if (c.progressive) {
      const QByteArray cut = cutToATenth(c.jpeg, true);
      EXPECT_EQ(errorOf([&] { decodeHere(cut); }), 481) << qPrintable(c.what) << ", cut in an earlier scan";
      put(file, cut);
      EXPECT_EQ(errorOf([&] { LoadPicture(file); }), 481) << qPrintable(c.what) << ", cut in an earlier scan";
    }
  }
}
