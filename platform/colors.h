#pragma once
// The run time's 32-bit colour word: &H00BBGGRR for a colour of its own, &H80000000 + i for
// system colour i, drawn from a fixed classic palette so that every machine shows the same.
#include "platform/types.h"
#include <QColor>
#include <QPalette>

namespace vb {

constexpr Colour vbBlack = 0x000000;
constexpr Colour vbRed = 0x0000FF;
constexpr Colour vbGreen = 0x00FF00;
constexpr Colour vbYellow = 0x00FFFF;
constexpr Colour vbBlue = 0xFF0000;
constexpr Colour vbMagenta = 0xFF00FF;
constexpr Colour vbCyan = 0xFFFF00;
constexpr Colour vbWhite = 0xFFFFFF;

constexpr Colour systemColour(int index) { return Colour(0x80000000u + quint32(index)); }
constexpr int SystemColourCount = 25;
constexpr Colour vbScrollBars = systemColour(0);
constexpr Colour vbDesktop = systemColour(1);
constexpr Colour vbWindowBackground = systemColour(5);
constexpr Colour vbWindowText = systemColour(8);
constexpr Colour vbButtonFace = systemColour(15);
constexpr Colour vbButtonText = systemColour(18);
constexpr Colour vbInfoText = systemColour(23);
constexpr Colour vbInfoBackground = systemColour(24);

Colour RGB(int red, int green, int blue);
Colour QBColor(int number); // 0..15, else "プロシージャの呼び出し、または引数が不正です。"

bool isValidColour(Colour word);
void checkColour(Colour word); // throws "プロパティの値が不正です。" for a word that is no colour
QColor toQColor(Colour word);
Colour fromQColor(const QColor& colour);

// The classic palette the whole program draws with.
QPalette classicPalette();

} // namespace vb
