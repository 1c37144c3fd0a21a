#pragma once
// Databases behind the data control: a table opened as a record set of rows in key order. The
// engine is a seam: the real one reads SQLite files through the SQLite library, tests may install
// another.
// Table and field names are taken only as the schema spells them; values travel as bound
// parameters. Every failure is a RuntimeError with the number the run time reports.
#include "platform/types.h"
#include <QList>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace vb::data {

// A file larger than this is not opened as a database, whatever it says of itself.
constexpr qint64 MaxDatabaseBytes = 64 * 1024 * 1024;

// One changed field of a row: the field's index in fields() and its new value.
struct FieldValue {
  int field;
  QVariant value;
};

class RecordSet {
public:
  virtual ~RecordSet() = default;
  virtual QStringList fields() const = 0; // as the schema spells them
  virtual int count() const = 0;
  // One value per field; Null reads as an invalid QVariant. A row another program has deleted is
  // RecordDeleted, and the set forgets it: the rows after it move up by one.
  virtual QVariantList row(int index) = 0;
  // Writes the values into row index, all or none (one transaction). A table without a row
  // identity of its own is read-only.
  virtual void update(int index, const QList<FieldValue>& values) = 0;

  // The index of a field named ignoring case, as the run time matches names; -1 when none.
  int fieldIndex(const String& name) const;
};

class DatabaseEngine {
public:
  virtual ~DatabaseEngine() = default;
  // Opens table of the database file at localPath. exclusive: no other connection may use the
  // file meanwhile; readOnly: nothing is written (nor is it to a file without a write bit, for
  // every user). A damaged file is UnrecognizedDatabase.
  virtual std::unique_ptr<RecordSet> open(const String& localPath, const String& table, bool exclusive,
                                          bool readOnly) = 0;
};

DatabaseEngine& engine();
// Installs an engine (not owned); nullptr restores the SQLite one.
void setEngine(DatabaseEngine* engine);

// Run-time error numbers of the data engine.
enum DataError : int {
  TableNotFound = 3078,
  RecordLocked = 3218,
  ReadOnlyDatabase = 3027,
  RecordDeleted = 3167,
  DuplicateKey = 3022,
  ItemNotFound = 3265,
  UnrecognizedDatabase = 3343,
  QueryTooComplex = 3360,
};

} // namespace vb::data
