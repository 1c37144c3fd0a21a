#include "platform/waitingwindows.h"
#include "platform/x11.h"
#include <QApplication>
#include <QBackingStore>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace vb {
namespace {

// A wait shorter than this shows nothing; past it the windows are put back this often.
constexpr qint64 ShowAfterMilliseconds = 100, ShowEveryMilliseconds = 80;
// How long a closed dialog may stay on the screen for a window manager that does not take it
// away (a liveness bound: a manager answers within milliseconds).
constexpr int DialogGoneMilliseconds = 1000;

bool onWindowsThread() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) && QThread::currentThread() == qApp->thread();
}

// The windows' wait, one however many keep it.
struct Wait {
  QElapsedTimer waited;
  qint64 shownAt = -1, lookedAt = -1; // when the windows were last put back, and looked for
  bool cursor = false;
  int keepers = 0;
} wait;

void keep() {
  if (wait.keepers++ > 0) return;
  wait.waited.start();
  wait.shownAt = wait.lookedAt = -1;
}

void letGo() {
  if (--wait.keepers > 0 || !wait.cursor) return;
  QApplication::restoreOverrideCursor();
  wait.cursor = false;
}

// Whether the windows are to be put back now: a window that comes on the screen during the wait
// is shown as soon as the wait looks.
bool due() {
  const qint64 now = wait.waited.elapsed();
  return now >= ShowAfterMilliseconds && (wait.shownAt < 0 || now - wait.shownAt >= ShowEveryMilliseconds);
}

// The wait's time at which the windows are next looked at.
qint64 nextLook() { return wait.lookedAt < 0 ? ShowAfterMilliseconds : wait.lookedAt + ShowEveryMilliseconds; }

// Once the X server has done all that was asked of it: what was sent is on the screen.
void sync(xcb_connection_t* x) {
  if (x) std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

// The window that shows a top-level window on the screen: the window manager's frame around it,
// or the window itself.
xcb_window_t topLevel(xcb_connection_t* x, xcb_window_t window) {
  for (;;) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr);
    if (!tree) return XCB_NONE;
    const bool top = tree->parent == tree->root || tree->parent == XCB_NONE;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (top) return window;
    window = parent;
  }
}

// Until a window just closed (shown as that window on the screen) is off the screen. Closed, it
// goes at once; a window manager takes its frame away when it hears of that, and only then may the
// windows beneath be put back.
void untilOffScreen(quint32 shown) {
  xcb_connection_t* x = x11::connection();
  for (QDeadlineTimer bound(DialogGoneMilliseconds); x && shown && x11::viewable(x, shown) && !bound.hasExpired();)
    QThread::msleep(2);
}

// The whole of each window on the screen from its backing store as it was last painted (what the
// screen showed before something covered it), then the wait cursor: once the pointer shows it,
// the windows are whole again.
void show() {
  wait.lookedAt = wait.waited.elapsed();
  QList<QWidget*> shown;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->backingStore() && window->windowHandle() && window->windowHandle()->isExposed())
      shown << window;
  if (shown.isEmpty()) return;
  wait.shownAt = wait.lookedAt;
  for (QWidget* window : shown) window->backingStore()->flush(QRect(QPoint(), window->size()), window->windowHandle());
  if (!wait.cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  wait.cursor = true;
  sync(x11::connection());
}

} // namespace

WaitingWindows::WaitingWindows() : m_kept(onWindowsThread()) {
  if (m_kept) keep();
}

WaitingWindows::~WaitingWindows() {
  if (m_kept) letGo();
}

void WaitingWindows::keepShown() {
  if (m_kept && due()) show();
}

int WaitingWindows::lookWithin(int milliseconds) const {
  if (!m_kept) return milliseconds;
  return int(std::clamp<qint64>(nextLook() - wait.waited.elapsed(), 0, milliseconds));
}

quint32 WaitingWindows::shownAs(const QWidget* window) {
  xcb_connection_t* x = onWindowsThread() ? x11::connection() : nullptr;
  return x && window->internalWinId() ? topLevel(x, xcb_window_t(window->internalWinId())) : 0;
}

void WaitingWindows::beginAsDialogCloses(quint32 dialogShownAs) {
  if (!onWindowsThread()) return;
  keep();
  untilOffScreen(dialogShownAs);
  show();
  QTimer::singleShot(0, qApp, letGo);
}

} // namespace vb
