#pragma once
// Reading a whole file for a picture, a database or an object, one way for all of them: only a
// regular file on a real file system, and never more than a fixed bound, whatever the file says of
// its own size (files of /proc report 0 and may never end).
#include "platform/errors.h"
#include "platform/types.h"
#include <QByteArray>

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

} // namespace vb
