/*
 * Follows one drag from begin() to the release of the left button. filter() turns mouse moves into
 * over(), which tracks the target under the pointer and raises its DragOver, and the release into
 * finish(), which raises DragDrop on a control or on the window. m_source doubles as the sign that
 * a drag is running: while it is null, filter() ignores every event.
 */
#include "platform/dragging.h"
#include "platform/report.h"
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

namespace vb {

namespace {
// Where a point of the screen lies in a control, from its top-left corner in its container's unit.
QPointF offsetIn(const Control* c, const QPointF& globalPos) {
  const ContainerArea* in = c->containerArea();
  // pixelsToUnits may include the scale's origin, so the converted zero point is subtracted to
  // leave a plain distance. A control without a widget is measured from the container's area
  // instead, less its Left and Top.
  if (c->widget())
    return in->pixelsToUnits(c->widget()->mapFromGlobal(globalPos)) - in->pixelsToUnits(QPointF(0, 0));
  return in->pixelsToUnits(in->area()->mapFromGlobal(globalPos)) - QPointF(c->Left(), c->Top());
}
} // namespace

void Dragging::begin(Control* source) {
  m_source = source;
  m_over = nullptr;
  // Pushes one override cursor, which finish() pops. showIcon() only changes the one on top, so
  // the two calls stay paired.
  QApplication::setOverrideCursor(Qt::DragMoveCursor);
  showIcon();
}

void Dragging::showIcon() {
  QCursor cursor(Qt::DragMoveCursor);
  const Picture icon = m_source->DragIcon();
  if (!icon.isEmpty())
    cursor = QCursor(QPixmap::fromImage(icon.image), icon.hotSpot.x(), icon.hotSpot.y());
  QApplication::changeOverrideCursor(cursor);
}

bool Dragging::filter(QEvent* event) {
  if (!m_source) return false;
  if (event->type() == QEvent::MouseMove) {
    over(static_cast<QMouseEvent*>(event)->globalPosition());
    return false;
  }
  if (event->type() != QEvent::MouseButtonRelease) return false;
  auto* me = static_cast<QMouseEvent*>(event);
  if (me->button() != Qt::LeftButton) return false;
  finish(me->globalPosition());
  return true;
}

void Dragging::over(const QPointF& globalPos) {
  QWidget* area = m_window.area();
  const QPoint local = area->mapFromGlobal(globalPos).toPoint();
  QObject* target = nullptr;
  if (area->rect().contains(local)) {
    target = m_window.controlAt(local);
    if (!target) target = m_window.containerObject();
  }
  // Leave comes before enter: going from A to B raises state 1 on A, then 0 on B, and each further
  // move over B raises 2.
  if (target != m_over) {
    if (m_over) raiseOver(m_over, globalPos, 1);
    m_over = target;
    if (target) raiseOver(target, globalPos, 0);
  } else if (target) {
    raiseOver(target, globalPos, 2);
  }
  // A handler may have deleted the source, and the QPointer is then null.
  if (m_source) showIcon();
}

void Dragging::raiseOver(QObject* target, const QPointF& globalPos, Integer state) {
  Control* source = m_source;
  if (auto* control = qobject_cast<Control*>(target)) {
    if (!control->onDragOver) return;
    const QPointF units = offsetIn(control, globalPos);
    guard([&] { control->onDragOver(source, Single(units.x()), Single(units.y()), state); });
  } else if (m_windowOver) {
    const QPointF units = m_window.pixelsToUnits(m_window.area()->mapFromGlobal(globalPos));
    guard([&] { m_windowOver(source, Single(units.x()), Single(units.y()), state); });
  }
}

void Dragging::finish(const QPointF& globalPos) {
  Control* source = m_source;
  // Cleared before a handler runs, so a handler that processes events or begins another drag meets
  // no half-finished one.
  m_source = nullptr;
  m_over = nullptr;
  QApplication::restoreOverrideCursor();
  if (!source) return;
  QWidget* area = m_window.area();
  const QPoint local = area->mapFromGlobal(globalPos).toPoint();
  if (!area->rect().contains(local)) return; // dropped outside the window
  // A control under the pointer takes the drop even without a handler; the window's handler does
  // not run in its place.
  if (Control* target = m_window.controlAt(local)) {
    if (target->onDragDrop) {
      const QPointF units = offsetIn(target, globalPos);
      guard([&] { target->onDragDrop(source, Single(units.x()), Single(units.y())); });
    }
    return;
  }
  if (m_windowDrop) {
    const QPointF units = m_window.pixelsToUnits(area->mapFromGlobal(globalPos));
    guard([&] { m_windowDrop(source, Single(units.x()), Single(units.y())); });
  }
}

} // namespace vb
