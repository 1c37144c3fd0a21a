#include "platform/data/database.h"
#include "platform/errors.h"
#include "platform/files.h"
#include <QFile>
#include <sqlite3.h>

namespace vb::data {

int RecordSet::fieldIndex(const String& name) const {
  const QStringList names = fields();
  for (int i = 0; i < names.size(); ++i)
    if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

namespace {

// Only names read from the schema reach this: it quotes, it does not check.
String quoted(String name) {
  return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The run-time error for an SQLite result code; fallback where the code names nothing better.
RuntimeError sqlError(int code, int fallback) {
  switch (code & 0xFF) { // the primary code of an extended one
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return RuntimeError(RecordLocked);
  case SQLITE_READONLY: return RuntimeError(ReadOnlyDatabase);
  case SQLITE_CONSTRAINT: return RuntimeError(DuplicateKey); // the key or a unique field
  case SQLITE_MISMATCH: return RuntimeError::typeMismatch();
  case SQLITE_NOTADB: return RuntimeError(UnrecognizedDatabase);
  default: return RuntimeError(fallback);
  }
}

// Refuses what is not a regular file of a sane size beginning as an SQLite database, before
// SQLite is given the path: a folder, a device, a FIFO or a socket never gets opened.
void checkDatabaseFile(const String& path) {
  checkRegularFile(path, RuntimeError::pathFileAccess(), RuntimeError::pathFileAccess(), MaxDatabaseBytes);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw RuntimeError::pathFileAccess();
  static const QByteArray magic("SQLite format 3\0", 16);
  if (file.read(magic.size()) != magic) throw RuntimeError(UnrecognizedDatabase);
}

// SQLite's type affinity of a declared column type.
enum class Affinity { Integer, Text, Blob, Real, Numeric };
Affinity affinityOf(const String& declared) {
  const String t = declared.toUpper();
  if (t.contains(QLatin1String("INT"))) return Affinity::Integer;
  if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
    return Affinity::Text;
  if (t.isEmpty() || t.contains(QLatin1String("BLOB"))) return Affinity::Blob;
  if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
    return Affinity::Real;
  return Affinity::Numeric;
}

// A bound control's value as the column takes it: a number column takes a number or, empty, Null.
QVariant columnValue(const QVariant& value, Affinity affinity) {
  if (affinity == Affinity::Text || affinity == Affinity::Blob || value.typeId() != QMetaType::QString)
    return value;
  const String text = value.toString().trimmed();
  if (text.isEmpty()) return QVariant(QMetaType::fromType<qlonglong>());
  bool ok = false;
  if (affinity == Affinity::Integer) {
    const qlonglong n = text.toLongLong(&ok);
    if (ok) return n;
  } else {
    const double d = text.toDouble(&ok);
    if (ok) return d;
  }
  throw RuntimeError::typeMismatch();
}

// The connection and prepared statements, released whichever way a scope is left.
struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalize {
  void operator()(sqlite3_stmt* q) const { sqlite3_finalize(q); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Statement prepare(sqlite3* db, const String& sql, int fallback) {
  sqlite3_stmt* q = nullptr;
  const int rc = sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * sizeof(QChar)), &q, nullptr);
  Statement statement(q);
  if (rc != SQLITE_OK) throw sqlError(rc, fallback);
  return statement;
}

// One step: true on a row, false when the statement is done.
bool next(sqlite3_stmt* q, int fallback) {
  const int rc = sqlite3_step(q);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw sqlError(rc, fallback);
  return rc == SQLITE_ROW;
}

void run(sqlite3* db, const String& sql, int fallback) { next(prepare(db, sql, fallback).get(), fallback); }

// A value as its column holds it: integers as qlonglong, reals as double, text, bytes; Null invalid.
QVariant column(sqlite3_stmt* q, int i) {
  switch (sqlite3_column_type(q, i)) {
  case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(q, i));
  case SQLITE_FLOAT: return sqlite3_column_double(q, i);
  case SQLITE_BLOB:
    return QByteArray(static_cast<const char*>(sqlite3_column_blob(q, i)), sqlite3_column_bytes(q, i));
  case SQLITE_NULL: return QVariant();
  default:
    return String(static_cast<const QChar*>(sqlite3_column_text16(q, i)), sqlite3_column_bytes16(q, i) / 2);
  }
}

// Binds parameter i (from 1). Null, an absent value and a null text or byte string bind Null.
int bind(sqlite3_stmt* q, int i, const QVariant& value) {
  switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
  case QMetaType::UnknownType: return sqlite3_bind_null(q, i);
  case QMetaType::QByteArray: {
    const QByteArray bytes = value.toByteArray();
    if (bytes.isNull()) return sqlite3_bind_null(q, i);
    return sqlite3_bind_blob64(q, i, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
  }
  case QMetaType::Bool:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong: return sqlite3_bind_int64(q, i, value.toLongLong());
  case QMetaType::Double: return sqlite3_bind_double(q, i, value.toDouble());
  default: {
    const String text = value.toString();
    if (text.isNull()) return sqlite3_bind_null(q, i);
    return sqlite3_bind_text16(q, i, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
  }
  }
}

class SqliteRecordSet : public RecordSet {
public:
  explicit SqliteRecordSet(const String& path, bool readOnly) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
    m_db.reset(db); // closed even when the open failed
    if (rc != SQLITE_OK) throw sqlError(rc, UnrecognizedDatabase);
    // A file locked by another program is reported after a short wait, not after seconds.
    sqlite3_busy_timeout(db, 300);
  }

  // Reads the table's fields and row keys.
  void load(const String& table, bool exclusive) {
    sqlite3* db = m_db.get();
    if (exclusive) {
      for (const char* sql : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE", "COMMIT"})
        run(db, QLatin1String(sql), RecordLocked);
    }
    // The table as the schema spells it; the name given is only compared, never run.
    Statement q =
        prepare(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"), UnrecognizedDatabase);
    while (next(q.get(), UnrecognizedDatabase)) {
      const String name = column(q.get(), 0).toString();
      if (name.compare(table, Qt::CaseInsensitive) == 0) m_table = name;
    }
    if (m_table.isEmpty()) throw RuntimeError(TableNotFound);
    q = prepare(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(m_table)), UnrecognizedDatabase);
    int keyColumns = 0;
    while (next(q.get(), UnrecognizedDatabase)) {
      const String declared = column(q.get(), 2).toString();
      m_fields << column(q.get(), 1).toString();
      m_affinities << affinityOf(declared);
      if (sqlite3_column_int(q.get(), 5) > 0) {
        ++keyColumns;
        m_rowidField = m_affinities.last() == Affinity::Integer &&
                               declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0
                           ? int(m_fields.size()) - 1
                           : -1;
      }
    }
    if (keyColumns != 1) m_rowidField = -1; // only a single INTEGER PRIMARY KEY names the row
    QStringList columns;
    for (const String& f : m_fields) columns << quoted(f);
    // Read on every move, so prepared once.
    const String select = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?");
    m_row = prepare(db, select.arg(columns.join(QLatin1Char(',')), quoted(m_table)), UnrecognizedDatabase);
    q = prepare(db, QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quoted(m_table)), UnrecognizedDatabase);
    while (next(q.get(), UnrecognizedDatabase)) m_keys << sqlite3_column_int64(q.get(), 0);
  }

  QStringList fields() const override { return m_fields; }
  int count() const override { return int(m_keys.size()); }

  QVariantList row(int index) const override {
    sqlite3_stmt* q = m_row.get();
    sqlite3_bind_int64(q, 1, m_keys.value(index));
    const int rc = sqlite3_step(q);
    QVariantList values;
    for (int i = 0; i < m_fields.size(); ++i) values << (rc == SQLITE_ROW ? column(q, i) : QVariant());
    sqlite3_reset(q); // a statement left open would keep the file's read lock
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw sqlError(rc, RecordLocked);
    return values;
  }

  void update(int index, const QList<FieldValue>& values) override {
    if (index < 0 || index >= m_keys.size() || values.isEmpty()) return;
    QStringList sets;
    QVariantList bound;
    for (const FieldValue& v : values) {
      sets << quoted(m_fields.at(v.field)) + QStringLiteral(" = ?");
      bound << columnValue(v.value, m_affinities.at(v.field)); // checked before anything is written
    }
    sqlite3* db = m_db.get();
    run(db, QStringLiteral("BEGIN IMMEDIATE"), RecordLocked);
    try {
      {
        const String sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?");
        Statement q = prepare(db, sql.arg(quoted(m_table), sets.join(QLatin1Char(','))), RecordLocked);
        bound << m_keys.at(index);
        for (int i = 0; i < bound.size(); ++i)
          if (const int rc = bind(q.get(), i + 1, bound[i]); rc != SQLITE_OK) throw sqlError(rc, RecordLocked);
        next(q.get(), RecordLocked);
      }
      run(db, QStringLiteral("COMMIT"), RecordLocked);
    } catch (const RuntimeError&) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    // A changed INTEGER PRIMARY KEY is the row's key: follow the row there.
    for (int i = 0; i < values.size(); ++i)
      if (values[i].field == m_rowidField && !bound[i].isNull()) m_keys[index] = bound[i].toLongLong();
  }

private:
  Connection m_db; // declared first: closed after the statement below is finalized
  Statement m_row;
  String m_table;
  QStringList m_fields;
  QList<Affinity> m_affinities;
  QList<qlonglong> m_keys;
  int m_rowidField = -1;
};

class SqliteEngine : public DatabaseEngine {
public:
  std::unique_ptr<RecordSet> open(const String& localPath, const String& table, bool exclusive,
                                  bool readOnly) override {
    checkDatabaseFile(localPath);
    auto set = std::make_unique<SqliteRecordSet>(localPath, readOnly);
    set->load(table, exclusive); // on failure the connection goes with set
    return set;
  }
};

SqliteEngine s_sqlite;
DatabaseEngine* s_engine = &s_sqlite;

} // namespace

DatabaseEngine& engine() { return *s_engine; }
void setEngine(DatabaseEngine* e) { s_engine = e ? e : &s_sqlite; }

} // namespace vb::data
