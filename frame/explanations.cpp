/*
 * Indexes a UTF-8 file of explanation texts by heading and builds a text when it is asked for.
 * parse keeps the bytes and stores begin and end offsets for each key, so m_file has to stay
 * unchanged while the spans are in use. text looks up "category/property", walks that span again
 * with Lines and decodes it line by line. explanationsFrom wraps a book as a lookup function.
 */
#include "frame/explanations.h"
#include <QResource>

namespace lesson {

namespace {

// The lines of a file one at a time, each without its line break (LF or CR LF).
class Lines {
public:
  Lines(const QByteArray& bytes, qsizetype from, qsizetype to) : m_bytes(bytes), m_at(from), m_end(to) {}
  bool next(QByteArrayView& line, qsizetype& start) {
    if (m_at >= m_end) return false;
    start = m_at;
    qsizetype stop = m_bytes.indexOf('\n', m_at);
    // A last line without a break ends at m_end; m_at then moves to m_end + 1 and the next call
    // returns false.
    if (stop < 0 || stop > m_end) stop = m_end;
    line = QByteArrayView(m_bytes.constData() + m_at, stop - m_at);
    if (line.endsWith('\r')) line.chop(1);
    m_at = stop + 1;
    return true;
  }

private:
  const QByteArray& m_bytes;
  qsizetype m_at, m_end;
};

bool isEnding(QByteArrayView line) { return line.startsWith("@ending \"") && line.endsWith('"'); }

} // namespace

ExplanationBook ExplanationBook::parse(const QByteArray& utf8) {
  // Only where each text lies is noted here: a text is put together when it is asked for.
  ExplanationBook book;
  book.m_file = utf8;
  vb::String key;
  Span span{0, 0};
  bool hasLines = false;
  auto finish = [&](qsizetype end) {
    span.end = end;
    // A heading with no text lines is not stored, and for a repeated key the later span replaces
    // the earlier.
    if (!key.isEmpty() && hasLines) book.m_texts.insert(key, span);
    hasLines = false;
  };
  Lines lines(book.m_file, 0, book.m_file.size());
  QByteArrayView line;
  qsizetype start = 0;
  while (lines.next(line, start)) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith("@@ ")) {
      finish(start);
      key = QString::fromUtf8(line.sliced(3)).trimmed();
      span.begin = start;
      continue;
    }
    if (!isEnding(line)) hasLines = true;
  }
  finish(book.m_file.size());
  return book;
}

ExplanationBook ExplanationBook::fromFile(const vb::String& path) {
  // Texts compiled in uncompressed are read where they lie, without a copy.
  const QResource resource(path);
  if (!resource.isValid()) return {};
  // fromRawData does not own the bytes, so the resource data must outlive the book.
  if (resource.compressionAlgorithm() == QResource::NoCompression)
    return parse(QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size()));
  return parse(resource.uncompressedData());
}

vb::String ExplanationBook::text(const vb::String& category, const vb::String& property) const {
  const auto it = m_texts.constFind(category + QLatin1Char('/') + property);
  if (it == m_texts.cend()) return {};
  vb::String text, ending = QStringLiteral("   ");
  Lines lines(m_file, it->begin, it->end);
  QByteArrayView line;
  qsizetype start = 0;
  lines.next(line, start); // the heading
  while (lines.next(line, start)) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    // The prefix is 9 bytes, so @ending " " has size 11 and yields the 1 byte between the quotes.
    // At size 9 a single quote passes as both ends, and the ending is empty.
    if (isEnding(line))
      ending = line.size() > 9 ? QString::fromUtf8(line.sliced(9, line.size() - 10)) : vb::String();
    else
      text += QString::fromUtf8(line) + QStringLiteral("\r\n");
  }
  return text + ending;
}

std::function<vb::String(const vb::String&, const vb::String&)> explanationsFrom(const vb::String& path) {
  // Copies of the returned function share this one book.
  auto book = std::make_shared<ExplanationBook>(ExplanationBook::fromFile(path));
  return [book](const vb::String& category, const vb::String& property) {
    return book->text(category, property);
  };
}

} // namespace lesson
