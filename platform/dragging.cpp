#include "platform/dragging.h"
#include "platform/report.h"
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

namespace vb {

void Dragging::begin(Control* source) {
  m_source = source;
  m_overWindow = false;
  QApplication::setOverrideCursor(QCursor(Qt::DragMoveCursor));
  showIcon();
}

void Dragging::showIcon() {
  QCursor cursor(Qt::DragMoveCursor);
  const Picture icon = m_source->DragIcon();
  if (!icon.isEmpty())
    cursor = QCursor(QPixmap::fromImage(icon.image), icon.hotSpot.x(), icon.hotSpot.y());
  QApplication::changeOverrideCursor(cursor);
}

void Dragging::moved(const QPointF& globalPos) {
  if (!m_windowOver || !*m_windowOver) return;
  QWidget* area = m_window.area();
  const QPoint local = area->mapFromGlobal(globalPos).toPoint();
  const bool over = area->rect().contains(local) && !m_window.controlOf(area->childAt(local));
  if (!over && !m_overWindow) return;
  const int state = over ? (m_overWindow ? 2 : 0) : 1;
  m_overWindow = over;
  const QPointF units = m_window.pixelsToUnits(local);
  Control* source = m_source;
  guard([&] { (*m_windowOver)(source, Single(units.x()), Single(units.y()), state); });
  if (m_source) showIcon(); // the handler may have given the source another icon
}

bool Dragging::filter(QEvent* event) {
  if (!m_source) return false;
  if (event->type() == QEvent::MouseMove) {
    moved(static_cast<QMouseEvent*>(event)->globalPosition());
    return false;
  }
  if (event->type() != QEvent::MouseButtonRelease) return false;
  auto* me = static_cast<QMouseEvent*>(event);
  if (me->button() != Qt::LeftButton) return false;
  finish(me->globalPosition());
  return true;
}

void Dragging::finish(const QPointF& globalPos) {
  Control* source = m_source;
  m_source = nullptr;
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
