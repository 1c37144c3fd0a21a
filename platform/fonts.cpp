/*
 * Maps font names to families through a fixed alias table, builds QFonts from them, and lists the
 * families Qt's font database knows. The list is made once and kept, so an index means the same
 * font from call to call.
 */
#include "platform/fonts.h"
#include "platform/errors.h"
#include <QFontDatabase>
#include <QHash>
#include <algorithm>
#include <cstdio>

namespace vb::fonts {

// The match is exact, full-width letters and spaces included; a name outside the table comes back
// unchanged.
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
String familyName(const String& databaseName) {
  // Qt tells apart a family that several foundries make by a foundry tag: "C059 [UKWN]".
  const qsizetype tag = databaseName.lastIndexOf(QLatin1String(" ["));
  // "C059 [UKWN]" becomes "C059"; a name that is nothing but a tag stays whole.
  return tag > 0 && databaseName.endsWith(QLatin1Char(']')) ? databaseName.left(tag) : databaseName;
}
} // namespace

const QStringList& screenFonts() {
  static const QStringList list = [] {
    QStringList l;
    for (const String& name : QFontDatabase::families()) l << familyName(name);
    // Cutting the tags can leave equal names, and unique drops neighbours only, so the sort comes
    // first.
    std::sort(l.begin(), l.end());
    l.erase(std::unique(l.begin(), l.end()), l.end());
    return l;
  }();
  return list;
}

String screenFont(int index) {
  if (index < 0 || index >= screenFonts().size()) throw RuntimeError::subscriptOutOfRange();
  return screenFonts().at(index);
}

int screenFontCount() { return int(screenFonts().size()); }

void reportMissingJapaneseFont(const char* program) {
  if (!QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) return;
  std::fprintf(stderr, "%s: no Japanese font is installed (Debian: fonts-ipafont-gothic); the lesson's texts cannot be drawn\n",
               program);
}

QFont toQFont(const String& name, Single size, bool bold, bool italic, bool strikethru,
              bool underline) {
  QFont f(installedFamily(name));
  // The second family is the fallback where the first is not installed or lacks a character.
  f.setFamilies({installedFamily(name), QStringLiteral("IPAPGothic")});
  // Qt takes no point size of zero or less; its default size stays then.
  if (size > 0) f.setPointSizeF(size);
  f.setBold(bold);
  f.setItalic(italic);
  f.setStrikeOut(strikethru);
  f.setUnderline(underline);
  return f;
}

} // namespace vb::fonts
