#include "platform/waitingwindows.h"
#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vb {
namespace {

// A wait shorter than this shows nothing; past it the windows are put back this often.
constexpr qint64 ShowAfterMilliseconds = 100, ShowEveryMilliseconds = 80;

bool onWindowsThread() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) && QThread::currentThread() == qApp->thread();
}

// The windows' wait, one however many keep it.
struct Wait {
  QElapsedTimer waited;
  qint64 shownAt = -1;
  bool cursor = false;
  int keepers = 0;
} wait;

void keep() {
  if (wait.keepers++ > 0) return;
  wait.waited.start();
  wait.shownAt = -1;
}

void letGo() {
  if (--wait.keepers > 0 || !wait.cursor) return;
  QApplication::restoreOverrideCursor();
  wait.cursor = false;
}

// The wait cursor, and the whole of each window on the screen from its backing store as it was
// last painted: what the screen showed before something covered it.
void show() {
  QList<QWidget*> shown;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->backingStore() && window->windowHandle() && window->windowHandle()->isExposed())
      shown << window;
  if (shown.isEmpty()) return;
  wait.shownAt = wait.waited.elapsed();
  if (!wait.cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  wait.cursor = true;
  for (QWidget* window : shown) window->backingStore()->flush(QRect(QPoint(), window->size()), window->windowHandle());
}

} // namespace

WaitingWindows::WaitingWindows() : m_kept(onWindowsThread()) {
  if (m_kept) keep();
}

WaitingWindows::~WaitingWindows() {
  if (m_kept) letGo();
}

void WaitingWindows::keepShown() {
  if (!m_kept) return;
  const qint64 now = wait.waited.elapsed();
  if (now >= ShowAfterMilliseconds && (wait.shownAt < 0 || now - wait.shownAt >= ShowEveryMilliseconds)) show();
}

void WaitingWindows::beginAsDialogCloses() {
  if (!onWindowsThread()) return;
  keep();
  show();
  QTimer::singleShot(0, qApp, letGo);
}

} // namespace vb
