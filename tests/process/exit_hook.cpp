// Preloaded into a lesson program by the exit tests (LD_PRELOAD), so the real program, started from
// its own main, is ended as a user ends it. TESSALIN_EXIT_BY says how, once the window is shown:
// "end" clicks the 終了 key in its middle, "close" closes the window the way the window manager does.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

QWidget* shownLessonWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() &&
        w->findChild<QWidget*>(QStringLiteral("Command100")))
      return w;
  return nullptr;
}

void endOnceShown() {
  QWidget* window = shownLessonWindow();
  if (!window) {
    QTimer::singleShot(20, qApp, endOnceShown);
    return;
  }
  if (qgetenv("TESSALIN_EXIT_BY") == "close") {
    window->windowHandle()->close();
  } else {
    QWidget* endKey = window->findChild<QWidget*>(QStringLiteral("Command100"));
    QTest::mouseClick(endKey, Qt::LeftButton, {}, endKey->rect().center());
  }
}

void install() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QTimer::singleShot(0, qApp, endOnceShown);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
