#include "platform/folders.h"
#include <QFile>
#include <algorithm>
#include <cstring>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb::folders {

namespace {
struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// A name as the system's encoding reads it. Most names are plain ASCII, which needs no decoder.
String decodedName(const char* name) {
  const size_t length = std::strlen(name);
  for (size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(name[i]) >= 0x80) return QFile::decodeName(QByteArray(name, qsizetype(length)));
  return QString::fromLatin1(name, qsizetype(length));
}

DirHandle open(const String& localFolder) {
  return DirHandle(opendir(QFile::encodeName(localFolder).constData()));
}
} // namespace

bool canOpen(const String& localFolder) {
  // What opening it for reading would check, without the reading.
  const int fd = ::open(QFile::encodeName(localFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::optional<QList<Entry>> read(const String& localFolder) {
  DirHandle dir = open(localFolder);
  if (!dir) return std::nullopt;
  const int fd = dirfd(dir.get());
  QList<Entry> entries;
  while (const dirent* d = readdir(dir.get())) {
    if (d->d_name[0] == '.' && (!d->d_name[1] || (d->d_name[1] == '.' && !d->d_name[2]))) continue;
    struct stat st;
    // A link is taken for what it points to; a dangling one is neither file nor folder.
    if (fstatat(fd, d->d_name, &st, 0) != 0 && fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    Entry e;
    e.name = decodedName(d->d_name);
    e.folder = S_ISDIR(st.st_mode);
    e.regular = S_ISREG(st.st_mode);
    e.readOnly = !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
    entries.append(std::move(e));
  }
  return entries;
}

void sortNames(QStringList& names) {
  // Folded once per name, so that the sort compares plain code units.
  std::vector<std::pair<String, String>> keyed;
  keyed.reserve(names.size());
  for (String& n : names) keyed.emplace_back(n.toCaseFolded(), std::move(n));
  std::sort(keyed.begin(), keyed.end());
  names.clear();
  for (auto& k : keyed) names.append(std::move(k.second));
}

namespace {
bool sameChar(QChar p, QChar n) { return p == u'?' || p == n || p.toCaseFolded() == n.toCaseFolded(); }
} // namespace

bool matches(QStringView pattern, QStringView name) {
  // Two pointers; on a mismatch after a "*", that star takes one more character and the rest of
  // the pattern starts again after it. Earlier stars never need to take more.
  if (pattern == u"*") return true; // the commonest pattern: every name, nothing to walk
  qsizetype p = 0, n = 0, star = -1, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      starName = n;
    } else if (p < pattern.size() && sameChar(pattern[p], name[n])) {
      ++p;
      ++n;
    } else if (star >= 0) {
      p = star + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

} // namespace vb::folders
