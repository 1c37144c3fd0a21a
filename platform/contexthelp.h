#pragma once
// Help on a window: F1 shows the topic of the focused control's HelpContextID (searching its
// containers, then the window, when it is 0); Shift+F1 enters What's-This mode, where the next click
// shows the clicked control's WhatsThisHelpID topic and does nothing else; Esc leaves the mode.
#include "platform/control.h"
#include <functional>

class QEvent;

namespace vb {

class ContextHelp {
public:
  // windowContext: the window's own HelpContextID.
  ContextHelp(const ControlHost& window, std::function<int()> windowContext)
      : m_window(window), m_windowContext(std::move(windowContext)) {}
  // True when the event was help's (and is taken).
  bool filter(QObject* watched, QEvent* event);

private:
  void showContext(Control* focused);
  void whatsThisClick(Control* clicked);
  const ControlHost& m_window;
  std::function<int()> m_windowContext;
  bool m_whatsThisMode = false;
  bool m_swallowRelease = false;
};

} // namespace vb
