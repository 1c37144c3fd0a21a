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
  picturesChanged();
}

void GraphicalStyle::setUseMaskColor(bool v) {
  m_useMaskColor = v;
  picturesChanged();
}

void GraphicalStyle::setPicture(const Picture& p) { m_picture = p; picturesChanged(); }
void GraphicalStyle::setDownPicture(const Picture& p) { m_downPicture = p; picturesChanged(); }
void GraphicalStyle::setDisabledPicture(const Picture& p) { m_disabledPicture = p; picturesChanged(); }

QImage GraphicalStyle::faceImage(bool enabled, bool down) const {
  QImage img;
  bool grey = false;
  if (!enabled) {
    img = m_disabledPicture.isEmpty() ? m_picture.image : m_disabledPicture.image;
    grey = m_disabledPicture.isEmpty();
  } else if (down && !m_downPicture.isEmpty()) {
    img = m_downPicture.image;
  } else {
    img = m_picture.image;
  }
  if (img.isNull()) return img;
  img = img.convertToFormat(QImage::Format_ARGB32);
  if (m_useMaskColor) {
    const QRgb mask = toQColor(m_maskColor).rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if ((line[x] & 0xFFFFFF) == mask) line[x] = 0;
    }
  }
  if (grey) {
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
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
  const QImage img = faceImage(w->isEnabled(), down);
  const int shift = down ? 1 : 0;
  if (!img.isNull()) {
    const QRect imageArea(inner.left(), inner.top(), inner.width(), inner.height() - textHeight);
    QRect target(QPoint(0, 0), img.size());
    target.moveCenter(imageArea.center());
    p.drawImage(target.topLeft() + QPoint(shift, shift), img);
  }
  if (!caption.isEmpty()) {
    QRect textRect = img.isNull() ? inner : QRect(inner.left(), inner.bottom() - textHeight,
                                                  inner.width(), textHeight);
    textRect.translate(shift, shift);
    drawCaption(p, w, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, caption, QPalette::ButtonText);
  }
  if (w->hasFocus()) drawFocusRectangle(p, inner.translated(shift, shift));
}

} // namespace vb
