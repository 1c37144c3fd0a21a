#pragma once
// A hostile file system, made fresh in a temporary folder (inside parent when given): the things
// a path typed by a user, a dialog's answer or an environment variable may lead to.
#include <QDir>
#include <QTemporaryDir>

struct HostileFiles {
  QTemporaryDir dir;
  QString plainFile;     // a regular file where a folder is expected: plainFile + "/x.bmp"
  QString folder;        // an empty folder
  QString fifo;          // a named pipe nobody writes to
  QString symlinkLoop;   // a link to itself
  QString danglingLink;  // a link to nothing
  QString oddName;       // a file whose name holds CR, LF, "*" and "?"
  QString deepFolder;    // a folder about 4,000 characters deep
  QString beyondPathMax; // a path longer than the system allows
  explicit HostileFiles(const QString& parent = {});
};

// A file system of 1 MiB of the test's own (a tmpfs), filled to the brim by fill(): a real full
// disk. Mounting needs root; mounted is false where that is not allowed (the test then skips).
struct SmallDisk {
  QTemporaryDir dir;
  bool mounted = false;
  SmallDisk();
  ~SmallDisk();
  QString path() const { return dir.path(); }
  void fill() const; // a filler file takes every free byte
};
