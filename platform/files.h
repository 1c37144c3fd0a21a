#pragma once
// Reading a whole file for a picture, a database or an object, one way for all of them: only a
// regular file on a real file system, and never more than a fixed bound, whatever the file says of
// its own size (files of /proc report 0 and may never end). Writing a whole file, one way for every
// file the programs write: only on drive C:, all or nothing.
#include "platform/errors.h"
#include "platform/types.h"
#include <QByteArray>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace vb {

// A descriptor, closed when it goes.
struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int fd = -1) : fd(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  void reset(int next = -1) {
    if (fd >= 0) ::close(fd);
    fd = next;
  }
  int release() { return std::exchange(fd, -1); }
};

// No picture, database or object file of the lessons comes near this.
constexpr qint64 FileReadLimit = 32 * 1024 * 1024;

// The one rule for a file read whole, checked without opening it: a missing file is error 53, a
// path through something that is not a folder 76; a folder, device, FIFO, socket or a file of
// /proc or /sys is refused; a file longer than maxBytes is tooLarge.
void checkRegularFile(const String& localPath, RuntimeError refused, RuntimeError tooLarge, qint64 maxBytes);

// The bytes of the file at localPath, checked by that rule with refused = 52. A missing file is error 53, a path through something that is
// not a folder 76; a folder, device, FIFO, socket, a file of /proc or /sys, or a file that cannot be
// opened is 52; a file longer than maxBytes is tooLarge. Never blocks on a special file. Read a
// part at a time; betweenParts, where given, is called after each (a wait that shows itself).
QByteArray readRegularFile(const String& localPath, RuntimeError tooLarge, qint64 maxBytes = FileReadLimit,
                           const std::function<void()>& betweenParts = {});

// The same file opened for reading instead, after the same checks: the descriptor, for a reader
// that takes what it needs as it goes. The caller closes it.
int openRegularFile(const String& localPath, RuntimeError tooLarge, qint64 maxBytes = FileReadLimit);

// Writes bytes as the whole of the file at localPath: only a regular file inside drive C:, reached
// from the drive's folder without leaving it (a link pointing outside it, or to nothing, is not
// followed). The bytes go to a temporary file beside it, every write, the sync and the close are
// checked, and only then is it renamed over the file. A full disk is error 61, any other failure
// 75 (a missing folder 76); the old file stays as it was and the temporary file goes. A new file
// gets newFileMode, an existing one keeps its own; a file nobody may write, a file with more than
// one name (a hard link) and a file in a folder nobody may write are not replaced.
void writeWholeFile(const String& localPath, const QByteArray& bytes, mode_t newFileMode = 0644,
                    bool makeFolders = false);

// A regular file opened for reading as it is at this moment, following no link: the links on its
// path are resolved once, then the folder and the file are opened one name at a time from the
// root, each without following a link, so a link swapped in meanwhile is refused rather than
// followed. What is checked and used afterwards is the open file, never the path again. A missing
// file is 53, a path through something that is not a folder 76; anything else that is not a
// regular file of at most maxBytes, or not the one the path named, is 75.
class OpenedFile {
public:
  OpenedFile(const String& localPath, qint64 maxBytes);

  int folder() const { return m_folder.fd; }
  int file() const { return m_file.fd; }
  const String& path() const { return m_path; } // with no link in it
  // May be written in place: on drive C:, one name only, and neither it nor its folder without a
  // write bit (read-only is the file's own attribute, the same for every user, root included).
  bool writable() const;
  // The same file opened again for reading and writing, in place of the reading one; false when
  // it is no longer the file that was opened.
  bool reopenForWriting();

private:
  FileDescriptor m_folder;
  FileDescriptor m_file;
  String m_path;
  QByteArray m_name; // the file's name in its folder
  struct stat m_info {};
};

// The folder of a file that another file names by its path (a journal names the other files of
// its transaction), opened as OpenedFile opens a folder: the links on the way resolved once, then
// one name at a time from the root without following a link; name is the file's name in it. Only
// inside drive C:, elsewhere 75. -1 when a folder on the way is not there.
int openFolderOnDriveC(const String& path, QByteArray& name);

// Removes the temporary files of writes that were cut off (a program killed between the write
// and the rename) anywhere under folder; those of writes still running are left alone.
void removeUnfinishedWrites(const String& folder);

// Writes size bytes at offset of an open file, all of them: 0, or the errno of the write that
// failed (as failWritesAt below makes it fail).
int writeAt(int fd, const void* bytes, size_t size, off_t offset);

// For tests: every following write fails at this step with this errno, as a full disk or a
// failing device would, until it is set back to None.
enum class WriteStep { None, Write, Sync, Close, Rename };
void failWritesAt(WriteStep step, int error);

} // namespace vb
