#pragma once
// Gives a window the keyboard at a moment no event of this program has just asked for it: another
// program asks (the Excel key pressed again), or a box over it has been answered. On X11 a request
// for the keyboard counts only with a time no older than the last change of the keyboard's window,
// and the program may have heard of no recent event of its own: it first learns the server's
// current time, from a change of a property of its own window, and asks once that change has come
// back. Elsewhere it asks at once.
class QWidget;

namespace vb {

void takeKeyboard(QWidget* window);

} // namespace vb
