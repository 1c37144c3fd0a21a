/*
 * Draws a bordered box from two nested widgets: an outer frame that takes focus and clicks, and an
 * inner area that paints the drawing surface and the windowless controls. A picture, a bound
 * field's bytes and a link's text all end in setPicture, which hands the image to the surface and
 * may resize the box. Growth of the inner area and Refresh raise Paint through raisePaint, whose
 * m_painting flag and m_exposed region also steer how a new background is applied. Changes of
 * scale run through rescale, which reads the children's pixel places before the change and writes
 * them back after it.
 */
#include "platform/picturebox.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/form.h"
#include "platform/report.h"
#include <QBuffer>
#include <QFontMetricsF>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace vb {

namespace {

// The inner area: the drawing, the windowless controls on it, the dotted rectangle along its edge
// while the box has the keyboard, then its windowed controls.
class PictureInner : public QWidget {
public:
  PictureInner(QWidget* parent, PictureBox* box) : QWidget(parent), m_box(box) {
    // Qt no longer erases the background before a paint event, so paintInner has to cover every
    // pixel of the area.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    m_box->paintInner(p);
    // The focus belongs to the frame, so the parent is asked and not this widget.
    if (parentWidget()->hasFocus()) drawFocusRectangle(p, rect());
  }
  void resizeEvent(QResizeEvent* e) override { m_box->innerResized(e->oldSize()); }

private:
  PictureBox* m_box;
};

// The border around it; clicks anywhere in the box are the box's.
class PictureFrame : public QFrame {
public:
  explicit PictureFrame(PictureBox* box) : m_box(box) { setFocusPolicy(Qt::StrongFocus); }
  QWidget* inner = nullptr;

protected:
  void resizeEvent(QResizeEvent*) override {
    // The frame exists before its inner area does: inner stays null until the PictureBox
    // constructor sets it, and a resize before that has nothing to place.
    if (inner) inner->setGeometry(contentsRect());
  }
  void mousePressEvent(QMouseEvent* e) override {
    m_pressed = e->button() == Qt::LeftButton;
    setFocus(Qt::MouseFocusReason);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // A click needs the left button both pressed and released within the frame; dragging out
    // before the release raises none.
    if (m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) m_box->raiseClick();
    m_pressed = false;
  }
  // The inner area draws the dotted rectangle, and it paints every pixel of its own: Qt repaints
  // the border alone when the keyboard comes or goes, so the area's edge is asked for here.
  void focusInEvent(QFocusEvent* e) override {
    QFrame::focusInEvent(e);
    updateInnerEdge();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QFrame::focusOutEvent(e);
    updateInnerEdge();
  }

private:
  void updateInnerEdge() {
    // Subtracting the rectangle shrunk by 1 pixel a side leaves a ring: an area of 100 x 50 loses
    // its inner 98 x 48, and only the edge is repainted.
    if (inner) inner->update(QRegion(inner->rect()) - inner->rect().adjusted(1, 1, -1, -1));
  }

  PictureBox* m_box;
  bool m_pressed = false;
};

// A field's bytes as a picture; anything that does not decode is "ピクチャが不正です。".
Picture pictureFromBytes(const QVariant& value) {
  // A null or empty field is the empty picture, not an error; only bytes that are there and fail
  // to decode raise one.
  if (!value.isValid() || value.isNull() || value.toByteArray().isEmpty()) return {};
  Picture p;
  p.image = decodeImage(value.toByteArray());
  if (p.image.isNull()) throw RuntimeError::invalidPicture();
  p.type = Picture::Bitmap;
  return p;
}

QByteArray bytesOf(const Picture& p) {
  // The empty picture becomes no bytes, which pictureFromBytes reads back as the empty picture.
  // For others only the image is written: path, type and hot spot are not kept.
  if (p.isEmpty()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  p.image.save(&buffer, "PNG");
  return bytes;
}

constexpr int LinkTextLimit = 4096; // what a linked item may show of its text

} // namespace

// m_inner, m_scale and m_surface must stay declared in this order in the class, since each is
// built from those before it. The frame and the lambdas get this before the members exist, so they
// may only store it while the bases are built.
PictureBox::PictureBox(Form* form, const String& name)
    : WindowedControl(form, name, new PictureFrame(this)),
      BoundControl([this] { return QVariant(bytesOf(m_picture)); },
                   [this](const QVariant& v) { setPicture(pictureFromBytes(v)); }),
      Destination(this, [this](const String& value) { setText(value); }, [this] { return m_text; }),
      m_inner(new PictureInner(widget(), this)), m_scale(m_inner), m_surface(m_inner, m_scale) {
  static_cast<PictureFrame*>(widget())->inner = m_inner;
  m_inner->setGeometry(frame()->contentsRect());
  m_inner->show();
  applyBorder();
  setDefaultColours(vbButtonFace, vbButtonText);
  applyFont();
}

PictureBox::~PictureBox() = default;

QFrame* PictureBox::frame() const { return static_cast<QFrame*>(widget()); }
QWidget* PictureBox::area() const { return m_inner; }

// The different bases keep this handle apart from ImageHandle for the same window: with hWnd 5
// they are 0x01000005 and 0x02000005.
int PictureBox::hDC() const { return 0x01000000 + hWnd(); }
int PictureBox::ImageHandle() const { return 0x02000000 + hWnd(); }

void PictureBox::applyBorder() {
  if (m_borderStyle == 0)
    frame()->setFrameStyle(QFrame::NoFrame);
  else if (Appearance() == 1)
    frame()->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  else
    frame()->setFrameStyle(QFrame::Box | QFrame::Plain);
  frame()->setLineWidth(m_borderStyle == 0 ? 0 : Appearance() == 1 ? 2 : 1);
  // A new border changes the contents rectangle without resizing the frame, so no resize event can
  // be relied on to place the inner area.
  m_inner->setGeometry(frame()->contentsRect());
  // The outer size includes the border, so it is worked out again after the border's width is set.
  if (m_autoSize) fitToPicture();
}

void PictureBox::setBorderStyle(int v) {
  // Checked before the member is written, so a refused value leaves the old border in place.
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_borderStyle = v;
  applyBorder();
}

void PictureBox::setIMEMode(int v) {
  if (v < 0 || v > 10) throw RuntimeError::invalidPropertyValue();
  m_imeMode = v;
}

void PictureBox::setOLEDragMode(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_oleDragMode = v;
}

void PictureBox::applyColours() {
  setRoles(frame(), QPalette::Window, backQColor(), QPalette::WindowText, foreQColor());
  m_surface.setForeColor(ForeColor());
  if (m_painting && !m_clipControls) return colourExposed();
  // An unchanged background ends here, so setting the text colour alone does not erase the
  // drawing.
  if (m_surface.BackColor() == BackColor()) return;
  // A new background erases what was drawn and printed, the persistent drawing too; the print
  // position stays.
  const Single x = CurrentX(), y = CurrentY();
  // AutoRedraw is turned on just for the Cls, so that it reaches the persistent drawing, and then
  // goes back to what the program had set.
  const bool autoRedraw = AutoRedraw();
  m_surface.setAutoRedraw(true);
  m_surface.Cls();
  m_surface.setAutoRedraw(autoRedraw);
  m_surface.setCurrentX(x);
  m_surface.setCurrentY(y);
  m_surface.setBackColor(BackColor());
}

void PictureBox::applyFont() {
  Control::applyFont();
  // The surface has its own copy of the font; it must match the control's, which TextWidth and
  // TextHeight measure with.
  m_surface.setFontName(FontName());
  m_surface.setFontSize(FontSize());
  m_surface.setFontBold(FontBold());
  m_surface.setFontItalic(FontItalic());
  m_surface.setFontStrikethru(FontStrikethru());
  m_surface.setFontUnderline(FontUnderline());
}

Single PictureBox::TextWidth(const String& text) const {
  const QFontMetricsF m(fonts::toQFont(FontName(), FontSize(), FontBold(), FontItalic(), FontStrikethru(), FontUnderline()));
  // Pixels become units of the current scale: 30 pixels at 0.5 pixels a unit are 60 units.
  return Single(m.horizontalAdvance(text) / m_scale.pixelsPerUnitX());
}

Single PictureBox::TextHeight(const String& text) const {
  const QFontMetricsF m(fonts::toQFont(FontName(), FontSize(), FontBold(), FontItalic(), FontStrikethru(), FontUnderline()));
  // Line feeds alone are counted: an empty text is one line high, and a text ending in a line feed
  // counts the empty line after it.
  const int lines = std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
  return Single(m.height() * lines / m_scale.pixelsPerUnitY());
}

void PictureBox::setPicture(const Picture& p) {
  // Stored first, because fitToPicture and the getter handed to BoundControl both read m_picture.
  m_picture = p;
  m_surface.setPicture(p);
  if (m_autoSize) fitToPicture();
  binding().valueChanged(false);
}

Picture PictureBox::Image() const { return m_surface.image(); }

void PictureBox::PaintPicture(const Picture& p, Single x, Single y, std::optional<Single> width,
                              std::optional<Single> height) {
  m_surface.PaintPicture(p.image, x, y, width, height);
}

void PictureBox::setText(const String& text) {
  // The item's text is shown as a picture of it, in the box's font and colours.
  const String shown = leftWhole(text, LinkTextLimit);
  Picture p;
  if (!shown.isEmpty()) {
    const QFont font = fonts::toQFont(FontName(), FontSize(), FontBold(), FontItalic(), FontStrikethru(), FontUnderline());
    const QFontMetricsF m(font);
    // The pair is replaced before the lone carriage return; the other way round, each "\r\n" would
    // become two line breaks.
    const QStringList lines =
        String(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').split(u'\n');
    qreal width = 1;
    for (const String& line : lines) width = std::max(width, m.horizontalAdvance(line));
    // Leaves 2 pixels free at the left and right and 1 above and below: a widest line of 30.2 and
    // two lines of 12.5 give an image of 35 x 27. Starting the width at 1 covers a text of line
    // breaks alone.
    p.image = QImage(QSize(int(std::ceil(width)) + 4, int(std::ceil(m.height() * lines.size())) + 2), QImage::Format_RGB32);
    p.image.fill(toQColor(BackColor()));
    QPainter painter(&p.image);
    painter.setFont(font);
    painter.setPen(toQColor(ForeColor()));
    for (int i = 0; i < lines.size(); ++i) painter.drawText(QPointF(2, 1 + m.ascent() + i * m.height()), lines[i]);
    p.type = Picture::Bitmap;
  }
  // The whole text is kept, though the picture shows at most LinkTextLimit of it. The painter
  // ended with the block above, so the image is finished before it is passed on.
  m_text = text;
  setPicture(p);
}

void PictureBox::setAutoSize(bool v) {
  m_autoSize = v;
  if (v) fitToPicture();
}

void PictureBox::fitToPicture() {
  // Without a picture the box keeps its size; without a container there is no scale to express the
  // size in.
  if (m_picture.isEmpty() || !containerArea()) return;
  const QMargins border = frame()->contentsMargins();
  const QSizeF px(m_picture.image.width() + border.left() + border.right(),
                  m_picture.image.height() + border.top() + border.bottom());
  // Both corners are converted and subtracted because the container's scale need not start at 0:
  // if pixel 0 is unit 100 and pixel 50 is unit 150, the width is 50.
  const QPointF origin = containerArea()->pixelsToUnits(QPointF(0, 0));
  const QPointF corner = containerArea()->pixelsToUnits(QPointF(px.width(), px.height()));
  Move(Left(), Top(), Single(corner.x() - origin.x()), Single(corner.y() - origin.y()));
}

void PictureBox::setAlign(int v) {
  if (v < 0 || v > 4) throw RuntimeError::invalidPropertyValue();
  m_align = v;
  relayout();
}

void PictureBox::relayout() {
  Form* window = Parent();
  if (m_align != 0 && !m_docking && Container() == window) {
    // The edge and the window's inner length are the window's; the thickness is the box's own.
    m_docking = true;
    const Single l = window->ScaleLeft(), t = window->ScaleTop();
    const Single w = window->ScaleWidth(), h = window->ScaleHeight();
    guard([&] {
      switch (m_align) {
      case 1: Move(l, t, w, Height()); break;
      // The bottom edge stays on the window's: with t 0, h 300 and a Height of 40, the top becomes
      // 260.
      case 2: Move(l, t + h - Height(), w, Height()); break;
      case 3: Move(l, t, Width(), h); break;
      case 4: Move(l + w - Width(), t, Width(), h); break;
      }
    });
    m_docking = false;
    return;
  }
  Control::relayout();
}

void PictureBox::relayoutChildren() {
  for (Control* c : Parent()->controls())
    if (c->containerArea() == this) c->relayout();
  m_inner->update();
}

void PictureBox::rescale(const std::function<void()>& change) {
  QList<std::pair<Control*, QRectF>> places;
  // Places are turned into pixels while the old scale still holds; after change() the same units
  // would mean other pixels.
  for (Control* c : Parent()->controls())
    if (c->containerArea() == this) places.append({c, unitsToPixels(QRectF(c->Left(), c->Top(), c->Width(), c->Height()))});
  change();
  for (const auto& [c, pixels] : places) {
    const QPointF topLeft = pixelsToUnits(pixels.topLeft()), bottomRight = pixelsToUnits(pixels.bottomRight());
    // On a scale that runs upwards the lower corner has the smaller value: corners at 90 and 70
    // become a top of 70 and a height of 20.
    const QRectF units = QRectF(topLeft, bottomRight).normalized();
    guard([&] { c->Move(Single(units.x()), Single(units.y()), Single(units.width()), Single(units.height())); });
  }
  m_inner->update();
}

void PictureBox::innerResized(const QSize& before) {
  relayoutChildren();
  // Only a growth shows new area to paint.
  const QRegion known = before.isValid() ? QRegion(QRect(QPoint(0, 0), before)) : QRegion();
  // Growing from 100 x 50 to 120 x 50 exposes the 20 pixel strip at the right; shrinking exposes
  // nothing. With no valid earlier size the whole area counts as new.
  const QRegion exposed = QRegion(m_inner->rect()) - known;
  if (!exposed.isEmpty()) raisePaint(exposed);
}

void PictureBox::raisePaint(const QRegion& exposed) {
  if (m_painting || !m_surface.repainted()) return;
  // What the handler draws or colours does not raise Paint again.
  m_painting = true;
  // Set before the handler runs, since a background it sets reaches colourExposed, which colours
  // this region.
  m_exposed = exposed;
  guard(onPaint);
  m_painting = false;
}

void PictureBox::colourExposed() {
  // Without ClipControls a Paint handler repaints only what came into view: the new background
  // colours that part alone.
  QImage fill(1, 1, QImage::Format_RGB32);
  fill.fill(toQColor(BackColor()));
  const int mode = m_surface.DrawMode();
  m_surface.setDrawMode(13);
  for (const QRect& r : m_exposed) {
    // QRect's bottom right is the last pixel inside, hence the added 1: a rectangle from 100 of
    // width 20 ends at 119, and 120 gives the full width.
    const QPointF from = m_scale.toUnits(r.topLeft()), to = m_scale.toUnits(r.bottomRight() + QPoint(1, 1));
    m_surface.PaintPicture(fill, Single(from.x()), Single(from.y()), Single(to.x() - from.x()), Single(to.y() - from.y()));
  }
  // The handler's own drawing mode is put back, so what it draws next is not affected by the fill.
  m_surface.setDrawMode(mode);
}

void PictureBox::Refresh() { raisePaint(m_inner->rect()); }

void PictureBox::Scale(Single x1, Single y1, Single x2, Single y2) {
  rescale([&] { m_scale.set(x1, y1, x2, y2); });
}

void PictureBox::Scale() {
  rescale([&] { m_scale.reset(); });
}

void PictureBox::paintInner(QPainter& p) {
  // The surface goes first, so the windowless controls lie over the drawing.
  m_surface.paint(p);
  paintWindowless(Parent(), this, p);
}

} // namespace vb
