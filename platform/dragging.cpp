#include "platform/dragging.h"
#include "platform/report.h"
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

namespace vb {

void Dragging::begin(Control* source) {
  m_source = source;
  m_over = nullptr;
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
    target = m_window.controlOf(area->childAt(local));
    if (!target) target = m_window.containerObject();
  }
  if (target != m_over) {
    if (m_over) raiseOver(m_over, globalPos, 1);
    m_over = target;
    if (target) raiseOver(target, globalPos, 0);
  } else if (target) {
    raiseOver(target, globalPos, 2);
  }
  if (m_source) showIcon();
}

void Dragging::raiseOver(QObject* target, const QPointF& globalPos, Integer state) {
  Control* source = m_source;
  if (auto* control = qobject_cast<Control*>(target)) {
    if (!control->onDragOver) return;
    const QPointF local = control->widget()->mapFromGlobal(globalPos);
    const QPointF units = control->containerArea()->pixelsToUnits(local) -
                          control->containerArea()->pixelsToUnits(QPointF(0, 0));
    guard([&] { control->onDragOver(source, Single(units.x()), Single(units.y()), state); });
  } else if (m_windowOver) {
    const QPointF units = m_window.pixelsToUnits(m_window.area()->mapFromGlobal(globalPos));
    guard([&] { m_windowOver(source, Single(units.x()), Single(units.y()), state); });
  }
}

void Dragging::finish(const QPointF& globalPos) {
  Control* source = m_source;
  m_source = nullptr;
  m_over = nullptr;
  QApplication::restoreOverrideCursor();
  if (!source) return;
  QWidget* area = m_window.area();
  const QPoint local = area->mapFromGlobal(globalPos).toPoint();
  if (!area->rect().contains(local)) return; // dropped outside the window
  if (Control* target = m_window.controlOf(area->childAt(local))) {
    if (target->onDragDrop) {
      const QPointF local = target->widget()->mapFromGlobal(globalPos);
      const QPointF units = target->containerArea()->pixelsToUnits(local) -
                            target->containerArea()->pixelsToUnits(QPointF(0, 0));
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
