#include "platform/keyboard.h"
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>

namespace vb {

namespace {

// The one request waiting for its time; Qt takes a property change's time as the program's
// current time before the event is handed on, so the request goes out after it.
class TimedRequest : public QAbstractNativeEventFilter {
public:
  void ask(QWidget* window, xcb_connection_t* connection) {
    if (!m_atom) {
      static const char name[] = "_TESSALIN_TIME";
      xcb_intern_atom_reply_t* reply =
          xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
      if (!reply) return window->activateWindow();
      m_atom = reply->atom;
      free(reply);
      qApp->installNativeEventFilter(this);
    }
    m_window = window;
    m_id = xcb_window_t(window->winId());
    // Appending nothing changes nothing but is heard of, with the server's time.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, m_id, m_atom, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (!m_window || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (change->window != m_id || change->atom != m_atom) return false;
    QTimer::singleShot(0, m_window.data(), [window = m_window] { window->activateWindow(); });
    m_window = nullptr;
    return false;
  }

private:
  xcb_atom_t m_atom = 0;
  xcb_window_t m_id = 0;
  QPointer<QWidget> m_window;
};

} // namespace

void takeKeyboard(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return window->activateWindow();
  static TimedRequest request;
  request.ask(window, x11->connection());
}

} // namespace vb
