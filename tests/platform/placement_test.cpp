// Windows of their own beside the program's window: the help window opens where it covers least
// of the form the user works in, whether that window is active or not.
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/help.h"
#include "platform/placement.h"
#include "platform/qtdialogs.h"
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace vb;

namespace {
std::string text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

QWidget* helpWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && qobject_cast<QTextBrowser*>(w)) return w;
  return nullptr;
}
} // namespace

// On a screen with room, the help window covers nothing of the program's window, wherever that
// window stands; with no window active, as without a window manager.
TEST(HelpWindow, OpensBesideTheProgramsWindowWhereTheScreenHasRoom) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize form(screen.width() / 3, screen.height() / 3);
  const QPoint places[] = {screen.topLeft(), screen.topRight() - QPoint(form.width(), 0),
                           screen.bottomLeft() - QPoint(0, form.height()), screen.center() - QPoint(form.width() / 2, 0)};
  for (const QPoint& at : places) {
    Form f;
    f.window()->setGeometry(QRect(at, form));
    f.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window()));
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    qtDialogService().showHelp(HelpTopic{1, QStringLiteral("題"), QStringLiteral("本文")}, false);
    QWidget* help = helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->frameGeometry().intersects(f.window()->frameGeometry()))
        << text(f.window()->frameGeometry()) << " " << text(help->frameGeometry());
    EXPECT_TRUE(screen.contains(help->frameGeometry())) << text(screen) << " " << text(help->frameGeometry());
    help->close(); // the next topic opens a new window, placed again
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The window to keep clear is the active one, else the form's.
TEST(HelpWindow, TheProgramsWindowIsTheActiveOneElseTheForms) {
  EXPECT_EQ(programWindow(), nullptr);
  Form f;
  f.window()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window()));
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(programWindow(), &other);
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(programWindow(), f.window());
}
