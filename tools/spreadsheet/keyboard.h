#pragma once
// Gives a window of the spreadsheet the keyboard when another program asks for it (the Excel key
// pressed again). On X11 a request for the keyboard counts only with a time no older than the
// user's last click elsewhere, and the spreadsheet has heard of no recent event of its own: it
// first learns the server's current time, from a change of a property of its own window, and asks
// once that change has come back. Elsewhere it asks at once.
class QWidget;

namespace sheet {

void takeKeyboard(QWidget* window);

} // namespace sheet
