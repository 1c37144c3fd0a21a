/*
 * Lays out awkward paths under one temporary folder and mounts a small tmpfs over another. The
 * constructors do the set-up, and a test calls fill when it wants the disk full. SmallDisk's
 * destructor detaches the mount before its dir member removes the folder beneath.
 */
#include "tests/support/hostile.h"
#include <QFile>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

HostileFiles::HostileFiles(const QString& parent)
    : dir((parent.isEmpty() ? QDir::tempPath() : parent) + QStringLiteral("/hostile-XXXXXX")) {
  const QString root = dir.path();
  plainFile = root + "/plain.txt";
  QFile f(plainFile);
  f.open(QIODevice::WriteOnly);
  f.write("not a picture\n");
  f.close();
  folder = root + "/folder";
  QDir().mkpath(folder);
  fifo = root + "/fifo";
  mkfifo(QFile::encodeName(fifo).constData(), 0600);
  symlinkLoop = root + "/loop";
  QFile::link(symlinkLoop, symlinkLoop);
  danglingLink = root + "/dangling";
  QFile::link(root + "/missing", danglingLink);
  oddName = root + "/odd\r\n*?.bmp";
  QFile odd(oddName);
  odd.open(QIODevice::WriteOnly);
  odd.write("BM not really");
  odd.close();
  // Made one level at a time, as no single call takes a path this long everywhere.
  deepFolder = root;
  const QString level(90, QLatin1Char('d'));
  while (deepFolder.size() < 4000) {
    deepFolder += QLatin1Char('/') + level;
    QDir().mkdir(deepFolder);
  }
  // Adds 402 characters to at least 4000, which passes Linux's PATH_MAX of 4096, while each name
  // stays under the 255-byte limit: the whole path is too long, not one part.
  beyondPathMax = deepFolder + QLatin1Char('/') + QString(200, QLatin1Char('e')) + QLatin1Char('/') +
                  QString(200, QLatin1Char('f'));
}

SmallDisk::SmallDisk() {
  mounted = ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=1m") == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted) ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
}

void SmallDisk::fill() const {
  // tmpfs counts whole pages: once a page no longer fits, not one byte more does.
  QFile filler(dir.path() + "/filler");
  // Unbuffered, so that a write that no longer fits shows in its own result and ends the loop.
  filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  const QByteArray page(4096, 'f');
  while (filler.write(page) == page.size()) {
  }
}
