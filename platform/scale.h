#pragma once
// The coordinate system of a drawing area: twips from its top-left corner, or a user scale set by
// Scale that stretches over the area's inner size, whatever that size is.
#include "platform/types.h"
#include <QPointF>
#include <QRectF>

class QWidget;

namespace vb {

constexpr double TwipsPerPixel = 15.0;

class ScaleSystem {
public:
  explicit ScaleSystem(const QWidget* area) : m_area(area) {}
  void set(Single x1, Single y1, Single x2, Single y2); // (x1, y1) top-left, (x2, y2) bottom-right
  Single left() const { return m_left; }
  Single top() const { return m_top; }
  Single width() const;
  Single height() const;
  QRectF toPixels(const QRectF& units) const;
  QPointF toUnits(const QPointF& pixels) const;
  double pixelsPerUnitX() const;
  double pixelsPerUnitY() const;

private:
  const QWidget* m_area;
  Single m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  bool m_user = false;
};

} // namespace vb
