#pragma once
// Drawing on a window or a picture box as the run time draws: Print, Circle and Cls at CurrentX/Y
// on a scale, in ForeColor, FillColor and FillStyle. Nothing is kept as a list of what was drawn:
// with AutoRedraw False a drawing goes to the screen only (a repaint loses it), with AutoRedraw True
// into one persistent picture of the area's size. A drawing call costs the same whatever came before.
#include "platform/scale.h"
#include "platform/types.h"
#include <QFont>
#include <QImage>
#include <QList>

class QPainter;
class QWidget;

namespace vb {

// A line of text printed since the last Cls: what it says and where.
struct PrintedText {
  String text;
  QFont font;
  Colour colour;
  Single x, y;
};

class DrawingSurface {
public:
  DrawingSurface(QWidget* area, const ScaleSystem& scale);

  bool AutoRedraw() const { return m_autoRedraw; }
  void setAutoRedraw(bool v) { m_autoRedraw = v; }
  Colour BackColor() const { return m_backColor; }
  void setBackColor(Colour c); // the area's background, beneath both layers
  Colour ForeColor() const { return m_foreColor; }
  void setForeColor(Colour c);
  Colour FillColor() const { return m_fillColor; }
  void setFillColor(Colour c);
  int FillStyle() const { return m_fillStyle; }
  void setFillStyle(int style); // 0 solid, 1 transparent, 2..7 hatches
  Single CurrentX() const { return m_currentX; }
  Single CurrentY() const { return m_currentY; }
  void setCurrentX(Single v) { m_currentX = v; }
  void setCurrentY(Single v) { m_currentY = v; }
  String FontName() const { return m_fontName; }
  void setFontName(const String& name) { m_fontName = name; }
  Single FontSize() const { return m_fontSize; }
  void setFontSize(Single size);

  // Clears what AutoRedraw draws into: with True both layers, with False the screen only (what
  // was drawn while AutoRedraw was True stays). The print position goes to the top-left corner.
  void Cls();
  void Print(const String& text);
  // Circle (x, y), radius, colour: the radius counts in horizontal units and the circle is round
  // on the screen; it is filled with FillColor in FillStyle.
  void Circle(Single x, Single y, Single radius, Colour colour);

  // The area is repainted by the system (resized, refreshed): what was only on the screen is lost.
  // True when the owner raises Paint, as it does with AutoRedraw False.
  bool repainted();
  // Paints the background, then both layers.
  void paint(QPainter& painter) const;
  // The latest lines printed since Cls, at most MaxPrinted: what was said, where the pixels show it.
  const QList<PrintedText>& printed() const { return m_printed; }
  static constexpr int MaxPrinted = 16;

private:
  QImage& target(); // the layer AutoRedraw draws into, as large as the area
  void drawn(const QRectF& pixels);

  QWidget* m_area;
  const ScaleSystem& m_scale;
  QImage m_persistent, m_screen; // transparent where nothing is drawn
  QList<PrintedText> m_printed;
  bool m_autoRedraw = false;
  Colour m_backColor, m_foreColor, m_fillColor = 0;
  int m_fillStyle = 1;
  Single m_currentX = 0, m_currentY = 0;
  String m_fontName;
  Single m_fontSize = 9;
};

} // namespace vb
