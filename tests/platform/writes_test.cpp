// Writing files: all or nothing, and only on drive C:.
#include "platform/decoderprocess.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "platform/picturewire.h"
#include "tests/support/errorof.h"
#include "tests/support/hostile.h"
#include "tests/support/jpeg.h"
#include "tests/support/png.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QElapsedTimer>
#include <QImageReader>
#include <QtEndian>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

using namespace vb;

namespace {

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Temporary files of writes left in a folder.
QStringList unfinished(const QString& folder) {
  return QDir(folder).entryList({".tessalin-unsaved-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

// Drive C: in a folder of the test's own.
struct Drive {
  QTemporaryDir dir;
  explicit Drive(const QString& at = {}) {
    qputenv("TESSALIN_DRIVE_C", (at.isEmpty() ? dir.path() : at).toLocal8Bit());
  }
  ~Drive() { failWritesAt(WriteStep::None, 0); }
  QString path(const QString& name) const { return drives::driveC() + "/" + name; }
};

} // namespace

// A step that fails leaves the old file as it was and no temporary file: 61 for a full disk.
TEST(Writes, AFailedStepKeepsTheOldFile) {
  Drive drive;
  const QString file = drive.path("object.ole");
  const struct {
    WriteStep step;
    int error;
    int expected;
  } cases[] = {
      {WriteStep::Write, ENOSPC, 61}, {WriteStep::Write, EDQUOT, 61}, {WriteStep::Write, EIO, 75},
      {WriteStep::Sync, ENOSPC, 61},  {WriteStep::Sync, EIO, 75},     {WriteStep::Close, ENOSPC, 61},
      {WriteStep::Close, EIO, 75},    {WriteStep::Rename, EXDEV, 75}, {WriteStep::None, 0, 0},
  };
  for (const auto& c : cases) {
    put(file, "the old contents");
    failWritesAt(c.step, c.error);
    EXPECT_EQ(errorOf([&] { writeWholeFile(file, QByteArray(200000, 'n')); }), c.expected) << int(c.step);
    failWritesAt(WriteStep::None, 0);
    EXPECT_EQ(contents(file), c.expected ? QByteArray("the old contents") : QByteArray(200000, 'n'));
    EXPECT_TRUE(unfinished(drive.dir.path()).isEmpty());
  }
}

// A real full disk: a 1 MiB tmpfs as drive C:.
TEST(Writes, ARealFullDiskKeepsTheOldFile) {
  SmallDisk disk;
  if (!disk.mounted) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  Drive drive(disk.path());
  const QString file = drive.path("picture.bmp");
  put(file, QByteArray(100000, 'o'));
  disk.fill();
  EXPECT_EQ(errorOf([&] { writeWholeFile(file, QByteArray(200000, 'n')); }), 61);
  EXPECT_EQ(contents(file), QByteArray(100000, 'o'));
  EXPECT_TRUE(unfinished(disk.path()).isEmpty());
  QFile::remove(disk.path() + "/filler");
  EXPECT_EQ(errorOf([&] { writeWholeFile(file, QByteArray(200000, 'n')); }), 0);
  EXPECT_EQ(contents(file).size(), 200000);
}

// Writes stay on drive C: and go only to regular files; a link inside the drive is followed.
TEST(Writes, OnlyRegularFilesOnDriveC) {
  Drive drive;
  QTemporaryDir outside;
  const QString outsideFile = outside.path() + "/outside.bmp";
  put(outsideFile, "outside");
  QDir().mkpath(drive.path("inner"));
  put(drive.path("inner/real.bmp"), "inside");
  QFile::link(outsideFile, drive.path("out.bmp"));
  QFile::link(outside.path() + "/made.bmp", drive.path("dangling.bmp"));
  QFile::link(outside.path(), drive.path("outfolder"));
  QFile::link(drive.path("inner/real.bmp"), drive.path("in.bmp"));
  ::mkfifo(QFile::encodeName(drive.path("fifo.bmp")).constData(), 0600);
  put(drive.path("readonly.bmp"), "kept");
  QFile::setPermissions(drive.path("readonly.bmp"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  QDir().mkpath(drive.path("folder.bmp"));
  // A second name of the outside file: writing it would change the file outside.
  ASSERT_EQ(::link(QFile::encodeName(outsideFile).constData(), QFile::encodeName(drive.path("hard.bmp")).constData()),
            0);

  const struct {
    QString path;
    int error;
  } cases[] = {
      {drive.path("out.bmp"), 75},        {drive.path("dangling.bmp"), 75}, {drive.path("outfolder/new.bmp"), 75},
      {outside.path() + "/new.bmp", 75},  {drive.path("fifo.bmp"), 75},     {drive.path("readonly.bmp"), 75},
      {drive.path("folder.bmp"), 75},     {drive.path("missing/new.bmp"), 76},
      {drive.path("readonly.bmp/x"), 76}, {drive.path("in.bmp"), 0},        {drive.path("new.bmp"), 0},
      {drive.path("hard.bmp"), 75},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorOf([&] { writeWholeFile(c.path, "written"); }), c.error) << c.path.toStdString();
  EXPECT_EQ(contents(outsideFile), "outside");
  EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"outside.bmp"});
  EXPECT_EQ(contents(drive.path("readonly.bmp")), "kept");
  EXPECT_EQ(contents(drive.path("inner/real.bmp")), "written"); // through the link inside the drive
  EXPECT_TRUE(QFileInfo(drive.path("in.bmp")).isSymLink());
  EXPECT_EQ(contents(drive.path("new.bmp")), "written");
  EXPECT_EQ(errorOf([&] { writeWholeFile(drive.path("missing/new.bmp"), "made", 0644, true); }), 0);
  EXPECT_EQ(contents(drive.path("missing/new.bmp")), "made");
}

// A folder without a write bit is read-only for every user, root included: nothing in it is
// replaced or made, and no folder is made in it.
TEST(Writes, AFolderWithoutAWriteBitTakesNothing) {
  Drive drive;
  QDir().mkpath(drive.path("Quibbet_file12"));
  put(drive.path("Quibbet_file12/OLEF10.ole"), "kept");
  const QByteArray folder = QFile::encodeName(drive.path("Quibbet_file12"));
  ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
  const struct Restore {
    QByteArray folder;
    ~Restore() { ::chmod(folder.constData(), 0755); }
  } restore{folder};
  EXPECT_EQ(errorOf([&] { writeWholeFile(drive.path("Quibbet_file12/OLEF10.ole"), "written"); }), 75);
  EXPECT_EQ(errorOf([&] { writeWholeFile(drive.path("Quibbet_file12/new.ole"), "written"); }), 75);
  EXPECT_EQ(errorOf([&] { writeWholeFile(drive.path("Quibbet_file12/sub/new.ole"), "written", 0644, true); }), 75);
  EXPECT_EQ(contents(drive.path("Quibbet_file12/OLEF10.ole")), "kept");
  EXPECT_EQ(QDir(drive.path("Quibbet_file12")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"OLEF10.ole"});
}

// The temporary file of a write cut off by a kill goes at the next start; one of a write still
// running (another program of the user's) stays.
TEST(Writes, UnfinishedWritesGoAtTheNextStart) {
  Drive drive;
  drives::installSampleDrive();
  const QString folder = drive.path("Quibbet_file12");
  put(folder + "/.tessalin-unsaved-killed", "half");
  put(folder + "/.tessalin-unsaved-running", "half");
  const int running = ::open(QFile::encodeName(folder + "/.tessalin-unsaved-running").constData(), O_RDONLY);
  ASSERT_EQ(::flock(running, LOCK_EX), 0);
  drives::installSampleDrive();
  EXPECT_EQ(unfinished(folder), QStringList{".tessalin-unsaved-running"});
  ::close(running);
}

// The first start's copy of the sample drive makes no file through a link.
TEST(Writes, TheSampleDriveCopyFollowsNoLinkOut) {
  Drive drive;
  QTemporaryDir outside;
  QDir().mkpath(drive.dir.path());
  QFile::link(outside.path(), drive.dir.path() + "/Quibbet_file12");
  QFile::link(outside.path() + "/help.hlp", drive.dir.path() + "/WINDOWS");
  drives::installSampleDrive();
  EXPECT_TRUE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_TRUE(unfinished(drive.dir.path()).isEmpty());
}

namespace {

// The error of a step that reads a picture, with a bound on the time: an SVG that waits on the
// FIFO is set free after a few seconds (-1, the test fails) instead of holding the run.
int errorWithin(const QString& fifo, const std::function<void()>& step) {
  auto result = std::async(std::launch::async, [&] { return errorOf(step); });
  if (result.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return result.get();
  const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) ::close(writer);
  result.wait();
  return -1;
}

// A small picture of one colour in a file format.
QByteArray pictureBytes(const char* format, QSize size = {2, 2}) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, format);
  return bytes;
}

QByteArray svgWith(const QByteArray& inner) {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='20' "
         "height='20'>" +
         inner + "<rect width='10' height='10' fill='blue'/></svg>";
}

// The error of an SVG read from a file and from the same bytes held (a database field, the
// clipboard), each bounded in time by the FIFO's writer.
void expectSvgError(const HostileFiles& h, const QByteArray& svg, int error) {
  const QString file = h.dir.path() + "/picture.svg";
  put(file, svg);
  EXPECT_EQ(errorWithin(h.fifo, [&] { LoadPicture(file); }), error) << svg.left(300).toStdString();
  EXPECT_EQ(errorWithin(h.fifo, [&] { if (decodeImage(svg).isNull()) throw RuntimeError::invalidPicture(); }), error)
      << svg.left(300).toStdString();
}

} // namespace

// A picture never reads another file: an SVG naming one is no picture; one that stands alone is.
TEST(Pictures, AnSvgNamingAnotherFileIsNoPicture) {
  HostileFiles h;
  const QString outsidePng = h.dir.path() + "/outside.png";
  put(outsidePng, pictureBytes("PNG"));
  const QByteArray fifo = h.fifo.toUtf8(), png = outsidePng.toUtf8();
  const QByteArray inlinePng = "data:image/png;base64," + pictureBytes("PNG").toBase64();
  // An SVG inside, named a PNG: decoded by its content, it would name the file.
  const QByteArray svgAsPng =
      "data:image/png;base64," + svgWith("<image xlink:href='" + png + "' width='5' height='5'/>").toBase64();
  const struct {
    QByteArray svg;
    int error;
  } cases[] = {
      {svgWith("<image xlink:href='" + fifo + "' width='5' height='5'/>"), 481},
      {svgWith("<image href='" + fifo + "' width='5' height='5'/>"), 481},
      {svgWith("<image xlink:href='file://" + png + "' width='5' height='5'/>"), 481},
      {svgWith("<image xlink:href='" + png + "' width='5' height='5'/>"), 481},
      {svgWith("<image xlink:href='" + svgAsPng + "' width='5' height='5'/>"), 481},
      {svgWith("<rect width='5' height='5' style='fill:url(" + png + "#p)'/>"), 481},
      {"<!DOCTYPE svg [<!ENTITY e SYSTEM '" + png + "'>]>" + svgWith("<text>&e;</text>"), 481},
      {svgWith("<image xlink:href='" + inlinePng + "' width='5' height='5'/>"), 0},
      {svgWith("<defs><linearGradient id='g'/></defs><rect width='5' height='5' fill='url(#g)'/>"), 0},
      {"<svg xmlns='http://www.w3.org/2000/svg' width='200000' height='200000'/>", 481},
  };
  for (const auto& c : cases) expectSvgError(h, c.svg, c.error);
}

// A bitmap cut short is no picture, from a file or from a field.
TEST(Pictures, ATruncatedBitmapIsNoPicture) {
  HostileFiles h;
  const QByteArray bytes = pictureBytes("BMP", {64, 64});
  const QString file = h.dir.path() + "/cut.bmp";
  put(file, bytes.left(bytes.size() / 2));
  EXPECT_EQ(errorOf([&] { LoadPicture(file); }), 481);
  EXPECT_TRUE(decodeImage(bytes.left(bytes.size() / 2)).isNull());
  put(file, bytes);
  EXPECT_EQ(errorOf([&] { LoadPicture(file); }), 0);
  EXPECT_FALSE(decodeImage(bytes).isNull());
}

// An SVG reads no other file whichever way it names one: a style sheet instruction, an address
// the renderer would read otherwise than the check, entities, inclusions, style sheets, uses, and
// names spelt in odd case or with character references. None waits on the FIFO; one that names
// the file is no picture, one whose naming carries nothing the renderer reads is drawn.
TEST(Pictures, AnSvgReadsNoOtherFileWhicheverWayItNamesOne) {
  HostileFiles h;
  const QByteArray fifo = h.fifo.toUtf8();
  QByteArray encodedFifo;
  for (const char c : fifo) encodedFifo += "&#x" + QByteArray::number(uchar(c), 16) + ";";
  const QByteArray namingFifo = svgWith("<image xlink:href='" + fifo + "' width='5' height='5'/>");
  const struct {
    QByteArray svg;
    int error;
  } cases[] = {
      {"<?xml-stylesheet type=\"text/css\" href=\"" + fifo + "\"?>" + svgWith(""), 481},
      {"<?XML-STYLESHEET href=\"" + fifo + "\"?>" + svgWith(""), 481},
      {svgWith("<image xlink:href='data:image/png;base64,iVBORw0KGgo;base64," + namingFifo.toBase64() +
               "' width='5' height='5'/>"),
       481},
      {svgWith("<image xlink:href='DATA:image/svg+xml;base64," + namingFifo.toBase64() + "' width='5' height='5'/>"),
       481},
      {svgWith("<image xlink:href='data:image/svg+xml," + namingFifo.toPercentEncoding() +
               "' width='5' height='5'/>"),
       481},
      {"<!DOCTYPE svg [<!ENTITY e SYSTEM '" + fifo + "'>]>" + svgWith("<text>&e;</text>"), 481},
      {"<!DOCTYPE svg [<!ENTITY % p SYSTEM '" + fifo + "'> %p;]>" + svgWith(""), 481},
      {"<!DOCTYPE svg [<!ENTITY e 'inline'>]>" + svgWith("<text>&e;</text>"), 481},
      {"<!DOCTYPE svg SYSTEM '" + fifo + "'>" + svgWith("<text>&e;</text>"), 481},
      {svgWith("<text>&e;</text>"), 481},
      {"<!DOCTYPE svg SYSTEM '" + fifo + "'>" + svgWith(""), 0},
      {svgWith("<xi:include xmlns:xi='http://www.w3.org/2001/XInclude' href='" + fifo + "' parse='text'/>"), 481},
      {svgWith("<style>@import url(" + fifo + ");</style>"), 481},
      {svgWith("<style>@IMPORT '" + fifo + "';</style>"), 481},
      {svgWith("<style>rect { fill: URL(" + fifo + "#p) }</style>"), 481},
      {svgWith("<use xlink:href='" + fifo + "#a'/>"), 481},
      {svgWith("<rect width='5' height='5' style='fill:url(\"" + fifo + "#p\")'/>"), 481},
      {svgWith("<rect width='5' height='5' fill='url(" + fifo + "#p)'/>"), 481},
      {svgWith("<rect width='5' height='5' style='fill:u\\72l(" + fifo + "#p)'/>"), 0},
      {svgWith("<image HREF='" + fifo + "' width='5' height='5'/>"), 481},
      {svgWith("<image XLINK:href='" + fifo + "' width='5' height='5'/>"), 481},
      {svgWith("<image xmlns:L='http://www.w3.org/1999/xlink' L:HRef='" + fifo + "' width='5' height='5'/>"), 481},
      {svgWith("<image xlink:href='" + encodedFifo + "' width='5' height='5'/>"), 481},
      {svgWith("<image xlink:href='file:" + encodedFifo + "' width='5' height='5'/>"), 481},
  };
  for (const auto& c : cases) expectSvgError(h, c.svg, c.error);
}

// An image's address is a bitmap inside the document: "#a" names no part the renderer draws but
// the file "#a" of the working folder, so it is no picture and that file is never read. Other
// elements still refer to parts of the document.
TEST(Pictures, AnImageAddressedByANameIsNoPicture) {
  HostileFiles h;
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(h.dir.path()));
  const struct Back {
    QString path;
    ~Back() { QDir::setCurrent(path); }
  } back{before};
  ASSERT_TRUE(QFile::link(h.fifo, "#a"));
  put("#b", pictureBytes("PNG"));
  const QByteArray inlinePng = "data:image/png;base64," + pictureBytes("PNG").toBase64();
  const struct {
    QByteArray svg;
    int error;
  } cases[] = {
      {svgWith("<image href='#a' width='5' height='5'/>"), 481},
      {svgWith("<image xlink:href='#a' width='5' height='5'/>"), 481},
      {svgWith("<image xlink:href=' #b' width='5' height='5'/>"), 481},
      {svgWith("<defs><image id='a' xlink:href='" + inlinePng +
               "' width='5' height='5'/></defs><use xlink:href='#a'/>"),
       0},
  };
  for (const auto& c : cases) expectSvgError(h, c.svg, c.error);
}

// An SVG that stands alone is drawn as the renderer draws the document as it came: shapes,
// styles, gradients, uses, groups and embedded bitmaps of each common format.
TEST(Pictures, AnSvgThatStandsAloneLooksAsBefore) {
  const QByteArray png = "data:image/png;base64," + pictureBytes("PNG", {4, 4}).toBase64();
  // Base64 wrapped over lines, as editors write it.
  const QByteArray bmp = "data:image/bmp;base64," + pictureBytes("BMP", {4, 4}).toBase64().insert(40, "\n  ");
  const QByteArray documents[] = {
      svgWith("<circle cx='10' cy='10' r='6' style='fill: #00ff00; stroke:black;stroke-width:2' fill='red'/>"),
      "<?xml version='1.0' encoding='UTF-8' standalone='no'?>\n<!-- made by hand -->\n"
      "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>" +
          svgWith("<metadata><title>x</title></metadata><defs><linearGradient id='g' x1='0' x2='1'>"
                  "<stop offset='0' stop-color='yellow'/><stop offset='1' stop-color='navy'/></linearGradient>"
                  "<path id='p' d='M1 1 L15 3 L7 17 z'/></defs><g transform='translate(2,1)' opacity='0.7'>"
                  "<use xlink:href='#p' fill='url(#g)'/><ellipse cx='12' cy='14' rx='6' ry='3' fill='none' "
                  "stroke='purple'/></g><polyline points='0,19 5,12 10,19' stroke='teal' fill='none'/>"),
      svgWith("<image xlink:href='" + png + "' x='2' y='2' width='8' height='8'/>"
              "<image xlink:href='" + bmp + "' x='10' y='10' width='8' height='8'/>"),
  };
  for (const QByteArray& svg : documents) {
    QBuffer original;
    original.setData(svg);
    const QImage expected = QImageReader(&original, "svg").read();
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(decodeImage(svg), expected) << svg.toStdString();
  }
}

namespace {

// A bitmap file of a header of the given size (12: the old OS/2 one; 40, 108, 124) and 24-bit
// rows of one colour; the header's extra fields are left zero.
QByteArray bitmapWithHeader(int headerSize, QSize size) {
  const int rowBytes = (size.width() * 3 + 3) / 4 * 4;
  QByteArray bits(rowBytes * size.height(), '\0');
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) bits[y * rowBytes + x * 3 + 2] = char(0xFF); // red
  QByteArray header(headerSize, '\0');
  auto* p = reinterpret_cast<uchar*>(header.data());
  qToLittleEndian<quint32>(headerSize, p);
  if (headerSize == 12) {
    qToLittleEndian<quint16>(size.width(), p + 4);
    qToLittleEndian<quint16>(size.height(), p + 6);
    qToLittleEndian<quint16>(1, p + 8);
    qToLittleEndian<quint16>(24, p + 10);
  } else {
    qToLittleEndian<qint32>(size.width(), p + 4);
    qToLittleEndian<qint32>(size.height(), p + 8);
    qToLittleEndian<quint16>(1, p + 12);
    qToLittleEndian<quint16>(24, p + 14);
  }
  QByteArray file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  auto* f = reinterpret_cast<uchar*>(file.data());
  qToLittleEndian<quint32>(14 + headerSize + bits.size(), f + 2);
  qToLittleEndian<quint32>(14 + headerSize, f + 10);
  return file + header + bits;
}

// A run-length bitmap (8 or 4 bits) of 4 x 2 pixels: by default two rows of runs, each ended,
// and the end.
QByteArray runLengthBitmap(bool fourBits, const QByteArray& runs = QByteArray::fromHex("0401 0000 0402 0000 0001")) {
  const int colours = fourBits ? 16 : 256;
  QByteArray header(40, '\0');
  auto* p = reinterpret_cast<uchar*>(header.data());
  qToLittleEndian<quint32>(40, p);
  qToLittleEndian<qint32>(4, p + 4);
  qToLittleEndian<qint32>(2, p + 8);
  qToLittleEndian<quint16>(1, p + 12);
  qToLittleEndian<quint16>(fourBits ? 4 : 8, p + 14);
  qToLittleEndian<quint32>(fourBits ? 2 : 1, p + 16);
  qToLittleEndian<quint32>(runs.size(), p + 20);
  QByteArray palette(colours * 4, '\0');
  palette[4 + 2] = char(0xFF); // colour 1: red
  palette[8 + 1] = char(0xFF); // colour 2: green
  QByteArray file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  auto* f = reinterpret_cast<uchar*>(file.data());
  qToLittleEndian<quint32>(14 + 40 + palette.size() + runs.size(), f + 2);
  qToLittleEndian<quint32>(14 + 40 + palette.size(), f + 10);
  return file + header + palette + runs;
}

// A GIF of one frame of side x side pixels in two colours (Qt writes no GIF): its first `coded`
// pixels as literal LZW codes, then the end code, in sub-blocks of 255 bytes. The codes widen
// from 9 bits as the decoder's table grows, up to 12 bits and a full table, or with `clears`
// a clear code comes before the table would widen them.
QByteArray gifOf(int side, int coded, bool clears = false) {
  QByteArray codes;
  quint32 held = 0;
  int heldBits = 0, bits = 9, next = 258;
  const auto put = [&](int code) {
    held |= quint32(code) << heldBits;
    for (heldBits += bits; heldBits >= 8; heldBits -= 8, held >>= 8) codes += char(held & 0xFF);
  };
  put(256);
  bool first = true; // the first code after a clear adds nothing to the table
  for (int i = 0; i < coded; ++i) {
    if (clears && next == 511) {
      put(256);
      next = 258;
      first = true;
    }
    put(i / 3 % 2);
    if (!first && next < 4096 && ++next == 1 << bits && bits < 12) ++bits;
    first = false;
  }
  put(257);
  if (heldBits > 0) codes += char(held);
  QByteArray data(1, 8);
  for (int at = 0; at < codes.size(); at += 255) data += char(codes.mid(at, 255).size()) + codes.mid(at, 255);
  QByteArray size(4, '\0');
  qToLittleEndian<quint16>(side, size.data());
  qToLittleEndian<quint16>(side, size.data() + 2);
  return "GIF89a" + size + QByteArray::fromHex("800000" "000000ffffff") + QByteArray::fromHex("2c00000000") + size +
         QByteArray(1, '\0') + data + QByteArray(1, '\0') + ";";
}

// A picture of 64 x 64 pixels of many colours.
QImage manyColours() {
  QImage img(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) img.setPixel(x, y, qRgb(x * 7 + y * 13, x * x + y, y * y * 3 + x));
  return img;
}

// A JPEG with only part of its scans: the first scan's data up to `part` of it, then the end marker.
QByteArray jpegCut(const QByteArray& jpeg, double part) {
  const qsizetype scan = jpeg.indexOf("\xFF\xDA");
  const qsizetype data = scan + 2 + qFromBigEndian<quint16>(jpeg.constData() + scan + 2);
  qsizetype end = jpeg.indexOf("\xFF\xDA", data);
  if (end < 0) end = jpeg.size() - 2;
  return jpeg.left(data + qsizetype((end - data) * part)) + "\xFF\xD9";
}

// A GIF of gifOf's with another screen size and frame size.
QByteArray gifResized(QByteArray gif, QSize screen, QSize frame) {
  qToLittleEndian<quint16>(screen.width(), gif.data() + 6);
  qToLittleEndian<quint16>(screen.height(), gif.data() + 8);
  qToLittleEndian<quint16>(frame.width(), gif.data() + 24);
  qToLittleEndian<quint16>(frame.height(), gif.data() + 26);
  return gif;
}

// An X bitmap of width x height pixels giving `bytes` of its bytes, all on the line after its
// header, `pad` spaces before them.
QByteArray xbmOf(int width, int height, int bytes, int pad = 0) {
  QByteArray data;
  for (int i = 0; i < bytes; ++i) data += " 0x" + QByteArray::number(i * 37 % 256 + 256, 16).right(2) + ",";
  return "#define a_width " + QByteArray::number(width) + "\n#define a_height " + QByteArray::number(height) +
         "\nstatic char a_bits[] = {" + QByteArray(pad, ' ') + data + " };\n";
}

// A GIF of two 1 x 1 frames (Qt writes no GIF): header, colour table, the frames, the trailer.
QByteArray twoFrameGif() {
  const QByteArray frame = QByteArray::fromHex("21f90400000000002c0000000001000100000202440100");
  return QByteArray::fromHex("474946383961010001008000" "00ff0000000000") + frame + frame + QByteArray(";");
}

} // namespace

// A picture that cannot be decoded whole is no picture, whatever its format; each whole one is.
TEST(Pictures, APictureCutShortIsNoPicture) {
  HostileFiles h;
  const QByteArray jpeg = pictureBytes("JPEG", {32, 32}), png = pictureBytes("PNG", {32, 32}), gif = twoFrameGif();
  const QByteArray os2 = bitmapWithHeader(12, {16, 16}), rle8 = runLengthBitmap(false), rle4 = runLengthBitmap(true);
  const QByteArray baseline = jpegOf(manyColours(), false), progressive = jpegOf(manyColours(), true);
  const QByteArray bmp = bitmapWithHeader(40, {16, 16});
  QByteArray pixelsInHeader = bmp;
  qToLittleEndian<quint32>(14, pixelsInHeader.data() + 10);
  // Cut inside the data, the end put back: the data is missing, not the end.
  const QByteArray rowEnds = QByteArray::fromHex("0401 0000 0001"), rowCut = QByteArray::fromHex("0401 0000 0201 0001");
  const auto strayed = [](QByteArray jpeg) { return jpeg.insert(2, '\0'); };
  const auto stuffed = [](QByteArray jpeg) { return jpeg.insert(2, QByteArray::fromHex("ff000002")); };
  // libjpeg warns of a JFIF revision it does not know and reads on: it loses no pixel.
  QByteArray revised = baseline;
  revised[11] = 2;
  const auto nulInside = [](QByteArray xbm) {
    xbm[xbm.indexOf(", 0x", 150) + 1] = '\0';
    return xbm;
  };
  const struct {
    const char* what;
    QByteArray whole;
    QList<QByteArray> cut;
  } cases[] = {
      {"BMP, 40-byte header", pictureBytes("BMP", {64, 64}), {pictureBytes("BMP", {64, 64}).chopped(64)}},
      {"BMP, old OS/2 header", os2, {os2.chopped(1), os2.left(os2.size() / 2)}},
      {"BMP, 108-byte header", bitmapWithHeader(108, {16, 16}), {bitmapWithHeader(108, {16, 16}).chopped(10)}},
      {"BMP, 124-byte header", bitmapWithHeader(124, {16, 16}), {bitmapWithHeader(124, {16, 16}).chopped(10)}},
      {"BMP, 8-bit runs", rle8, {rle8.chopped(2), rle8.chopped(4)}},
      {"BMP, 4-bit runs", rle4, {rle4.chopped(2)}},
      {"JPEG", jpeg, {jpeg.chopped(2), jpeg.left(jpeg.size() * 2 / 3)}},
      {"GIF, two frames", gif, {gif.chopped(1), gif.chopped(3), gif.left(gif.size() - 23)}},
      {"PNG", png, {png.chopped(12), png.left(png.size() * 2 / 3)}},
      {"BMP, 8-bit runs ended early", rle8, {runLengthBitmap(false, rowEnds), runLengthBitmap(false, rowCut)}},
      {"BMP, 4-bit runs ended early", rle4, {runLengthBitmap(true, rowEnds)}},
      {"BMP, pixels inside its header", bmp, {pixelsInHeader}},
      {"GIF, half its image data",
       gifOf(32, 32 * 32, true),
       {gifOf(32, 32 * 32 / 2, true), gifOf(32, 32 * 32 - 1, true)}},
      {"GIF, codes widening to a full table", gifOf(80, 80 * 80), {gifOf(80, 80 * 80 / 2), gifOf(80, 80 * 80 - 1)}},
      {"JPEG, half its scan", baseline, {jpegCut(baseline, 0.5)}},
      {"JPEG, progressive, 1 of its scans", progressive, {jpegCut(progressive, 1)}},
      {"JPEG, a stray byte after its start (skipped by libjpeg)",
       baseline,
       {strayed(jpegCut(progressive, 1)), strayed(baseline.left(baseline.size() * 9 / 10)),
        strayed(jpegCut(baseline, 0.9))}},
      {"JPEG, a stuffed zero between its segments", baseline, {stuffed(jpegCut(baseline, 0.9))}},
      {"JPEG of an unknown JFIF revision", revised, {jpegCut(revised, 0.5)}},
      {"GIF, a frame of no pixels",
       gifOf(32, 32 * 32),
       {gifResized(gifOf(32, 0), {256, 64828}, {0, 64828}), gifResized(gifOf(32, 0), {32, 32}, {32, 0})}},
      {"XBM", xbmOf(16, 16, 32), {xbmOf(4096, 4096, 1), xbmOf(16, 16, 31), xbmOf(16, 16, 30)}},
      // Its reader takes a line in parts of 299 characters and searches each up to a NUL: a byte
      // across two parts, or after a NUL, is not found.
      {"XBM, a line longer than the reader's parts",
       xbmOf(32, 16, 64),
       {xbmOf(32, 16, 64, 1), xbmOf(32, 16, 64, 3), nulInside(xbmOf(32, 16, 64))}},
  };
  const QString file = h.dir.path() + "/picture";
  for (const auto& c : cases) {
    put(file, c.whole);
    EXPECT_EQ(errorOf([&] { LoadPicture(file); }), 0) << c.what;
    EXPECT_FALSE(decodeImage(c.whole).isNull()) << c.what;
    for (const QByteArray& cut : c.cut) {
      put(file, cut);
      EXPECT_EQ(errorOf([&] { LoadPicture(file); }), 481) << c.what << ", " << cut.size() << " bytes";
      EXPECT_TRUE(decodeImage(cut).isNull()) << c.what << ", " << cut.size() << " bytes";
    }
  }
}

namespace {

// An empty chunk of a type PNG readers skip, with its check sum.
QByteArray emptyPngChunk(const char* type) {
  quint32 crc = 0xFFFFFFFF;
  for (const char* p = type; *p; ++p) {
    crc ^= uchar(*p);
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  QByteArray sum(4, '\0');
  qToBigEndian<quint32>(~crc, sum.data());
  return QByteArray(4, '\0') + type + sum;
}

// An SVG of side x side pixels holding `count` images of the bitmap at a data address.
QByteArray svgOfImages(int side, int count, const QByteArray& address) {
  const QByteArray s = QByteArray::number(side);
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='" + s +
         "' height='" + s + "'>" +
         ("<image xlink:href='" + address + "' width='" + s + "' height='" + s + "'/>").repeated(count) + "</svg>";
}

// The most memory the process has held since the count began afresh, in bytes.
qint64 peakMemory() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

// Begins that count afresh, from what the process holds now.
void resetPeakMemory() {
  QFile clear("/proc/self/clear_refs");
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// A picture whose cost lies near the decoder's limits: drawn or refused, both are an answer.
constexpr int DrawnOrRefused = -1;

qint64 milliseconds(const timespec& t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000; }
qint64 milliseconds(const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; }

// The processor time this process and its picture decoders have used so far, in milliseconds:
// the decoder there is now, and those ended and reaped before. A busy machine slows a picture
// without adding to it.
qint64 processorMilliseconds() {
  timespec own{}, decoder{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
  rusage reaped{};
  ::getrusage(RUSAGE_CHILDREN, &reaped);
  clockid_t clock;
  if (const qint64 pid = decoderProcessId(); pid > 0 && ::clock_getcpuclockid(pid_t(pid), &clock) == 0)
    ::clock_gettime(clock, &decoder);
  return milliseconds(own) + milliseconds(reaped.ru_utime) + milliseconds(reaped.ru_stime) + milliseconds(decoder);
}

// Loads the picture in the file: the error expected, within the processor time (the lesson's and
// its decoder's) and before the lesson's last resort, the process's own peak memory growing by
// less than `memory` bytes.
void expectDecided(const QString& file, const char* what, int error, qint64 processor, qint64 memory) {
  resetPeakMemory();
  const qint64 before = peakMemory();
  QElapsedTimer timer;
  timer.start();
  const qint64 used = processorMilliseconds();
  const int got = errorOf([&] { LoadPicture(file); });
  const qint64 spent = processorMilliseconds() - used, waited = timer.elapsed();
  if (error == DrawnOrRefused)
    EXPECT_TRUE(got == 0 || got == 481) << what << ": " << got;
  else
    EXPECT_EQ(got, error) << what;
  EXPECT_LT(spent, processor) << what;
  // The last resort counts from the request: reading the file before it and ending the decoder
  // after it take a little more on a busy machine.
  EXPECT_LT(waited, qint64(wire::DecoderAnswerSeconds + 3) * 1000) << what;
  EXPECT_LT(peakMemory() - before, memory) << what;
}

// A progressive JPEG of side x side pixels of one colour whose last scan comes `scans` times.
QByteArray progressiveJpegOf(int side, int scans) {
  QImage img(side, side, QImage::Format_RGB32);
  img.fill(Qt::red);
  const QByteArray bytes = jpegOf(img, true);
  const qsizetype last = bytes.lastIndexOf("\xFF\xDA");
  const QByteArray scan = bytes.mid(last, bytes.size() - 2 - last);
  return bytes.left(bytes.size() - 2) + scan.repeated(scans - 10) + "\xFF\xD9";
}

} // namespace

// A picture's work is bounded where it lies, not only by its bytes: segments, chunks, frames,
// sub-blocks, the pixels of a document and all it embeds, the characters it lays out. Each
// picture is decided within a liveness bound of processor time far above that work and within the
// pixel bound; one past a bound is no picture, real ones well within them are drawn.
TEST(Pictures, APictureIsDecidedWithinItsBoundsOfWork) {
  HostileFiles h;
  const QByteArray jpeg = pictureBytes("JPEG"), png = pictureBytes("PNG");
  const QByteArray frame = QByteArray::fromHex("2c0000000001000100000202440100");
  const auto gif = [](const QByteArray& blocks) {
    return QByteArray::fromHex("474946383961010001008000" "00ff0000000000") + blocks + ";";
  };
  const auto comments = [&](int n) { return jpeg.left(2) + QByteArray::fromHex("fffe0002").repeated(n) + jpeg.mid(2); };
  const auto chunks = [&](int n) { return png.left(33) + emptyPngChunk("aaAa").repeated(n) + png.mid(33); };
  const auto textArea = [](int words) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'><textArea width='200' "
           "height='auto'>" +
           QByteArray("word ").repeated(words) + "</textArea></svg>";
  };
  const QByteArray large = "data:image/png;base64," + pictureBytes("PNG", {4000, 4000}).toBase64();
  const QByteArray medium = "data:image/png;base64," + pictureBytes("PNG", {1000, 1000}).toBase64();
  const struct {
    const char* what;
    QByteArray bytes;
    int error;
  } cases[] = {
      {"JPEG, 200,000 empty comments", comments(200'000), 481},
      {"JPEG, 1,000 empty comments", comments(1000), 0},
      {"JPEG of 4000 x 4000, 1,000 progressive scans", progressiveJpegOf(4000, 1000), 481},
      // Decoded within the bound, then refused: libjpeg warns of the scan coming again.
      {"JPEG of 100 x 100, 1,000 progressive scans", progressiveJpegOf(100, 1000), 481},
      {"GIF, a comment of 15,000,000 sub-blocks of 1 byte",
       gif("\x21\xFE" + QByteArray::fromHex("0141").repeated(15'000'000) + QByteArray(1, '\0') + frame), 481},
      {"GIF, a comment of 100,000 sub-blocks of 1 byte",
       gif("\x21\xFE" + QByteArray::fromHex("0141").repeated(100'000) + QByteArray(1, '\0') + frame), 0},
      {"GIF, 1,200,000 frames", gif(frame.repeated(1'200'000)), 481},
      {"GIF, 1,000 frames", gif(frame.repeated(1000)), 0},
      {"PNG, 2,600,000 empty chunks", chunks(2'600'000), 481},
      {"PNG, 4,000 empty chunks", chunks(4000), 0},
      {"SVG, 40 images of one 4000 x 4000 bitmap", svgOfImages(20, 40, large), 481},
      {"SVG of 6000 x 6000, an image of 4000 x 4000", svgOfImages(6000, 1, large), 481},
      {"SVG, 16 images of one 1000 x 1000 bitmap", svgOfImages(20, 16, medium), 0},
      {"SVG, a text area of 2,000,000 characters", textArea(400'000), 481},
      {"SVG, a text area of 10,000 characters", textArea(2000), 0},
      {"SVG, a text of 1,000,000 spans of a space",
       "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'><text>" +
           QByteArray("<tspan> </tspan>").repeated(1'000'000) + "</text></svg>",
       481},
  };
  const QString file = h.dir.path() + "/picture";
  for (const auto& c : cases) {
    put(file, c.bytes);
    expectDecided(file, c.what, c.error, 20'000, qint64(1) << 30);
  }
}


namespace {

// A PNG of 1 x 1 pixel holding `chunks` after its header and `rows` as its compressed pixels.
QByteArray onePixelPng(const QByteArray& chunks, const QByteArray& rows) {
  QByteArray header(13, '\0');
  qToBigEndian<quint32>(1, header.data());
  qToBigEndian<quint32>(1, header.data() + 4);
  header[8] = 8; // bits per sample
  header[9] = 2; // RGB
  QByteArray data; // in chunks of 256 KB, as writers split it
  for (qsizetype at = 0; at < rows.size(); at += 256 * 1024) data += pngChunk("IDAT", rows.mid(at, 256 * 1024));
  return "\x89PNG\r\n\x1A\n" + pngChunk("IHDR", header) + chunks + data + pngChunk("IEND", {});
}

// A zlib stream of `mebibytes` of zero bytes, written small: one block of a mebibyte
// compressed once and repeated, as each copy gives zeros after zeros.
QByteArray zeros(qint64 mebibytes) {
  const QByteArray mebibyte(1 << 20, '\0');
  QByteArray out;
  z_stream stream{};
  deflateInit(&stream, 9);
  const auto compress = [&](const QByteArray& in, int flush) {
    QByteArray part(int(deflateBound(&stream, uLong(in.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    stream.avail_in = uInt(in.size());
    stream.next_out = reinterpret_cast<Bytef*>(part.data());
    stream.avail_out = uInt(part.size());
    deflate(&stream, flush);
    return part.left(part.size() - int(stream.avail_out));
  };
  out = compress(mebibyte, Z_SYNC_FLUSH);
  const QByteArray next = compress(mebibyte, Z_SYNC_FLUSH);
  out += next.repeated(mebibytes - 2) + compress({}, Z_FINISH);
  deflateEnd(&stream);
  return out;
}

// A GIF of a 1 x 1 screen holding one frame of 65535 x 65535 pixels, coded as long LZW strings:
// each code after a clear the one just made, a string one longer than the last, table after
// table, until the frame's pixels are given.
QByteArray longStringsGif() {
  QByteArray codes;
  quint32 held = 0;
  int heldBits = 0, bits = 3;
  const auto put = [&](int code) {
    held |= quint32(code) << heldBits;
    for (heldBits += bits; heldBits >= 8; heldBits -= 8, held >>= 8) codes += char(held & 0xFF);
  };
  const qint64 pixels = qint64(65535) * 65535;
  for (qint64 given = 0; given < pixels;) {
    put(4); // clear
    bits = 3;
    put(0);
    given += 1;
    for (int next = 6; next < 4096 && given < pixels;) {
      put(next);
      given += next - 4; // the string of code n after a clear is n - 4 pixels long
      if (++next == 1 << bits && bits < 12) ++bits;
    }
  }
  put(5); // end
  if (heldBits > 0) codes += char(held);
  QByteArray data(1, 2);
  for (int at = 0; at < codes.size(); at += 255) data += char(codes.mid(at, 255).size()) + codes.mid(at, 255);
  return QByteArray::fromHex("474946383961" "01000100" "810000" "000000ffffff0000ffff0000") +
         QByteArray::fromHex("2c00000000ffffffff00") + data + QByteArray(1, '\0') + ";";
}

// An icon file whose one picture is the PNG.
QByteArray iconHolding(const QByteArray& png) {
  QByteArray icon = QByteArray::fromHex("000001000100" "1010000001002000") + QByteArray(8, '\0');
  qToLittleEndian<quint32>(quint32(png.size()), icon.data() + 14);
  qToLittleEndian<quint32>(22, icon.data() + 18);
  return icon + png;
}

QByteArray svgOfSide(int side, const QByteArray& inner) {
  const QByteArray s = QByteArray::number(side);
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='" + s +
         "' height='" + s + "'>" + inner + "</svg>";
}

// An ordinary picture, to see the decoding go on after one that ended badly.
void expectOrdinaryPictureLoads(const QString& file, const char* after) {
  put(file, pictureBytes("PNG", {32, 32}));
  EXPECT_EQ(errorOf([&] { LoadPicture(file); }), 0) << "after " << after;
}

// A photo of side x side pixels, smoothly coloured, in a file format.
QByteArray photo(const char* format, int side) {
  QImage img(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < side; ++x) line[x] = qRgb(x * 255 / side, y * 255 / side, (x ^ y) & 0xFF);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, format);
  return bytes;
}

} // namespace

// Pictures within every bound of work that still ask a decoder or the SVG renderer for minutes or
// gigabytes: each is decoded in the decoder's process, ended by the system past its processor time
// or memory, and is no picture; the lesson's process answers at once after and holds no more
// memory; an ordinary picture loads right after, and a photo of 4096 x 4096 pixels loads.
TEST(Pictures, APictureIsDecodedApartUnderTheSystemsLimits) {
  HostileFiles h;
  const QByteArray text = QByteArray("Comment") + '\0' + '\0' + qCompress(QByteArray(7'900'000, '\0'), 9).mid(4);
  const QByteArray zTxtBomb = onePixelPng(pngChunk("zTXt", text).repeated(1000), qCompress(QByteArray(4, '\0')).mid(4));
  const QByteArray dataBomb = onePixelPng({}, zeros(8 * 1024));
  const QByteArray use = [] {
    QByteArray levels = "<defs><g id='a'><rect width='100' height='100'/></g>";
    for (const char* level : {"b", "c"})
      levels += QByteArray("<g id='") + level + "'>" +
                ("<use xlink:href='#" + QByteArray(level == QByteArray("b") ? "a" : "b") + "'/>").repeated(300) + "</g>";
    return levels + "</defs>" + QByteArray("<use xlink:href='#c'/>").repeated(300);
  }();
  const auto rising = [](int count) { // gradient stops, each past the one before
    QByteArray stops;
    for (int i = 0; i < count; ++i) stops += "<stop offset='" + QByteArray::number(double(i) / count, 'f', 6) + "'/>";
    return stops;
  };
  const struct {
    const char* what;
    QByteArray bytes;
    int error;
  } cases[] = {
      {"SVG, a glyph at 4000 stroked with dashes of 0.01",
       svgOfSide(4000, "<text x='0' y='3500' font-size='4000' stroke='black' stroke-dasharray='0.01'>鬱</text>"),
       481},
      {"SVG, three levels of 300 uses", svgOfSide(100, use), 481},
      {"PNG, 1,000 compressed texts of 7.9 MB", zTxtBomb, 481},
      {"GIF, a frame of 65535 x 65535 on a screen of 1 x 1", longStringsGif(), 481},
      {"PNG, 8 GiB of data past its rows", dataBomb, 481},
      {"ICO holding a PNG of 8 GiB of data past its rows", iconHolding(dataBomb), 481},
      {"SVG, a gradient of 1,000,000 stops",
       svgOfSide(100, "<defs><linearGradient id='g'>" + rising(1'000'000) +
                          "</linearGradient></defs><rect width='100' height='100' fill='url(#g)'/>"),
       481},
      {"SVG, 100,000 shapes over the whole picture",
       svgOfSide(2000, QByteArray("<rect width='2000' height='2000'/>").repeated(100'000)), 481},
      // The renderer draws this in about the processor time the decoder has: either answer is one.
      {"SVG, a path of 14,000,000 segments",
       svgOfSide(100, "<path stroke='black' d='M0 0h" + QByteArray("1 ").repeated(14'000'000) + "'/>"), DrawnOrRefused},
      {"SVG, a text area of 63,000 characters, one word in a width of 1",
       svgOfSide(200, "<textArea width='1' height='auto'>" + QByteArray("w").repeated(63'000) + "</textArea>"), 481},
      {"JPEG photo of 4096 x 4096", photo("JPEG", 4096), 0},
      {"PNG photo of 4096 x 4096", photo("PNG", 4096), 0},
  };
  const QString file = h.dir.path() + "/picture";
  for (const auto& c : cases) {
    put(file, c.bytes);
    expectDecided(file, c.what, c.error, 60'000, qint64(c.error != 0 ? 64 : 1024) << 20);
    expectOrdinaryPictureLoads(file, c.what);
  }
}

// A decoder ended from outside in the middle of a picture, or one that stops answering, gives
// 481 for that picture; the next picture starts another decoder and loads, as it does after a
// decoder was ended while it waited.
TEST(Pictures, ADecoderThatEndsOrHangsIsNoPictureAndTheNextOneLoads) {
  HostileFiles h;
  const QString file = h.dir.path() + "/picture", slow = h.dir.path() + "/slow.svg";
  expectOrdinaryPictureLoads(file, "nothing");
  put(slow, svgOfSide(2000, QByteArray("<rect width='2000' height='2000'/>").repeated(100'000)));
  for (const int signal : {SIGKILL, SIGSTOP}) {
    const qint64 decoder = decoderProcessId();
    ASSERT_GT(decoder, 0);
    auto result = std::async(std::launch::async, [&] { return errorOf([&] { LoadPicture(slow); }); });
    ASSERT_EQ(result.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    ::kill(pid_t(decoder), signal);
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready) << signal;
    EXPECT_EQ(result.get(), 481) << signal;
    EXPECT_EQ(decoderProcessId(), 0) << signal;
    expectOrdinaryPictureLoads(file, signal == SIGKILL ? "a kill" : "a stop");
    EXPECT_NE(decoderProcessId(), decoder);
  }
  // Ended while it waits for work: the next picture starts another and loads.
  const qint64 idle = decoderProcessId();
  ::kill(pid_t(idle), SIGKILL);
  QElapsedTimer timer;
  timer.start();
  while (!contents(QString("/proc/%1/stat").arg(idle)).contains(") Z") && timer.elapsed() < 60'000) QThread::msleep(10);
  expectOrdinaryPictureLoads(file, "a kill while it waited");
}
