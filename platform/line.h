#pragma once
#include "platform/control.h"

namespace vb {

// Line: drawn by its container (the form or a frame) over what is drawn there and under the
// controls, with one of the sixteen drawing modes as a binary raster operation of the pen against
// the pixels beneath. Its ends count in the container's unit.
class Line : public WindowlessControl {
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
  Q_PROPERTY(float X1 READ X1 WRITE setX1)
  Q_PROPERTY(float Y1 READ Y1 WRITE setY1)
  Q_PROPERTY(float X2 READ X2 WRITE setX2)
  Q_PROPERTY(float Y2 READ Y2 WRITE setY2)
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)
  Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
  Q_PROPERTY(int DrawMode READ DrawMode WRITE setDrawMode)
public:
  Line(Form* form, const String& name);
  Single X1() const { return m_x1; }
  Single Y1() const { return m_y1; }
  Single X2() const { return m_x2; }
  Single Y2() const { return m_y2; }
  // An end as the run time takes it: refused (overflow) when it is not a usable number.
  static void checkEnd(Single v);
  void setX1(Single v) { setEnd(m_x1, v); }
  void setY1(Single v) { setEnd(m_y1, v); }
  void setX2(Single v) { setEnd(m_x2, v); }
  void setY2(Single v) { setEnd(m_y2, v); }
  Colour BorderColor() const { return m_borderColor; }
  void setBorderColor(Colour c);
  int BorderStyle() const { return m_borderStyle; }
  void setBorderStyle(int v); // 0 transparent .. 6 inside solid
  int BorderWidth() const { return m_borderWidth; }
  void setBorderWidth(int v); // pixels, 1 or more
  int DrawMode() const { return m_drawMode; }
  void setDrawMode(int v); // 1..16
  void setVisible(bool v) override;
  // Draws the line on a painter of its container's area.
  void draw(QPainter& painter) const override;
  void relayout() override;

private:
  void setEnd(Single& end, Single v);
  void refresh();
  QRect pixelBounds() const; // what the line covers on its container, pen width included
  QRect m_drawn;             // where it was drawn last, to be repainted when it moves
  Single m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  Colour m_borderColor = 0;
  int m_borderStyle = 1, m_borderWidth = 1, m_drawMode = 13;
};


} // namespace vb
