/*
 * Draws text, points, lines, ovals and pictures over an area and keeps them in tiled layers, from
 * which the area can be painted again. PSet, Line, Circle and PaintPicture turn user units into
 * whole pixels with pixel() and hand a shape to draw(), which applies the drawing mode. Print
 * writes its text to the layer without the drawing mode. target() picks the persistent layer with
 * AutoRedraw True, otherwise the screen layer. paintLayers() stacks back colour, background,
 * picture and layers, and everything that shows or reads the area goes through it.
 */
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
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace vb {

DrawingSurface::DrawingSurface(QWidget* area, const ScaleSystem& scale)
    : m_area(area), m_scale(scale), m_backColor(vbButtonFace), m_foreColor(vbButtonText), m_fontName(fonts::defaultFontName()) {}

// Colours the whole area, or only m_paintRegion when that is set and leaves some of the area out.
// The whole change also drops the layers and moves the current position back to the origin, unless
// the colour is the same and there is no background image.
void DrawingSurface::setBackColor(Colour c) {
  checkColour(c);
  const QRegion whole(QRect(QPoint(0, 0), m_area->size()));
  if (!m_paintRegion.isEmpty() && !(whole - m_paintRegion).isEmpty()) {
    // Only the part being painted takes the colour: the rest keeps the colour it shows.
    if (m_background.isNull()) {
      m_background = QImage(m_area->size(), QImage::Format_RGB32);
      // The old colour goes in first, so that the pixels outside the region keep it once
      // m_backColor has changed.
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

// Tries a palette image first; a null one means more than 256 colours, and the full-colour format
// is used. What is on the screen layer is left out of both.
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
      // Brings row top of the area to the first row of the band: with top = 64, area row 70 is
      // painted on band row 6.
      p.translate(0, -top);
      paintLayers(p, false);
    }
    for (int y = top; y < std::min(top + BandRows, size.height()); ++y) {
      const auto* from = reinterpret_cast<const QRgb*>(band.constScanLine(y - top));
      uchar* to = indexed.scanLine(y);
      QRgb last = 0;
      uchar lastIndex = 0;
      for (int x = 0; x < size.width(); ++x) {
        // A pixel like the one before reuses its index without a lookup. The isEmpty test sends
        // the very first pixel through the lookup, as lastIndex stands for no colour yet.
        if (colours.isEmpty() || from[x] != last) {
          auto it = indexOf.constFind(from[x]);
          if (it == indexOf.cend()) {
            // A byte holds the indexes 0 to 255, so a 257th colour gives up with a null image.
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
  // Written as a negated range so that a NaN is refused too.
  if (!(size > 0 && size <= 2048)) throw RuntimeError::invalidPropertyValue();
  m_fontSize = size;
}

void DrawingLayer::clear() {
  m_tiles.clear();
  m_size = QSize();
}

// Calls visit for each tile that within touches, with the part of within inside that tile. within
// must not reach above or left of 0, where integer division rounds towards zero and would pick the
// wrong tile; the callers clip it to the layer first.
void DrawingLayer::forTilesOver(const QRect& within, const std::function<void(const QPoint&, const QRect&)>& visit) {
  if (within.isEmpty()) return;
  for (int ty = within.top() / Side; ty <= within.bottom() / Side; ++ty)
    for (int tx = within.left() / Side; tx <= within.right() / Side; ++tx) {
      const QPoint at(tx, ty);
      visit(at, tileRect(at) & within);
    }
}

// A tile is made, transparent, when it is first asked for, so a layer takes memory only where
// something is drawn.
QImage& DrawingLayer::tile(const QPoint& at) {
  auto it = m_tiles.find(at);
  if (it == m_tiles.end()) {
    QImage made(Side, Side, QImage::Format_ARGB32_Premultiplied);
    made.fill(Qt::transparent);
    it = m_tiles.insert(at, made);
  }
  return *it;
}

namespace {
// A painter on the image that draws in the area's pixels (origin at the image's top-left), aliased.
std::unique_ptr<QPainter> aliasedPainter(QImage& image, const QPoint& origin) {
  auto p = std::make_unique<QPainter>(&image);
  p->setRenderHint(QPainter::Antialiasing, false);
  p->translate(-origin);
  return p;
}

// Whether a pixel of part of the image (ARGB) is anything but transparent.
bool anyDrawn(const QImage& image, const QRect& part) {
  for (int y = part.top(); y <= part.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + part.x();
    if (std::any_of(row, row + part.width(), [](QRgb v) { return qAlpha(v) != 0; })) return true;
  }
  return false;
}
} // namespace

// Runs shape once for each tile that bounds touches, with the painter shifted so that shape draws
// in the area's pixels every time. shape must therefore paint the same on every call and change
// nothing else.
void DrawingLayer::paint(const QRect& bounds, const std::function<void(QPainter&)>& shape) {
  const QRect layer(QPoint(0, 0), m_size);
  forTilesOver(bounds & layer, [&](const QPoint& at, const QRect&) {
    // Asked before tile() makes the tile, since only a tile made here may be taken away again
    // below.
    const bool made = !m_tiles.contains(at);
    QImage& t = tile(at);
    {
      // The painter ends with this block, before the tile's pixels are read or the tile is
      // removed.
      auto p = aliasedPainter(t, tileRect(at).topLeft());
      if (!layer.contains(tileRect(at))) p->setClipRect(layer); // nothing beyond the layer's edge
      shape(*p);
    }
    // A tile the shape passed by without a pixel (inside a circle's line) is not kept.
    if (made && !anyDrawn(t, t.rect())) m_tiles.remove(at);
  });
}

// Runs shape a single time on an image as large as the clipped bounds, then blends that into the
// tiles. draw() takes this way for thin dashed pens, whose pattern is so laid out in one pass and
// not tile by tile.
void DrawingLayer::paintWhole(const QRect& bounds, const std::function<void(QPainter&)>& shape) {
  const QRect within = bounds & QRect(QPoint(0, 0), m_size);
  if (within.isEmpty()) return;
  QImage whole(within.size(), QImage::Format_ARGB32_Premultiplied);
  whole.fill(Qt::transparent);
  shape(*aliasedPainter(whole, within.topLeft()));
  forTilesOver(within, [&](const QPoint& at, const QRect& part) {
    const QRect from = part.translated(-within.topLeft());
    // A part with nothing drawn makes no tile; elsewhere the transparent pixels leave what the
    // tile holds.
    if (anyDrawn(whole, from)) QPainter(&tile(at)).drawImage(part.topLeft() - tileRect(at).topLeft(), whole, from);
  });
}

// Copies pixels from values, without blending, wherever mask is not transparent. Both images have
// their origin at the top-left of bounds. The copied pixels are made opaque, since they are final
// colours that already include what lay beneath.
void DrawingLayer::put(const QRect& bounds, const QImage& values, const QImage& mask) {
  forTilesOver(bounds & QRect(QPoint(0, 0), m_size), [&](const QPoint& at, const QRect& part) {
    const QRect from = part.translated(-bounds.topLeft());
    if (!anyDrawn(mask, from)) return;
    QImage& t = tile(at);
    for (int y = 0; y < part.height(); ++y) {
      const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(from.y() + y)) + from.x();
      const auto* v = reinterpret_cast<const QRgb*>(values.constScanLine(from.y() + y)) + from.x();
      auto* to = reinterpret_cast<QRgb*>(t.scanLine(part.y() - tileRect(at).y() + y)) + (part.x() - tileRect(at).x());
      for (int x = 0; x < part.width(); ++x)
        if (qAlpha(m[x])) to[x] = v[x] | 0xff000000;
    }
  });
}

// Drops the tiles that region covers wholly and clears the covered pixels of the others. The loop
// steps by hand because erasing a tile already yields the next one.
void DrawingLayer::erase(const QRegion& region) {
  for (auto it = m_tiles.begin(); it != m_tiles.end();) {
    const QRect r = tileRect(it.key());
    if (!region.intersects(r)) {
      ++it;
    } else if ((QRegion(r) - region).isEmpty()) {
      it = m_tiles.erase(it);
    } else {
      QPainter p(&*it);
      // Painting a transparent colour in the normal mode would change nothing; Clear sets the
      // pixels themselves to transparent.
      p.setCompositionMode(QPainter::CompositionMode_Clear);
      p.setClipRegion(region.translated(-r.topLeft()));
      p.fillRect(it->rect(), Qt::transparent);
      ++it;
    }
  }
}

void DrawingLayer::drawOn(QPainter& painter) const {
  if (m_tiles.isEmpty()) return;
  // Only the tiles the painter can reach: a band or a single pixel looks at a few.
  QRect reach = painter.worldTransform().inverted().mapRect(QRect(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height())));
  if (painter.hasClipping()) reach &= painter.clipBoundingRect().toAlignedRect();
  // The tiles do not overlap, so the order in which the container gives them does not matter.
  for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
    if (tileRect(it.key()).intersects(reach)) painter.drawImage(tileRect(it.key()).topLeft(), *it);
}

DrawingLayer& DrawingSurface::target() {
  DrawingLayer& layer = m_autoRedraw ? m_persistent : m_screen;
  layer.growTo(m_area->size()); // grows with the area, keeping what it holds
  return layer;
}

void DrawingSurface::clearLayers() {
  m_persistent.clear();
  m_screen.clear();
  m_printed.clear();
  m_currentX = m_scale.left();
  m_currentY = m_scale.top();
}

// Unlike clearLayers(), this keeps the persistent layer while AutoRedraw is False, so what was
// drawn with it True stays in sight.
void DrawingSurface::Cls() {
  if (m_autoRedraw) m_persistent.clear();
  m_screen.clear();
  m_printed.clear();
  m_currentX = m_scale.left();
  m_currentY = m_scale.top();
  m_area->update();
}

// Prints at the current position as the top-left corner of the text, then moves to the left edge,
// one line further on.
void DrawingSurface::Print(const String& text) {
  const QFont font = fonts::toQFont(m_fontName, m_fontSize, m_fontBold, m_fontItalic, m_fontStrikethru, m_fontUnderline);
  const QFontMetricsF metrics(font, m_area);
  const QPointF at = m_scale.toPixels(QRectF(m_currentX, m_currentY, 0, 0)).topLeft();
  const QRectF box(at, QSizeF(metrics.horizontalAdvance(text), metrics.height()));
  // drawText places text by its baseline, so the ascent is added to the top edge.
  const QPointF baseline = at + QPointF(0, metrics.ascent());
  // A position far beyond any screen prints nothing to see, and is no error.
  constexpr double farAway = 1e7;
  if (std::fabs(at.x()) < farAway && std::fabs(at.y()) < farAway && box.width() < farAway) {
    // With what a glyph overhangs.
    const QRect bounds = box.united(metrics.boundingRect(text).translated(baseline)).toAlignedRect().adjusted(-2, -2, 2, 2);
    target().paint(bounds, [&](QPainter& p) {
      if (!m_fontTransparent) p.fillRect(box, toQColor(m_backColor));
      p.setPen(toQColor(m_foreColor));
      p.setFont(font);
      p.drawText(baseline, text);
    });
    m_area->update(bounds);
  }
  // The text is recorded with the position it started from, before that moves on, and even when it
  // lay too far away to draw. Once MaxPrinted texts are held the oldest goes.
  if (m_printed.size() == MaxPrinted) m_printed.removeFirst();
  m_printed.append({text, font, m_foreColor, m_currentX, m_currentY});
  m_currentX = m_scale.left();
  // The line height in user units: 16 pixels in twips are 240. On an upward axis the factor is
  // negative and the position goes down in value, which is still down on the screen.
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
  // Style 6 takes a solid pen like style 0; Line and Circle shrink the shape themselves to keep
  // that pen inside.
  return classicPen(toQColor(colour), m_drawWidth, m_drawStyle < 5 ? m_drawStyle : 0);
}

QBrush DrawingSurface::fillBrush() const {
  static const Qt::BrushStyle fills[8] = {Qt::SolidPattern, Qt::NoBrush,     Qt::HorPattern,
                                           Qt::VerPattern,   Qt::BDiagPattern, Qt::FDiagPattern,
                                           Qt::CrossPattern, Qt::DiagCrossPattern};
  // setFillStyle() refuses anything outside 0 to 7, the range of this table; style 1 fills
  // nothing.
  return QBrush(toQColor(m_fillColor), fills[m_fillStyle]);
}

// The order is from bottom to top. Without withScreen the result holds only what survives a
// repaint.
void DrawingSurface::paintLayers(QPainter& p, bool withScreen) const {
  // The larger of the two sizes is filled, so that the persistent layer has the back colour
  // beneath it everywhere.
  p.fillRect(QRect(QPoint(0, 0), m_area->size().expandedTo(m_persistent.size())), toQColor(m_backColor));
  if (!m_background.isNull()) p.drawImage(0, 0, m_background);
  if (!m_picture.isEmpty()) p.drawImage(0, 0, m_picture.image);
  m_persistent.drawOn(p);
  if (withScreen) m_screen.drawOn(p);
}

// Mode 11 leaves the pixels alone, mode 13 paints straight onto the layer, and the others combine
// the pen with what the area shows. shape may run several times for one call.
void DrawingSurface::draw(const QRectF& bounds, const std::function<void(QPainter&)>& shape) {
  // What a repaint would show with AutoRedraw True is only the persistent picture.
  if (m_autoRedraw) m_screen.clear();
  DrawingLayer& layer = target();
  // The pen reaches past the shape, so the rectangle grows by its width and 2 more: by 7 on each
  // side at width 5. Whatever falls outside it is neither kept nor updated.
  const QRect r = bounds.toAlignedRect().adjusted(-m_drawWidth - 2, -m_drawWidth - 2, m_drawWidth + 2, m_drawWidth + 2)
                      .intersected(QRect(QPoint(0, 0), layer.size()));
  if (m_drawMode == 11 || r.isEmpty()) return;
  if (m_drawMode == 13) {
    // The same condition under which classicPen() sets a dash pattern; wider pens are solid.
    const bool thinDashes = m_drawWidth == 1 && m_drawStyle >= 1 && m_drawStyle <= 4;
    thinDashes ? layer.paintWhole(r, shape) : layer.paint(r, shape);
  } else {
    // The operation runs on a copy of what the area shows; the pixels the shape covers go back.
    QImage result(r.size(), QImage::Format_RGB32), covered(r.size(), QImage::Format_ARGB32);
    covered.fill(Qt::transparent);
    {
      auto p = aliasedPainter(result, r.topLeft());
      paintLayers(*p, !m_autoRedraw);
      // Set only after the layers are painted, as the operation needs their colours beneath it. In
      // mode 7 a red pen (FF0000) over white (FFFFFF) gives 00FFFF, and the same line drawn again
      // gives white back.
      p->setCompositionMode(drawModeComposition(m_drawMode));
      shape(*p);
    }
    // The shape alone on a transparent image marks which pixels it covers; in result they cannot
    // be told from the copied surroundings.
    shape(*aliasedPainter(covered, r.topLeft()));
    layer.put(r, result, covered);
  }
  m_area->update(r);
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
  // The position keeps the given units, not the rounded pixel. An error above leaves it where it
  // was.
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
    // With style 6 and width 4 the rectangle shrinks by 2 on each side, so the outer edge of the
    // pen falls on the box.
    const bool inside = m_drawStyle == 6 && m_drawWidth > 1;
    p.setPen(pen(c));
    // A filled box takes the line's colour, whatever FillColor and FillStyle say.
    p.setBrush(fill ? QBrush(toQColor(c)) : fillBrush());
    // Inside solid keeps the whole pen within the box.
    const double in = inside ? m_drawWidth / 2.0 : 0;
    p.drawRect(bounds.adjusted(in, in, -in, -in));
  });
  m_currentX = x2;
  m_currentY = y2;
}

// Angles are in radians. A negative one stands for its absolute value and also asks for a line
// between that end of the arc and the centre.
void DrawingSurface::Circle(Single x, Single y, Single radius, std::optional<Colour> colour,
                            std::optional<Single> start, std::optional<Single> end, Single aspect) {
  const Colour c = colour.value_or(m_foreColor);
  checkColour(c);
  constexpr double twoPi = 2 * std::numbers::pi;
  // The Single nearest to 2 pi lies slightly above it, so a full turn needs the small tolerance.
  // The negated test refuses a NaN too.
  for (auto angle : {start, end})
    if (angle && !(std::fabs(*angle) <= twoPi + 1e-6)) throw RuntimeError::invalidCall();
  if (!(aspect >= 0 && std::isfinite(aspect))) throw RuntimeError::invalidCall();
  const QPointF centre = pixel(x, y);
  const QPointF edge = pixel(x + std::fabs(radius), y);
  const double r = edge.x() - centre.x(); // horizontal units, round on the screen
  // The radius is the longer half axis: with r = 100 an aspect of 2 gives 50 by 100, and 0.5 gives
  // 100 by 50.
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
    // The arc runs anticlockwise from start to end, past 0 if need be: from 3 to 1 the span is -2
    // + 6.28 = 4.28. Equal angles give a full turn.
    if (span <= 0) span += twoPi;
    // An angle of 0 cannot carry the sign, so it draws no line to the centre.
    const bool fromCentre = start.value_or(0) < 0, toCentre = end.value_or(0) < 0;
    QPainterPath path;
    path.arcMoveTo(drawnOval, qRadiansToDegrees(from));
    // arcMoveTo only served to find where the arc starts. The path begins again at the centre and
    // goes there by a line.
    if (fromCentre) {
      const QPointF first(std::round(path.currentPosition().x()), std::round(path.currentPosition().y()));
      path = QPainterPath(centre);
      path.lineTo(first);
    }
    path.arcTo(drawnOval, qRadiansToDegrees(from), qRadiansToDegrees(span));
    if (toCentre) path.lineTo(centre);
    // Only a sector with both radii is closed and filled; any other arc stays a bare line.
    if (fromCentre && toCentre) {
      path.closeSubpath();
      p.setBrush(fillBrush());
    }
    p.drawPath(path);
  });
  m_currentX = x;
  m_currentY = y;
}

// Gives -1 for a point outside the area. Otherwise it paints all the layers onto a single pixel,
// shifted so that the wanted one lies at (0, 0).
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
  // The far corner is rounded like any other point, so a picture ending at one position and
  // another starting there share a pixel edge. A size not given stays that of the picture in
  // pixels.
  if (width || height) {
    const QPointF end = pixel(x + width.value_or(0), y + height.value_or(0));
    if (width) size.setWidth(end.x() - at.x());
    if (height) size.setHeight(end.y() - at.y());
  }
  // A negative size puts the picture on the other side of the point, not mirrored.
  const QRectF box = QRectF(at, size).normalized();
  draw(box, [&](QPainter& p) { p.drawImage(box, picture); });
}

// Forgets the screen layer and asks for a repaint. The result is true while AutoRedraw is False,
// when new drawing goes to the layer just cleared.
bool DrawingSurface::repainted() {
  m_screen.clear();
  m_area->update();
  return !m_autoRedraw;
}

// The same for a part of the area; an empty region gives false.
bool DrawingSurface::repainted(const QRegion& region) {
  m_screen.erase(region);
  m_area->update(region);
  return !m_autoRedraw && !region.isEmpty();
}

void DrawingSurface::paint(QPainter& p) const { paintLayers(p, true); }

} // namespace vb
