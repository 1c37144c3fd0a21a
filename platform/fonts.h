#pragma once
// Fonts: the Windows font names the lessons use map to installed Japanese fonts, and the screen's
// font list is the installed families, sorted (read once, when first asked for).
#include "platform/types.h"
#include <QFont>

namespace vb::fonts {

inline String defaultFontName() { return QStringLiteral("ＭＳ Ｐゴシック"); }

String installedFamily(const String& name); // the family that draws a font name
String screenFont(int index);               // error 9 outside the list
int screenFontCount();
QFont toQFont(const String& name, Single size, bool bold, bool italic, bool strikethru,
              bool underline);

} // namespace vb::fonts
