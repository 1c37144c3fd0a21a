#pragma once
// What SQLite's parsing of a schema costs, in the steps a statement's bound counts: SQLite runs no
// step while it parses, and a schema can make parsing slow with little to count (names that all
// fall in one of SQLite's hash buckets and share a long beginning, looked up over and over). Each
// statement is priced before SQLite parses it, from its bytes and the name lookups it makes
// SQLite do, each lookup at the most it can cost: every name of its bucket compared over its whole
// length. Letting the schema go costs SQLite as much again where it looks names up to let them go
// (the tables foreign keys name): that is priced with the making, since every schema read is let
// go of in the end. The price only bounds the work; what the statement means is SQLite's to say.
// SQLite reads a row of the schema as a C string (no further than a NUL), up to the end of its
// first statement (what follows is never read), and no more of it than LongestStatement: the
// token that goes past it is its last.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <array>

namespace vb::data {

// The most of a statement's text SQLite parses (its SQLITE_LIMIT_SQL_LENGTH on our connections).
constexpr int LongestStatement = 100000;

// A row of the schema as SQLite's tokenizer reads it, as far as its price needs to know.
struct SchemaStatement {
  enum class Kind { Other, Table, Index };
  Kind kind = Kind::Other;
  QByteArray name;           // the table or index it makes, unquoted, in lower case
  QByteArray table;          // an index's table
  QList<QByteArray> fields;  // a table's fields
  int keys = 0;              // a table's UNIQUE and PRIMARY KEY constraints
  QList<QByteArray> parents; // the table each of its foreign keys names
  qsizetype read = 0;        // the bytes SQLite reads: its first statement, its ';' included
};
SchemaStatement readSchemaStatement(const QByteArray& sql);

class ParseWork {
public:
  // The steps of parsing sql, the next row of the schema as SQLite reads it, and of letting it go;
  // what, where given, is what SQLite makes of it.
  long long of(const QByteArray& sql, SchemaStatement* what = nullptr);

  // The steps of looking each table and index of the schema priced so far up once by its name,
  // each compared with every name of its bucket over its length.
  long long lookingUpEach() const;

private:
  // Tables and indexes, in buckets as SQLite's schema keeps them, and the bytes of their names.
  std::array<long long, 64> m_names{};
  std::array<long long, 64> m_nameBytes{};
  void file(int bucket, qsizetype length);
  QHash<QByteArray, long long> m_columns; // each table's fields, by its name in lower case
  // The tables foreign keys name, each once, in the buckets of SQLite's hash of them.
  QSet<QByteArray> m_parentNames;
  std::array<long long, 64> m_parents{};
};

} // namespace vb::data
