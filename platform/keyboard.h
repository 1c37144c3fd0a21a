#pragma once
// Gives a window the keyboard at a moment no event of this program has just asked for it: another
// program asks (the Excel key pressed again), or a window over it has closed. On X11 a request
// for the keyboard counts only with a time no older than the last change of the keyboard's window,
// and the program may have heard of no recent event of its own: it first learns the server's
// current time, from a change of a property of its own window, and asks with that time once the
// change has come back: if the user gave the keyboard to another window meanwhile, the request
// counts for nothing. Elsewhere it asks at once.
class QWidget;

namespace vb {

void takeKeyboard(QWidget* window);

// From now on, on X11, when a window of the program that has the keyboard closes (the help window,
// a box answered), or the spreadsheet's window that took the keyboard from one of the program's
// windows closes with it, the keyboard goes back to the window of the program that had it before
// (a box still up first), unless the keyboard has gone to yet another program. A click in a window
// of the program gives it the keyboard also when another program took it a moment before.
// Without a window manager nothing else gives it back; with one, the manager's choice may be
// another window. Once is enough; later calls change nothing.
void giveKeyboardBackOnClose();

} // namespace vb
