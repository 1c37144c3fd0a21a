/*
 * Keeps two ends and a set of pen settings, and strokes the line with a painter handed to draw().
 * Setters that can refuse a value do so before storing it, then call refresh(), which only marks
 * the old and new bounds stale on the container's area.
 */
#include "platform/line.h"
#include "platform/form.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/rasterpen.h"
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace vb {

Line::Line(Form* form, const String& name) : WindowlessControl(form, name) { refresh(); }

void Line::checkEnd(Single v) {
  // NaN needs the isfinite test: it compares false with everything, so the range test alone would
  // let it through.
  if (!std::isfinite(v) || std::fabs(v) > 1e9f) throw RuntimeError::overflow();
}

void Line::setEnd(Single& end, Single v) {
  checkEnd(v);
  end = v;
  refresh();
}

void Line::setBorderColor(Colour c) {
  checkColour(c);
  m_borderColor = c;
  refresh();
}

void Line::setBorderStyle(int v) {
  if (v < 0 || v > 6) throw RuntimeError::invalidPropertyValue();
  m_borderStyle = v;
  refresh();
}

void Line::setBorderWidth(int v) {
  if (v < 1 || v > 8192) throw RuntimeError::invalidPropertyValue();
  m_borderWidth = v;
  refresh();
}

void Line::setDrawMode(int v) {
  if (v < 1 || v > 16) throw RuntimeError::invalidPropertyValue();
  m_drawMode = v;
  refresh();
}

void Line::setVisible(bool v) {
  Control::setVisible(v);
  refresh();
}

void Line::relayout() { refresh(); }

QRect Line::pixelBounds() const {
  const QRectF ends = containerArea()->unitsToPixels(QRectF(QPointF(m_x1, m_y1), QPointF(m_x2, m_y2)));
  // The margin is the full pen width plus 2, more than the half width a stroke spreads to either
  // side: width 5 gives 7 pixels all round.
  const int margin = m_borderWidth + 2;
  return ends.normalized().toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

void Line::refresh() {
  // Only where the line was and where it is now are drawn again: the controls elsewhere stay.
  if (!containerArea() || !containerArea()->area()) return;
  const QRect now = pixelBounds();
  containerArea()->area()->update(m_drawn.united(now));
  m_drawn = now;
}

void Line::draw(QPainter& p) const {
  if (!Visible() || m_borderStyle == 0 || m_drawMode == 11) return; // transparent, or Nop
  // BorderStyle 1..5 are the classic dashes, 6 (inside solid) is solid.
  const QPen pen = classicPen(toQColor(m_borderColor), m_borderWidth, m_borderStyle < 6 ? m_borderStyle - 1 : 0);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setCompositionMode(drawModeComposition(m_drawMode));
  p.setPen(pen);
  // Not normalized as in pixelBounds(): the corners are the two ends, and sorting them would turn
  // a line from (0,10) to (10,0) into one from (0,0) to (10,10).
  const QRectF ends = containerArea()->unitsToPixels(QRectF(QPointF(m_x1, m_y1), QPointF(m_x2, m_y2)));
  p.drawLine(ends.topLeft(), ends.bottomRight());
  p.restore();
}

} // namespace vb
