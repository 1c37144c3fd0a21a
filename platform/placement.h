#pragma once
// Where a window of its own (the help window, the spreadsheet) goes: beside the program's window,
// covering as little of it as the screen allows, and where it must cover some, not its keys, then
// not the program's other windows that are open, then not its lists.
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
// manager, known only once it is shown) and what to keep in sight: its lists, before them the
// frames of the program's other windows that are open, and before all its keys.
struct Beside {
  QRect window;
  QMargins frame = {};
  QList<QRect> inSight = {};
  QList<QRect> keys = {};
  QList<QRect> otherWindows = {};
};

// Where a window whose frame is of the size goes on the screen: beside the program's window on the
// right, the left, below or above, the first that covers least of it; where each of those covers
// some of the keys, the other windows or the parts in sight, a corner of the screen or a place
// among them that covers fewer keys, then fewer other windows, then fewer parts, or less of them,
// then less of the program's window.
QPoint placeBeside(const Beside& beside, const QSize& size, const QRect& screen);
// The same for a window that may be made smaller, down to the least size, where at its size each
// place covers a key or another window: the largest size that covers neither, placed; where none
// does, the size, placed as above. The frame's place and size.
QRect placeBeside(const Beside& beside, const QSize& size, const QSize& least, const QRect& screen);
// Moves a window there by its frame at the size, made smaller if it must be (to no less than two
// thirds of it), on the available area of the screen that shows the program window's middle (else
// the primary one). A window shown already is placed again the same way, and left as it is where
// that is where it stands.
void placeBeside(QWidget* window, const QSize& size, const Beside& beside);
// The frames of the program's windows that are shown, other than the one given and the window
// being placed (shown already when it is placed again): its own, and those of the spreadsheet it
// starts (another program, found on the X server), left out where no window placed is given, as
// the spreadsheet is what is placed then.
QList<QRect> otherWindowsShown(const QWidget* besides, const QWidget* placed);

// The same told to another program on its command line, and read back from it; what tells of more
// parts than a program's window shows is no place to read.
QStringList besideArguments(const Beside& beside);
std::optional<Beside> besideFrom(const QStringList& arguments);
// The same told to a program of ours that runs already, as a command it is sent ("[PLACE(...)]").
QString placeCommand(const Beside& beside);
std::optional<Beside> besideFromCommand(const QString& command);

} // namespace vb
