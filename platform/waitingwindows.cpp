#include "platform/waitingwindows.h"
#include <QApplication>
#include <QBackingStore>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace vb {
namespace {

// A wait shorter than this shows nothing; past it the windows are put back this often.
constexpr qint64 ShowAfterMilliseconds = 100, ShowEveryMilliseconds = 80;

bool onWindowsThread() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) && QThread::currentThread() == qApp->thread();
}

} // namespace

WaitingWindows::WaitingWindows() { m_waited.start(); }

WaitingWindows::~WaitingWindows() {
  if (m_cursor) QApplication::restoreOverrideCursor();
}

void WaitingWindows::keepShown() {
  const qint64 now = m_waited.elapsed();
  if (now < ShowAfterMilliseconds || (m_shownAt >= 0 && now - m_shownAt < ShowEveryMilliseconds) || !onWindowsThread())
    return;
  m_shownAt = now;
  if (!m_cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  m_cursor = true;
  // The whole of each window, from its backing store as it was last painted: what the screen
  // showed before something covered it.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    QBackingStore* store = window->isVisible() ? window->backingStore() : nullptr;
    if (store && window->windowHandle() && window->windowHandle()->isExposed())
      store->flush(QRect(QPoint(), window->size()), window->windowHandle());
  }
}

} // namespace vb
