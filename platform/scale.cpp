/*
 * Converts between the units of a drawing area and its pixels. The conversions rest on
 * pixelsPerUnitX() and pixelsPerUnitY(): in modes 1 to 7 they come from a fixed unit, in mode 0
 * from the fitted pixel size divided by the stored width or height. The stored width, height and
 * fitted size are read in mode 0 only. The setters check their argument before they change a
 * field, so a refused value leaves the scale as it was.
 */
#include "platform/scale.h"
#include "platform/errors.h"
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vb {

namespace {
void checkNumber(Single v) {
  if (!std::isfinite(v) || std::fabs(v) > 1e30f) throw RuntimeError::overflow();
}
} // namespace

void ScaleSystem::set(Single x1, Single y1, Single x2, Single y2) {
  for (Single v : {x1, y1, x2, y2}) checkNumber(v);
  // Equal edges would store a width or height of 0, which pixelsPerUnitX() and pixelsPerUnitY()
  // divide by.
  if (x1 == x2 || y1 == y2 || !std::isfinite(x2 - x1) || !std::isfinite(y2 - y1)) throw RuntimeError::invalidCall();
  m_left = x1;
  m_top = y1;
  m_width = x2 - x1;
  m_height = y2 - y1;
  m_mode = 0;
  m_fitted = m_area->size();
}

void ScaleSystem::reset() {
  m_mode = 1;
  m_left = m_top = 0;
}

void ScaleSystem::setMode(int mode) {
  if (mode < 0 || mode > 7) throw RuntimeError::invalidPropertyValue();
  if (mode == 0) return becomeUser();
  m_mode = mode;
  m_left = m_top = 0;
}

void ScaleSystem::becomeUser() {
  // Both sizes are read while m_mode and m_fitted still describe the old scale: 300 pixels in
  // twips become a width of 4500.
  m_width = width(); // the scale as it stands, now free to be written
  m_height = height();
  m_mode = 0;
  m_fitted = m_area->size();
}

void ScaleSystem::refit() { m_fitted = m_area->size(); }

void ScaleSystem::setLeft(Single v) {
  checkNumber(v);
  becomeUser();
  m_left = v;
}

void ScaleSystem::setTop(Single v) {
  checkNumber(v);
  becomeUser();
  m_top = v;
}

void ScaleSystem::setWidth(Single v) {
  checkNumber(v);
  if (v == 0) throw RuntimeError::invalidPropertyValue();
  becomeUser();
  m_width = v;
}

void ScaleSystem::setHeight(Single v) {
  checkNumber(v);
  if (v == 0) throw RuntimeError::invalidPropertyValue();
  becomeUser();
  m_height = v;
}

double ScaleSystem::twipsPerUnit(int mode, bool horizontal) const {
  switch (mode) {
  // In a fixed mode this comes back here with m_mode 1 to 7, so the recursion ends after one step.
  case 0: return TwipsPerPixel * (horizontal ? pixelsPerUnitX() : pixelsPerUnitY());
  case 1: return 1;
  case 2: return 20;
  case 3: return TwipsPerPixel;
  case 4: return horizontal ? 120 : 240; // a character cell of the system font
  case 5: return 1440;
  case 6: return 1440 / 25.4;
  case 7: return 1440 / 2.54;
  case 8: return 1440 / 2540.0;
  }
  throw RuntimeError::invalidCall();
}

Single ScaleSystem::width() const {
  if (m_mode == 0 && m_area->width() == m_fitted.width()) return m_width; // as written, not recomputed
  return Single(m_area->width() / pixelsPerUnitX());
}
Single ScaleSystem::height() const {
  if (m_mode == 0 && m_area->height() == m_fitted.height()) return m_height;
  return Single(m_area->height() / pixelsPerUnitY());
}
// A user unit keeps the size it had over the inner size it was set on (a width of 0 pixels counts as 1).
double ScaleSystem::pixelsPerUnitX() const {
  return m_mode == 0 ? std::max(1, m_fitted.width()) / double(m_width) : twipsPerUnit(m_mode, true) / TwipsPerPixel;
}
double ScaleSystem::pixelsPerUnitY() const {
  return m_mode == 0 ? std::max(1, m_fitted.height()) / double(m_height) : twipsPerUnit(m_mode, false) / TwipsPerPixel;
}

Single ScaleSystem::convert(Single value, int from, int to, bool horizontal) const {
  checkNumber(value);
  if (from < 0 || from > 8 || to < 0 || to > 8) throw RuntimeError::invalidCall();
  // Only the size is converted, the origin plays no part: 1 inch (5) to millimetres (6) is 1440 /
  // (1440 / 25.4) = 25.4.
  return Single(value * twipsPerUnit(from, horizontal) / twipsPerUnit(to, horizontal));
}
Single ScaleSystem::convertX(Single value, int from, int to) const { return convert(value, from, to, true); }
Single ScaleSystem::convertY(Single value, int from, int to) const { return convert(value, from, to, false); }

QRectF ScaleSystem::toPixels(const QRectF& u) const {
  const double sx = pixelsPerUnitX(), sy = pixelsPerUnitY();
  // The signs carry an upward axis: top 100 and height -100 over 200 pixels give -2 pixels a unit,
  // so y = 0 lands on 200.
  return QRectF((u.x() - m_left) * sx, (u.y() - m_top) * sy, u.width() * sx, u.height() * sy);
}

QPointF ScaleSystem::toUnits(const QPointF& p) const {
  return QPointF(p.x() / pixelsPerUnitX() + m_left, p.y() / pixelsPerUnitY() + m_top);
}

} // namespace vb
