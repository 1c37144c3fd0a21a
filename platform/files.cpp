#include "platform/files.h"
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace vb {
namespace {

RuntimeError openError(int error) {
  if (error == ENOENT) return RuntimeError::fileNotFound();
  if (error == ENOTDIR) return RuntimeError::pathNotFound();
  return RuntimeError::badFileName();
}

// Kernel views that look like regular files but are generated on each read.
bool generated(const struct statfs& fs) { return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC; }

struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

} // namespace

void checkRegularFile(const String& localPath, RuntimeError refused, RuntimeError tooLarge, qint64 maxBytes) {
  const QByteArray name = QFile::encodeName(localPath);
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) throw openError(errno);
  struct statfs fs {};
  if (!S_ISREG(info.st_mode) || ::statfs(name.constData(), &fs) != 0 || generated(fs)) throw refused;
  if (info.st_size > maxBytes) throw tooLarge;
}

int openRegularFile(const String& localPath, RuntimeError tooLarge, qint64 maxBytes) {
  const QByteArray name = QFile::encodeName(localPath);
  // Checked before opening, since opening a device or a FIFO can already act or wait.
  checkRegularFile(localPath, RuntimeError::badFileName(), tooLarge, maxBytes);
  struct stat info {};
  struct statfs fs {};
  FileDescriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) throw openError(errno);
  // Again on what was opened: the name may have been replaced in between.
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fstatfs(file.fd, &fs) != 0 || generated(fs))
    throw RuntimeError::badFileName();
  return std::exchange(file.fd, -1);
}

QByteArray readRegularFile(const String& localPath, RuntimeError tooLarge, qint64 maxBytes) {
  const FileDescriptor file{openRegularFile(localPath, tooLarge, maxBytes)};
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) throw RuntimeError::badFileName();

  // One buffer of the size the file has now, one byte over to see its end at once; a file
  // that grows meanwhile is still read to its end, and the bound holds either way.
  QByteArray data(qMin<qint64>(info.st_size, maxBytes) + 1, Qt::Uninitialized);
  qint64 used = 0;
  for (;;) {
    if (used == data.size()) data.resize(used + 65536);
    const ssize_t n = ::read(file.fd, data.data() + used, size_t(data.size() - used));
    if (n == 0) {
      data.truncate(used);
      return data;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      throw RuntimeError::badFileName();
    }
    used += n;
    if (used > maxBytes) throw tooLarge;
  }
}

} // namespace vb
