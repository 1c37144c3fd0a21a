#include "platform/decodersearch.h"
#include <QByteArrayList>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <linux/kcmp.h>
#include <sys/syscall.h>

namespace vb {

// Its threads share one address space and, as its filter makes sure, one table of descriptors (one
// with a table of its own is a lie), so the process is searched once, each folder and the mappings
// read a part at a time, within a bound far above what a decoder holds (about 40 KB of mappings, a
// few descriptors) and within the wait's last resort. A thread or a descriptor counts as the
// longest path it could name. Everything is read through its own folder in /proc: nothing of
// another process that took its number.
bool keepsAfterAnswer(const DecoderLife& life, const QDeadlineTimer& deadline) {
  constexpr qint64 SearchBytes = 16 << 20, EntryBytes = PATH_MAX;
  constexpr QByteArrayView MemoryFile("/memfd:");
  const int process = life.procFolder();
  if (process < 0) return true;
  qint64 searched = 0;
  bool held = false; // or more to search than the bound
  const auto past = [&](qint64 bytes) { return held = (searched += bytes) > SearchBytes || deadline.hasExpired(); };
  QByteArrayList tables{"fd"};
  eachEntryAt(process, "task", [&](const char* thread) {
    if (past(EntryBytes)) return false;
    long ownTable = -1;
    life.withNumber([&](pid_t pid) { ownTable = ::syscall(SYS_kcmp, pid, std::atol(thread), KCMP_FILES, 0, 0); });
    // Where the system does not compare tables, that thread's is searched too.
    if (ownTable < 0) tables << "task/" + QByteArray(thread) + "/fd";
    return !(held = ownTable > 0);
  });
  for (const QByteArray& table : tables)
    if (!held)
      eachEntryAt(process, table.constData(), [&](const char* fd) {
        if (past(EntryBytes)) return false;
        char target[MemoryFile.size()] = {};
        const ssize_t named = ::readlinkat(process, (table + '/' + fd).constData(), target, sizeof target);
        return !(held = named == MemoryFile.size() && MemoryFile == QByteArrayView(target, named));
      });
  if (held) return true;
  const int maps = ::openat(process, "maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return true;
  constexpr QByteArrayView MappedMemoryFile(" /memfd:");
  QByteArray part(64 << 10, Qt::Uninitialized);
  QByteArray seen; // the part read, after the end of the one before (where a name may begin)
  qint64 mappings = 0;
  for (ssize_t got; !held && (got = ::read(maps, part.data(), size_t(part.size()))) > 0;) {
    const QByteArrayView read(part.constData(), got);
    mappings += std::count(read.begin(), read.end(), '\n');
    seen = seen.right(MappedMemoryFile.size() - 1).append(read);
    held = past(got) || mappings > DecoderMappings || seen.contains(MappedMemoryFile);
  }
  ::close(maps);
  return held;
}

} // namespace vb
