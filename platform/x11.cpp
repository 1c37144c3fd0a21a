/*
 * Gets Qt's X connection and asks the server, in one blocking round trip, whether a window is
 * viewable.
 */
#include "platform/x11.h"
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>

namespace vb::x11 {

xcb_connection_t* connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

bool viewable(xcb_connection_t* connection, uint32_t window) {
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
  // A null reply, as for a window already destroyed, counts as not viewable; free accepts null
  // too.
  const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attributes);
  return shown;
}

} // namespace vb::x11
