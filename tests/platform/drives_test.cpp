/*
 * Checks how Windows-style paths reach local files, and how pictures and help topics load through
 * them. Each test first builds a TempDrive, which points drive C at an empty temporary folder, so
 * that must come before any path is resolved. Files then arrive through touch or
 * installSampleDrive, the code under test reads them by their C: names, and the test compares the
 * result or the number of the RuntimeError thrown.
 */
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/help.h"
#include "platform/picture.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vb;

namespace {
// The folder is deleted with the object, but the environment variable stays set. A test that uses
// drive C therefore needs its own TempDrive, alive until its last check.
struct TempDrive {
  QTemporaryDir dir;
  TempDrive() { qputenv("TESSALIN_DRIVE_C", dir.path().toLocal8Bit()); }
  // Takes a path relative to the drive's root, with forward slashes, and makes missing parent
  // folders. An existing file is truncated, so a second call with the same name replaces its
  // content.
  void touch(const QString& rel, const QByteArray& data = "x") {
    QDir().mkpath(QFileInfo(dir.path() + "/" + rel).path());
    QFile f(dir.path() + "/" + rel);
    f.open(QIODevice::WriteOnly);
    f.write(data);
  }
};
} // namespace

TEST(Drives, WindowsPathsFindFilesIgnoringCase) {
  TempDrive d;
  d.touch("Quibbet_file12/OLEFL10.bmp");
  const QString expected = d.dir.path() + "/Quibbet_file12/OLEFL10.bmp";
  EXPECT_EQ(drives::toLocal("C:\\Quibbet_file12\\OLEFL10.bmp"), expected);
  // The result must carry the spelling on disk, not the one typed: olefl10.BMP comes back as
  // OLEFL10.bmp.
  EXPECT_EQ(drives::toLocal("c:\\quibbet_FILE12\\olefl10.BMP"), expected);
  EXPECT_EQ(drives::toLocal("C:/Quibbet_file12/OLEFL10.bmp"), expected);
  // A name that does not exist keeps its spelling, so it can be created.
  EXPECT_EQ(drives::toLocal("C:\\Quibbet_file12\\New.ole"), d.dir.path() + "/Quibbet_file12/New.ole");
  // ".." stops at the root of the drive.
  EXPECT_EQ(drives::toLocal("C:\\..\\..\\Quibbet_file12\\OLEFL10.bmp"), expected);
  // Z: is the root of the local file system, and a path that is already local passes through
  // unchanged.
  EXPECT_EQ(drives::toLocal("Z:\\etc\\hostname"), QStringLiteral("/etc/hostname"));
  EXPECT_EQ(drives::toLocal("/etc/hostname"), QStringLiteral("/etc/hostname"));
}

TEST(Drives, LocalPathsShowAsWindowsPaths) {
  TempDrive d;
  // The temporary folder also lies under the root that Z: shows, so this holds only if drive C is
  // tried first. The file is never created: the mapping does not need it to exist.
  EXPECT_EQ(drives::toWindows(d.dir.path() + "/Quibbet_file12/OLEFL10.bmp"),
            QStringLiteral("C:\\Quibbet_file12\\OLEFL10.bmp"));
  EXPECT_EQ(drives::toWindows("/etc/hostname"), QStringLiteral("Z:\\etc\\hostname"));
}

TEST(Drives, SampleDriveFillsWhatIsMissingAndKeepsEdits) {
  TempDrive d;
  // Written before the install, with text that is no bitmap, so that an overwrite would show.
  d.touch("Quibbet_file12/OLEFL10.bmp", "edited by the user");
  drives::installSampleDrive();
  QFile kept(d.dir.path() + "/Quibbet_file12/OLEFL10.bmp");
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("edited by the user"));
  // Proves that the install did fill the folder, though it already existed.
  EXPECT_TRUE(QFile::exists(d.dir.path() + "/Quibbet_file12/OLEFL20.bmp"));
}

// Every file and folder the lessons' texts and set-ups name is on a fresh drive C:, and every
// design picture the programs are built with is beside it; the pictures load as pictures.
TEST(Drives, EveryFileTheLessonsNameIsOnAFreshDrive) {
  TempDrive d;
  ASSERT_TRUE(drives::installSampleDrive());
  const char* const pictures[] = {
      "C:\\Quibbet_file12\\OLEFL10.bmp", "C:\\Quibbet_file12\\OLEFL20.bmp", "C:\\Quibbet_file12\\OLEFL30.bmp",
      "C:\\Quibbet_file12\\OLEFi10.bmp", "C:\\Quibbet_file12\\OLEFi20.bmp", "C:\\Quibbet_file12\\OLEFi30.bmp",
      "C:\\Quibbet_file12\\OLEF10.bmp",  "C:\\Quibbet_file12\\OLEF20.bmp",  "C:\\WINDOWS\\Winupd.ico",
      "C:\\WINDOWS\\セットアップ.bmp"};
  // EXPECT rather than ASSERT lets the loop go on, so one run names every path that fails.
  for (const char* path : pictures) {
    Picture pic;
    EXPECT_NO_THROW(pic = LoadPicture(QString::fromUtf8(path))) << path;
    EXPECT_FALSE(pic.isEmpty()) << path;
  }
  const char* const files[] = {"C:\\Quibbet_file12\\DB-Text10o.mdb", "C:\\Quibbet_file12\\DB-Picture10o.mdb",
                               "C:\\Quibbet_file12\\DB-OLE10o.mdb", "C:\\WINDOWS\\HELP\\Windows.hlp",
                               "C:\\Program Files\\Microsoft Office\\Office\\EXCEL.EXE"};
  for (const char* path : files) EXPECT_TRUE(QFileInfo(drives::toLocal(QString::fromUtf8(path))).isFile()) << path;
  for (const char* path : {"C:\\WINDOWS", "C:\\Program Files", "C:\\Quibbet_file12"})
    EXPECT_TRUE(QFileInfo(drives::toLocal(QString::fromUtf8(path))).isDir()) << path;
  for (const char* design : {"Command10.cur", "Image1.bmp"})
    EXPECT_FALSE(designPicture(QString::fromLatin1(design)).isEmpty()) << design;
}

TEST(Pictures, LoadsSampleFilesAndRefusesOthers) {
  TempDrive d;
  drives::installSampleDrive();
  const Picture bmp = LoadPicture("C:\\Quibbet_file12\\OLEFL10.bmp");
  EXPECT_EQ(bmp.type, Picture::Bitmap);
  EXPECT_FALSE(bmp.isEmpty());
  const Picture cur = LoadPicture("C:\\WINDOWS\\Cursors\\arrow_tessalin.cur");
  EXPECT_EQ(cur.type, Picture::Cursor);
  EXPECT_EQ(cur.hotSpot, QPoint(1, 1));
  EXPECT_EQ(LoadPicture("C:\\WINDOWS\\Winupd.ico").type, Picture::Icon);
  // SVG stands in for the metafiles.
  d.touch("drawing.wmf", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='8'><rect width='10' height='8'/></svg>");
  // The size comes from the drawing's own width and height, 10 by 8.
  const Picture svg = LoadPicture("C:\\drawing.wmf");
  EXPECT_EQ(svg.type, Picture::Metafile);
  EXPECT_EQ(svg.image.size(), QSize(10, 8));
  EXPECT_TRUE(LoadPicture().isEmpty());
  d.touch("notapicture.bmp", "plain text");
  try {
    // FAIL is reached only if nothing was thrown. A file that is found but cannot be decoded gives
    // 481, while a missing one, below, gives 53.
    LoadPicture("C:\\notapicture.bmp");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, 481);
  }
  try {
    LoadPicture("C:\\missing.bmp");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, 53);
  }
}

// Pictures are read by their content, whatever the file's name says.
TEST(Pictures, ReadsEachCommonFormatByItsContent) {
  TempDrive d;
  // Unequal sides, so that swapped width and height would show.
  QImage source(7, 5, QImage::Format_RGB32);
  source.fill(Qt::red);
  auto saved = [&](const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, format);
    return bytes;
  };
  // Qt writes no GIF: a one-pixel GIF by hand.
  const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                       ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 35);
  const struct {
    const char* format;
    QByteArray bytes;
    QSize size;
  } cases[] = {{"BMP", saved("BMP"), {7, 5}}, {"PNG", saved("PNG"), {7, 5}},
               {"JPEG", saved("JPEG"), {7, 5}}, {"GIF", gif, {1, 1}}};
  for (const auto& c : cases) {
    // The same name is rewritten for each format, so only the JPEG case matches its extension.
    d.touch("named.jpg", c.bytes);
    const Picture pic = LoadPicture("C:\\named.jpg");
    EXPECT_EQ(pic.type, Picture::Bitmap) << c.format;
    EXPECT_EQ(pic.image.size(), c.size) << c.format;
  }
  // The right signature but only 42 bytes, fewer than the 54 of the usual bitmap headers, so
  // recognising the format is not enough to load it.
  d.touch("broken.bmp", QByteArray("BM") + QByteArray(40, '\x7f'));
  try {
    LoadPicture("C:\\broken.bmp");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, 481);
  }
}

TEST(Help, TopicsByContextNumber) {
  TempDrive d;
  // A topic runs from its "@@ number title" line to the next such line. The blank line before
  // topic 8 is not part of topic 7's body.
  d.touch("HELP/own.hlp", "TESSALIN HELP 1\n@@ 7 七番\n一行目\n二行目\n\n@@ 8 八番\nx\n");
  const HelpTopic seven = readHelpTopic("C:\\HELP\\own.hlp", 7);
  EXPECT_EQ(seven.title, QStringLiteral("七番"));
  EXPECT_EQ(seven.body, QStringLiteral("一行目\n二行目"));
  // An unknown number is no error: it returns a topic whose title says that none was found. A file
  // without the expected first line throws 52 instead.
  EXPECT_EQ(readHelpTopic("C:\\HELP\\own.hlp", 9).title, QStringLiteral("トピックが見つかりません"));
  d.touch("HELP/foreign.hlp", "?_\x03\x00 a windows help file");
  try {
    readHelpTopic("C:\\HELP\\foreign.hlp", 7);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, 52);
  }
}
