#pragma once
// Captions are never cut mid-letter. A caption too wide for its room wraps onto lines at word
// breaks where the room is tall enough for more than one line; what still does not fit is drawn in
// a condensed stretch of the same font, just narrow enough, down to NarrowestStretch; beyond that
// it is shortened with "…". Every control with a caption (buttons, options, labels, frames, the
// data control) and the file-system lists' entries are drawn through here.
#include "platform/types.h"
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <functional>

class QPainter;

namespace vb {

// The narrowest stretch a caption is drawn in, in per cent of the font's width: condensing is for
// the last few pixels, and a narrower one is hard to read.
constexpr int NarrowestStretch = 80;

struct FittedCaption {
  QFont font;  // the control's font, condensed where it must be
  int flags;   // the alignment given, with word wrap where the room holds more than one line
  String text; // the caption, shortened in the middle with "…" where it is too long even condensed
};

// How a caption fits a room of that size: flags are Qt::Alignment and Qt::TextFlag values. One
// too long even at the narrowest stretch is shortened in the middle, as file dialogs show a long
// path ("C:\Quibbet_file12\…\deep"), rather than cut.
FittedCaption fitCaption(const QFont& font, const QSize& room, const String& caption, int flags);

// The caption as fitCaption draws it, shortened where it must be.
String shortenedToFit(const QFont& font, const QSize& room, const String& caption, int flags);

// An entry of a list fitted to the width its row gives it, on one line: condensed as a caption is,
// and beyond that shortened with "…" where it keeps, for every other entry of the list, a letter
// the two differ in (nearest the middle where several places do; in the middle where none does).
// entries: the list's entries, asked for only when the entry must be shortened.
FittedCaption fitEntry(const QFont& font, int width, const String& entry, const std::function<QStringList()>& entries);

// Draws a caption in a widget's room with the widget's font, palette and state, as the style draws
// an item's text, fitted to the room.
void drawCaption(QPainter& p, const QWidget* w, const QRect& room, int flags, const String& caption,
                 QPalette::ColorRole role);

// A label whose text is drawn as a caption.
class CaptionLabel : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent*) override;
};

} // namespace vb
