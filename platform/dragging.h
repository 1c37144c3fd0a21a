#pragma once
// Automatic drag and drop on a window: a press on a control whose DragMode is 1 starts a drag,
// the release over a control raises its DragDrop, over the window's own area the window's. While
// the pointer moves over the window's own area the window's DragOver runs, and the pointer shows the
// source's DragIcon as it then is.
#include "platform/control.h"
#include <QPointer>
#include <functional>

class QEvent;

namespace vb {

class Dragging {
public:
  using DropHandler = std::function<void(Control* source, Single x, Single y)>;
  using OverHandler = std::function<void(Control* source, Single x, Single y, int state)>;
  // windowDrop, windowOver: the window's own handlers, read when the drag reaches the window.
  Dragging(ControlHost& window, const DropHandler& windowDrop) : m_window(window), m_windowDrop(windowDrop) {}
  Dragging(ControlHost& window, const DropHandler& windowDrop, const OverHandler& windowOver)
      : m_window(window), m_windowDrop(windowDrop), m_windowOver(&windowOver) {}
  void begin(Control* source);
  // True when the event ended a drag (and is taken).
  bool filter(QEvent* event);

private:
  void finish(const QPointF& globalPos);
  void moved(const QPointF& globalPos);
  void showIcon();
  ControlHost& m_window;
  const DropHandler& m_windowDrop;
  const OverHandler* m_windowOver = nullptr;
  QPointer<Control> m_source;
  bool m_overWindow = false;
};

} // namespace vb
