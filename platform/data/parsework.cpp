#include "platform/data/parsework.h"
#include <QList>
#include <algorithm>

namespace vb::data {
namespace {

// Parsing a statement costs about this many steps beside a step a byte, and comparing a byte of
// two names about this fraction of a step.
constexpr long long StatementSteps = 250, ComparesPerStep = 64;
// Comparing a key of two indexes: its fields and the names of their collations.
constexpr long long KeyCompares = 8;

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The hash SQLite files a field under (a byte), and the one of its tables and indexes, of which
// it keeps at most 64 buckets.
uchar fieldHash(const QByteArray& name) {
  uchar h = 0;
  for (const char c : name) h = uchar(h + uchar(lower(c)));
  return h;
}
quint32 nameHash(QByteArrayView name, quint32 h = 0) {
  for (const char c : name) h = (h + uchar(lower(c))) * 0x9e3779b1u;
  return h;
}
int nameBucket(QByteArrayView name) { return int(nameHash(name) % 64); }

struct Token {
  enum Kind { Name, Open, Close, Comma, Dot, Other } kind;
  QByteArray text; // a name as SQLite takes it: unquoted, in lower case
  bool is(const char* word) const { return kind == Name && text == word; }
};

bool nameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         uchar(c) >= 0x80;
}

bool isTrigger(const QList<Token>& t) {
  return t.size() > 2 && t[0].is("create") && (t[1].is("trigger") || t[2].is("trigger"));
}

// The tokens of the first statement of sql as SQLite's tokenizer splits them, closely enough to
// tell its names, and in read the bytes SQLite's tokenizer reads of sql: up to the ';' that ends
// that statement (one inside a trigger's body does not), or up to the token that goes past
// LongestStatement, which SQLite reads whole and then refuses.
QList<Token> tokens(const QByteArray& sql, qsizetype& read) {
  QList<Token> out;
  const qsizetype size = sql.size();
  qsizetype i = 0;
  while (i < size) {
    const qsizetype start = i;
    const char c = sql[i];
    Token token{Token::Other, {}};
    bool space = false;
    if (c == '-' && i + 1 < size && sql[i + 1] == '-') {
      i = sql.indexOf('\n', i);
      i = i < 0 ? size : i;
      space = true;
    } else if (c == '/' && i + 1 < size && sql[i + 1] == '*') {
      i = sql.indexOf("*/", i + 2);
      i = i < 0 ? size : i + 2;
      space = true;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      for (++i; i < size && (sql[i] != close || (close != ']' && i + 1 < size && sql[i + 1] == close));)
        i += sql[i] == close ? 2 : 1;
      i = std::min(i + 1, size);
      if (i <= LongestStatement && c != '\'') {
        token.kind = Token::Name;
        for (qsizetype k = start + 1; k < i; ++k) {
          if (k == i - 1 && sql[k] == close) break;
          token.text += lower(sql[k]);
          if (sql[k] == close) ++k; // a doubled quote is one
        }
      }
    } else if (c >= '0' && c <= '9') {
      while (i < size && (nameChar(sql[i]) || sql[i] == '.')) ++i;
    } else if (nameChar(c)) {
      while (i < size && nameChar(sql[i])) ++i;
      if (i <= LongestStatement) {
        token = {Token::Name, sql.mid(start, i - start)};
        for (char& b : token.text) b = lower(b);
      }
    } else {
      ++i;
      space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
      token.kind = c == '(' ? Token::Open : c == ')' ? Token::Close : c == ',' ? Token::Comma
                 : c == '.' ? Token::Dot : Token::Other;
      if (c == ';' && !isTrigger(out)) break;
    }
    if (i > LongestStatement) break;
    if (!space) out.append(token);
  }
  read = i;
  return out;
}

} // namespace

long long ParseWork::of(const QByteArray& sql, qsizetype* read) {
  qsizetype bytes = 0;
  const QList<Token> t = tokens(sql, bytes);
  if (read) *read = bytes;
  long long compares = 0;
  // A name looked up among the tables and indexes: every one of its bucket, over its length.
  const auto lookUp = [&](const QByteArray& name, int times) {
    compares += times * m_names[nameBucket(name)] * (name.size() + 1);
  };
  qsizetype open = 0, on = -1;
  while (open < t.size() && t[open].kind != Token::Open) {
    if (t[open].is("on") && on < 0) on = open;
    ++open;
  }
  const bool table = t.size() > 2 && t[0].is("create") && (t[1].is("table") || t[2].is("table"));
  const bool index = t.size() > 2 && t[0].is("create") && on > 0 && (t[1].is("index") || t[2].is("index"));
  // Its own name: the last before its fields (or before ON), looked up and filed.
  QByteArray name;
  for (qsizetype i = 0; i < (index ? on : open); ++i)
    if (t[i].kind == Token::Name) name = t[i].text;
  if (table || index) {
    lookUp(name, 3);
    file(nameBucket(name), name.size());
  }
  if (table) {
    // Each field is compared with those before it (their hashes; the names where these agree);
    // a name in a constraint with every field before it.
    std::array<long long, 256> bucket{};
    long long fields = 0;
    // Each UNIQUE and PRIMARY KEY makes an index, compared key by key with each index of the table
    // before it, then filed (and looked up again as its row is read) under a name of SQLite's.
    long long indexes = 0, keys = -1; // the names in the key being read; -1: none is
    const QByteArray autoIndex = "sqlite_autoindex_" + name + "_";
    const quint32 autoIndexHash = nameHash(autoIndex);
    const auto endKey = [&] {
      if (keys < 0) return;
      compares += indexes * (std::max(keys, 1LL) * KeyCompares + 1);
      const QByteArray number = QByteArray::number(++indexes);
      const int filed = int(nameHash(number, autoIndexHash) % 64);
      compares += 2 * m_names[filed] * (autoIndex.size() + number.size() + 1);
      file(filed, autoIndex.size() + number.size());
      keys = -1;
    };
    bool itemStart = true;
    for (qsizetype i = open + 1, depth = 1; i < t.size() && depth > 0; ++i) {
      const Token& k = t[i];
      const bool first = depth == 1 && itemStart;
      if (depth == 1) itemStart = false;
      if (k.kind == Token::Open) ++depth;
      else if (k.kind == Token::Close) --depth;
      else if (k.kind == Token::Comma && depth == 1) itemStart = true;
      if (itemStart) endKey();
      if (k.kind != Token::Name) continue;
      if (depth == 1 && (k.is("unique") || k.is("primary"))) {
        endKey();
        keys = 0;
      }
      if (depth > 1) {
        compares += fields * (k.text.size() + 1);
        if (keys >= 0) ++keys;
      } else if (first && !k.is("constraint") && !k.is("primary") && !k.is("unique") && !k.is("check") &&
                 !k.is("foreign")) {
        const uchar h = fieldHash(k.text);
        compares += fields + bucket[h] * (k.text.size() + 1);
        ++bucket[h];
        ++fields;
      }
    }
    endKey();
    m_columns.insert(name, fields);
  } else if (index) {
    // The table it is on, then each name in its fields and its condition among the table's fields.
    qsizetype at = on + 1;
    if (at + 2 < t.size() && t[at + 1].kind == Token::Dot) at += 2;
    const QByteArray onTable = at < t.size() ? t[at].text : QByteArray();
    lookUp(onTable, 1);
    const long long fields = m_columns.value(onTable);
    for (qsizetype i = open + 1; i < t.size(); ++i)
      if (t[i].kind == Token::Name) compares += fields * (t[i].text.size() + 1);
  }
  return StatementSteps + bytes + compares / ComparesPerStep;
}

void ParseWork::file(int bucket, qsizetype length) {
  ++m_names[bucket];
  m_nameBytes[bucket] += length + 1;
}

long long ParseWork::lookingUpEach() const {
  long long compares = 0;
  for (size_t b = 0; b < m_names.size(); ++b) compares += m_names[b] * m_nameBytes[b];
  return compares / ComparesPerStep;
}

} // namespace vb::data
