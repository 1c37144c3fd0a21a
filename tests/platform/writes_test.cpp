// Writing files: all or nothing, and only on drive C:.
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "tests/support/errorof.h"
#include "tests/support/hostile.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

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
  for (const auto& c : cases) {
    const QString file = h.dir.path() + "/picture.svg";
    put(file, c.svg);
    EXPECT_EQ(errorWithin(h.fifo, [&] { LoadPicture(file); }), c.error) << c.svg.left(200).toStdString();
    // The same bytes in a database field.
    EXPECT_EQ(errorWithin(h.fifo, [&] { if (decodeImage(c.svg).isNull()) throw RuntimeError::invalidPicture(); }),
              c.error)
        << c.svg.left(200).toStdString();
  }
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
