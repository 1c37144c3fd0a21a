#include "platform/data/parsework.h"
#include <QList>

namespace vb::data {
namespace {

// Parsing a statement costs about this many steps beside a step a byte, and comparing a byte of
// two names about this fraction of a step.
constexpr long long StatementSteps = 250, ComparesPerStep = 64;

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The hash SQLite files a field under (a byte), and the one of its tables and indexes, of which
// it keeps at most 64 buckets.
uchar fieldHash(const QByteArray& name) {
  uchar h = 0;
  for (const char c : name) h = uchar(h + uchar(lower(c)));
  return h;
}
int nameBucket(const QByteArray& name) {
  quint32 h = 0;
  for (const char c : name) h = (h + uchar(lower(c))) * 0x9e3779b1u;
  return int(h % 64);
}

struct Token {
  enum Kind { Name, Open, Close, Comma, Dot, Other } kind;
  QByteArray text; // a name as SQLite takes it: unquoted, in lower case
  bool is(const char* word) const { return kind == Name && text == word; }
};

bool nameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         uchar(c) >= 0x80;
}

// The statement's tokens as SQLite's tokenizer splits them, closely enough to tell its names.
QList<Token> tokens(const QByteArray& sql) {
  QList<Token> out;
  const qsizetype size = sql.size();
  for (qsizetype i = 0; i < size;) {
    const char c = sql[i];
    if (c == '-' && i + 1 < size && sql[i + 1] == '-') {
      i = sql.indexOf('\n', i);
      if (i < 0) break;
    } else if (c == '/' && i + 1 < size && sql[i + 1] == '*') {
      i = sql.indexOf("*/", i + 2);
      if (i < 0) break;
      i += 2;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      QByteArray text;
      for (++i; i < size; ++i) {
        if (sql[i] != close) text += lower(sql[i]);
        else if (close != ']' && i + 1 < size && sql[i + 1] == close) text += lower(sql[++i]);
        else break;
      }
      ++i;
      out.append(Token{c == '\'' ? Token::Other : Token::Name, text});
    } else if (c >= '0' && c <= '9') {
      while (i < size && (nameChar(sql[i]) || sql[i] == '.')) ++i;
      out.append(Token{Token::Other, {}});
    } else if (nameChar(c)) {
      const qsizetype start = i;
      while (i < size && nameChar(sql[i])) ++i;
      QByteArray text = sql.mid(start, i - start);
      for (char& b : text) b = lower(b);
      out.append(Token{Token::Name, text});
    } else {
      ++i;
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') continue;
      out.append(Token{c == '(' ? Token::Open : c == ')' ? Token::Close : c == ',' ? Token::Comma
                                                      : c == '.' ? Token::Dot : Token::Other, {}});
    }
  }
  return out;
}

} // namespace

long long ParseWork::of(const QByteArray& sql) {
  const QList<Token> t = tokens(sql);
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
    ++m_names[nameBucket(name)];
  }
  if (table) {
    // Each field is compared with those before it (their hashes; the names where these agree);
    // a name in a constraint with every field before it.
    std::array<long long, 256> bucket{};
    long long fields = 0;
    bool itemStart = true;
    for (qsizetype i = open + 1, depth = 1; i < t.size() && depth > 0; ++i) {
      const Token& k = t[i];
      const bool first = depth == 1 && itemStart;
      if (depth == 1) itemStart = false;
      if (k.kind == Token::Open) ++depth;
      else if (k.kind == Token::Close) --depth;
      else if (k.kind == Token::Comma && depth == 1) itemStart = true;
      if (k.kind != Token::Name) continue;
      if (depth > 1) {
        compares += fields * (k.text.size() + 1);
      } else if (first && !k.is("constraint") && !k.is("primary") && !k.is("unique") && !k.is("check") &&
                 !k.is("foreign")) {
        const uchar h = fieldHash(k.text);
        compares += fields + bucket[h] * (k.text.size() + 1);
        ++bucket[h];
        ++fields;
      }
    }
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
  return StatementSteps + sql.size() + compares / ComparesPerStep;
}

} // namespace vb::data
