#pragma once
// Where a window of its own (the help window, the spreadsheet) goes: beside the program's window,
// covering as little of it as the screen allows, and where it must cover some, not its keys and lists.
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <optional>

class QWidget;

namespace vb {

// What a window of its own is placed beside, in screen coordinates: the program's window with its
// frame, the margins of that frame (a window of its own gets a frame like it from the same window
// manager, known only once it is shown), and the parts of it to keep in sight (its keys and lists).
struct Beside {
  QRect window;
  QMargins frame = {};
  QList<QRect> inSight = {};
};

// Where a window whose frame is of the size goes on the screen: beside the program's window on the
// right, the left, below or above, the first that covers least of it; where each of those covers
// some of the parts in sight, a corner of the screen that covers fewer of them, or less.
QPoint placeBeside(const Beside& beside, const QSize& size, const QRect& screen);
// Moves a window not shown yet there, by its frame, on the available area of the screen that shows
// the program window's middle (else the primary one).
void placeBeside(QWidget* window, const Beside& beside);

// The same told to another program on its command line, and read back from it.
QStringList besideArguments(const Beside& beside);
std::optional<Beside> besideFrom(const QStringList& arguments);

} // namespace vb
