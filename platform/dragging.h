#pragma once
// Automatic drag and drop on a window: a press on a control whose DragMode is 1 starts a drag,
// moves raise DragOver on the control under the pointer (or the window's own area) and the
// release raises DragDrop there. The pointer shows the source's DragIcon, as DragOver leaves it.
#include "platform/control.h"
#include <QPointer>
#include <functional>

class QEvent;

namespace vb {

class Dragging {
public:
  using DropHandler = std::function<void(Control* source, Single x, Single y)>;
  using OverHandler = std::function<void(Control* source, Single x, Single y, Integer state)>;
  // windowDrop, windowOver: the window's own handlers, read when the pointer is on the window.
  Dragging(ControlHost& window, const DropHandler& windowDrop, const OverHandler& windowOver)
      : m_window(window), m_windowDrop(windowDrop), m_windowOver(windowOver) {}
  void begin(Control* source);
  // True when the event ended a drag (and is taken).
  bool filter(QEvent* event);

private:
  void finish(const QPointF& globalPos);
  void over(const QPointF& globalPos);
  void raiseOver(QObject* target, const QPointF& globalPos, Integer state);
  void showIcon();
  ControlHost& m_window;
  const DropHandler& m_windowDrop;
  const OverHandler& m_windowOver;
  QPointer<Control> m_source;
  QPointer<QObject> m_over; // the control or window the pointer was last over
};

} // namespace vb
