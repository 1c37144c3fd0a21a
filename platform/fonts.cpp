#include "platform/fonts.h"
#include "platform/errors.h"
#include <QFontDatabase>
#include <QHash>
#include <algorithm>

namespace vb::fonts {

String installedFamily(const String& name) {
  static const QHash<String, String> aliases = {
      {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")},
      {QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic")},
      {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")},
      {QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")},
      {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")},
  };
  return aliases.value(name, name);
}

namespace {
const QStringList& families() {
  static const QStringList list = [] {
    QStringList l = QFontDatabase::families();
    std::sort(l.begin(), l.end());
    return l;
  }();
  return list;
}
} // namespace

String screenFont(int index) {
  if (index < 0 || index >= families().size()) throw RuntimeError::subscriptOutOfRange();
  return families().at(index);
}

int screenFontCount() { return int(families().size()); }

QFont toQFont(const String& name, Single size, bool bold, bool italic, bool strikethru,
              bool underline) {
  QFont f(installedFamily(name));
  f.setFamilies({installedFamily(name), QStringLiteral("IPAPGothic")});
  if (size > 0) f.setPointSizeF(size);
  f.setBold(bold);
  f.setItalic(italic);
  f.setStrikeOut(strikethru);
  f.setUnderline(underline);
  return f;
}

} // namespace vb::fonts
