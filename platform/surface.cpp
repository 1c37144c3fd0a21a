#include "platform/surface.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/rasterpen.h"
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <cmath>
#include <numbers>
#include <sys/mman.h>

namespace vb {

DrawingSurface::DrawingSurface(QWidget* area, const ScaleSystem& scale)
    : m_area(area), m_scale(scale), m_backColor(vbButtonFace), m_foreColor(vbButtonText), m_fontName(fonts::DefaultFontName) {}

void DrawingSurface::setBackColor(Colour c) {
  checkColour(c);
  const QRegion whole(QRect(QPoint(0, 0), m_area->size()));
  if (!m_paintRegion.isEmpty() && !(whole - m_paintRegion).isEmpty()) {
    // Only the part being painted takes the colour: the rest keeps the colour it shows.
    if (m_background.isNull()) {
      m_background = QImage(m_area->size(), QImage::Format_RGB32);
      m_background.fill(toQColor(m_backColor));
    }
    QPainter p(&m_background);
    p.setClipRegion(m_paintRegion);
    p.fillRect(m_background.rect(), toQColor(c));
    m_backColor = c;
    m_area->update(m_paintRegion);
    return;
  }
  if (c != m_backColor || !m_background.isNull()) clearLayers();
  m_background = QImage();
  m_backColor = c;
  m_area->update();
}

void DrawingSurface::setPicture(const Picture& p) {
  m_picture = p;
  m_area->update();
}

Picture DrawingSurface::image() const {
  Picture pic;
  pic.type = Picture::Bitmap;
  pic.image = indexedImage();
  if (pic.image.isNull()) {
    pic.image = QImage(m_area->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&pic.image);
    paintLayers(p, false);
  }
  return pic;
}

QImage DrawingSurface::indexedImage() const {
  // Painted a band of rows at a time, so that no full-colour copy of the whole area is made.
  const QSize size = m_area->size().expandedTo(QSize(1, 1));
  constexpr int BandRows = 32;
  QImage band(size.width(), BandRows, QImage::Format_RGB32);
  QImage indexed(size, QImage::Format_Indexed8);
  QList<QRgb> colours;
  QHash<QRgb, uchar> indexOf;
  for (int top = 0; top < size.height(); top += BandRows) {
    {
      QPainter p(&band);
      p.translate(0, -top);
      paintLayers(p, false);
    }
    for (int y = top; y < std::min(top + BandRows, size.height()); ++y) {
      const auto* from = reinterpret_cast<const QRgb*>(band.constScanLine(y - top));
      uchar* to = indexed.scanLine(y);
      QRgb last = 0;
      uchar lastIndex = 0;
      for (int x = 0; x < size.width(); ++x) {
        if (colours.isEmpty() || from[x] != last) {
          auto it = indexOf.constFind(from[x]);
          if (it == indexOf.cend()) {
            if (colours.size() == 256) return {};
            it = indexOf.insert(from[x], uchar(colours.size()));
            colours.append(from[x]);
          }
          last = from[x];
          lastIndex = *it;
        }
        to[x] = lastIndex;
      }
    }
  }
  indexed.setColorTable(colours);
  return indexed;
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

namespace {
struct Mapping {
  void* start;
  size_t length;
};

// A transparent layer as large as the area. Its memory comes from the system zeroed (transparent)
// and page by page, as drawings first touch it: a few printed lines cost a few pages, not the
// whole window's picture filled at once.
QImage transparentLayer(const QSize& size) {
  const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
  const size_t length = size_t(bytesPerLine) * size_t(size.height());
  void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) {
    QImage filled(size, QImage::Format_ARGB32_Premultiplied);
    filled.fill(Qt::transparent);
    return filled;
  }
  return QImage(static_cast<uchar*>(start), size.width(), size.height(), bytesPerLine,
                QImage::Format_ARGB32_Premultiplied, [](void* info) {
                  const auto* m = static_cast<Mapping*>(info);
                  munmap(m->start, m->length);
                  delete m;
                }, new Mapping{start, length});
}
} // namespace

QImage& DrawingSurface::target() {
  QImage& layer = m_autoRedraw ? m_persistent : m_screen;
  QRect& used = m_autoRedraw ? m_persistentUsed : m_screenUsed;
  if (layer.isNull()) used = QRect();
  const QSize size = m_area->size().expandedTo(layer.size());
  if (layer.size() != size) { // grows with the area, keeping what it holds
    QImage larger = transparentLayer(size);
    if (!used.isEmpty()) QPainter(&larger).drawImage(used.topLeft(), layer, used);
    layer = larger;
  }
  return layer;
}

void DrawingSurface::drawn(const QRectF& pixels) {
  const QRect r = pixels.toAlignedRect().adjusted(-2, -2, 2, 2);
  QRect& used = m_autoRedraw ? m_persistentUsed : m_screenUsed;
  used = (used | r) & (m_autoRedraw ? m_persistent : m_screen).rect();
  m_area->update(r);
}

void DrawingSurface::clearLayers() {
  m_persistent = QImage();
  m_screen = QImage();
  m_printed.clear();
  m_currentX = m_scale.left();
  m_currentY = m_scale.top();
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
  const QFont font = fonts::toQFont(m_fontName, m_fontSize, m_fontBold, m_fontItalic, m_fontStrikethru, m_fontUnderline);
  const QFontMetricsF metrics(font, m_area);
  const QPointF at = m_scale.toPixels(QRectF(m_currentX, m_currentY, 0, 0)).topLeft();
  const QRectF box(at, QSizeF(metrics.horizontalAdvance(text), metrics.height()));
  const QPointF baseline = at + QPointF(0, metrics.ascent());
  // A position far beyond any screen prints nothing to see, and is no error.
  constexpr double farAway = 1e7;
  if (std::fabs(at.x()) < farAway && std::fabs(at.y()) < farAway && box.width() < farAway) {
    {
      QPainter p(&target());
      if (!m_fontTransparent) p.fillRect(box, toQColor(m_backColor));
      p.setPen(toQColor(m_foreColor));
      p.setFont(font);
      p.drawText(baseline, text);
    }
    drawn(box.united(metrics.boundingRect(text).translated(baseline))); // with what a glyph overhangs
  }
  if (m_printed.size() == MaxPrinted) m_printed.removeFirst();
  m_printed.append({text, font, m_foreColor, m_currentX, m_currentY});
  m_currentX = m_scale.left();
  m_currentY += Single(metrics.height() / m_scale.pixelsPerUnitY());
}

void DrawingSurface::setDrawMode(int mode) {
  if (mode < 1 || mode > 16) throw RuntimeError::invalidPropertyValue();
  m_drawMode = mode;
}

void DrawingSurface::setDrawStyle(int style) {
  if (style < 0 || style > 6) throw RuntimeError::invalidPropertyValue();
  m_drawStyle = style;
}

void DrawingSurface::setDrawWidth(int pixels) {
  if (pixels < 1 || pixels > 32767) throw RuntimeError::invalidPropertyValue();
  m_drawWidth = pixels;
}

QPointF DrawingSurface::pixel(Single x, Single y) const {
  const QPointF at = m_scale.toPixels(QRectF(x, y, 0, 0)).topLeft();
  // Far beyond any screen the painter's fixed-point arithmetic would overflow.
  if (!(std::fabs(at.x()) < 1e7 && std::fabs(at.y()) < 1e7)) throw RuntimeError::overflow();
  return QPointF(std::round(at.x()), std::round(at.y())); // whole pixels, as the screen has them
}

QPen DrawingSurface::pen(Colour colour) const {
  if (m_drawStyle == 5) return Qt::NoPen;
  return classicPen(toQColor(colour), m_drawWidth, m_drawStyle < 5 ? m_drawStyle : 0);
}

QBrush DrawingSurface::fillBrush() const {
  static const Qt::BrushStyle fills[8] = {Qt::SolidPattern, Qt::NoBrush,     Qt::HorPattern,
                                           Qt::VerPattern,   Qt::BDiagPattern, Qt::FDiagPattern,
                                           Qt::CrossPattern, Qt::DiagCrossPattern};
  return QBrush(toQColor(m_fillColor), fills[m_fillStyle]);
}

void DrawingSurface::paintLayers(QPainter& p, bool withScreen) const {
  p.fillRect(QRect(QPoint(0, 0), m_area->size().expandedTo(m_persistent.size())), toQColor(m_backColor));
  if (!m_background.isNull()) p.drawImage(0, 0, m_background);
  if (!m_picture.isEmpty()) p.drawImage(0, 0, m_picture.image);
  // Outside what was drawn the layers are transparent: only the drawn part is composed.
  if (!m_persistentUsed.isEmpty()) p.drawImage(m_persistentUsed.topLeft(), m_persistent, m_persistentUsed);
  if (withScreen && !m_screenUsed.isEmpty()) p.drawImage(m_screenUsed.topLeft(), m_screen, m_screenUsed);
}

void DrawingSurface::draw(const QRectF& bounds, const std::function<void(QPainter&)>& shape) {
  // What a repaint would show with AutoRedraw True is only the persistent picture.
  if (m_autoRedraw) m_screen = QImage();
  QImage& layer = target();
  const QRect r = bounds.toAlignedRect().adjusted(-m_drawWidth - 2, -m_drawWidth - 2, m_drawWidth + 2, m_drawWidth + 2)
                      .intersected(layer.rect());
  if (m_drawMode == 11 || r.isEmpty()) return;
  auto painterOn = [&](QImage& image, const QPoint& origin) {
    auto p = std::make_unique<QPainter>(&image);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->translate(-origin);
    return p;
  };
  if (m_drawMode == 13) {
    shape(*painterOn(layer, QPoint(0, 0)));
  } else {
    // The operation runs on a copy of what the area shows; the pixels the shape covers go back.
    QImage result(r.size(), QImage::Format_RGB32), covered(r.size(), QImage::Format_ARGB32);
    covered.fill(Qt::transparent);
    {
      auto p = painterOn(result, r.topLeft());
      paintLayers(*p, !m_autoRedraw);
      p->setCompositionMode(drawModeComposition(m_drawMode));
      shape(*p);
    }
    shape(*painterOn(covered, r.topLeft()));
    for (int y = 0; y < r.height(); ++y) {
      const auto* mask = reinterpret_cast<const QRgb*>(covered.constScanLine(y));
      const auto* from = reinterpret_cast<const QRgb*>(result.constScanLine(y));
      auto* to = reinterpret_cast<QRgb*>(layer.scanLine(r.y() + y)) + r.x();
      for (int x = 0; x < r.width(); ++x)
        if (qAlpha(mask[x])) to[x] = from[x] | 0xff000000;
    }
  }
  drawn(r);
}

void DrawingSurface::PSet(Single x, Single y, std::optional<Colour> colour) {
  const Colour c = colour.value_or(m_foreColor);
  checkColour(c);
  const QPointF at = pixel(x, y);
  draw(QRectF(at, QSizeF(1, 1)), [&](QPainter& p) {
    if (m_drawWidth == 1) { // exactly the one pixel, whatever the style
      p.setPen(toQColor(c));
      p.drawPoint(at.toPoint());
    } else if (m_drawStyle != 5) {
      p.setPen(Qt::NoPen);
      p.setBrush(toQColor(c));
      p.drawEllipse(at, m_drawWidth / 2.0, m_drawWidth / 2.0);
    }
  });
  m_currentX = x;
  m_currentY = y;
}

void DrawingSurface::Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour, bool box,
                          bool fill) {
  const Colour c = colour.value_or(m_foreColor);
  checkColour(c);
  const QPointF from = pixel(x1, y1), to = pixel(x2, y2);
  const QRectF bounds = QRectF(from, to).normalized();
  draw(bounds, [&](QPainter& p) {
    if (!box) {
      p.setPen(pen(c));
      p.drawLine(from, to);
      return;
    }
    const bool inside = m_drawStyle == 6 && m_drawWidth > 1;
    p.setPen(pen(c));
    p.setBrush(fill ? QBrush(toQColor(c)) : fillBrush());
    // Inside solid keeps the whole pen within the box.
    const double in = inside ? m_drawWidth / 2.0 : 0;
    p.drawRect(bounds.adjusted(in, in, -in, -in));
  });
  m_currentX = x2;
  m_currentY = y2;
}

void DrawingSurface::Circle(Single x, Single y, Single radius, std::optional<Colour> colour,
                            std::optional<Single> start, std::optional<Single> end, Single aspect) {
  const Colour c = colour.value_or(m_foreColor);
  checkColour(c);
  constexpr double twoPi = 2 * std::numbers::pi;
  for (auto angle : {start, end})
    if (angle && !(std::fabs(*angle) <= twoPi + 1e-6)) throw RuntimeError::invalidCall();
  if (!(aspect >= 0 && std::isfinite(aspect))) throw RuntimeError::invalidCall();
  const QPointF centre = pixel(x, y);
  const QPointF edge = pixel(x + std::fabs(radius), y);
  const double r = edge.x() - centre.x(); // horizontal units, round on the screen
  const double rx = aspect > 1 ? r / aspect : r, ry = aspect > 1 ? r : r * aspect;
  const QRectF oval(centre - QPointF(rx, ry), QSizeF(2 * rx, 2 * ry));
  const bool inside = m_drawStyle == 6 && m_drawWidth > 1;
  const double in = inside ? m_drawWidth / 2.0 : 0;
  const QRectF drawnOval = oval.adjusted(in, in, -in, -in);
  draw(oval, [&](QPainter& p) {
    p.setPen(pen(c));
    if (!start && !end) {
      p.setBrush(fillBrush());
      p.drawEllipse(drawnOval);
      return;
    }
    const double from = std::fabs(start.value_or(0)), to = std::fabs(end.value_or(twoPi));
    double span = to - from;
    if (span <= 0) span += twoPi;
    const bool fromCentre = start.value_or(0) < 0, toCentre = end.value_or(0) < 0;
    QPainterPath path;
    path.arcMoveTo(drawnOval, qRadiansToDegrees(from));
    if (fromCentre) {
      const QPointF first(std::round(path.currentPosition().x()), std::round(path.currentPosition().y()));
      path = QPainterPath(centre);
      path.lineTo(first);
    }
    path.arcTo(drawnOval, qRadiansToDegrees(from), qRadiansToDegrees(span));
    if (toCentre) path.lineTo(centre);
    if (fromCentre && toCentre) {
      path.closeSubpath();
      p.setBrush(fillBrush());
    }
    p.drawPath(path);
  });
  m_currentX = x;
  m_currentY = y;
}

Colour DrawingSurface::Point(Single x, Single y) const {
  const QPointF at = m_scale.toPixels(QRectF(x, y, 0, 0)).topLeft();
  const double px = std::floor(at.x()), py = std::floor(at.y());
  if (!(px >= 0 && py >= 0 && px < m_area->width() && py < m_area->height())) return -1;
  QImage one(1, 1, QImage::Format_RGB32);
  {
    QPainter p(&one);
    p.translate(-px, -py);
    paintLayers(p, true);
  }
  return fromQColor(one.pixelColor(0, 0));
}

void DrawingSurface::PaintPicture(const QImage& picture, Single x, Single y, std::optional<Single> width,
                                  std::optional<Single> height) {
  if (picture.isNull()) throw RuntimeError::invalidPicture();
  const QPointF at = pixel(x, y);
  QSizeF size = picture.size();
  if (width || height) {
    const QPointF end = pixel(x + width.value_or(0), y + height.value_or(0));
    if (width) size.setWidth(end.x() - at.x());
    if (height) size.setHeight(end.y() - at.y());
  }
  const QRectF box = QRectF(at, size).normalized();
  draw(box, [&](QPainter& p) { p.drawImage(box, picture); });
}

bool DrawingSurface::repainted() {
  m_screen = QImage();
  m_area->update();
  return !m_autoRedraw;
}

bool DrawingSurface::repainted(const QRegion& region) {
  if (!m_screen.isNull()) {
    // What stays on the screen layer lies outside the region: later repaints compose only that.
    const QRect left = (QRegion(m_screenUsed) - region).boundingRect();
    if (left.isEmpty()) {
      m_screen = QImage();
    } else {
      QPainter p(&m_screen);
      p.setCompositionMode(QPainter::CompositionMode_Clear);
      p.setClipRegion(region);
      p.fillRect(m_screenUsed, Qt::transparent);
    }
    m_screenUsed = left;
  }
  m_area->update(region);
  return !m_autoRedraw && !region.isEmpty();
}

void DrawingSurface::paint(QPainter& p) const { paintLayers(p, true); }

} // namespace vb
