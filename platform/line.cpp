#include "platform/line.h"
#include "platform/form.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace vb {

Line::Line(Form* form, const String& name) : WindowlessControl(form, name) { refresh(); }

void Line::checkEnd(Single v) {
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
  // Pen P against the pixels D beneath, as the sixteen binary raster operations.
  static const QPainter::CompositionMode modes[17] = {
      QPainter::CompositionMode_SourceOver,
      QPainter::RasterOp_ClearDestination,             // 1 black
      QPainter::RasterOp_NotSourceAndNotDestination,   // 2 not (P or D)
      QPainter::RasterOp_NotSourceAndDestination,      // 3 not P and D
      QPainter::RasterOp_NotSource,                    // 4 not P
      QPainter::RasterOp_SourceAndNotDestination,      // 5 P and not D
      QPainter::RasterOp_NotDestination,               // 6 not D
      QPainter::RasterOp_SourceXorDestination,         // 7 P xor D
      QPainter::RasterOp_NotSourceOrNotDestination,    // 8 not (P and D)
      QPainter::RasterOp_SourceAndDestination,         // 9 P and D
      QPainter::RasterOp_NotSourceXorDestination,      // 10 not (P xor D)
      QPainter::CompositionMode_Destination,           // 11 nop
      QPainter::RasterOp_NotSourceOrDestination,       // 12 not P or D
      QPainter::CompositionMode_SourceOver,            // 13 copy pen
      QPainter::RasterOp_SourceOrNotDestination,       // 14 P or not D
      QPainter::RasterOp_SourceOrDestination,          // 15 P or D
      QPainter::RasterOp_SetDestination};              // 16 white
  // The classic pens' runs in pixels (on, off, ...); wider than one pixel only solid remains,
  // with round ends reaching half the width past each end point.
  static const QList<qreal> dashes[7] = {{}, {}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}, {}};
  QPen pen(toQColor(m_borderColor), m_borderWidth, Qt::SolidLine, m_borderWidth > 1 ? Qt::RoundCap : Qt::FlatCap);
  if (m_borderWidth == 1 && !dashes[m_borderStyle].isEmpty()) pen.setDashPattern(dashes[m_borderStyle]);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setCompositionMode(modes[m_drawMode]);
  p.setPen(pen);
  const QRectF ends = containerArea()->unitsToPixels(QRectF(QPointF(m_x1, m_y1), QPointF(m_x2, m_y2)));
  p.drawLine(ends.topLeft(), ends.bottomRight());
  p.restore();
}

} // namespace vb
