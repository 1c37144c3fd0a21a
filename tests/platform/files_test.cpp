#include "tests/support/errorof.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "tests/support/hostile.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace vb;

namespace {
QString sampleBitmap() { return qEnvironmentVariable("TESSALIN_SAMPLE_DRIVE") + "/Quibbet_file12/OLEFL10.bmp"; }
} // namespace

// Special files end in the run time's error at once: never a hang, never an unbounded read.
TEST(Pictures, SpecialFilesAreTheRunTimesErrors) {
  HostileFiles h;
  QFile::copy(sampleBitmap(), h.deepFolder + "/deep.bmp");
  const struct {
    QString path;
    int error;
  } cases[] = {
      {h.folder, 52},
      {h.fifo, 52},
      {"Z:\\proc\\self\\pagemap", 52},
      {"Z:\\proc\\kmsg", 52},
      {"/proc/self/status", 52},
      {"/dev/zero", 52},
      {h.symlinkLoop, 52},
      {h.danglingLink, 53},
      {h.plainFile + "/x.bmp", 76},
      {h.plainFile, 481},
      {h.oddName, 481},
      {h.beyondPathMax, 52},
      {h.deepFolder + "/deep.bmp", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorOf([&] { LoadPicture(c.path); }), c.error) << c.path.left(120).toStdString();
}

// What a file says of its size is not trusted: the read stops at the bound.
TEST(Files, ReadsStopAtTheBound) {
  HostileFiles h;
  const QString big = h.dir.path() + "/big.bmp";
  QFile f(big);
  f.open(QIODevice::WriteOnly);
  f.resize(FileReadLimit + 1);
  f.close();
  EXPECT_EQ(errorOf([&] { readRegularFile(big, RuntimeError::invalidPicture()); }), 481);
  EXPECT_EQ(errorOf([&] { LoadPicture(big); }), 481);
  EXPECT_EQ(readRegularFile(h.plainFile, RuntimeError::invalidPicture(), 14), QByteArray("not a picture\n"));
  EXPECT_EQ(errorOf([&] { readRegularFile(h.plainFile, RuntimeError::overflow(), 13); }), 6);
}
