#pragma once
// Where a window of its own (the help window, the spreadsheet) goes: beside the program's window,
// covering as little of it as the screen allows.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace vb {

// The window the user works in: the active window, else (as without a window manager, where no
// window is active) the first form window shown; none while neither is.
QWidget* programWindow();

// Where a window of the size goes on the screen so that it covers as little of avoid as the screen
// allows: beside it on the right, the left, below or above, the first that covers least.
QPoint placeBeside(const QRect& avoid, const QSize& size, const QRect& screen);
// The same on the available area of the screen that shows avoid's middle (else the primary one).
QPoint placeBeside(const QRect& avoid, const QSize& size);

} // namespace vb
