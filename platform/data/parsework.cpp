#include "platform/data/parsework.h"
#include <algorithm>

namespace vb::data {
namespace {

// Parsing a statement costs about this many steps beside a step a byte, and comparing a byte of
// two names about this fraction of a step.
constexpr long long StatementSteps = 250, ComparesPerStep = 64;
// Going on to the next name of a hash bucket costs about as much as comparing this many bytes:
// SQLite keeps each name apart in memory, and a long bucket is more than the processor's caches
// hold (measured: 20,000 names of 20 bytes in one bucket take about 5 ns a name passed).
constexpr long long NextNameCompares = 32;
// Comparing a key of two indexes: its fields and the names of their collations.
constexpr long long KeyCompares = 8;

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The hash SQLite files a field under (a byte), and the one of its tables, indexes and the tables
// foreign keys name, of which it keeps at most 64 buckets.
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

// The classes of SQLite's tokenizer. Whitespace begins with one of five bytes and goes on over a
// vertical tab too (one alone is no token SQLite knows); a UTF-8 byte-order mark where a token
// begins is whitespace of its own (inside a name it is three bytes of the name).
bool beginsSpace(uchar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isSpace(uchar c) { return beginsSpace(c) || c == '\v'; }
bool isDigit(uchar c) { return c >= '0' && c <= '9'; }
bool isHexDigit(uchar c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAlpha(uchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A byte of a name; a name begins with one that is no digit nor '$'.
bool isNameByte(uchar c) { return isAlpha(c) || isDigit(c) || c == '_' || c == '$' || c >= 0x80; }
bool beginsName(uchar c) { return isAlpha(c) || c == '_' || c >= 0x80; }

struct Token {
  enum Kind { Name, Open, Close, Comma, Dot, Other } kind = Other;
  QByteArray text;     // a name as SQLite takes it: unquoted, in lower case
  bool quoted = false; // a quoted name is never a keyword
  bool is(const char* word) const { return kind == Name && !quoted && text == word; }
};

// A quoted name's text without its quotes, a doubled closing quote standing for one.
QByteArray unquoted(QByteArrayView quoted, char close, bool doubles) {
  QByteArray text;
  for (qsizetype k = 1; k + 1 < quoted.size(); ++k) {
    text += lower(quoted[k]);
    if (doubles && quoted[k] == close) ++k;
  }
  return text;
}

bool isTrigger(const QList<Token>& t) {
  const qsizetype at = t.size() > 1 && (t[1].is("temp") || t[1].is("temporary")) ? 2 : 1;
  return t.size() > at && t[0].is("create") && t[at].is("trigger");
}

// The tokens of the first statement of sql as SQLite's tokenizer splits them, closely enough to
// tell its names, and in read the bytes SQLite's tokenizer reads of sql: up to the ';' that ends
// that statement (one inside a trigger's body does not), up to a NUL, or up to the token that goes
// past LongestStatement, which SQLite reads whole and then refuses.
QList<Token> tokens(const QByteArray& sql, qsizetype& read) {
  QList<Token> out;
  const qsizetype nul = sql.indexOf('\0');
  const qsizetype size = nul < 0 ? sql.size() : nul;
  const auto at = [&](qsizetype k) { return k < size ? uchar(sql[k]) : uchar(0); };
  qsizetype i = 0;
  while (i < size) {
    const qsizetype start = i;
    const uchar c = at(i);
    Token token;
    bool space = false, end = false;
    if (beginsSpace(c)) {
      while (isSpace(at(++i))) {
      }
      space = true;
    } else if (c == 0xEF && at(i + 1) == 0xBB && at(i + 2) == 0xBF) { // the byte-order mark
      i += 3;
      space = true;
    } else if (c == '-' && at(i + 1) == '-') {
      while (i < size && at(i) != '\n') ++i;
      space = true;
    } else if (c == '/' && at(i + 1) == '*' && at(i + 2) != 0) {
      // Closed by the first "*/" after its "/*"; one never closed goes on to the end.
      qsizetype k = i + 3;
      for (uchar p = at(i + 2); p != 0 && (p != '*' || at(k) != '/'); p = at(k++)) {
      }
      i = std::min(k + 1, size);
      space = true;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      // A name, or a text that stands for one where a name is wanted; one never closed is no token.
      const char close = c == '[' ? ']' : char(c);
      for (++i; i < size; ++i)
        if (at(i) == uchar(close)) {
          if (close == ']' || at(i + 1) != uchar(close)) break;
          ++i;
        }
      if (i < size) {
        ++i;
        if (i <= LongestStatement)
          token = {Token::Name, unquoted(QByteArrayView(sql).sliced(start, i - start), close, close != ']'), true};
      }
    } else if ((c == 'x' || c == 'X') && at(i + 1) == '\'') { // bytes, up to the closing quote
      for (i += 2; isHexDigit(at(i)); ++i) {
      }
      while (i < size && at(i) != '\'') ++i;
      i = std::min(i + 1, size);
    } else if (isDigit(c) || (c == '.' && isDigit(at(i + 1)))) {
      if (c == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X') && isHexDigit(at(i + 2))) {
        for (i += 2; isHexDigit(at(i)); ++i) {
        }
      } else {
        while (isDigit(at(i))) ++i;
        if (at(i) == '.')
          while (isDigit(at(++i))) {
          }
        const uchar sign = at(i + 1);
        if ((at(i) == 'e' || at(i) == 'E') &&
            (isDigit(sign) || ((sign == '+' || sign == '-') && isDigit(at(i + 2)))))
          for (i += 2; isDigit(at(i)); ++i) {
          }
        while (isNameByte(at(i))) ++i; // no number: one token all the same
      }
    } else if (beginsName(c)) {
      while (isNameByte(at(i))) ++i;
      if (i <= LongestStatement) {
        token = {Token::Name, sql.mid(start, i - start), false};
        for (char& b : token.text) b = lower(b);
      }
    } else if (c == '$' || c == '@' || c == '#' || c == ':') { // a parameter, never a name
      for (int nameBytes = 0; ++i < size;) {
        if (isNameByte(at(i))) {
          ++nameBytes;
        } else if (at(i) == ':' && at(i + 1) == ':') {
          ++i;
        } else {
          if (at(i) == '(' && nameBytes > 0) {
            while (++i < size && !isSpace(at(i)) && at(i) != ')') {
            }
            if (at(i) == ')') ++i;
          }
          break;
        }
      }
    } else if (c == '?') {
      while (isDigit(at(++i))) {
      }
    } else if (c == ';' && out.isEmpty()) { // an empty statement before the first
      ++i;
      space = true;
    } else {
      ++i;
      token.kind = c == '(' ? Token::Open : c == ')' ? Token::Close : c == ',' ? Token::Comma
                 : c == '.' ? Token::Dot : Token::Other;
      end = c == ';' && !isTrigger(out);
    }
    if (end || i > LongestStatement) break;
    if (!space) out.append(token);
  }
  read = i;
  return out;
}

// What parsing a statement compares whatever else the schema holds, and what it names that the
// schema's other names make costly.
struct Walked {
  SchemaStatement what;
  long long compares = 0;      // of its fields and keys among themselves
  long long indexedBytes = 0;  // an index's: the bytes of the names in its fields and condition
};

// The name after pos (a name, or a database's name, a dot and a name), pos moved past it.
QByteArray nameAt(const QList<Token>& t, qsizetype& pos) {
  if (pos >= t.size() || t[pos].kind != Token::Name) return {};
  if (pos + 2 < t.size() && t[pos + 1].kind == Token::Dot && t[pos + 2].kind == Token::Name) pos += 2;
  return t[pos++].text;
}

void skipIfNotExists(const QList<Token>& t, qsizetype& pos) {
  if (pos + 2 < t.size() && t[pos].is("if") && t[pos + 1].is("not") && t[pos + 2].is("exists")) pos += 3;
}

void walkTable(const QList<Token>& t, qsizetype pos, Walked& w) {
  SchemaStatement& s = w.what;
  skipIfNotExists(t, pos);
  s.name = nameAt(t, pos);
  if (pos >= t.size() || t[pos].kind != Token::Open) return;
  // Each field is compared with those before it (their hashes; the names where these agree); a
  // name in a constraint with every field before it. Each UNIQUE and PRIMARY KEY makes an index,
  // compared key by key with each index of the table before it.
  std::array<long long, 256> bucket{};
  long long keys = -1; // the names in the key being read; -1: none is
  const auto endKey = [&] {
    if (keys < 0) return;
    w.compares += s.keys * (std::max(keys, 1LL) * KeyCompares + 1);
    ++s.keys;
    keys = -1;
  };
  bool itemStart = true;
  qsizetype i = pos + 1;
  for (qsizetype depth = 1; i < t.size() && depth > 0; ++i) {
    const Token& k = t[i];
    const bool first = depth == 1 && itemStart;
    if (depth == 1) itemStart = false;
    if (k.kind == Token::Open) ++depth;
    else if (k.kind == Token::Close) --depth;
    else if (k.kind == Token::Comma && depth == 1) itemStart = true;
    if (itemStart || depth == 0) endKey();
    if (k.kind != Token::Name) continue;
    if (depth > 1) {
      w.compares += s.fields.size() * (k.text.size() + 1);
      if (keys >= 0) ++keys;
      continue;
    }
    if (k.is("unique") || k.is("primary")) {
      endKey();
      keys = 0;
    } else if (k.is("references") && i + 1 < t.size() && t[i + 1].kind == Token::Name) {
      s.parents << t[i + 1].text;
    } else if (first && !k.is("constraint") && !k.is("check") && !k.is("foreign")) {
      const uchar h = fieldHash(k.text);
      w.compares += s.fields.size() + bucket[h] * (k.text.size() + 1);
      ++bucket[h];
      s.fields << k.text;
    }
  }
  endKey();
}

void walkIndex(const QList<Token>& t, qsizetype pos, Walked& w) {
  SchemaStatement& s = w.what;
  skipIfNotExists(t, pos);
  s.name = nameAt(t, pos);
  if (pos >= t.size() || !t[pos].is("on")) return;
  ++pos;
  s.table = nameAt(t, pos);
  for (; pos < t.size(); ++pos)
    if (t[pos].kind == Token::Name) w.indexedBytes += t[pos].text.size() + 1;
}

Walked walk(const QByteArray& sql) {
  Walked w;
  const QList<Token> t = tokens(sql, w.what.read);
  if (t.isEmpty() || !t[0].is("create")) return w;
  qsizetype pos = 1;
  if (pos < t.size() && (t[pos].is("temp") || t[pos].is("temporary"))) ++pos;
  if (pos < t.size() && t[pos].is("table")) {
    w.what.kind = SchemaStatement::Kind::Table;
    walkTable(t, pos + 1, w);
    return w;
  }
  if (pos == 1 && pos < t.size() && t[pos].is("unique")) ++pos;
  if (pos < t.size() && t[pos].is("index")) {
    w.what.kind = SchemaStatement::Kind::Index;
    walkIndex(t, pos + 1, w);
  }
  return w;
}

} // namespace

SchemaStatement readSchemaStatement(const QByteArray& sql) { return walk(sql).what; }

long long ParseWork::of(const QByteArray& sql, SchemaStatement* what) {
  Walked w = walk(sql);
  const SchemaStatement& s = w.what;
  long long compares = w.compares;
  // A name looked up among the tables and indexes: every one of its bucket, over its length.
  const auto lookUp = [&](const QByteArray& name, int times) {
    compares += times * m_names[nameBucket(name)] * (name.size() + 1 + NextNameCompares);
  };
  if (s.kind != SchemaStatement::Kind::Other) {
    // Its own name, looked up and filed.
    lookUp(s.name, 3);
    file(nameBucket(s.name), s.name.size());
  }
  if (s.kind == SchemaStatement::Kind::Table) {
    // The index each key makes is filed (and looked up again as its row is read) under a name of
    // SQLite's.
    const QByteArray autoIndex = "sqlite_autoindex_" + s.name + "_";
    const quint32 autoIndexHash = nameHash(autoIndex);
    for (int k = 1; k <= s.keys; ++k) {
      const QByteArray number = QByteArray::number(k);
      const int filed = int(nameHash(number, autoIndexHash) % 64);
      compares += 2 * m_names[filed] * (autoIndex.size() + number.size() + 1 + NextNameCompares);
      file(filed, autoIndex.size() + number.size());
    }
    m_columns.insert(s.name, s.fields.size());
    // Each foreign key files the table it names among those named before, and letting the schema
    // go looks each up again to take it out.
    for (const QByteArray& parent : s.parents) {
      const int bucket = nameBucket(parent);
      compares += 2 * m_parents[bucket] * (parent.size() + 1 + NextNameCompares);
      if (!m_parentNames.contains(parent)) {
        m_parentNames.insert(parent);
        ++m_parents[bucket];
      }
    }
  } else if (s.kind == SchemaStatement::Kind::Index) {
    // The table it is on, then each name in its fields and its condition among the table's fields.
    lookUp(s.table, 1);
    compares += m_columns.value(s.table) * w.indexedBytes;
  }
  if (what) *what = s;
  return StatementSteps + s.read + compares / ComparesPerStep;
}

void ParseWork::file(int bucket, qsizetype length) {
  ++m_names[bucket];
  m_nameBytes[bucket] += length + 1;
}

long long ParseWork::lookingUpEach() const {
  long long compares = 0;
  for (size_t b = 0; b < m_names.size(); ++b)
    compares += m_names[b] * (m_nameBytes[b] + m_names[b] * NextNameCompares);
  return compares / ComparesPerStep;
}

} // namespace vb::data
