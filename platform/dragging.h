#pragma once
// Automatic drag and drop on a window: a press on a control whose DragMode is 1 starts a drag,
// the release over a control raises its DragDrop, over the window's own area the window's.
#include "platform/control.h"
#include <QPointer>
#include <functional>

class QEvent;

namespace vb {

class Dragging {
public:
  using DropHandler = std::function<void(Control* source, Single x, Single y)>;
  // windowDrop: the window's own DragDrop handler, read when a drop lands on the window.
  Dragging(ControlHost& window, const DropHandler& windowDrop) : m_window(window), m_windowDrop(windowDrop) {}
  void begin(Control* source);
  // True when the event ended a drag (and is taken).
  bool filter(QEvent* event);

private:
  void finish(const QPointF& globalPos);
  ControlHost& m_window;
  const DropHandler& m_windowDrop;
  QPointer<Control> m_source;
};

} // namespace vb
