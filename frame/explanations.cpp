#include "frame/explanations.h"
#include <QFile>
#include <memory>

namespace lesson {

ExplanationBook ExplanationBook::parse(const QByteArray& utf8) {
  ExplanationBook book;
  vb::String key;
  QStringList lines;
  vb::String closing = QStringLiteral("   ");
  auto finish = [&] {
    if (!key.isEmpty() && !lines.isEmpty())
      book.m_texts.insert(key, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + closing);
    lines.clear();
    closing = QStringLiteral("   ");
  };
  for (QByteArray raw : utf8.split('\n')) {
    if (raw.endsWith('\r')) raw.chop(1);
    if (raw.isEmpty() || raw.startsWith('#')) continue;
    if (raw.startsWith("@closing ")) { // a text that ends otherwise than with three blanks
      closing = QString::fromUtf8(raw.mid(9));
      continue;
    }
    if (raw.startsWith("@@ ")) {
      finish();
      key = QString::fromUtf8(raw.mid(3)).trimmed();
      continue;
    }
    lines << QString::fromUtf8(raw);
  }
  finish();
  return book;
}

ExplanationBook ExplanationBook::fromFile(const vb::String& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return parse(file.readAll());
}

vb::String ExplanationBook::text(const vb::String& category, const vb::String& property) const {
  return m_texts.value(category + QLatin1Char('/') + property);
}

std::function<vb::String(const vb::String&, const vb::String&)> explanationsFrom(const vb::String& path) {
  auto book = std::make_shared<ExplanationBook>(ExplanationBook::fromFile(path));
  return [book](const vb::String& category, const vb::String& property) {
    return book->text(category, property);
  };
}

} // namespace lesson
