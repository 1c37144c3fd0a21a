/*
 * Keeps a table from file number to local path and holds no descriptor, so an open number is just
 * an entry that CloseFile drops and fileOfNumber looks up.
 */
#include "platform/filenumbers.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/files.h"
#include <QFileInfo>
#include <QHash>

namespace vb {

namespace {
QHash<int, String>& openFiles() {
  static QHash<int, String> files;
  return files;
}
} // namespace

void OpenForBinary(const String& windowsPath, int number) {
  if (number < 1 || number > MaxFileNumber) throw RuntimeError::badFileName();
  if (openFiles().contains(number)) throw RuntimeError(55);
  const String local = drives::toLocal(windowsPath);
  const QFileInfo info(local);
  if (info.exists() && !info.isFile()) throw RuntimeError::pathFileAccess();
  // Comes before the insert, so a throw here leaves the number free; an existing file keeps its
  // bytes.
  if (!info.exists()) writeWholeFile(local, {}, 0644, true);
  openFiles().insert(number, local);
}

void CloseFile(int number) { openFiles().remove(number); }
void CloseAllFiles() { openFiles().clear(); }

int FreeFile() {
  // Nothing is reserved: with 1 and 3 open, repeated calls give 2 until OpenForBinary takes it.
  for (int n = 1; n <= MaxFileNumber; ++n)
    if (!openFiles().contains(n)) return n;
  throw RuntimeError(67); // too many files
}

String fileOfNumber(int number) {
  const auto it = openFiles().constFind(number);
  if (it == openFiles().cend()) throw RuntimeError::badFileName();
  return *it;
}

} // namespace vb
