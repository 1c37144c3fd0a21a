#pragma once
// The coordinate system of a drawing area. ScaleMode 1..7 count from the top-left corner in a fixed
// unit (twips, points, pixels, characters, inches, millimetres, centimetres); ScaleMode 0 is a user
// scale set by Scale or the Scale properties over the inner size the area has then. Its unit keeps
// that size: an area resized later shows more or fewer units (ScaleWidth/ScaleHeight follow), until
// the owner refits the scale because the inner size only now became final (a window's frame).
#include "platform/types.h"
#include <QPointF>
#include <QRectF>
#include <QSize>

class QWidget;

namespace vb {

constexpr double TwipsPerPixel = 15.0;

class ScaleSystem {
public:
  explicit ScaleSystem(const QWidget* area) : m_area(area) {}
  void set(Single x1, Single y1, Single x2, Single y2); // (x1, y1) top-left, (x2, y2) bottom-right
  void reset();                                         // Scale without arguments: twips again
  int mode() const { return m_mode; }
  // 1..7 put the origin at the top-left corner in that unit; 0 keeps the scale as it is, as a user scale.
  void setMode(int mode);
  Single left() const { return m_left; }
  Single top() const { return m_top; }
  Single width() const;
  Single height() const;
  // Writing one of the four makes the scale a user scale (ScaleMode 0); a zero size is refused.
  void setLeft(Single v);
  void setTop(Single v);
  void setWidth(Single v);
  void setHeight(Single v);
  // ScaleX / ScaleY: a width or height from one mode to another (0 this area's user scale,
  // 1..7 as ScaleMode, 8 himetric).
  Single convertX(Single value, int from, int to) const;
  Single convertY(Single value, int from, int to) const;

  QRectF toPixels(const QRectF& units) const;
  QPointF toUnits(const QPointF& pixels) const;
  double pixelsPerUnitX() const;
  double pixelsPerUnitY() const;
  // The user scale stretched again over the area's inner size as it now is, the unit changing.
  void refit();

private:
  void becomeUser();
  Single convert(Single value, int from, int to, bool horizontal) const;
  double twipsPerUnit(int mode, bool horizontal) const;
  const QWidget* m_area;
  int m_mode = 1;
  Single m_left = 0, m_top = 0, m_width = 0, m_height = 0; // the user scale's, in mode 0
  QSize m_fitted; // the inner size (pixels) m_width and m_height were set over
};

} // namespace vb
