#pragma once
// What SQLite's parsing of a schema costs, in the steps a statement's bound counts: SQLite runs no
// step while it parses, and a schema can make parsing slow with little to count (names that all
// fall in one of SQLite's hash buckets and share a long beginning, looked up over and over). Each
// statement is priced before SQLite parses it, from its bytes and the name lookups it makes
// SQLite do, each lookup at the most it can cost: every name of its bucket compared over its whole
// length. The price only bounds the work; what the statement means is SQLite's to say.
// SQLite reads a row of the schema up to the end of its first statement (what follows is never
// read), and no more of it than LongestStatement: the token that goes past it is its last.
#include <QByteArray>
#include <QHash>
#include <array>

namespace vb::data {

// The most of a statement's text SQLite parses (its SQLITE_LIMIT_SQL_LENGTH on our connections).
constexpr int LongestStatement = 100000;

class ParseWork {
public:
  // The steps of parsing sql, the next row of the schema as SQLite reads it; read, where given,
  // is set to the bytes of it SQLite reads: its first statement, its ';' included.
  long long of(const QByteArray& sql, qsizetype* read = nullptr);

  // The steps of looking each table and index of the schema priced so far up once by its name,
  // each compared with every name of its bucket over its length.
  long long lookingUpEach() const;

private:
  // Tables and indexes, in buckets as SQLite's schema keeps them, and the bytes of their names.
  std::array<long long, 64> m_names{};
  std::array<long long, 64> m_nameBytes{};
  void file(int bucket, qsizetype length);
  QHash<QByteArray, long long> m_columns; // each table's fields, by its name in lower case
};

} // namespace vb::data
