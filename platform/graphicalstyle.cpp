#include "platform/graphicalstyle.h"
#include "platform/caption.h"
#include "platform/colors.h"
#include "platform/control.h"
#include "platform/errors.h"
#include <QAbstractButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vb {

void GraphicalStyle::setMaskColor(Colour c) {
  checkColour(c);
  m_maskColor = c;
  changed();
}

void GraphicalStyle::setUseMaskColor(bool v) {
  m_useMaskColor = v;
  changed();
}

void GraphicalStyle::setPicture(const Picture& p) { m_picture = p; changed(); }
void GraphicalStyle::setDownPicture(const Picture& p) { m_downPicture = p; changed(); }
void GraphicalStyle::setDisabledPicture(const Picture& p) { m_disabledPicture = p; changed(); }

void GraphicalStyle::changed() {
  for (Face& f : m_faces) f = Face();
  picturesChanged();
}

// Picture normally, DownPicture while down, DisabledPicture while disabled; Picture where the
// state has none of its own.
const QImage& GraphicalStyle::pictureOf(State state) const {
  const Picture& own = state == Down ? m_downPicture : state == Disabled ? m_disabledPicture : m_picture;
  return own.isEmpty() ? m_picture.image : own.image;
}

// The part of the state's picture, MaskColor transparent when UseMaskColor is True, greyed for a
// disabled button without a picture of its own; made again only when the part shown changes.
const QImage& GraphicalStyle::face(State state, const QRect& part) const {
  Face& f = m_faces[state];
  if (f.made && f.part == part) return f.image;
  f = Face{true, part, pictureOf(state).copy(part).convertToFormat(QImage::Format_ARGB32)};
  QImage& img = f.image;
  const bool grey = state == Disabled && m_disabledPicture.isEmpty();
  const QRgb mask = toQColor(m_maskColor).rgb() & 0xFFFFFF;
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if (m_useMaskColor && (line[x] & 0xFFFFFF) == mask) line[x] = 0;
      if (grey) {
        const int g = 128 + qGray(line[x]) / 2;
        line[x] = qRgba(g, g, g, qAlpha(line[x]));
      }
    }
  }
  return img;
}

// A graphical button's face: the bevel in BackColor (sunken while down), the picture of the
// state centred, the caption below it, and the dotted rectangle inside while it has the keyboard.
void GraphicalStyle::paintFace(QAbstractButton* w, const String& caption, bool down) const {
  QStylePainter p(w);
  QStyleOptionButton opt;
  opt.initFrom(w);
  opt.features = QStyleOptionButton::None;
  if (down) opt.state |= QStyle::State_Sunken;
  else opt.state |= QStyle::State_Raised;
  p.drawControl(QStyle::CE_PushButtonBevel, opt);
  const QRect inner = w->rect().adjusted(3, 3, -3, -3);
  const int textHeight = caption.isEmpty() ? 0 : QFontMetrics(w->font()).height();
  const State state = !w->isEnabled() ? Disabled : down ? Down : Up;
  const QImage& picture = pictureOf(state);
  const int shift = down ? 1 : 0;
  if (!picture.isNull()) {
    const QRect imageArea(inner.left(), inner.top(), inner.width(), inner.height() - textHeight);
    QRect target(QPoint(0, 0), picture.size());
    target.moveCenter(imageArea.center());
    target.translate(shift, shift);
    // Only what the button shows of the picture is drawn.
    const QRect shown = target & w->rect();
    if (!shown.isEmpty()) p.drawImage(shown.topLeft(), face(state, shown.translated(-target.topLeft())));
  }
  if (!caption.isEmpty()) {
    QRect textRect = picture.isNull() ? inner : QRect(inner.left(), inner.bottom() - textHeight,
                                                  inner.width(), textHeight);
    textRect.translate(shift, shift);
    drawCaption(p, w, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, caption, QPalette::ButtonText);
  }
  if (w->hasFocus()) drawFocusRectangle(p, inner.translated(shift, shift));
}

} // namespace vb
