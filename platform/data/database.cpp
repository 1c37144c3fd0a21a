#include "platform/data/database.h"
#include "platform/data/parsework.h"
#include "platform/data/sqlitefiles.h"
#include "platform/data/statementtime.h"
#include "platform/errors.h"
#include "platform/files.h"
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cstring>
#include <unistd.h>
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
// The name as SQLite holds it, whatever its bytes.
QByteArray quoted(QByteArray name) { return '"' + name.replace('"', "\"\"") + '"'; }

// The run-time error for an SQLite result code; fallback where the code names nothing better.
RuntimeError sqlError(int code, int fallback) {
  if (stoppedAtBound()) return RuntimeError(QueryTooComplex); // what failed was stopped for it
  switch (code & 0xFF) { // the primary code of an extended one
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return RuntimeError(RecordLocked);
  case SQLITE_READONLY: return RuntimeError(ReadOnlyDatabase);
  case SQLITE_CONSTRAINT: return RuntimeError(DuplicateKey); // the key or a unique field
  case SQLITE_MISMATCH: return RuntimeError::typeMismatch();
  case SQLITE_NOTADB:
  case SQLITE_CORRUPT:
  case SQLITE_ERROR: // the database's own SQL is wrong: ours is not
  case SQLITE_AUTH:  // it would run what a database may not carry
    return RuntimeError(UnrecognizedDatabase);
  case SQLITE_FULL: return RuntimeError::diskFull();
  case SQLITE_NOMEM:
  case SQLITE_TOOBIG:
    return RuntimeError::outOfMemory();
  case SQLITE_INTERRUPT: return RuntimeError(QueryTooComplex); // ran past its time
  case SQLITE_IOERR:
  case SQLITE_CANTOPEN: // a file beside it that is not a regular file with one name
    return RuntimeError::pathFileAccess();
  default: return RuntimeError(fallback);
  }
}

// The database must begin as an SQLite file. True when SQLite keeps it in WAL mode.
bool checkDatabaseFile(const OpenedFile& file) {
  static const QByteArray magic("SQLite format 3\0", 16);
  QByteArray head(20, '\0');
  if (::pread(file.file(), head.data(), size_t(head.size()), 0) != head.size() || !head.startsWith(magic))
    throw RuntimeError(UnrecognizedDatabase);
  return head[18] == 2 || head[19] == 2; // the versions that read and write it
}

constexpr int StatementOperations = 50000;
// The check of a whole database may have this many operations for each table, index and field its
// schema declares (it needs at most about 12), beyond StatementOperations.
constexpr qlonglong CheckOperationsPerDeclared = 32;

// A database file comes from anywhere: its schema is not trusted (no function it names may do
// more than compute), it cannot change SQLite's own structures, and nothing it runs grows past
// these bounds or keeps the processor longer than StatementTime.
constexpr std::pair<int, int> UntrustedLimits[] = {
    {SQLITE_LIMIT_LENGTH, int(FileReadLimit)}, // no value larger than a file we read
    {SQLITE_LIMIT_SQL_LENGTH, LongestStatement},
    {SQLITE_LIMIT_COLUMN, 1000},
    {SQLITE_LIMIT_EXPR_DEPTH, 100},
    {SQLITE_LIMIT_COMPOUND_SELECT, 20},
    {SQLITE_LIMIT_VDBE_OP, StatementOperations},
    {SQLITE_LIMIT_FUNCTION_ARG, 16},
    {SQLITE_LIMIT_ATTACHED, 0},
    {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 1000},
    {SQLITE_LIMIT_VARIABLE_NUMBER, 1000},
    {SQLITE_LIMIT_TRIGGER_DEPTH, 10},
    {SQLITE_LIMIT_WORKER_THREADS, 0},
};
constexpr sqlite3_int64 SqliteMemory = 256 * 1024 * 1024; // for all connections together

// What runs on our connection: our own statements, calling no function but count(), and nothing
// a trigger or a view of the database would run (those are compiled into a statement as it is
// prepared, so a database changed meanwhile is caught here too).
int ourStatementsOnly(void*, int action, const char*, const char* function, const char*, const char* inside) {
  if (inside) return SQLITE_DENY;
  return action != SQLITE_FUNCTION || qstricmp(function, "count") == 0 ? SQLITE_OK : SQLITE_DENY;
}

// Making the schema again: a table or an index, and only what making it needs (its row in the
// schema, the columns an index reads, the filling of the new, empty index), calling no function;
// and the program of an INSERT into the table made, which is listed, never run.
// made: the index the statement makes, or the table it inserts into, as it is told; SQLite names
// it in the case it was made in, which may differ from the schema's.
int tablesAndIndexesOnly(void* made, int action, const char* name, const char*, const char*, const char* inside) {
  const bool schema = qstrcmp(name, "sqlite_master") == 0;
  auto* index = static_cast<QByteArray*>(made);
  const bool isMade = sqlite3_stricmp(index->constData(), name) == 0;
  if (inside) return SQLITE_DENY;
  switch (action) {
  case SQLITE_CREATE_TABLE: return SQLITE_OK;
  case SQLITE_CREATE_INDEX: *index = name; return SQLITE_OK;
  case SQLITE_INSERT: return schema || isMade ? SQLITE_OK : SQLITE_DENY;
  case SQLITE_UPDATE: return schema ? SQLITE_OK : SQLITE_DENY;
  case SQLITE_READ: return SQLITE_OK;
  case SQLITE_REINDEX: return isMade ? SQLITE_OK : SQLITE_DENY;
  default: return SQLITE_DENY;
  }
}

void treatAsUntrusted(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // A quoted name that names nothing is an error, never taken for a text.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  for (const auto& [limit, value] : UntrustedLimits) sqlite3_limit(db, limit, value);
  boundStatementTime(db);
  // The heap bound holds for every connection of the process: set once.
  [[maybe_unused]] static const bool heapBounded = (sqlite3_hard_heap_limit64(SqliteMemory), true);
}

// SQLite's reading of a connection's schema, as priced so far, and whether it was refused.
struct SchemaReading {
  ParseWork parsing;
  bool refused = false;
};

// SQLite reads a database's schema with a statement of its own, parsing each row it reads, and
// parsing is no step: each row is priced as it is read, before SQLite parses it, and the reading
// stopped there once the bound is reached. What the check refuses beyond tables and indexes
// (views, triggers, virtual tables) SQLite never parses: the reading stops at its row, refused,
// so that its names cost nothing however many they are. A row without text (the index of a key)
// is no statement.
int priceSchemaRow(unsigned, void* context, void* statement, void*) {
  auto* q = static_cast<sqlite3_stmt*>(statement);
  // Its statement keeps no text; each of ours does.
  if (sqlite3_sql(q) || sqlite3_column_count(q) != 5 || qstrcmp(sqlite3_column_name(q, 4), "sql") != 0) return 0;
  auto* reading = static_cast<SchemaReading*>(context);
  const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(q, 4));
  const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
  SchemaStatement what;
  countWork(reading->parsing.of(QByteArray::fromRawData(sql, sqlite3_column_bytes(q, 4)), &what));
  if ((qstrcmp(type, "table") != 0 && qstrcmp(type, "index") != 0) ||
      (sqlite3_column_bytes(q, 4) > 0 && what.kind == SchemaStatement::Kind::Other))
    reading->refused = true;
  if (reading->refused || pastStatementTime()) sqlite3_interrupt(sqlite3_db_handle(q));
  return 0;
}

void priceSchemaReading(sqlite3* db, SchemaReading* reading) {
  sqlite3_trace_v2(db, SQLITE_TRACE_ROW, &priceSchemaRow, reading);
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

// Preparing may read the schema, and a hot journal's playback before it: a statement's work.
// The SQL in UTF-8, names as SQLite holds them whatever their bytes.
Statement prepare(sqlite3* db, const QByteArray& sql, int fallback) {
  const StatementRun running(db);
  sqlite3_stmt* q = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &q, nullptr);
  Statement statement(q);
  if (rc != SQLITE_OK) throw sqlError(rc, fallback);
  return statement;
}
Statement prepare(sqlite3* db, const String& sql, int fallback) { return prepare(db, sql.toUtf8(), fallback); }

// One step, in its time: SQLITE_ROW, SQLITE_DONE or the error.
int step(sqlite3_stmt* q) {
  const StatementRun running(sqlite3_db_handle(q));
  return sqlite3_step(q);
}

// One step: true on a row, false when the statement is done.
bool next(sqlite3_stmt* q, int fallback) {
  const int rc = step(q);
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

// The one value a pragma that reads the database answers.
qlonglong pragmaValue(sqlite3* db, const char* pragma) {
  const Statement q = prepare(db, QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)), UnrecognizedDatabase);
  next(q.get(), UnrecognizedDatabase);
  return sqlite3_column_int64(q.get(), 0);
}

// The tables SQLite makes itself (counting a table's keys, analysing) and the fields it gives them:
// SQLite refuses to make one so named for anybody else, the scratch below included.
const std::pair<QByteArray, QList<QByteArray>> SqlitesOwn[] = {
    {"sqlite_sequence", {"name", "seq"}},
    {"sqlite_stat1", {"tbl", "idx", "stat"}},
    {"sqlite_stat2", {"tbl", "idx", "sampleno", "sample"}},
    {"sqlite_stat3", {"tbl", "idx", "neq", "nlt", "ndlt", "sample"}},
    {"sqlite_stat4", {"tbl", "idx", "neq", "nlt", "ndlt", "sample"}},
};
const QList<QByteArray>* sqlitesOwnFields(const QByteArray& table) {
  const QByteArray name = table.toLower();
  for (const auto& [own, fields] : SqlitesOwn)
    if (own == name) return &fields;
  return nullptr;
}

// What a schema declares, in what the integrity check's program grows with: a few operations
// for each table and index, and for each field of a table (at most about 12, a REAL NOT NULL's).
struct Declared {
  qlonglong entries = 0; // tables and indexes
  qlonglong fields = 0;  // of the tables
};

// Making a program and listing it costs about as much as this many of SQLite's steps an operation
// (measured: 90 ns an operation of a wide table's INSERT), and as much as this many operations
// more for the statement itself. A UNIQUE constraint's operations cost about three times as
// much, and its parsing, priced before, far more.
constexpr long long OperationSteps = 5, ProgramOperations = 20;

// What a database carries beyond plain tables and plain indexes (views, triggers, CHECK
// constraints, generated columns, default expressions, indexes on expressions or with a WHERE)
// would run inside SQLite's statements, some of it inside single calls where the time bound cannot
// stop it; the lessons need none of it, so none of it is taken, whether it calls a function or
// not. Each table and index is made again in an empty database in memory that allows no function
// call, and what SQLite made of the schema is asked of it: its fields, its indexes, and the program
// an INSERT into each table compiles to; a database carrying anything else is taken for damaged.
// What the schema's rows say is read by us only to price them. The whole check has one
// StatementTime, whatever the schema holds.
Declared checkPlainSchema(sqlite3* db) {
  const OneStatementTime check;
  const RuntimeError damaged(UnrecognizedDatabase);
  // SQLite reads its whole schema again for every table made, so a scratch database holds a few
  // tables only, each with its indexes: a fresh one follows, and the time grows with the tables.
  constexpr int TablesPerScratch = 8;
  Connection scratch;
  int tables = TablesPerScratch;
  QByteArray table;
  Declared declared;
  ParseWork parsing;
  QSet<QByteArray> ownTables; // SQLite's own, as named in the schema
  Statement q = prepare(db,
                        QStringLiteral("SELECT type, sql, tbl_name FROM sqlite_schema WHERE sql IS NOT NULL "
                                       "ORDER BY tbl_name COLLATE NOCASE, type = 'index', rowid"),
                        UnrecognizedDatabase);
  QByteArray indexMade; // told to the scratch's authorizer
  while (next(q.get(), UnrecognizedDatabase)) {
    const String type = column(q.get(), 0).toString();
    if (type != QLatin1String("table") && type != QLatin1String("index")) throw damaged;
    ++declared.entries;
    // SQLite reads a row's first statement only: what follows is never read, nor made again here.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
    // Parsed as it is made and again as the scratch's schema, which counts no step: priced first.
    const long long price = 2 * parsing.of(QByteArray::fromRawData(text, sqlite3_column_bytes(q.get(), 1)));
    if (stopsAtBound(price)) throw RuntimeError(QueryTooComplex);
    // SQLite checked the name as it made the table, as it compares names: ignoring ASCII case. Its
    // own tables it makes for nobody else: each is made in a scratch of its own, its schema
    // writable while it is made; their fields are judged below.
    const QByteArray named(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 2)));
    const bool isTable = type == QLatin1String("table"), own = isTable && sqlitesOwnFields(named);
    if (own) ownTables.insert(named.toLower());
    if (own || (sqlite3_stricmp(named.constData(), table.constData()) != 0 && ++tables > TablesPerScratch)) {
      sqlite3* made = nullptr;
      const int rc = sqlite3_open_v2(":memory:", &made, SQLITE_OPEN_READWRITE, nullptr);
      scratch.reset(made);
      if (rc != SQLITE_OK) throw RuntimeError::outOfMemory();
      treatAsUntrusted(made);
      // Its tables are made in one transaction that is never committed, rather than one each.
      run(made, QStringLiteral("BEGIN"), UnrecognizedDatabase);
      sqlite3_set_authorizer(made, &tablesAndIndexesOnly, &indexMade);
      tables = own ? TablesPerScratch : 1;
    }
    table = named;
    indexMade.clear();
    const auto writableSchema = [&](bool writable) {
      sqlite3_db_config(scratch.get(), SQLITE_DBCONFIG_DEFENSIVE, !writable, nullptr);
      sqlite3_db_config(scratch.get(), SQLITE_DBCONFIG_WRITABLE_SCHEMA, writable, nullptr);
    };
    if (own) writableSchema(true);
    sqlite3_stmt* making = nullptr;
    int rc = SQLITE_OK;
    {
      // As SQLite reads a row of its schema: a C string, its first statement only.
      const StatementRun running(scratch.get());
      rc = sqlite3_prepare_v2(scratch.get(), text, -1, &making, nullptr);
    }
    const Statement statement(making);
    if (rc == SQLITE_OK && making) rc = step(making);
    if (own) writableSchema(false);
    if (rc == SQLITE_INTERRUPT || stoppedAtBound()) throw RuntimeError(QueryTooComplex);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) throw damaged;
    if (!isTable) continue;
    // A CHECK constraint is a halt of its own in the program of an INSERT into its table, whatever
    // it says (on a connection that only reads, SQLite drops it: only a scratch keeps it). The
    // making of the program, no step, is counted by its length.
    indexMade = named;
    const Statement insert =
        prepare(scratch.get(), "EXPLAIN INSERT INTO " + quoted(named) + " DEFAULT VALUES", UnrecognizedDatabase);
    long long operations = 0;
    for (; next(insert.get(), UnrecognizedDatabase); ++operations)
      if (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(insert.get(), 1)), "Halt") == 0 &&
          sqlite3_column_int(insert.get(), 2) == SQLITE_CONSTRAINT_CHECK)
        throw damaged;
    if (stopsAtBound((ProgramOperations + operations) * OperationSteps)) throw RuntimeError(QueryTooComplex);
  }
  // The pragmas below look each table and index up by its name, which counts no step.
  if (stopsAtBound(parsing.lookingUpEach())) throw RuntimeError(QueryTooComplex);
  // A default is a plain value (a number, a text, bytes, a name), never an expression; no column
  // is generated. A name is a text to SQLite, TRUE or FALSE, or CURRENT_TIME, CURRENT_DATE or
  // CURRENT_TIMESTAMP: SQLite's own clock, which runs nothing of the file's.
  static const QRegularExpression plainValue(QStringLiteral(
      R"(^(?:[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?|[+-]?0[xX][0-9a-fA-F]+|'(?:[^']|'')*'|)"
      R"([xX]'[0-9a-fA-F]*'|[A-Za-z_][A-Za-z0-9_]*|"(?:[^"]|"")*")$)"));
  q = prepare(db,
              QStringLiteral("SELECT x.dflt_value, x.hidden FROM sqlite_schema AS t, pragma_table_xinfo(t.name) AS x "
                             "WHERE t.type = 'table'"),
              UnrecognizedDatabase);
  while (next(q.get(), UnrecognizedDatabase)) {
    const QVariant value = column(q.get(), 0);
    if (value.isValid() && !plainValue.match(value.toString()).hasMatch()) throw damaged;
    if (sqlite3_column_int(q.get(), 1) != 0) throw damaged;
    ++declared.fields;
  }
  // SQLite's own tables have the fields it gives them, nothing more: every field counted, each as
  // SQLite gives it, with no type, constraint, default or collation of its own, the table with no
  // index or foreign key.
  for (const QByteArray& own : std::as_const(ownTables)) {
    q = prepare(db,
                QStringLiteral("SELECT name, type = '' AND NOT \"notnull\" AND dflt_value IS NULL AND NOT pk "
                               "AND NOT EXISTS (SELECT 1 FROM pragma_index_list(?1)) "
                               "AND NOT EXISTS (SELECT 1 FROM pragma_foreign_key_list(?1)) "
                               "FROM pragma_table_xinfo(?1)"),
                UnrecognizedDatabase);
    sqlite3_bind_text(q.get(), 1, own.constData(), int(own.size()), SQLITE_TRANSIENT);
    QList<QByteArray> fields;
    while (next(q.get(), UnrecognizedDatabase)) {
      const auto* field = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
      const char* collation = nullptr;
      if (sqlite3_column_int(q.get(), 1) == 0 ||
          sqlite3_table_column_metadata(db, "main", own.constData(), field, nullptr, &collation, nullptr, nullptr,
                                        nullptr) != SQLITE_OK ||
          sqlite3_stricmp(collation, "BINARY") != 0)
        throw damaged;
      fields << QByteArray(field).toLower();
    }
    if (fields != *sqlitesOwnFields(own)) throw damaged;
  }
  // An index is on columns only (a key of -2 is an expression), with no WHERE.
  q = prepare(db,
              QStringLiteral("SELECT 1 FROM sqlite_schema AS t, pragma_index_list(t.name) AS i "
                             "WHERE t.type = 'table' AND (i.partial OR EXISTS "
                             "(SELECT 1 FROM pragma_index_xinfo(i.name) WHERE cid = -2))"),
              UnrecognizedDatabase);
  if (next(q.get(), UnrecognizedDatabase)) throw damaged;
  return declared;
}

// A transaction on our connection, rolled back unless it was committed.
class Transaction {
public:
  Transaction(sqlite3* db, const char* begin, int fallback) : m_db(db) { run(db, QLatin1String(begin), fallback); }
  ~Transaction() {
    if (!m_db) return;
    const StatementRun running(m_db);
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit(int fallback) {
    run(m_db, QStringLiteral("COMMIT"), fallback);
    m_db = nullptr;
  }

private:
  sqlite3* m_db;
};

// A database that is not written, with a journal beside it, as last committed: SQLite plays the
// journal back itself, on copies in memory, and the copy of the database is what is read.
QByteArray committedDatabase(const OpenedFile& file) {
  const SqliteFiles copies(file);
  {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(copies.path(), &db, SQLITE_OPEN_READWRITE, copies.vfs());
    const Connection connection(db);
    if (rc != SQLITE_OK) throw sqlError(rc, UnrecognizedDatabase);
    treatAsUntrusted(db);
    // Held alone, the copy is read without shared memory also where the playback puts it back in
    // WAL mode (a switch back from WAL that was cut off). The first read plays the journal back.
    run(db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), UnrecognizedDatabase);
    pragmaValue(db, "schema_version");
  }
  QByteArray database = copies.copiedDatabase();
  // SQLite reads a database in memory only in rollback mode; one in WAL mode, its WAL empty, is
  // the same database.
  if (database.size() >= 20 && database[18] == 2 && database[19] == 2) database[18] = database[19] = 1;
  return database;
}

class SqliteRecordSet : public RecordSet {
public:
  // file: opened for reading and writing when writing. heldAlone: a database in WAL mode, read
  // through its WAL while the connection holds it alone, and never written.
  SqliteRecordSet(const OpenedFile& file, bool writing, bool immutable, bool heldAlone)
      : m_files(std::make_unique<SqliteFiles>(file, writing, immutable)), m_heldAlone(heldAlone) {
    sqlite3* db = nullptr;
    const int flags = writing ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    const int rc = sqlite3_open_v2(m_files->path(), &db, flags, m_files->vfs());
    m_db.reset(db); // closed even when the open failed
    if (!m_files->served()) throw RuntimeError::pathFileAccess();
    if (rc != SQLITE_OK) throw sqlError(rc, UnrecognizedDatabase);
    begin(db);
  }

  // A database's contents, held in memory and only read.
  explicit SqliteRecordSet(const QByteArray& contents) : m_heldAlone(false) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
    m_db.reset(db);
    if (rc != SQLITE_OK) throw RuntimeError::outOfMemory();
    const auto size = sqlite3_int64(contents.size());
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(std::max<sqlite3_int64>(size, 1))));
    if (!bytes) throw RuntimeError::outOfMemory();
    std::memcpy(bytes, contents.constData(), size_t(size));
    // The bytes are SQLite's from here, freed with the connection or on failure.
    const int flags = SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY;
    if (const int error = sqlite3_deserialize(db, "main", bytes, size, size, flags); error != SQLITE_OK)
      throw sqlError(error, UnrecognizedDatabase);
    begin(db);
  }

  // What every connection of ours is set to before its first statement.
  void begin(sqlite3* db) {
    treatAsUntrusted(db);
    priceSchemaReading(db, &m_reading);
    // Its WAL is another program's to fold into the database, not ours.
    if (m_heldAlone) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_set_authorizer(db, &ourStatementsOnly, nullptr);
    // A file locked by another program is reported after a short wait, not after seconds.
    sqlite3_busy_timeout(db, 300);
  }

  // Reads the table's fields and row keys.
  void load(const String& table, bool exclusive) {
    sqlite3* db = m_db.get();
    run(db, QStringLiteral("PRAGMA cell_size_check = ON"), UnrecognizedDatabase);
    run(db, QStringLiteral("PRAGMA temp_store = MEMORY"), UnrecognizedDatabase); // the file layer opens no other file
    // SQLite reads a WAL without shared memory only in this mode, set before the first read: the
    // index of the WAL is then kept in the connection's own memory, and no other connection may
    // use the database meanwhile.
    if (m_heldAlone)
      for (const char* sql : {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA query_only=ON"})
        run(db, QLatin1String(sql), UnrecognizedDatabase);
    if (exclusive) {
      for (const char* sql : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE", "COMMIT"})
        run(db, QLatin1String(sql), RecordLocked);
    }
    const Transaction reading(db, "BEGIN", UnrecognizedDatabase);
    checkSchema();
    // A damaged file is not taken for a database, however much of it still reads. The check's
    // program grows with the tables, indexes and fields the schema declares, and so does its bound
    // of operations.
    const qlonglong budget =
        StatementOperations + CheckOperationsPerDeclared * (m_declared.entries + m_declared.fields);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, int(std::min<qlonglong>(budget, INT_MAX)));
    // The making of its program, no step either, as long as the program: counted first.
    if (stopsAtBound(budget)) throw RuntimeError(QueryTooComplex);
    Statement q = prepare(db, QStringLiteral("PRAGMA quick_check(1)"), UnrecognizedDatabase);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, StatementOperations);
    if (!next(q.get(), UnrecognizedDatabase) || column(q.get(), 0).toString() != QLatin1String("ok"))
      throw RuntimeError(UnrecognizedDatabase);
    // The table as the schema spells it; the name given is only compared, never run, as SQLite
    // compares names: ignoring ASCII case.
    q = prepare(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"), UnrecognizedDatabase);
    const QByteArray wanted = table.toUtf8();
    while (next(q.get(), UnrecognizedDatabase))
      if (sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)), wanted.constData()) == 0)
        m_table = column(q.get(), 0).toString();
    if (m_table.isEmpty()) throw RuntimeError(TableNotFound);
    q = prepare(db, "PRAGMA table_info(" + quoted(m_table.toUtf8()) + ")", UnrecognizedDatabase);
    int keyColumns = 0, keyField = -1;
    String keyType;
    while (next(q.get(), UnrecognizedDatabase)) {
      // Its bytes first: reading it as UTF-16 converts the value SQLite holds.
      m_names << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1)));
      m_fields << column(q.get(), 1).toString();
      m_affinities << affinityOf(column(q.get(), 2).toString());
      if (sqlite3_column_int(q.get(), 5) > 0) {
        ++keyColumns;
        keyField = int(m_fields.size()) - 1;
        keyType = column(q.get(), 2).toString();
      }
    }
    const bool integerKey = keyColumns == 1 && keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    m_key = rowIdentity(integerKey ? keyField : -1);
    QList<QByteArray> columns;
    for (const QByteArray& name : std::as_const(m_names)) columns << quoted(name);
    // Read on every move, so prepared once. Without a row identity rows are read by their place.
    const QByteArray select = "SELECT " + columns.join(',') + " FROM " + quoted(m_table.toUtf8());
    m_row = prepare(db, select + (m_key.isEmpty() ? " LIMIT 1 OFFSET ?" : " WHERE " + m_key + " = ?"),
                    UnrecognizedDatabase);
    if (m_key.isEmpty()) {
      q = prepare(db, "SELECT count(*) FROM " + quoted(m_table.toUtf8()), UnrecognizedDatabase);
      next(q.get(), UnrecognizedDatabase);
      for (qlonglong i = 0, n = sqlite3_column_int64(q.get(), 0); i < n; ++i) m_keys << i;
      return;
    }
    q = prepare(db, "SELECT " + m_key + " FROM " + quoted(m_table.toUtf8()) + " ORDER BY " + m_key,
                UnrecognizedDatabase);
    while (next(q.get(), UnrecognizedDatabase)) m_keys << sqlite3_column_int64(q.get(), 0);
  }

  QStringList fields() const override { return m_fields; }
  int count() const override { return int(m_keys.size()); }

  QVariantList row(int index) override {
    const Transaction reading(m_db.get(), "BEGIN", RecordLocked);
    checkSchema();
    sqlite3_stmt* q = m_row.get();
    sqlite3_bind_int64(q, 1, m_keys.value(index));
    const int rc = step(q);
    QVariantList values;
    for (int i = 0; i < m_fields.size() && rc == SQLITE_ROW; ++i) values << column(q, i);
    sqlite3_reset(q); // a statement left open would keep the file's read lock
    if (rc == SQLITE_DONE && index >= 0 && index < m_keys.size()) {
      m_keys.removeAt(index);
      throw RuntimeError(RecordDeleted);
    }
    if (rc != SQLITE_ROW) throw sqlError(rc, RecordLocked);
    return values;
  }

  void update(int index, const QList<FieldValue>& values) override {
    if (index < 0 || index >= m_keys.size() || values.isEmpty()) return;
    if (m_key.isEmpty()) throw RuntimeError(ReadOnlyDatabase);
    QList<QByteArray> sets;
    QVariantList bound;
    for (const FieldValue& v : values) {
      sets << quoted(m_names.at(v.field)) + " = ?";
      bound << columnValue(v.value, m_affinities.at(v.field)); // checked before anything is written
    }
    bound << m_keys.at(index);
    sqlite3* db = m_db.get();
    Transaction writing(db, "BEGIN IMMEDIATE", RecordLocked);
    checkSchema();
    qlonglong key = 0;
    {
      // The row's key as it is after the change: a changed INTEGER PRIMARY KEY moves the row.
      const QByteArray sql = "UPDATE " + quoted(m_table.toUtf8()) + " SET " + sets.join(',') + " WHERE " + m_key +
                             " = ? RETURNING " + m_key;
      Statement q = prepare(db, sql, RecordLocked);
      for (int i = 0; i < bound.size(); ++i)
        if (const int rc = bind(q.get(), i + 1, bound[i]); rc != SQLITE_OK) throw sqlError(rc, RecordLocked);
      if (!next(q.get(), RecordLocked)) throw RuntimeError(RecordDeleted); // by another program
      key = sqlite3_column_int64(q.get(), 0);
      next(q.get(), RecordLocked);
    }
    writing.commit(RecordLocked);
    m_keys[index] = key;
  }

private:
  std::unique_ptr<SqliteFiles> m_files; // declared first: held until the connection is closed; none in memory
  bool m_heldAlone;
  SchemaReading m_reading; // of the schema as this connection reads it
  Connection m_db;     // closed after the statement below is finalized
  Statement m_row;
  String m_table;
  QStringList m_fields;
  QList<QByteArray> m_names; // the fields' names as SQLite holds them, whatever their bytes
  QList<Affinity> m_affinities;
  QList<qlonglong> m_keys;
  QByteArray m_key; // what names a row's key in SQL, quoted; empty: the rows have no identity
  qlonglong m_schema = -1; // the schema's version as it was checked; -1: none yet
  Declared m_declared;     // what the schema checked declares

  // Run first in every transaction of ours, reads included. Another program may change the
  // schema at any time, and SQLite then prepares our statements again under the new one, without
  // a word and without asking the authorizer about what the schema itself holds (a generated
  // column's expression). So the version is compared with the one checked, and a changed schema
  // is checked again before any statement uses it; the transaction's lock keeps it as checked
  // until the transaction ends.
  void checkSchema() {
    sqlite3* db = m_db.get();
    if (const qlonglong schema = pragmaValue(db, "schema_version"); schema != m_schema) {
      m_reading = {}; // SQLite reads the whole schema again
      try {
        m_declared = checkPlainSchema(db);
      } catch (const RuntimeError&) {
        if (m_reading.refused) throw RuntimeError(UnrecognizedDatabase); // SQLite's reading stopped there
        throw;
      }
      checkFieldsThere();
      m_schema = schema;
    }
  }

  // The table and each field of the set are still there under their names (another program may
  // drop or rename them).
  void checkFieldsThere() {
    if (m_table.isEmpty()) return; // not read yet
    Statement q = prepare(m_db.get(), QStringLiteral("SELECT name FROM pragma_table_info(?)"), UnrecognizedDatabase);
    bind(q.get(), 1, m_table);
    QStringList names;
    while (next(q.get(), UnrecognizedDatabase)) names << column(q.get(), 0).toString();
    if (names.isEmpty()) throw RuntimeError(TableNotFound);
    for (const String& field : std::as_const(m_fields))
      if (!names.contains(field, Qt::CaseInsensitive)) throw RuntimeError(ItemNotFound);
  }

  // A row's identity as the engine keeps it: the table's INTEGER PRIMARY KEY (the rowid under the
  // table's own name for it), else the rowid under one of its names no field hides. A table
  // without a rowid, or one whose fields hide all its names, has none.
  QByteArray rowIdentity(int integerKeyField) {
    sqlite3* db = m_db.get();
    if (integerKeyField >= 0) {
      // Such a key is the rowid unless SQLite keeps an index for it (declared DESC, or WITHOUT ROWID).
      Statement q = prepare(db, QStringLiteral("SELECT 1 FROM pragma_index_list(?) WHERE origin = 'pk'"),
                            UnrecognizedDatabase);
      bind(q.get(), 1, m_table);
      if (!next(q.get(), UnrecognizedDatabase)) return quoted(m_names.at(integerKeyField));
    }
    for (const char* name : {"rowid", "oid", "_rowid_"}) {
      if (fieldIndex(QLatin1String(name)) >= 0) continue;
      sqlite3_stmt* probe = nullptr;
      const QByteArray sql = "SELECT " + QByteArray(name) + " FROM " + quoted(m_table.toUtf8());
      const StatementRun running(db);
      const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &probe, nullptr);
      sqlite3_finalize(probe);
      return rc == SQLITE_OK ? QByteArray(name) : QByteArray(); // no such column: no rowid
    }
    return {};
  }
};

class SqliteEngine : public DatabaseEngine {
public:
  std::unique_ptr<RecordSet> open(const String& localPath, const String& table, bool exclusive,
                                  bool readOnly) override {
    // The opening, its checks and playback included, is decided within one StatementTime.
    const OneStatementTime opening;
    // SQLite's playback of a journal on the path that writes may put the database back in WAL
    // mode (a switch back from WAL that was cut off): it is then opened again, as one in WAL mode.
    for (bool again = false;; again = true) {
      OpenedFile file(localPath, MaxDatabaseBytes);
      // A file with more than one name, or outside drive C:, is read as it stands (immutable),
      // never written. A database in WAL mode is never written either: without a WAL beside it,
      // its file is all that was committed, read as it stands; with one, it is read through the
      // WAL while our connection holds it alone, a lock that is one for writing, so only where
      // the file could be written, and otherwise it cannot be used now.
      const bool wal = checkDatabaseFile(file);
      const bool heldAlone = wal && hasCompanion(file, "-wal");
      if (heldAlone && !file.writable()) throw RuntimeError::pathFileAccess();
      const bool immutable = wal ? !heldAlone : !file.writable();
      const bool writing = heldAlone || (!readOnly && !immutable);
      if (writing && !file.reopenForWriting()) throw RuntimeError::pathFileAccess();
      // One not written with a journal beside it may be cut off in the middle of a transaction,
      // which is never shown: it is read as last committed, its journal played back on copies in
      // memory, and the files stay as they are.
      std::unique_ptr<SqliteRecordSet> set;
      if (!wal && !writing && hasCompanion(file, "-journal"))
        set = std::make_unique<SqliteRecordSet>(committedDatabase(file));
      else
        set = std::make_unique<SqliteRecordSet>(file, writing, immutable, heldAlone);
      try {
        set->load(table, exclusive);
        return set;
      } catch (const RuntimeError&) {
        set.reset(); // the connection closed
        if (again || wal || !writing || !checkDatabaseFile(file)) throw;
      }
    }
  }
};

SqliteEngine s_sqlite;
DatabaseEngine* s_engine = &s_sqlite;

} // namespace

DatabaseEngine& engine() { return *s_engine; }
void setEngine(DatabaseEngine* e) { s_engine = e ? e : &s_sqlite; }

} // namespace vb::data
