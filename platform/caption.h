#pragma once
// Captions are never cut mid-letter. A caption too wide for its room wraps onto lines at word
// breaks where the room is tall enough for more than one line; what still does not fit is drawn in
// a condensed stretch of the same font, just narrow enough. Every control with a caption (buttons,
// options, labels, frames, the data control) draws it through here.
#include "platform/types.h"
#include <QFont>
#include <QLabel>
#include <QPalette>

class QPainter;

namespace vb {

struct FittedCaption {
  QFont font; // the control's font, condensed where it must be
  int flags;  // the alignment given, with word wrap where the room holds more than one line
};

// How a caption fits a room of that size: flags are Qt::Alignment and Qt::TextFlag values.
FittedCaption fitCaption(const QFont& font, const QSize& room, const String& caption, int flags);

// A caption that can be drawn whole in its room, condensed where it must be: one too long even at
// the narrowest stretch is shortened in the middle with an ellipsis, as file dialogs show a long
// path ("C:\Quibbet_file12\…\deep"), rather than cut.
String shortenedToFit(const QFont& font, const QSize& room, const String& caption, int flags);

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
