#pragma once
// Drawing on a window or a picture box as the run time draws: PSet, Line, Circle, Print and Cls at
// CurrentX/Y on a scale, with the pen of DrawMode, DrawStyle and DrawWidth, filled in FillColor and
// FillStyle. Nothing is kept as a list of what was drawn:
// with AutoRedraw False a drawing goes to the screen only (a repaint loses it), with AutoRedraw True
// into one persistent picture of the area's size. A drawing call costs the same whatever came before.
#include "platform/picture.h"
#include "platform/scale.h"
#include "platform/types.h"
#include <QBrush>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPen>
#include <QRegion>
#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace vb {

// What is drawn on an area, transparent elsewhere, as large as the largest the area has been since
// it was cleared. It is kept in square tiles made as drawings first touch them, so that a drawing
// takes memory for what it covers, not for every row it crosses.
class DrawingLayer {
public:
  QSize size() const { return m_size; }
  void growTo(const QSize& area) { m_size = m_size.expandedTo(area); }
  void clear();
  // Paints within bounds (pixels of the area, clipped to the layer) through a painter that draws
  // in the area's pixels, without antialiasing, tile by tile.
  void paint(const QRect& bounds, const std::function<void(QPainter&)>& shape);
  // The same, drawn whole on a picture of bounds first and then laid on the tiles: Qt starts a
  // thin dashed line's pattern afresh where an edge cuts it, so such a line must not be cut.
  void paintWhole(const QRect& bounds, const std::function<void(QPainter&)>& shape);
  // Sets the pixels of bounds that the mask (bounds' size) covers to the colours of values (the
  // same size), opaque.
  void put(const QRect& bounds, const QImage& values, const QImage& mask);
  // Back to transparent within the region.
  void erase(const QRegion& region);
  // Draws what the layer holds at its place in the area's pixels.
  void drawOn(QPainter& painter) const;

private:
  static constexpr int Side = 64;
  QImage& tile(const QPoint& at);
  QRect tileRect(const QPoint& at) const { return QRect(at * Side, QSize(Side, Side)); }
  // Calls visit with each tile's position and its part of within (pixels within the layer).
  void forTilesOver(const QRect& within, const std::function<void(const QPoint&, const QRect&)>& visit);

  QHash<QPoint, QImage> m_tiles; // by position in tiles
  QSize m_size;
};

// A line of text printed since the last Cls: what it says and where.
struct PrintedText {
  String text;
  QFont font;
  Colour colour;
  Single x, y;
};

class DrawingSurface {
public:
  DrawingSurface(QWidget* area, const ScaleSystem& scale);

  bool AutoRedraw() const { return m_autoRedraw; }
  void setAutoRedraw(bool v) { m_autoRedraw = v; }
  Colour BackColor() const { return m_backColor; }
  // The area's background, beneath both layers. A new colour erases what was drawn, both layers
  // (as Cls does); written while Paint runs over a part of the area, it fills only that part.
  void setBackColor(Colour c);
  // The part of the area the owner's Paint is drawing now (empty outside Paint).
  void setPaintRegion(const QRegion& region) { m_paintRegion = region; }
  // The background picture, drawn from the top-left corner beneath what is drawn; Cls keeps it.
  const Picture& picture() const { return m_picture; }
  void setPicture(const Picture& p);
  // What AutoRedraw keeps, with the background and the picture: the area's persistent image. With
  // at most 256 colours (a background and a few drawings) it is kept with a colour table, a quarter
  // of the size of full colour.
  Picture image() const;
  Colour ForeColor() const { return m_foreColor; }
  void setForeColor(Colour c);
  Colour FillColor() const { return m_fillColor; }
  void setFillColor(Colour c);
  int FillStyle() const { return m_fillStyle; }
  void setFillStyle(int style); // 0 solid, 1 transparent, 2..7 hatches
  Single CurrentX() const { return m_currentX; }
  Single CurrentY() const { return m_currentY; }
  void setCurrentX(Single v) { m_currentX = v; }
  void setCurrentY(Single v) { m_currentY = v; }
  String FontName() const { return m_fontName; }
  void setFontName(const String& name) { m_fontName = name; }
  Single FontSize() const { return m_fontSize; }
  void setFontSize(Single size);
  bool FontBold() const { return m_fontBold; }
  void setFontBold(bool v) { m_fontBold = v; }
  bool FontItalic() const { return m_fontItalic; }
  void setFontItalic(bool v) { m_fontItalic = v; }
  bool FontStrikethru() const { return m_fontStrikethru; }
  void setFontStrikethru(bool v) { m_fontStrikethru = v; }
  bool FontUnderline() const { return m_fontUnderline; }
  void setFontUnderline(bool v) { m_fontUnderline = v; }
  bool FontTransparent() const { return m_fontTransparent; }
  void setFontTransparent(bool v) { m_fontTransparent = v; }
  int DrawMode() const { return m_drawMode; }
  void setDrawMode(int mode); // 1..16, the pen against the pixels beneath
  int DrawStyle() const { return m_drawStyle; }
  void setDrawStyle(int style); // 0 solid, 1..4 dashes, 5 transparent, 6 inside solid
  int DrawWidth() const { return m_drawWidth; }
  void setDrawWidth(int pixels);

  // Clears what AutoRedraw draws into: with True both layers, with False the screen only (what
  // was drawn while AutoRedraw was True stays). The print position goes to the top-left corner.
  void Cls();
  void Print(const String& text);
  // A colour left out is ForeColor. Each method leaves CurrentX/Y where the run time leaves them:
  // PSet and Circle at (x, y), Line at its second point.
  void PSet(Single x, Single y, std::optional<Colour> colour = {});
  // Line (x1, y1)-(x2, y2); box B draws the rectangle filled in FillStyle, fill BF fills it in the
  // line's colour.
  void Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour = {}, bool box = false,
            bool fill = false);
  // Circle (x, y), radius: the radius counts in horizontal units and the circle is round on the
  // screen. Angles in radians from -2 pi to 2 pi draw an arc counterclockwise from start to end; a
  // negative angle also draws the radius to that end, and a pie with both is filled as a circle is.
  // Aspect is height over width.
  void Circle(Single x, Single y, Single radius, std::optional<Colour> colour = {}, std::optional<Single> start = {},
              std::optional<Single> end = {}, Single aspect = 1);
  // The colour shown at (x, y), or -1 outside the area.
  Colour Point(Single x, Single y) const;
  // PaintPicture: a picture drawn at (x, y), at its own size or stretched to width and height, in
  // DrawMode, as the other methods draw.
  void PaintPicture(const QImage& picture, Single x, Single y, std::optional<Single> width = {},
                    std::optional<Single> height = {});

  // The area is repainted by the system (resized, refreshed): what was only on the screen is lost.
  // True when the owner raises Paint, as it does with AutoRedraw False.
  bool repainted();
  // Only the region is repainted (the rest keeps what the screen shows).
  bool repainted(const QRegion& region);
  // Paints the background, then both layers.
  void paint(QPainter& painter) const;
  // The latest lines printed since Cls, at most MaxPrinted: what was said, where the pixels show it.
  const QList<PrintedText>& printed() const { return m_printed; }
  static constexpr int MaxPrinted = 16;

private:
  QImage indexedImage() const; // null when the area shows more than 256 colours
  DrawingLayer& target(); // the layer AutoRedraw draws into, at least as large as the area
  QPointF pixel(Single x, Single y) const; // a point in units on the area, checked
  QPen pen(Colour colour) const; // DrawStyle and DrawWidth
  QBrush fillBrush() const;
  // Draws a shape on the target layer within bounds (pixels) in DrawMode: the raster operations
  // take as destination what the area shows beneath.
  void draw(const QRectF& bounds, const std::function<void(QPainter&)>& shape);
  void paintLayers(QPainter& painter, bool withScreen) const;
  void clearLayers();

  QWidget* m_area;
  const ScaleSystem& m_scale;
  DrawingLayer m_persistent, m_screen;
  QImage m_background; // only when parts of the background differ (Paint regions)
  QRegion m_paintRegion;
  Picture m_picture;
  QList<PrintedText> m_printed;
  bool m_autoRedraw = false;
  Colour m_backColor, m_foreColor, m_fillColor = 0;
  int m_fillStyle = 1;
  int m_drawMode = 13, m_drawStyle = 0, m_drawWidth = 1;
  bool m_fontTransparent = true;
  bool m_fontBold = false, m_fontItalic = false, m_fontStrikethru = false, m_fontUnderline = false;
  Single m_currentX = 0, m_currentY = 0;
  String m_fontName;
  Single m_fontSize = 9;
};

} // namespace vb
