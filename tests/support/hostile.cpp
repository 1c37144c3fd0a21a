#include "tests/support/hostile.h"
#include <QFile>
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
  beyondPathMax = deepFolder + QLatin1Char('/') + QString(200, QLatin1Char('e')) + QLatin1Char('/') +
                  QString(200, QLatin1Char('f'));
}
