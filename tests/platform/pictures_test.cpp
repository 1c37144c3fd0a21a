// Real pictures load as they are: JPEGs whose warnings lose no pixel, bitmaps with short colour
// tables, camera photos, SVGs styled by class.
#include "platform/decoderprocess.h"
#include "platform/picture.h"
#include "tests/support/errorof.h"
#include "tests/support/jpeg.h"
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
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
// marker, plain or as YCCK) and colours sampled in full.
QByteArray libjpegOf(QSize size, J_COLOR_SPACE stored) {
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
  info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
  info.density_unit = 2; // dots a centimetre
  info.X_density = 47;
  info.Y_density = 59;
  jpeg_start_compress(&info, TRUE);
  QByteArray row(size.width() * info.input_components, '\0');
  const QImage img = photo(size);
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

} // namespace

// A bitmap whose header does not declare its number of colours may give fewer than its bits
// allow: one that holds every row loads and is drawn in its colours. Pixels that would start
// inside a table its header declares are still no picture.
TEST(Pictures, ABitmapWithAShortColourTableLoadsWhole) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/picture.bmp";
  const struct {
    const char* what;
    QByteArray bitmap;
    int colours;
  } cases[] = {
      {"old header, 252 colours", paletteBitmap(12, 252), 252},
      {"40-byte header, 252 colours, none declared", paletteBitmap(40, 252), 252},
      {"40-byte header, 256 colours", paletteBitmap(40, 256), 256},
  };
  for (const auto& c : cases) {
    QImage expected(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const int i = (x + 16 * y) % c.colours;
        expected.setPixel(x, y, qRgb(3 * i % 256, 255 - i, i));
      }
    EXPECT_EQ(decodedHere(c.bitmap).convertToFormat(QImage::Format_RGB32), expected) << c.what;
    put(file, c.bitmap);
    Picture loaded;
    EXPECT_EQ(errorOf([&] { loaded = LoadPicture(file); }), 0) << c.what;
    EXPECT_EQ(loaded.image.convertToFormat(QImage::Format_RGB32), expected) << c.what;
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
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "BMP");
  return bytes;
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
