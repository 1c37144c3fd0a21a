#include "platform/surface.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

namespace vb {

DrawingSurface::DrawingSurface(QWidget* area, const ScaleSystem& scale)
    : m_area(area), m_scale(scale), m_backColor(vbButtonFace), m_foreColor(vbButtonText), m_fontName(fonts::DefaultFontName) {}

void DrawingSurface::setBackColor(Colour c) {
  checkColour(c);
  m_backColor = c;
  m_area->update();
}

void DrawingSurface::setForeColor(Colour c) {
  checkColour(c);
  m_foreColor = c;
}

void DrawingSurface::setFillColor(Colour c) {
  checkColour(c);
  m_fillColor = c;
}

void DrawingSurface::setFillStyle(int style) {
  if (style < 0 || style > 7) throw RuntimeError::invalidPropertyValue();
  m_fillStyle = style;
}

void DrawingSurface::setFontSize(Single size) {
  if (!(size > 0 && size <= 2048)) throw RuntimeError::invalidPropertyValue();
  m_fontSize = size;
}

QImage& DrawingSurface::target() {
  QImage& layer = m_autoRedraw ? m_persistent : m_screen;
  const QSize size = m_area->size().expandedTo(layer.size());
  if (layer.size() != size) { // grows with the area, keeping what it holds
    QImage larger(size, QImage::Format_ARGB32_Premultiplied);
    larger.fill(Qt::transparent);
    QPainter(&larger).drawImage(0, 0, layer);
    layer = larger;
  }
  return layer;
}

void DrawingSurface::drawn(const QRectF& pixels) {
  m_area->update(pixels.toAlignedRect().adjusted(-2, -2, 2, 2));
}

void DrawingSurface::Cls() {
  if (m_autoRedraw) m_persistent = QImage();
  m_screen = QImage();
  m_printed.clear();
  m_currentX = m_scale.left();
  m_currentY = m_scale.top();
  m_area->update();
}

void DrawingSurface::Print(const String& text) {
  const QFont font = fonts::toQFont(m_fontName, m_fontSize, false, false, false, false);
  const QFontMetricsF metrics(font, m_area);
  const QPointF at = m_scale.toPixels(QRectF(m_currentX, m_currentY, 0, 0)).topLeft();
  {
    QPainter p(&target());
    p.setPen(toQColor(m_foreColor));
    p.setFont(font);
    p.drawText(at + QPointF(0, metrics.ascent()), text);
  }
  drawn(QRectF(at, QSizeF(metrics.horizontalAdvance(text), metrics.height())));
  if (m_printed.size() == MaxPrinted) m_printed.removeFirst();
  m_printed.append({text, font, m_foreColor, m_currentX, m_currentY});
  m_currentX = m_scale.left();
  m_currentY += Single(metrics.height() / m_scale.pixelsPerUnitY());
}

void DrawingSurface::Circle(Single x, Single y, Single radius, Colour colour) {
  checkColour(colour);
  static const Qt::BrushStyle fills[8] = {Qt::SolidPattern, Qt::NoBrush,     Qt::HorPattern,
                                           Qt::VerPattern,   Qt::BDiagPattern, Qt::FDiagPattern,
                                           Qt::CrossPattern, Qt::DiagCrossPattern};
  const QPointF centre = m_scale.toPixels(QRectF(x, y, 0, 0)).topLeft();
  const double r = radius * m_scale.pixelsPerUnitX();
  {
    QPainter p(&target());
    p.setPen(toQColor(colour));
    p.setBrush(QBrush(toQColor(m_fillColor), fills[m_fillStyle]));
    p.drawEllipse(centre, r, r);
  }
  drawn(QRectF(centre - QPointF(r, r), QSizeF(2 * r, 2 * r)));
}

bool DrawingSurface::repainted() {
  m_screen = QImage();
  m_area->update();
  return !m_autoRedraw;
}

void DrawingSurface::paint(QPainter& p) const {
  p.fillRect(m_area->rect(), toQColor(m_backColor));
  p.drawImage(0, 0, m_persistent);
  p.drawImage(0, 0, m_screen);
}

} // namespace vb
