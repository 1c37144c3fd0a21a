#include "platform/data/sqlitefiles.h"
#include "platform/data/database.h"
#include "platform/data/statementtime.h"
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vb::data {

struct SqliteFiles::Opened {
  sqlite3_file base;
  int fd;           // -1 for a copy
  QByteArray* copy; // the copy in memory SQLite works on instead of a file
  int lock;         // SQLITE_LOCK_NONE .. SQLITE_LOCK_EXCLUSIVE
  const SqliteFiles* layer;
  bool database; // the database file itself, not a companion
};

namespace {

// The longest path the layer names, as SQLite's own Unix layer: its pager reads the name of a
// super-journal into one page (512 bytes at the least) and takes one that does not fit for none.
constexpr int LongestPath = 512;
// SQLite names no file beside a database longer than its journal.
constexpr qsizetype LongestSuffix = sizeof("-journal") - 1;

using Opened = SqliteFiles::Opened;
Opened* opened(sqlite3_file* f) { return reinterpret_cast<Opened*>(f); }

// SQLite's locks, as its own Unix layer takes them on the same bytes, so that other programs'
// connections and ours exclude each other. They are locks of the open file (not of the process):
// two connections of this program exclude each other too, and closing one drops no other's.
constexpr off_t PendingByte = 0x40000000;
constexpr off_t ReservedByte = PendingByte + 1;
constexpr off_t SharedFirst = PendingByte + 2;
constexpr off_t SharedSize = 510;

// SQLITE_OK, SQLITE_BUSY when another holds a lock in the way, or an I/O error.
int setLock(int fd, short type, off_t start, off_t length) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = start;
  l.l_len = length;
  if (::fcntl(fd, F_OFD_SETLK, &l) == 0) return SQLITE_OK;
  return errno == EAGAIN || errno == EACCES || errno == EINTR ? SQLITE_BUSY : SQLITE_IOERR_LOCK;
}

int lockFile(sqlite3_file* f, int level) {
  Opened* p = opened(f);
  if (p->lock >= level) return SQLITE_OK;
  if (level == SQLITE_LOCK_SHARED) {
    // No new reader while a writer waits for the readers to go.
    if (const int rc = setLock(p->fd, F_RDLCK, PendingByte, 1); rc != SQLITE_OK) return rc;
    const int rc = setLock(p->fd, F_RDLCK, SharedFirst, SharedSize);
    setLock(p->fd, F_UNLCK, PendingByte, 1);
    if (rc == SQLITE_OK) p->lock = level;
    return rc;
  }
  if (level == SQLITE_LOCK_RESERVED) {
    const int rc = setLock(p->fd, F_WRLCK, ReservedByte, 1);
    if (rc == SQLITE_OK) p->lock = level;
    return rc;
  }
  if (p->lock < SQLITE_LOCK_PENDING) {
    if (const int rc = setLock(p->fd, F_WRLCK, PendingByte, 1); rc != SQLITE_OK) return rc;
    p->lock = SQLITE_LOCK_PENDING;
  }
  const int rc = setLock(p->fd, F_WRLCK, SharedFirst, SharedSize);
  if (rc == SQLITE_OK) p->lock = SQLITE_LOCK_EXCLUSIVE;
  return rc;
}

int unlockFile(sqlite3_file* f, int level) {
  Opened* p = opened(f);
  if (p->lock <= level) return SQLITE_OK;
  if (level == SQLITE_LOCK_SHARED) {
    if (p->lock == SQLITE_LOCK_EXCLUSIVE && setLock(p->fd, F_RDLCK, SharedFirst, SharedSize) != SQLITE_OK)
      return SQLITE_IOERR_RDLOCK;
    if (setLock(p->fd, F_UNLCK, PendingByte, 2) != SQLITE_OK) return SQLITE_IOERR_UNLOCK;
  } else if (setLock(p->fd, F_UNLCK, 0, 0) != SQLITE_OK) {
    return SQLITE_IOERR_UNLOCK;
  }
  p->lock = level;
  return SQLITE_OK;
}

int reservedByAnyone(sqlite3_file* f, int* result) {
  Opened* p = opened(f);
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = ReservedByte;
  l.l_len = 1;
  if (p->lock < SQLITE_LOCK_RESERVED && ::fcntl(p->fd, F_OFD_GETLK, &l) != 0) return SQLITE_IOERR_CHECKRESERVEDLOCK;
  *result = p->lock >= SQLITE_LOCK_RESERVED || l.l_type != F_UNLCK;
  return SQLITE_OK;
}

void (*s_slowStep)() = nullptr;

int readFile(sqlite3_file* f, void* data, int size, sqlite3_int64 offset) {
  if (s_slowStep) s_slowStep();
  auto* bytes = static_cast<char*>(data);
  int done = 0;
  while (done < size) {
    const ssize_t n = ::pread(opened(f)->fd, bytes + done, size_t(size - done), off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SQLITE_IOERR_READ;
    if (n == 0) break;
    done += int(n);
  }
  if (done == size) return SQLITE_OK;
  std::memset(bytes + done, 0, size_t(size - done)); // SQLite reads past the end as zeros
  return SQLITE_IOERR_SHORT_READ;
}

int writeFile(sqlite3_file* f, const void* data, int size, sqlite3_int64 offset) {
  const Opened* p = opened(f);
  // A journal holds the database's old records: readable by no one the database is not readable
  // by, whenever it is written (one left by an earlier save may have older, wider bits).
  if (!p->database && !p->layer->giveDatabaseBits(p->fd)) return SQLITE_IOERR_WRITE;
  const int error = writeAt(p->fd, data, size_t(size), off_t(offset));
  if (error == ENOSPC || error == EDQUOT) return SQLITE_FULL;
  return error ? SQLITE_IOERR_WRITE : SQLITE_OK;
}

int fileSize(sqlite3_file* f, sqlite3_int64* size) {
  struct stat info {};
  if (::fstat(opened(f)->fd, &info) != 0) return SQLITE_IOERR_FSTAT;
  *size = info.st_size;
  return SQLITE_OK;
}

// Only this request is answered (SQLite then writes no journal for a database renamed meanwhile).
int control(sqlite3_file* f, int op, void* arg) {
  const Opened* p = opened(f);
  if (op != SQLITE_FCNTL_HAS_MOVED || !p->database) return SQLITE_NOTFOUND;
  *static_cast<int*>(arg) = p->layer->moved();
  return SQLITE_OK;
}

int characteristics(sqlite3_file* f) {
  return SQLITE_IOCAP_POWERSAFE_OVERWRITE | (opened(f)->layer->immutable() ? SQLITE_IOCAP_IMMUTABLE : 0);
}

const sqlite3_io_methods Methods = {
    1, // no shared memory, no mapping
    [](sqlite3_file* f) {
      ::close(opened(f)->fd);
      return SQLITE_OK;
    },
    &readFile,
    &writeFile,
    [](sqlite3_file* f, sqlite3_int64 size) {
      return ::ftruncate(opened(f)->fd, off_t(size)) == 0 ? SQLITE_OK : SQLITE_IOERR_TRUNCATE;
    },
    [](sqlite3_file* f, int) { return ::fsync(opened(f)->fd) == 0 ? SQLITE_OK : SQLITE_IOERR_FSYNC; },
    &fileSize,
    &lockFile,
    &unlockFile,
    &reservedByAnyone,
    &control,
    [](sqlite3_file*) { return 4096; },
    &characteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// A copy in memory, as SQLite's own layer serves a file: read past the end as zeros, no larger
// than a database may be. Locks are the connection's alone.
QByteArray& copyOf(sqlite3_file* f) { return *opened(f)->copy; }

int readCopy(sqlite3_file* f, void* data, int size, sqlite3_int64 offset) {
  const QByteArray& copy = copyOf(f);
  const qint64 n = std::clamp<qint64>(qint64(copy.size()) - offset, 0, size);
  if (n > 0) std::memcpy(data, copy.constData() + offset, size_t(n));
  if (n == size) return SQLITE_OK;
  std::memset(static_cast<char*>(data) + n, 0, size_t(size - n));
  return SQLITE_IOERR_SHORT_READ;
}

int resizeCopy(QByteArray& copy, sqlite3_int64 size) {
  if (size > MaxDatabaseBytes) return SQLITE_FULL;
  const qsizetype before = copy.size();
  copy.resize(qsizetype(size));
  if (copy.size() > before) std::memset(copy.data() + before, 0, size_t(copy.size() - before));
  return SQLITE_OK;
}

int writeCopy(sqlite3_file* f, const void* data, int size, sqlite3_int64 offset) {
  QByteArray& copy = copyOf(f);
  if (offset + size > copy.size())
    if (const int rc = resizeCopy(copy, offset + size); rc != SQLITE_OK) return rc;
  std::memcpy(copy.data() + offset, data, size_t(size));
  return SQLITE_OK;
}

const sqlite3_io_methods CopyMethods = {
    1,
    [](sqlite3_file*) { return SQLITE_OK; },
    &readCopy,
    &writeCopy,
    [](sqlite3_file* f, sqlite3_int64 size) { return resizeCopy(copyOf(f), size); },
    [](sqlite3_file*, int) { return SQLITE_OK; },
    [](sqlite3_file* f, sqlite3_int64* size) {
      *size = copyOf(f).size();
      return SQLITE_OK;
    },
    [](sqlite3_file* f, int level) {
      opened(f)->lock = level;
      return SQLITE_OK;
    },
    [](sqlite3_file* f, int level) {
      opened(f)->lock = level;
      return SQLITE_OK;
    },
    [](sqlite3_file* f, int* result) {
      *result = opened(f)->lock >= SQLITE_LOCK_RESERVED;
      return SQLITE_OK;
    },
    [](sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; },
    [](sqlite3_file*) { return 4096; },
    [](sqlite3_file*) { return SQLITE_IOCAP_POWERSAFE_OVERWRITE; },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// A companion opened without following a link and without waiting; -1 unless it is a regular
// file with no other name and no larger than a database may be.
int openCompanion(int folder, const char* name, int mode, mode_t bits = 0) {
  FileDescriptor fd(::openat(folder, name, mode | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, bits));
  struct stat info {};
  if (fd.fd < 0 || ::fstat(fd.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
      info.st_size > MaxDatabaseBytes)
    return -1;
  return fd.release();
}

// The whole of an open file, at most MaxDatabaseBytes; false when it cannot be read.
bool readWhole(int fd, QByteArray& bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size > MaxDatabaseBytes) return false;
  bytes.resize(qsizetype(info.st_size));
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// Whether name is there in folder, an empty regular file counting as none.
bool companionThere(int folder, const char* name) {
  struct stat info {};
  return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !(S_ISREG(info.st_mode) && info.st_size == 0);
}

// The files a hot journal leads SQLite to beyond the database's own: the super-journal of a
// transaction over several databases, as SQLite names it ("<database>-mj", six hex digits, a 9 and
// two more), and the journals it lists. No other file is read, nor removed, on a journal's word.
bool superJournalName(const QByteArray& name) {
  static const QRegularExpression form(QStringLiteral("-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
  return form.match(QString::fromLatin1(name)).hasMatch();
}

bool nameElsewhere(const char* name) {
  return name && (QByteArray(name).endsWith("-journal") || superJournalName(name));
}

// A name a super-journal lists, asked about, costs about this many of a statement's steps, and a
// look for a file on the drive, folder by folder, about this many more.
constexpr long long NameWork = 1, LookupWork = 1500;
// A look that follows links, as SQLite's own layer looks at such a name, at the most it can cost:
// the 40 links the kernel follows in one look, each a look folder by folder.
constexpr long long LinkedLookupWork = 40 * LookupWork;

// Where such a file lies: its folder (-1 when not there) and its name in it. False when it may
// not be looked for: not of those forms, or not on drive C:.
bool findElsewhere(const char* name, FileDescriptor& folder, QByteArray& inFolder) {
  if (!nameElsewhere(name)) return false;
  countWork(LookupWork);
  try {
    folder.reset(openFolderOnDriveC(QFile::decodeName(name), inFolder));
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

// Such a file looked for where SQLite looks for it, with a journal's checks; when it is there and
// contents is given, its bytes are read into it.
enum class Elsewhere { Refused, Absent, There };
Elsewhere lookElsewhere(const char* name, QByteArray* contents = nullptr) {
  FileDescriptor folder;
  QByteArray inFolder;
  if (!findElsewhere(name, folder, inFolder)) return Elsewhere::Refused;
  if (folder.fd < 0 || !companionThere(folder.fd, inFolder.constData())) return Elsewhere::Absent;
  const FileDescriptor fd(openCompanion(folder.fd, inFolder.constData(), O_RDONLY));
  if (fd.fd < 0 || (contents && !readWhole(fd.fd, *contents))) return Elsewhere::Refused;
  return Elsewhere::There;
}

// What begins a journal's header and ends the name of its super-journal.
const QByteArray JournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

// A journal as SQLite's pager reads it, through the methods it reads it with.
QByteArray readJournal(sqlite3_file* journal, sqlite3_int64 offset, int size) {
  QByteArray bytes(size, '\0');
  return journal->pMethods->xRead(journal, bytes.data(), size, offset) == SQLITE_OK ? bytes : QByteArray();
}

// The super-journal a journal names at its end: none when its length does not fit the longest
// path or its sum does not add up; the name up to its first NUL, as the pager takes it.
QByteArray superJournalNamed(sqlite3_file* journal) {
  sqlite3_int64 size = 0;
  if (journal->pMethods->xFileSize(journal, &size) != SQLITE_OK || size < 16) return {};
  const QByteArray tail = readJournal(journal, size - 16, 16);
  if (tail.isEmpty() || tail.sliced(8) != JournalMagic) return {};
  const quint32 length = qFromBigEndian<quint32>(tail.constData());
  quint32 sum = qFromBigEndian<quint32>(tail.constData() + 4);
  if (length == 0 || length > quint32(LongestPath) || length > size - 16) return {};
  const QByteArray name = readJournal(journal, size - 16 - length, int(length));
  for (const char c : name) sum -= quint32(c); // each byte a char, as the pager sums them
  return sum || name.isEmpty() ? QByteArray() : QByteArray(name.constData());
}

bool powerOfTwo(quint32 n, quint32 least) { return n >= least && n <= 65536 && (n & (n - 1)) == 0; }

// The page size SQLite's pager takes for a database whose header gives none (the system library's
// default).
constexpr quint32 DefaultPageSize = 4096;

// The size the first header of a journal gives the database before its transaction, which the
// playback makes it first; 0 where the playback stops at that header. A page size of 0 (an old
// journal's) is the database's, as the pager holds it.
qint64 sizeBefore(sqlite3_file* journal, quint32 databasePageSize) {
  const QByteArray header = readJournal(journal, 0, 28);
  if (!header.startsWith(JournalMagic)) return 0;
  const auto field = [&](int at) { return qFromBigEndian<quint32>(header.constData() + at); };
  const quint32 pageSize = field(24) ? field(24) : databasePageSize;
  return powerOfTwo(pageSize, 512) && powerOfTwo(field(20), 32) ? qint64(field(16)) * pageSize : 0;
}

} // namespace

void setSlowStepForTests(void (*step)()) { s_slowStep = step; }

bool hasCompanion(const OpenedFile& file, const char* suffix) {
  return companionThere(file.folder(), QFile::encodeName(QFileInfo(file.path()).fileName() + QLatin1String(suffix)));
}

SqliteFiles::SqliteFiles(const OpenedFile& file, bool writing, bool immutable)
    : m_path(QFile::encodeName(file.path())), m_name(QFile::encodeName(QFileInfo(file.path()).fileName())),
      m_folder(::fcntl(file.folder(), F_DUPFD_CLOEXEC, 3)), m_database(::fcntl(file.file(), F_DUPFD_CLOEXEC, 3)),
      m_writing(writing), m_immutable(immutable) {
  struct stat info {};
  if (m_path.size() + LongestSuffix > LongestPath || m_folder.fd < 0 || m_database.fd < 0 ||
      ::fstat(m_database.fd, &info) != 0)
    throw RuntimeError::pathFileAccess();
  m_device = info.st_dev;
  m_inode = info.st_ino;
  m_mode = info.st_mode & 0777;
  // What SQLite asks of the system beyond files (time, chance, sleep) the standard layer answers.
  const sqlite3_vfs* standard = sqlite3_vfs_find(nullptr);
  m_vfsName = "tessalin-" + QByteArray::number(quintptr(this), 16);
  m_vfs.iVersion = 2;
  m_vfs.szOsFile = sizeof(Opened);
  m_vfs.mxPathname = LongestPath;
  m_vfs.zName = m_vfsName.constData();
  m_vfs.pAppData = this;
  m_vfs.xOpen = &SqliteFiles::open;
  m_vfs.xDelete = &SqliteFiles::remove;
  m_vfs.xAccess = &SqliteFiles::access;
  m_vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
    if (int(std::strlen(name)) >= size) return SQLITE_CANTOPEN;
    std::strcpy(out, name); // the path given is already whole, without links
    return SQLITE_OK;
  };
  m_vfs.xRandomness = standard->xRandomness;
  m_vfs.xSleep = standard->xSleep;
  m_vfs.xCurrentTime = standard->xCurrentTime;
  m_vfs.xGetLastError = standard->xGetLastError;
  m_vfs.xCurrentTimeInt64 = standard->xCurrentTimeInt64;
  if (sqlite3_vfs_register(&m_vfs, 0) != SQLITE_OK) throw RuntimeError::outOfMemory();
}

SqliteFiles::SqliteFiles(const OpenedFile& file) : SqliteFiles(file, false, false) {
  // A shared lock, as SQLite's readers take it: no writer changes the files while they are copied
  // and the journal is played back (a super-journal it names looked for included).
  const int fd = m_database.fd;
  int rc = SQLITE_BUSY;
  for (int tries = 0; rc == SQLITE_BUSY && tries < 30; ++tries) {
    if (tries) ::usleep(10000);
    rc = setLock(fd, F_RDLCK, PendingByte, 1);
    if (rc == SQLITE_OK) {
      rc = setLock(fd, F_RDLCK, SharedFirst, SharedSize);
      setLock(fd, F_UNLCK, PendingByte, 1);
    }
  }
  if (rc == SQLITE_BUSY) throw RuntimeError(RecordLocked);
  if (rc != SQLITE_OK) throw RuntimeError::pathFileAccess();
  m_locked = true;
  Copy& database = m_copies[m_name];
  database.there = readWhole(fd, database.bytes);
  const QByteArray name = m_name + "-journal";
  errno = 0;
  const FileDescriptor journal(openCompanion(m_folder.fd, name.constData(), O_RDONLY));
  if (!database.there || (journal.fd < 0 && errno != ENOENT) ||
      (journal.fd >= 0 && !readWhole(journal.fd, m_copies[name].bytes)))
    throw RuntimeError::pathFileAccess();
  if (journal.fd >= 0) m_copies[name].there = true;
}

SqliteFiles::~SqliteFiles() {
  sqlite3_vfs_unregister(&m_vfs);
  if (m_locked) setLock(m_database.fd, F_UNLCK, 0, 0);
}

QByteArray SqliteFiles::copiedDatabase() const {
  const auto copy = m_copies.find(m_name);
  return copy == m_copies.end() ? QByteArray() : copy->second.bytes;
}

bool SqliteFiles::served() const { return m_served; }

bool SqliteFiles::giveDatabaseBits(int fd) const {
  struct stat database {}, companion {};
  if (::fstat(m_database.fd, &database) != 0 || ::fstat(fd, &companion) != 0) return false;
  const mode_t bits = database.st_mode & 0777;
  return (companion.st_mode & 0777) == bits || ::fchmod(fd, bits) == 0;
}

bool SqliteFiles::moved() const {
  struct stat now {};
  return ::fstatat(m_folder.fd, m_name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != m_device ||
         now.st_ino != m_inode;
}

QByteArray SqliteFiles::ownName(const char* name) const {
  const QByteArrayView given(name);
  if (!name || !given.startsWith(m_path)) return {};
  const QByteArrayView suffix = given.sliced(m_path.size());
  if (suffix.isEmpty() || suffix == "-journal" || suffix == "-wal") return m_name + suffix.toByteArray();
  return {};
}

int SqliteFiles::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  const auto* self = static_cast<SqliteFiles*>(vfs->pAppData);
  if (const int rc = openFile(vfs, name, f, flags); rc != SQLITE_OK) return rc;
  // A hot journal, which SQLite opens for writing to play it back (it opens one only to read
  // whether it is hot, and makes its own).
  if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && (flags & SQLITE_OPEN_READWRITE) && !(flags & SQLITE_OPEN_CREATE) &&
      !self->playable(f)) {
    f->pMethods->xClose(f);
    f->pMethods = nullptr;
    return SQLITE_CANTOPEN;
  }
  if (outFlags) *outFlags = flags;
  return SQLITE_OK;
}

bool SqliteFiles::playable(sqlite3_file* journal) const {
  // A transaction whose super-journal is not there was committed: SQLite plays nothing back.
  const QByteArray super = superJournalNamed(journal);
  if (!super.isEmpty() && !there(super.constData())) return !stoppedAtBound();
  if (sizeBefore(journal, databasePageSize()) > MaxDatabaseBytes) return false;
  if (super.isEmpty()) return true;
  QByteArray listed;
  const Elsewhere found =
      ownName(super.constData()).isEmpty() ? lookElsewhere(super.constData(), &listed) : Elsewhere::Refused;
  // SQLite reads the journals it lists after the playback, and removes it when none of them names
  // it any longer.
  if (found != Elsewhere::There || !superJournalName(super)) return false;
  // The walk is the opening's work, stopped at its bound as SQLite's own steps are.
  const QByteArray ownJournal = m_name + "-journal";
  for (qsizetype at = 0; at < listed.size();) {
    const char* name = listed.constData() + at; // up to the next NUL, as SQLite walks the list
    at += qstrlen(name) + 1;
    if (stopsAtBound(NameWork)) return false;
    const QByteArray own = ownName(name);
    if (own == ownJournal || !there(name)) continue; // gone once played back; none
    if (!own.isEmpty() || lookElsewhere(name) == Elsewhere::Refused) return false;
  }
  return !stoppedAtBound();
}

bool SqliteFiles::there(const char* name) const {
  if (!*name) return false; // no file has an empty name
  const QByteArray own = ownName(name);
  if (own.isEmpty()) {
    if (stopsAtBound(LinkedLookupWork)) return false; // the caller asks stoppedAtBound()
    if (s_slowStep) s_slowStep();
    struct stat info {}; // as SQLite's own layer looks: following a link
    return ::stat(name, &info) == 0 && !(S_ISREG(info.st_mode) && info.st_size == 0);
  }
  if (m_copies.empty()) return companionThere(m_folder.fd, own.constData());
  const auto copy = m_copies.find(own);
  return copy != m_copies.end() && copy->second.there && !copy->second.bytes.isEmpty();
}

quint32 SqliteFiles::databasePageSize() const {
  QByteArray header(2, '\0');
  if (const auto copy = m_copies.find(m_name); copy != m_copies.end()) header = copy->second.bytes.mid(16, 2);
  else if (::pread(m_database.fd, header.data(), 2, 16) != 2) header.clear();
  const quint32 size = header.size() == 2 ? quint32(uchar(header[0])) << 8 | quint32(uchar(header[1])) << 16 : 0;
  return powerOfTwo(size, 512) ? size : DefaultPageSize;
}

int SqliteFiles::openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags) {
  auto* self = static_cast<SqliteFiles*>(vfs->pAppData);
  Opened* p = opened(f);
  p->base.pMethods = nullptr;
  const bool writing = flags & SQLITE_OPEN_READWRITE;
  const bool database = flags & SQLITE_OPEN_MAIN_DB;
  const QByteArray own = self->ownName(name);
  FileDescriptor fd;
  if (own.isEmpty()) {
    // What a hot journal leads to: only read, and only to tell whether its transaction was committed.
    if (stopsAtBound(NameWork)) return SQLITE_CANTOPEN;
    FileDescriptor folder;
    QByteArray inFolder;
    if (writing || !(flags & SQLITE_OPEN_SUPER_JOURNAL) || !findElsewhere(name, folder, inFolder) || folder.fd < 0)
      return SQLITE_CANTOPEN;
    fd.reset(openCompanion(folder.fd, inFolder.constData(), O_RDONLY));
  } else if (!self->m_copies.empty()) {
    // A copy; SQLite may make a journal or a WAL among the copies, never a file.
    if (database && self->m_served) return SQLITE_CANTOPEN;
    Copy& copy = self->m_copies[own];
    if (!copy.there && !(flags & SQLITE_OPEN_CREATE)) return SQLITE_CANTOPEN;
    copy.there = true;
    if (database) self->m_served = true;
    *p = {{&CopyMethods}, -1, &copy.bytes, SQLITE_LOCK_NONE, self, database};
    return SQLITE_OK;
  } else if (writing && !self->m_writing) {
    return SQLITE_CANTOPEN;
  } else if (database) {
    if (own != self->m_name || self->m_served) return SQLITE_CANTOPEN;
    fd.reset(::fcntl(self->m_database.fd, F_DUPFD_CLOEXEC, 3));
  } else {
    // A journal or a WAL beside the database; no other file (temporary ones stay in memory).
    if (own == self->m_name || !(flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL))) return SQLITE_CANTOPEN;
    // Only a journal for a write of ours is made; a WAL is another program's, never made here
    // (one gone since it was found stays gone).
    const bool make = (flags & SQLITE_OPEN_MAIN_JOURNAL) && (flags & SQLITE_OPEN_CREATE);
    const int mode = (writing ? O_RDWR : O_RDONLY) | (make ? O_CREAT : 0);
    fd.reset(openCompanion(self->m_folder.fd, own.constData(), mode, self->m_mode));
    if (fd.fd < 0) return SQLITE_CANTOPEN;
    if (make) ::fsync(self->m_folder.fd); // a journal that vanishes in a crash cannot mend the database
  }
  if (fd.fd < 0) return SQLITE_CANTOPEN;
  if (database) self->m_served = true;
  *p = {{&Methods}, fd.release(), nullptr, SQLITE_LOCK_NONE, self, database};
  return SQLITE_OK;
}

int SqliteFiles::remove(sqlite3_vfs* vfs, const char* name, int syncFolder) {
  auto* self = static_cast<SqliteFiles*>(vfs->pAppData);
  const QByteArray own = self->ownName(name);
  if (!self->m_copies.empty()) { // among the copies; a file named elsewhere stays as it is
    if (own.isEmpty()) return nameElsewhere(name) ? SQLITE_OK : SQLITE_IOERR_DELETE;
    self->m_copies[own] = {};
    return SQLITE_OK;
  }
  if (!self->m_writing || own == self->m_name) return SQLITE_IOERR_DELETE;
  FileDescriptor elsewhere;
  QByteArray inFolder = own;
  // SQLite removes a super-journal once no journal names it; nothing else named elsewhere.
  if (own.isEmpty() && (!superJournalName(name) || !findElsewhere(name, elsewhere, inFolder)))
    return SQLITE_IOERR_DELETE;
  const int folder = own.isEmpty() ? elsewhere.fd : self->m_folder.fd;
  if (folder < 0) return SQLITE_IOERR_DELETE_NOENT;
  if (::unlinkat(folder, inFolder.constData(), 0) != 0)
    return errno == ENOENT ? SQLITE_IOERR_DELETE_NOENT : SQLITE_IOERR_DELETE;
  if (syncFolder) ::fsync(folder);
  return SQLITE_OK;
}

int SqliteFiles::access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  auto* self = static_cast<SqliteFiles*>(vfs->pAppData);
  const QByteArray own = self->ownName(name);
  struct stat info {};
  *result = 0;
  if (own.isEmpty()) {
    // SQLite asks about each name a super-journal lists: the opening's work, as its own steps.
    if (stopsAtBound(NameWork)) return SQLITE_IOERR_ACCESS;
    // One named elsewhere that is not there is none, whatever its name; one that is there but may
    // not be looked at or taken stops SQLite where it asks.
    const Elsewhere found = self->there(name) ? lookElsewhere(name) : Elsewhere::Absent;
    if (found == Elsewhere::Refused || stoppedAtBound()) return SQLITE_IOERR_ACCESS;
    *result = found == Elsewhere::There;
  } else if (flags == SQLITE_ACCESS_EXISTS) {
    *result = self->there(name);
  } else if (!self->m_copies.empty()) {
    const auto copy = self->m_copies.find(own);
    *result = copy != self->m_copies.end() && copy->second.there;
  } else {
    *result = ::fstatat(self->m_folder.fd, own.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  }
  return SQLITE_OK;
}

} // namespace vb::data
