#pragma once
// The files SQLite works on for one connection, given to it as a file layer of ours (a VFS under a
// name of its own): the database file that was checked, and beside it only its journal and its
// WAL, each opened when SQLite opens it, in the checked folder, without following a link and
// without waiting, and taken only when it is a regular file with no other name and no larger than
// a database may be (a journal is played back whole at the start). Only a journal for a write of
// ours is made, never a WAL; a journal has the database's permission bits whenever it is written.
// A hot journal of a transaction over several databases names their super-journal, and that one
// the journals of the others: SQLite reads those (never writes them) to tell whether the
// transaction was committed, and removes the super-journal once no journal names it. Those that
// are there are taken only as SQLite names them, only on drive C:, with the checks of a journal;
// one that is not there (an empty file included) is none, as for SQLite, whatever its name. All of
// that is checked when SQLite opens a hot journal to play it back, not when it only reads whether
// one is hot (whatever fails, the journal is not opened). A journal that would make the database
// larger than a database may be is not opened either. The layer's longest path is that of
// SQLite's own Unix layer (512 bytes, what the pager holds of a super-journal's name in one page):
// a database whose journal's name would be longer is refused, and a super-journal's name that is
// longer counts as none, as with that layer.
// Nothing else is opened: no shared memory (SQLite reads a WAL without it only while its
// connection holds the database alone), no temporary file. A database that is not written is
// opened immutable: SQLite then takes no lock on it and opens nothing beside it.
#include "platform/files.h"
#include <QByteArray>
#include <map>
#include <sqlite3.h>

namespace vb::data {

// True when the companion of file with this suffix ("-journal", "-wal") is there, as SQLite's own
// layer answers it: an empty regular file is as good as none.
bool hasCompanion(const OpenedFile& file, const char* suffix);

// Tests only: step runs at each read of a file through the layer and at each look at a name a
// super-journal lists, as work that nothing counts (nullptr: none).
void setSlowStepForTests(void (*step)());

class SqliteFiles {
public:
  // file: opened for reading and writing when writing. Until served(), the layer hands SQLite
  // this very file when it opens the database. A path too long for the layer is 75.
  SqliteFiles(const OpenedFile& file, bool writing, bool immutable);
  // Copies instead of the files: the database and its journal read whole into memory under a
  // shared lock, held until the layer goes, so that no writer changes them meanwhile. SQLite works
  // on the copies under the files' own names (a hot journal played back on them) and nothing it
  // does reaches the files. A file locked by a writer is RecordLocked; a journal that is not a
  // regular file with one name, or either file larger than a database may be, is 75.
  explicit SqliteFiles(const OpenedFile& file);
  ~SqliteFiles();
  SqliteFiles(const SqliteFiles&) = delete;
  SqliteFiles& operator=(const SqliteFiles&) = delete;

  const char* vfs() const { return m_vfs.zName; }
  const char* path() const { return m_path.constData(); }
  // After SQLite's open: true when it opened the checked file. It is not handed out again.
  bool served() const;
  // Gives the companion open at fd the database's permission bits, as they are now; false when
  // they cannot be given.
  bool giveDatabaseBits(int fd) const;
  bool immutable() const { return m_immutable; }
  // The copy of the database as SQLite left it; empty when the layer works on the files.
  QByteArray copiedDatabase() const;
  // The database's name in its folder no longer leads to the file opened.
  bool moved() const;

  struct Opened; // one file SQLite opened through the layer

private:
  sqlite3_vfs m_vfs{};
  QByteArray m_vfsName;
  QByteArray m_path;      // the database's path, with no link in it, as SQLite names it
  QByteArray m_name;      // its name in the folder
  FileDescriptor m_folder;
  FileDescriptor m_database; // handed to SQLite once
  bool m_served = false;
  bool m_writing;
  bool m_immutable;
  dev_t m_device;
  ino_t m_inode;
  mode_t m_mode; // the database's permission bits
  struct Copy {
    QByteArray bytes;
    bool there = false;
  };
  std::map<QByteArray, Copy> m_copies; // by name in the folder; none when the layer works on the files
  bool m_locked = false;               // the shared lock the copies were taken under

  static int open(sqlite3_vfs*, const char* name, sqlite3_file*, int flags, int* outFlags);
  static int openFile(sqlite3_vfs*, const char* name, sqlite3_file*, int flags);
  // Whether SQLite may play back the journal it opened: see above.
  bool playable(sqlite3_file* journal) const;
  // Whether SQLite finds name there, as its own layer answers: an empty regular file is none.
  bool there(const char* name) const;
  // The database's page size as SQLite's pager takes it from the file's header.
  quint32 databasePageSize() const;
  static int remove(sqlite3_vfs*, const char* name, int syncFolder);
  static int access(sqlite3_vfs*, const char* name, int flags, int* result);
  // The name in the folder of the database or of one of its companions; empty for any other name.
  QByteArray ownName(const char* name) const;
};

} // namespace vb::data
