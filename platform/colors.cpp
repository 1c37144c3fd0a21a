#include "platform/colors.h"
#include "platform/errors.h"

namespace vb {
namespace {

// Classic Windows colours of the 25 system colours, as 0xRRGGBB.
constexpr QRgb systemRgb[SystemColourCount] = {
    0xC0C0C0, // 0 scroll bar
    0x008080, // 1 desktop
    0x000080, // 2 active title bar
    0x808080, // 3 inactive title bar
    0xC0C0C0, // 4 menu bar
    0xFFFFFF, // 5 window background
    0x000000, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0xFFFFFF, // 9 active title bar text
    0xC0C0C0, // 10 active border
    0xC0C0C0, // 11 inactive border
    0x808080, // 12 application workspace
    0x000080, // 13 highlight
    0xFFFFFF, // 14 highlighted text
    0xC0C0C0, // 15 button face
    0x808080, // 16 button shadow
    0x808080, // 17 grey text
    0x000000, // 18 button text
    0xC0C0C0, // 19 inactive title bar text
    0xFFFFFF, // 20 button highlight
    0x000000, // 21 3-D dark shadow
    0xDFDFDF, // 22 3-D light
    0x000000, // 23 tool tip text
    0xFFFFE1, // 24 tool tip
};

} // namespace

Colour RGB(int red, int green, int blue) {
  auto clamp = [](int v) { return qBound(0, v, 255); };
  return Colour(clamp(red) + 256 * clamp(green) + 65536 * clamp(blue));
}

Colour QBColor(int number) {
  static constexpr Colour table[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                       0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                       0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  if (number < 0 || number > 15) throw RuntimeError::invalidCall();
  return table[number];
}

bool isValidColour(Colour word) {
  const quint32 u = quint32(word);
  return u <= 0xFFFFFFu || (u >= 0x80000000u && u < 0x80000000u + SystemColourCount);
}

void checkColour(Colour word) {
  if (!isValidColour(word)) throw RuntimeError::invalidPropertyValue();
}

QColor toQColor(Colour word) {
  const quint32 u = quint32(word);
  if (u >= 0x80000000u) {
    const quint32 i = u - 0x80000000u;
    return QColor(i < SystemColourCount ? systemRgb[i] : 0);
  }
  return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

Colour fromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

QPalette classicPalette() {
  auto sys = [](int i) { return QColor(systemRgb[i]); };
  QPalette p(sys(15), sys(15));
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, sys(15));
    p.setColor(group, QPalette::WindowText, sys(18));
    p.setColor(group, QPalette::Base, sys(5));
    p.setColor(group, QPalette::AlternateBase, sys(15));
    p.setColor(group, QPalette::Text, sys(8));
    p.setColor(group, QPalette::Button, sys(15));
    p.setColor(group, QPalette::ButtonText, sys(18));
    p.setColor(group, QPalette::Light, sys(20));
    p.setColor(group, QPalette::Midlight, sys(22));
    p.setColor(group, QPalette::Mid, sys(16));
    p.setColor(group, QPalette::Dark, sys(16));
    p.setColor(group, QPalette::Shadow, sys(21));
    p.setColor(group, QPalette::Highlight, sys(13));
    p.setColor(group, QPalette::HighlightedText, sys(14));
    p.setColor(group, QPalette::ToolTipBase, sys(24));
    p.setColor(group, QPalette::ToolTipText, sys(23));
    p.setColor(group, QPalette::BrightText, sys(20));
  }
  p.setColor(QPalette::Disabled, QPalette::WindowText, sys(17));
  p.setColor(QPalette::Disabled, QPalette::Text, sys(17));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, sys(17));
  p.setColor(QPalette::Disabled, QPalette::Base, sys(15));
  return p;
}

} // namespace vb
