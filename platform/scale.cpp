#include "platform/scale.h"
#include "platform/errors.h"
#include <QWidget>

namespace vb {

void ScaleSystem::set(Single x1, Single y1, Single x2, Single y2) {
  if (x1 == x2 || y1 == y2) throw RuntimeError::invalidCall();
  m_left = x1;
  m_top = y1;
  m_width = x2 - x1;
  m_height = y2 - y1;
  m_user = true;
}

Single ScaleSystem::width() const { return m_user ? m_width : Single(m_area->width() * TwipsPerPixel); }
Single ScaleSystem::height() const { return m_user ? m_height : Single(m_area->height() * TwipsPerPixel); }
double ScaleSystem::pixelsPerUnitX() const { return m_area->width() / double(width()); }
double ScaleSystem::pixelsPerUnitY() const { return m_area->height() / double(height()); }

QRectF ScaleSystem::toPixels(const QRectF& u) const {
  if (!m_user) return QRectF(u.x() / TwipsPerPixel, u.y() / TwipsPerPixel, u.width() / TwipsPerPixel,
                             u.height() / TwipsPerPixel);
  const double sx = pixelsPerUnitX(), sy = pixelsPerUnitY();
  return QRectF((u.x() - m_left) * sx, (u.y() - m_top) * sy, u.width() * sx, u.height() * sy);
}

QPointF ScaleSystem::toUnits(const QPointF& p) const {
  if (!m_user) return p * TwipsPerPixel;
  return QPointF(p.x() / pixelsPerUnitX() + m_left, p.y() / pixelsPerUnitY() + m_top);
}

} // namespace vb
