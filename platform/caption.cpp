#include "platform/caption.h"
#include <QPainter>
#include <QStyle>

namespace vb {

namespace {

// The narrowest stretch a caption is drawn in, in per cent of the font's width.
constexpr int NarrowestStretch = 40;

// Wrapped lines must fit the room's height too; a single line is as tall as the font is.
bool fits(const QFont& font, const QSize& room, const String& caption, int flags) {
  const QRect needed = QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), room), flags, caption);
  return needed.width() <= room.width() && (!(flags & Qt::TextWordWrap) || needed.height() <= room.height());
}

} // namespace

FittedCaption fitCaption(const QFont& font, const QSize& room, const String& caption, int flags) {
  const bool roomForLines = room.height() >= 2 * QFontMetrics(font).lineSpacing();
  if (roomForLines) flags |= Qt::TextWordWrap;
  if (fits(font, room, caption, flags)) return {font, flags};
  // The widest stretch that fits: narrower always fits when wider does.
  int fitting = NarrowestStretch, tooWide = 100;
  QFont condensed = font;
  while (tooWide - fitting > 1) {
    const int stretch = (fitting + tooWide) / 2;
    condensed.setStretch(stretch);
    if (fits(condensed, room, caption, flags))
      fitting = stretch;
    else
      tooWide = stretch;
  }
  condensed.setStretch(fitting);
  return {condensed, flags};
}

String shortenedToFit(const QFont& font, const QSize& room, const String& caption, int flags) {
  const FittedCaption fitted = fitCaption(font, room, caption, flags);
  if (fits(fitted.font, room, caption, fitted.flags)) return caption;
  return QFontMetrics(fitted.font).elidedText(caption, Qt::ElideMiddle, room.width()); // at the narrowest stretch
}

void drawCaption(QPainter& p, const QWidget* w, const QRect& room, int flags, const String& caption,
                 QPalette::ColorRole role) {
  if (caption.isEmpty()) return;
  const FittedCaption fitted = fitCaption(w->font(), room.size(), caption, flags);
  p.save();
  p.setFont(fitted.font);
  w->style()->drawItemText(&p, room, fitted.flags, w->palette(), w->isEnabled(), caption, role);
  p.restore();
}

void CaptionLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  if (indent() > 0) room.setLeft(room.left() + indent());
  drawCaption(p, this, room, int(alignment()), text(), foregroundRole());
}

} // namespace vb
