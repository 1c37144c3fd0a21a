#include "platform/files.h"
#include "platform/drives.h"
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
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
  return file.release();
}

QByteArray readRegularFile(const String& localPath, RuntimeError tooLarge, qint64 maxBytes,
                           const std::function<void()>& betweenParts) {
  constexpr qint64 PartBytes = 1 << 20;
  const FileDescriptor file{openRegularFile(localPath, tooLarge, maxBytes)};
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) throw RuntimeError::badFileName();

  // One buffer of the size the file has now, one byte over to see its end at once; a file
  // that grows meanwhile is still read to its end, and the bound holds either way.
  QByteArray data(qMin<qint64>(info.st_size, maxBytes) + 1, Qt::Uninitialized);
  qint64 used = 0;
  for (;;) {
    if (used == data.size()) data.resize(used + 65536);
    const ssize_t n = ::read(file.fd, data.data() + used, size_t(qMin(data.size() - used, PartBytes)));
    if (betweenParts) betweenParts();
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

// ---- writing ----

namespace {

struct InjectedFailure {
  WriteStep step = WriteStep::None;
  int error = 0;
} injected;

// True when a test makes this step fail; errno then says how.
bool injectedAt(WriteStep step) {
  if (injected.step != step) return false;
  errno = injected.error;
  return true;
}

RuntimeError writeError(int error) {
  return error == ENOSPC || error == EDQUOT ? RuntimeError::diskFull() : RuntimeError::pathFileAccess();
}

// Temporary files of writes are named so that the next start knows them.
const QByteArray UnfinishedPrefix = QByteArrayLiteral(".tessalin-unsaved-");

// Where a write to path lands once the links on its way are followed: the nearest part of it that
// exists, resolved, and what is still missing after it. A link to nothing leads nowhere.
String resolvedForWrite(const String& path) {
  String existing = QFileInfo(path).absoluteFilePath();
  QStringList missing;
  struct stat info {};
  while (::lstat(QFile::encodeName(existing).constData(), &info) != 0) {
    if (errno == ENOTDIR) throw RuntimeError::pathNotFound();
    if (errno != ENOENT) throw RuntimeError::pathFileAccess();
    missing.prepend(QFileInfo(existing).fileName());
    existing = QFileInfo(existing).path();
  }
  const String real = QFileInfo(existing).canonicalFilePath();
  if (real.isEmpty()) throw RuntimeError::pathFileAccess();
  return missing.isEmpty() ? real : real + QLatin1Char('/') + missing.join(QLatin1Char('/'));
}

// Read-only is a file's or a folder's own attribute: no write bit set, whoever asks.
bool anyWriteBit(mode_t mode) { return mode & (S_IWUSR | S_IWGRP | S_IWOTH); }

bool folderWritable(int folder) {
  struct stat info {};
  return ::fstat(folder, &info) == 0 && anyWriteBit(info.st_mode);
}

// A folder below root, opened one name at a time, never through a link: a folder swapped for a
// link meanwhile is refused. makeFolders: missing ones are made (only in a folder with a write bit).
int openFolderBelow(const String& root, const QStringList& folders, bool makeFolders) {
  FileDescriptor folder{::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd < 0) throw RuntimeError::pathNotFound();
  for (const String& part : folders) {
    const QByteArray name = QFile::encodeName(part);
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = ::openat(folder.fd, name.constData(), flags);
    if (next < 0 && errno == ENOENT && makeFolders) {
      if (!folderWritable(folder.fd)) throw RuntimeError::pathFileAccess();
      if (::mkdirat(folder.fd, name.constData(), 0755) != 0 && errno != EEXIST) throw writeError(errno);
      next = ::openat(folder.fd, name.constData(), flags);
    }
    if (next < 0) throw errno == ENOENT ? RuntimeError::pathNotFound() : RuntimeError::pathFileAccess();
    folder.reset(next);
  }
  return folder.release();
}

// Every byte written, or the errno of the write that failed.
int writeAll(int fd, const QByteArray& bytes) {
  // A test's full disk takes the first half of the bytes and no more.
  const qint64 end = injected.step == WriteStep::Write ? bytes.size() / 2 : bytes.size();
  qint64 done = 0;
  while (done < end) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(end - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += n;
  }
  return injectedAt(WriteStep::Write) ? errno : 0;
}

} // namespace

void failWritesAt(WriteStep step, int error) { injected = {step, error}; }

int writeAt(int fd, const void* bytes, size_t size, off_t offset) {
  if (injectedAt(WriteStep::Write)) return errno;
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd, static_cast<const char*>(bytes) + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += size_t(n);
  }
  return 0;
}

namespace {
bool insideDriveC(const String& resolved) { return resolved.startsWith(drives::driveC() + QLatin1Char('/')); }
} // namespace

int openFolderOnDriveC(const String& path, QByteArray& name) {
  const QFileInfo info(path); // a relative path from the working folder, as the system reads it
  name = QFile::encodeName(info.fileName());
  const int notThere = RuntimeError::pathNotFound().number; // a folder missing, or a file in its place
  try {
    const String folder = resolvedForWrite(info.absolutePath());
    if (name.isEmpty() || name == "." || name == ".." || !insideDriveC(folder + QLatin1Char('/') + info.fileName()))
      throw RuntimeError::pathFileAccess();
    return openFolderBelow(QStringLiteral("/"), folder.split(QLatin1Char('/'), Qt::SkipEmptyParts), false);
  } catch (const RuntimeError& e) {
    if (e.number == notThere) return -1;
    throw;
  }
}

OpenedFile::OpenedFile(const String& localPath, qint64 maxBytes) {
  const RuntimeError refused = RuntimeError::pathFileAccess();
  // A missing file, a path through a file and a special file are told apart before opening anything.
  checkRegularFile(localPath, refused, refused, maxBytes);
  m_path = QFileInfo(localPath).canonicalFilePath();
  QStringList folders = m_path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (folders.isEmpty()) throw refused;
  m_name = QFile::encodeName(folders.takeLast());
  m_folder.reset(openFolderBelow(QStringLiteral("/"), folders, false));
  struct stat named {};
  struct statfs fs {};
  if (::fstatat(folder(), m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
    throw refused;
  m_file.reset(::openat(folder(), m_name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file() < 0 || ::fstat(file(), &m_info) != 0 || m_info.st_dev != named.st_dev || m_info.st_ino != named.st_ino ||
      ::fstatfs(file(), &fs) != 0 || generated(fs) || m_info.st_size > maxBytes)
    throw refused;
}

bool OpenedFile::writable() const {
  struct stat now {};
  return ::fstat(file(), &now) == 0 && anyWriteBit(now.st_mode) && now.st_nlink == 1 && folderWritable(folder()) &&
         insideDriveC(m_path);
}

bool OpenedFile::reopenForWriting() {
  FileDescriptor reopened{::openat(folder(), m_name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  struct stat info {};
  if (reopened.fd < 0 || ::fstat(reopened.fd, &info) != 0 || info.st_dev != m_info.st_dev ||
      info.st_ino != m_info.st_ino)
    return false;
  m_file.reset(reopened.release());
  return true;
}

void writeWholeFile(const String& localPath, const QByteArray& bytes, mode_t newFileMode, bool makeFolders) {
  const String target = resolvedForWrite(localPath);
  const String drive = drives::driveC();
  if (!insideDriveC(target)) throw RuntimeError::pathFileAccess();
  QStringList parts = target.mid(drive.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (parts.isEmpty()) throw RuntimeError::pathFileAccess();
  const QByteArray name = QFile::encodeName(parts.takeLast());
  const FileDescriptor folder{openFolderBelow(drive, parts, makeFolders)};
  if (!folderWritable(folder.fd)) throw RuntimeError::pathFileAccess();

  struct stat old {};
  const bool replacing = ::fstatat(folder.fd, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!replacing && errno != ENOENT) throw RuntimeError::pathFileAccess();
  // A file with other names stays whole under all of them: none is replaced.
  if (replacing && (!S_ISREG(old.st_mode) || !anyWriteBit(old.st_mode) || old.st_nlink > 1))
    throw RuntimeError::pathFileAccess();

  QByteArray temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = UnfinishedPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    fd = ::openat(folder.fd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  newFileMode);
    if (fd < 0 && errno != EEXIST) throw writeError(errno);
  }
  if (fd < 0) throw RuntimeError::pathFileAccess();
  // Held until the file is closed: a start meanwhile sees a write still running.
  ::flock(fd, LOCK_EX);

  int error = writeAll(fd, bytes);
  if (!error && replacing && ::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  if (!error && (injectedAt(WriteStep::Sync) || ::fsync(fd) != 0)) error = errno;
  if ((::close(fd) != 0 || injectedAt(WriteStep::Close)) && !error) error = errno;
  if (!error && (injectedAt(WriteStep::Rename) ||
                 ::renameat(folder.fd, temporary.constData(), folder.fd, name.constData()) != 0))
    error = errno;
  if (error) {
    ::unlinkat(folder.fd, temporary.constData(), 0);
    throw writeError(error);
  }
  // The rename made it final; the folder's sync only hastens it to the disk.
  ::fsync(folder.fd);
}

void removeUnfinishedWrites(const String& folder) {
  QDirIterator it(folder, {QString::fromLatin1(UnfinishedPrefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QByteArray path = QFile::encodeName(it.next());
    const FileDescriptor file{::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat info {};
    // Not locked: the write that made it has ended without its rename.
    if (file.fd >= 0 && ::fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode) &&
        ::flock(file.fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.constData());
  }
}

} // namespace vb
