#pragma once
// Fonts: the Windows font names the lessons use map to installed Japanese fonts, and the screen's
// font list is the installed families by the names a user knows them by, sorted, each once (read
// when first asked for).
#include "platform/types.h"
#include <QFont>
#include <QStringList>

namespace vb::fonts {

inline String defaultFontName() { return QStringLiteral("ＭＳ Ｐゴシック"); }

String installedFamily(const String& name); // the family that draws a font name
const QStringList& screenFonts();
String screenFont(int index);               // error 9 outside the list
int screenFontCount();
// Says once on standard error when no installed font draws Japanese.
void reportMissingJapaneseFont(const char* program);
QFont toQFont(const String& name, Single size, bool bold, bool italic, bool strikethru,
              bool underline);

} // namespace vb::fonts
