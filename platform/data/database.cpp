#include "platform/data/database.h"
#include "platform/errors.h"
#include "platform/files.h"
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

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

// The run-time error for what SQLite answered; fallback where the answer names nothing better.
RuntimeError sqlError(const QSqlError& e, int fallback) {
  switch (e.nativeErrorCode().toInt() & 0xFF) {
  case 5:  // busy
  case 6:  // locked
    return RuntimeError(RecordLocked);
  case 8: return RuntimeError(ReadOnlyDatabase);
  case 19: return RuntimeError(DuplicateKey); // a constraint: the key or a unique field
  case 20: return RuntimeError::typeMismatch();
  case 26: return RuntimeError(UnrecognizedDatabase);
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

class SqliteRecordSet : public RecordSet {
public:
  explicit SqliteRecordSet(const String& path, bool readOnly)
      : m_connection(QStringLiteral("tessalin-data-%1").arg(++s_connections)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    // A file locked by another program is reported after a short wait, not after seconds.
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=300;QSQLITE_OPEN_READONLY")
                                  : QStringLiteral("QSQLITE_BUSY_TIMEOUT=300"));
  }

  // Opens the file and reads the table's fields and row keys.
  void load(const String& table, bool exclusive) {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.open()) throw sqlError(db.lastError(), UnrecognizedDatabase);
    QSqlQuery q(db);
    if (exclusive) {
      if (!q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) || !q.exec(QStringLiteral("BEGIN EXCLUSIVE")) ||
          !q.exec(QStringLiteral("COMMIT")))
        throw sqlError(q.lastError(), RecordLocked);
    }
    // The table as the schema spells it; the name given is only compared, never run.
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'")))
      throw sqlError(q.lastError(), UnrecognizedDatabase);
    while (q.next())
      if (q.value(0).toString().compare(table, Qt::CaseInsensitive) == 0) m_table = q.value(0).toString();
    if (m_table.isEmpty()) throw RuntimeError(TableNotFound);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(m_table))))
      throw sqlError(q.lastError(), UnrecognizedDatabase);
    int keyColumns = 0;
    while (q.next()) {
      m_fields << q.value(1).toString();
      m_affinities << affinityOf(q.value(2).toString());
      if (q.value(5).toInt() > 0) {
        ++keyColumns;
        m_rowidField = m_affinities.last() == Affinity::Integer &&
                               q.value(2).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0
                           ? int(m_fields.size()) - 1
                           : -1;
      }
    }
    if (keyColumns != 1) m_rowidField = -1; // only a single INTEGER PRIMARY KEY names the row
    QStringList columns;
    for (const String& f : m_fields) columns << quoted(f);
    m_select = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(columns.join(QLatin1Char(',')), quoted(m_table));
    if (!q.exec(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quoted(m_table))))
      throw sqlError(q.lastError(), UnrecognizedDatabase);
    while (q.next()) m_keys << q.value(0).toLongLong();
  }

  ~SqliteRecordSet() override {
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
  }

  QStringList fields() const override { return m_fields; }
  int count() const override { return int(m_keys.size()); }

  QVariantList row(int index) const override {
    QVariantList values;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(m_select);
    q.addBindValue(m_keys.value(index));
    if (!q.exec()) throw sqlError(q.lastError(), RecordLocked);
    const bool found = q.next();
    for (int i = 0; i < m_fields.size(); ++i) values << (found && !q.isNull(i) ? q.value(i) : QVariant());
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
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) throw sqlError(q.lastError(), RecordLocked);
    q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(m_table), sets.join(QLatin1Char(','))));
    for (const QVariant& b : bound) q.addBindValue(b);
    q.addBindValue(m_keys.at(index));
    if (!q.exec()) {
      const RuntimeError e = sqlError(q.lastError(), RecordLocked);
      q.finish();
      q.exec(QStringLiteral("ROLLBACK"));
      throw e;
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
      const RuntimeError e = sqlError(q.lastError(), RecordLocked);
      q.exec(QStringLiteral("ROLLBACK"));
      throw e;
    }
    // A changed INTEGER PRIMARY KEY is the row's key: follow the row there.
    for (int i = 0; i < values.size(); ++i)
      if (values[i].field == m_rowidField && !bound[i].isNull()) m_keys[index] = bound[i].toLongLong();
  }

private:
  static inline int s_connections = 0;
  String m_connection, m_table, m_select;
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
