#pragma once
// Reading a whole file for a picture, a database or an object, one way for all of them: only a
// regular file on a real file system, and never more than a fixed bound, whatever the file says of
// its own size (files of /proc report 0 and may never end). Writing a whole file, one way for every
// file the programs write: only on drive C:, all or nothing.
#include "platform/errors.h"
#include "platform/types.h"
#include <QByteArray>
#include <sys/types.h>

namespace vb {

// No picture, database or object file of the lessons comes near this.
constexpr qint64 FileReadLimit = 32 * 1024 * 1024;

// The one rule for a file read whole, checked without opening it: a missing file is error 53, a
// path through something that is not a folder 76; a folder, device, FIFO, socket or a file of
// /proc or /sys is refused; a file longer than maxBytes is tooLarge.
void checkRegularFile(const String& localPath, RuntimeError refused, RuntimeError tooLarge, qint64 maxBytes);

// The bytes of the file at localPath, checked by that rule with refused = 52. A missing file is error 53, a path through something that is
// not a folder 76; a folder, device, FIFO, socket, a file of /proc or /sys, or a file that cannot be
// opened is 52; a file longer than maxBytes is tooLarge. Never blocks on a special file.
QByteArray readRegularFile(const String& localPath, RuntimeError tooLarge, qint64 maxBytes = FileReadLimit);

// The same file opened for reading instead, after the same checks: the descriptor, for a reader
// that takes what it needs as it goes. The caller closes it.
int openRegularFile(const String& localPath, RuntimeError tooLarge, qint64 maxBytes = FileReadLimit);

// Writes bytes as the whole of the file at localPath: only a regular file inside drive C:, reached
// from the drive's folder without leaving it (a link pointing outside it, or to nothing, is not
// followed). The bytes go to a temporary file beside it, every write, the sync and the close are
// checked, and only then is it renamed over the file. A full disk is error 61, any other failure
// 75 (a missing folder 76); the old file stays as it was and the temporary file goes. A new file
// gets newFileMode, an existing one keeps its own; a file nobody may write is not replaced.
void writeWholeFile(const String& localPath, const QByteArray& bytes, mode_t newFileMode = 0644,
                    bool makeFolders = false);

// True when a write to localPath would stay inside drive C: by the rule above (links followed
// only as long as they stay on the drive).
bool staysOnDriveC(const String& localPath);

// Removes the temporary files of writes that were cut off (a program killed between the write
// and the rename) anywhere under folder; those of writes still running are left alone.
void removeUnfinishedWrites(const String& folder);

// For tests: every following write fails at this step with this errno, as a full disk or a
// failing device would, until it is set back to None.
enum class WriteStep { None, Write, Sync, Close, Rename };
void failWritesAt(WriteStep step, int error);

} // namespace vb
