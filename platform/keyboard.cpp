#include "platform/keyboard.h"
#include "platform/x11.h"
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <xcb/xcb.h>

namespace vb {

namespace {

// The program's shown window with the X window's id, if it is one.
QWidget* ownWindow(xcb_window_t id) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->internalWinId() == id) return w;
  return nullptr;
}

// The top-level widget shown in the window, if it is one.
QWidget* widgetOf(const QWindow* window) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == window) return w;
  return nullptr;
}

// The X window that has the keyboard, as the server has it now.
xcb_window_t keyboardWindow(xcb_connection_t* connection) {
  xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
  if (!reply) return XCB_NONE;
  const xcb_window_t focus = reply->focus;
  free(reply);
  return focus;
}

// The window that has the keyboard, if it is another program's: none while the keyboard is on
// a window of the program or on none (the screen's root, as after its window closed without a
// window manager).
xcb_window_t otherProgramsKeyboardWindow(xcb_connection_t* connection) {
  const xcb_window_t focus = keyboardWindow(connection);
  if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || ownWindow(focus)) return 0;
  for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(connection)); s.rem; xcb_screen_next(&s))
    if (s.data->root == focus) return 0;
  return focus;
}

// The number of the X Input extension, in whose events Qt has the pointer's buttons; 0 without it.
uint8_t inputExtension(xcb_connection_t* connection) {
  static const char name[] = "XInputExtension";
  xcb_query_extension_reply_t* reply =
      xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr);
  const uint8_t number = reply && reply->present ? reply->major_opcode : 0;
  free(reply);
  return number;
}

// The X window a button other than the wheel's was pressed in, from a core press or an X Input 2
// one; none for any other event.
xcb_window_t pressedWindow(const xcb_generic_event_t* event, uint8_t inputExtension) {
  const auto notWheel = [](uint32_t button, xcb_window_t window) { return button >= 4 && button <= 7 ? 0 : window; };
  const int kind = event->response_type & ~0x80;
  if (kind == XCB_BUTTON_PRESS) {
    const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
    return notWheel(press->detail, press->event);
  }
  constexpr uint16_t XInputButtonPress = 4;
  const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
  if (kind != XCB_GE_GENERIC || !inputExtension || generic->extension != inputExtension ||
      generic->event_type != XInputButtonPress)
    return 0;
  // The device event as the X Input 2 protocol lays it out, as far as the window it happened in.
  struct DeviceEvent {
    uint8_t type, extension;
    uint16_t sequence;
    uint32_t length;
    uint16_t eventType, device;
    uint32_t time, detail;
    xcb_window_t root, window;
  };
  const auto* press = reinterpret_cast<const DeviceEvent*>(event);
  return notWheel(press->detail, press->window);
}

// Whether the X window is one of the spreadsheet's (by the class X names its program's windows by).
bool isSpreadsheetWindow(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
  if (!reply) return false;
  const QByteArray names(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
  free(reply);
  return names.split('\0').contains("tessalin-sheet");
}

// Asks for the keyboard with the time the request was made at, not the latest the program has
// heard of: a request that a later choice of the user's (a click in another window) has overtaken
// counts for nothing then, as the server keeps to the times of requests for the keyboard. A window
// not yet on the screen asks through Qt, which waits until it is.
void askAt(xcb_connection_t* connection, QWidget* window, xcb_timestamp_t time) {
  const xcb_window_t id = xcb_window_t(window->winId());
  if (!x11::viewable(connection, id)) return window->activateWindow();
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, time);
  xcb_flush(connection);
}

// The one request waiting for its time, the time of a change to a property of the window. Which
// window asks is decided once that change has come back: the one the target names at that moment.
class TimedRequest : public QAbstractNativeEventFilter {
public:
  // fromNowhere: only if no other program has the keyboard by then.
  void ask(QWidget* window, std::function<QWidget*()> target, bool fromNowhere, xcb_connection_t* connection) {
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
    m_target = std::move(target);
    m_fromNowhere = fromNowhere;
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
    QTimer::singleShot(0, qApp, [target = std::move(m_target), fromNowhere = m_fromNowhere, time = change->time] {
      xcb_connection_t* connection = x11::connection();
      if (!connection || (fromNowhere && otherProgramsKeyboardWindow(connection))) return;
      if (QWidget* window = target()) askAt(connection, window, time);
    });
    m_window = nullptr;
    return false;
  }

private:
  xcb_atom_t m_atom = 0;
  xcb_window_t m_id = 0;
  QPointer<QWidget> m_window;
  std::function<QWidget*()> m_target;
  bool m_fromNowhere = false;
};

TimedRequest& timedRequest() {
  static TimedRequest request;
  return request;
}

// Follows which of the program's windows had the keyboard, to give it back when the window that
// has it closes.
class KeyboardKeeper : public QObject, public QAbstractNativeEventFilter {
public:
  explicit KeyboardKeeper(xcb_connection_t* connection)
      : m_connection(connection), m_inputExtension(inputExtension(connection)) {
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &KeyboardKeeper::focusWindowChanged);
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A click chooses a window: no earlier one is owed the keyboard any more.
    if (event->type() == QEvent::MouseButtonPress) m_owed = nullptr;
    // Closed (not minimized by a window manager) while the last of ours to have the keyboard.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && !m_had.isEmpty() && m_had.last().data() == watched)
      giveBack();
    return false;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int kind = event->response_type & ~0x80;
    // Seen here, before the press is handed on: a wait for another program that holds the user's
    // clicks back does not hold back the choice of window, as Qt's own does not.
    if (const xcb_window_t pressed = pressedWindow(event, m_inputExtension)) clickedIn(pressed);
    if (!m_taker) return false;
    xcb_window_t gone = 0;
    if (kind == XCB_UNMAP_NOTIFY) gone = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
    if (kind == XCB_DESTROY_NOTIFY) gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
    if (!gone || gone != m_taker) return false;
    // What the window manager gives meanwhile is not the user's choice.
    m_taker = 0;
    m_owed = m_beforeTaker;
    QTimer::singleShot(0, this, &KeyboardKeeper::giveBack);
    return false;
  }

private:
  void focusWindowChanged(QWindow* now) {
    if (now) {
      m_taker = 0; // the keyboard is back before the spreadsheet closed
      QWidget* window = widgetOf(now);
      if (!window) return;
      if (m_owed == window) m_owed = nullptr;
      m_had.removeAll(window);
      m_had.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
      m_had.append(window);
      return;
    }
    // Taken by the spreadsheet's window: watched, to give the keyboard back when it closes.
    const xcb_window_t taker = otherProgramsKeyboardWindow(m_connection);
    if (taker && isSpreadsheetWindow(m_connection, taker)) {
      const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      xcb_change_window_attributes(m_connection, taker, XCB_CW_EVENT_MASK, &mask);
      xcb_flush(m_connection);
      m_taker = taker;
      m_beforeTaker = m_had.isEmpty() ? nullptr : m_had.last();
    }
  }

  // Qt asks for the keyboard on a click only in a window other than the one it takes to have it.
  // When another program's window took the keyboard a moment ago, Qt may not have heard yet (it
  // waits a little before it lets the keyboard go), and without a window manager nothing else
  // would give it: the click would leave the keyboard where it was.
  void clickedIn(xcb_window_t id) {
    QWidget* clicked = ownWindow(id);
    if (!clicked || clicked->windowHandle() != QGuiApplication::focusWindow() || keyboardWindow(m_connection) == id) return;
    takeKeyboard(clicked);
  }

  // A box still up first, then the window owed the keyboard, then the last of ours to have it.
  QWidget* target() const {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
    if (m_owed && m_owed->isVisible()) return m_owed;
    for (auto w = m_had.crbegin(); w != m_had.crend(); ++w)
      if (*w && (*w)->isVisible()) return *w;
    return nullptr;
  }

  void giveBack() {
    if (QWidget* window = target())
      timedRequest().ask(window, [this] { return target(); }, true, m_connection);
  }

  xcb_connection_t* m_connection;
  uint8_t m_inputExtension;
  QList<QPointer<QWidget>> m_had; // the last to have the keyboard at the end
  QPointer<QWidget> m_owed;       // the one that had it before the spreadsheet's window took it
  xcb_window_t m_taker = 0;       // that window, while it has the keyboard
  QPointer<QWidget> m_beforeTaker;
};

} // namespace

void takeKeyboard(QWidget* window) {
  xcb_connection_t* connection = x11::connection();
  if (!connection) return window->activateWindow();
  timedRequest().ask(window, [w = QPointer<QWidget>(window)] { return w.data(); }, false, connection);
}

void giveKeyboardBackOnClose() {
  xcb_connection_t* connection = x11::connection();
  if (!connection) return;
  static KeyboardKeeper keeper(connection);
}

} // namespace vb
