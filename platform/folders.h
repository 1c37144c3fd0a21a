#pragma once
// Reading a folder for the file-system lists: one pass over the entries with one look at each, and
// the platform's wildcard match of file names.
#include "platform/types.h"
#include <QList>
#include <optional>

namespace vb::folders {

struct Entry {
  String name;
  bool folder = false;   // a directory, links followed
  bool regular = false;  // a regular file, links followed
  bool readOnly = false; // no write bit is set
};

// The entries of a folder ("." and ".." left out), unsorted; nothing when it cannot be opened.
std::optional<QList<Entry>> read(const String& localFolder);

// Whether the folder can be opened for listing.
bool canOpen(const String& localFolder);

// Sorts names as the lists show them: case-insensitively, then by code.
void sortNames(QStringList& names);

// The platform's wildcard match: "*" is any run of characters, "?" one character, and case does
// not count. Linear in the name for a given pattern: no backtracking beyond the last "*".
bool matches(QStringView pattern, QStringView name);

} // namespace vb::folders
