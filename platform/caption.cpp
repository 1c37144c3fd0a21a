#include "platform/caption.h"
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <set>
#include <utility>

namespace vb {

namespace {

constexpr QChar Ellipsis(0x2026);

// Wrapped lines must fit the room's height too; a single line is as tall as the font is.
bool fits(const QFont& font, const QSize& room, const String& caption, int flags) {
  const QRect needed = QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), room), flags, caption);
  return needed.width() <= room.width() && (!(flags & Qt::TextWordWrap) || needed.height() <= room.height());
}

// The font as it is where the text fits, else the widest stretch down to the narrowest that fits,
// else the narrowest: narrower always fits when wider does.
QFont condensed(const QFont& font, const std::function<bool(const QFont&)>& fitsIn) {
  if (fitsIn(font)) return font;
  int fitting = NarrowestStretch, tooWide = 100;
  QFont f = font;
  while (tooWide - fitting > 1) {
    const int stretch = (fitting + tooWide) / 2;
    f.setStretch(stretch);
    if (fitsIn(f))
      fitting = stretch;
    else
      tooWide = stretch;
  }
  f.setStretch(fitting);
  return f;
}

// The text with a stretch of it given up for "…", as little as lets it fit: of the k letters kept,
// the first headOf(k) come from its start and the rest from its end. A letter of two units (an
// emoji) is never halved, nor a mnemonic's "&" parted from its letter.
String shortened(const String& text, const std::function<bool(const String&)>& fitsIn,
                 const std::function<qsizetype(qsizetype)>& headOf) {
  const qsizetype n = text.size();
  auto keeping = [&](qsizetype k) {
    qsizetype head = headOf(k), tail = k - head;
    if (head > 0 && (text[head - 1].isHighSurrogate() || text[head - 1] == QLatin1Char('&'))) --head;
    if (tail > 0 && text[n - tail].isLowSurrogate()) --tail;
    return text.left(head) + Ellipsis + text.right(tail);
  };
  // The most letters kept that fit: fewer fit where more do, near enough to search by halves.
  qsizetype fitting = 0, tooMany = n;
  while (tooMany - fitting > 1) {
    const qsizetype k = (fitting + tooMany) / 2;
    if (fitsIn(keeping(k)))
      fitting = k;
    else
      tooMany = k;
  }
  return keeping(fitting);
}

qsizetype middleOf(qsizetype kept) { return (kept + 1) / 2; }

qsizetype sharedStart(const String& a, const String& b) {
  return std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
}

qsizetype sharedEnd(const String& a, const String& b) {
  return std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend()).first - a.rbegin();
}

} // namespace

FittedCaption fitCaption(const QFont& font, const QSize& room, const String& caption, int flags) {
  const bool roomForLines = room.height() >= 2 * QFontMetrics(font).lineSpacing();
  if (roomForLines) flags |= Qt::TextWordWrap;
  const QFont f = condensed(font, [&](const QFont& c) { return fits(c, room, caption, flags); });
  if (fits(f, room, caption, flags)) return {f, flags, caption};
  return {f, flags, shortened(caption, [&](const String& s) { return fits(f, room, s, flags); }, middleOf)};
}

String shortenedToFit(const QFont& font, const QSize& room, const String& caption, int flags) {
  return fitCaption(font, room, caption, flags).text;
}

FittedCaption fitEntry(const QFont& font, int width, const String& entry,
                       const std::function<QStringList()>& entries) {
  constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter;
  const auto fitsIn = [width](const QFont& f, const String& s) { return QFontMetrics(f).horizontalAdvance(s) <= width; };
  const QFont f = condensed(font, [&](const QFont& c) { return fitsIn(c, entry); });
  if (fitsIn(f, entry)) return {f, flags, entry};
  // How far each other entry runs alike with this one from the start and from the end: keeping a
  // letter beyond either tells the two apart.
  std::set<std::pair<qsizetype, qsizetype>> alike;
  for (const String& other : entries())
    if (other != entry) alike.insert({sharedStart(entry, other), sharedEnd(entry, other)});
  const auto headOf = [&](qsizetype kept) {
    const auto tellsApart = [&](qsizetype head) {
      return std::all_of(alike.begin(), alike.end(),
                         [&](const auto& a) { return head > a.first || kept - head > a.second; });
    };
    for (qsizetype away = 0; away <= kept; ++away)
      for (const qsizetype head : {middleOf(kept) - away, middleOf(kept) + away})
        if (head >= 0 && head <= kept && tellsApart(head)) return head;
    return middleOf(kept);
  };
  return {f, flags, shortened(entry, [&](const String& s) { return fitsIn(f, s); }, headOf)};
}

void drawCaption(QPainter& p, const QWidget* w, const QRect& room, int flags, const String& caption,
                 QPalette::ColorRole role) {
  if (caption.isEmpty()) return;
  const FittedCaption fitted = fitCaption(w->font(), room.size(), caption, flags);
  p.save();
  p.setFont(fitted.font);
  w->style()->drawItemText(&p, room, fitted.flags, w->palette(), w->isEnabled(), fitted.text, role);
  p.restore();
}

void CaptionLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  if (indent() > 0) room.setLeft(room.left() + indent());
  drawCaption(p, this, room, int(alignment()), text(), foregroundRole());
}

} // namespace vb
