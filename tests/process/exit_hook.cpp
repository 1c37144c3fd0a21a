// Preloaded into a lesson program by the exit tests (LD_PRELOAD), so the real program, started from
// its own main, is ended as a user ends it. TESSALIN_EXIT_BY says how, once the window is shown:
// "end" clicks the 終了 key in its middle, "close" closes the window the way the window manager does,
// "help" first presses F1 on a control that has a help topic and, once the help window shows (it
// says "help window shown" on standard output), closes the lesson window; "dialog" clicks the controls
// that TESSALIN_EXIT_OPEN names (with spaces between, the last one opening the open dialog), then
// closes the lesson window from code behind the dialog and answers the dialog with キャンセル (saying
// "open dialog answered").
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

QWidget* shownLessonWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() &&
        w->findChild<QWidget*>(QStringLiteral("Command100")))
      return w;
  return nullptr;
}

// A control of the window that F1 shows a topic for: the window's own number serves when none has one.
QWidget* controlWithHelp(QWidget* window) {
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const QObject* control = w->property("vbControl").value<QObject*>();
    if (control && control->property("HelpContextID").toInt() != 0 && w->isVisible() && w->isEnabled() &&
        w->focusPolicy() != Qt::NoFocus)
      return w;
  }
  return window;
}

QWidget* shownHelpWindow(QWidget* lessonWindow) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != lessonWindow && w->isVisible() && w->inherits("QTextBrowser")) return w;
  return nullptr;
}

void closeOnceHelpShows(QWidget* window, int triesLeft) {
  if (shownHelpWindow(window)) {
    std::fputs("help window shown\n", stdout);
    std::fflush(stdout);
  } else if (triesLeft > 0) {
    QTimer::singleShot(20, qApp, [window, triesLeft] { closeOnceHelpShows(window, triesLeft - 1); });
    return;
  }
  window->windowHandle()->close();
}

QWidget* shownOpenDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String("OpenDialog")) return w;
  return nullptr;
}

void clickMiddle(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

void answerOnceTheDialogShows(QWidget* window, int triesLeft) {
  QWidget* dialog = shownOpenDialog();
  if (!dialog && triesLeft > 0) {
    QTimer::singleShot(20, qApp, [window, triesLeft] { answerOnceTheDialogShows(window, triesLeft - 1); });
    return;
  }
  window->close();
  if (!dialog) return;
  clickMiddle(dialog->findChild<QWidget*>(QStringLiteral("Command2")));
  std::fputs("open dialog answered\n", stdout);
  std::fflush(stdout);
}

void endOnceShown() {
  QWidget* window = shownLessonWindow();
  if (!window) {
    QTimer::singleShot(20, qApp, endOnceShown);
    return;
  }
  const QByteArray by = qgetenv("TESSALIN_EXIT_BY");
  if (by == "help") {
    QWidget* target = controlWithHelp(window);
    target->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target, Qt::Key_F1);
    closeOnceHelpShows(window, 100);
  } else if (by == "dialog") {
    // The last click waits in the dialog; the answer comes from inside it.
    QTimer::singleShot(20, qApp, [window] { answerOnceTheDialogShows(window, 100); });
    for (const QString& name : qEnvironmentVariable("TESSALIN_EXIT_OPEN").split(QLatin1Char(' '), Qt::SkipEmptyParts))
      if (QWidget* w = window->findChild<QWidget*>(name)) clickMiddle(w);
  } else if (by == "close") {
    window->windowHandle()->close();
  } else {
    clickMiddle(window->findChild<QWidget*>(QStringLiteral("Command100")));
  }
}

void install() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QTimer::singleShot(0, qApp, endOnceShown);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
