#pragma once
// The X server the program's windows are on, where it runs on one: what the keyboard, the
// placement of windows beside it and the wait ask of the server directly.
#include <cstdint>
struct xcb_connection_t;

namespace vb::x11 {

// Qt's connection to the X server; none off X11 or before the application is made.
xcb_connection_t* connection();
// Whether the window is on the screen (mapped, and every window above it too).
bool viewable(xcb_connection_t* connection, uint32_t window);

} // namespace vb::x11
