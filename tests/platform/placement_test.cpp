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

// Where nothing fits beside the program's window (a lesson's, nearly the whole screen), a window
// of its own is placed whole on the screen, over none of the keys and lists kept in sight where a
// place allows it; the spreadsheet, too wide for that, over none of the keys.
TEST(Placement, WhereNothingFitsBesideTheKeysAndListsStayInSight) {
  // A lesson at 1280x1024: 終了 at the bottom left, the lists on the left, the keys at the bottom right.
  const QRect screen(0, 0, 1280, 1024), lesson(31, 51, 1216, 921);
  const QList<QRect> keys{{35, 928, 93, 37}, {719, 843, 150, 42}, {903, 843, 150, 42}, {1087, 843, 150, 42}};
  const QList<QRect> lists{{124, 143, 186, 371}, {366, 143, 260, 399}};
  struct Case {
    const char* what;
    QSize size;         // the window's frame
    QList<QRect> clear; // what it must leave uncovered
  };
  const Case cases[] = {{"help, no frame", {480, 360}, keys + lists},
                        {"help, framed", {482, 387}, keys + lists},
                        {"sheet, framed", {722, 507}, keys}};
  for (const Case& c : cases) {
    const QRect placed(placeBeside(Beside{lesson, {}, keys + lists}, c.size, screen), c.size);
    EXPECT_TRUE(screen.contains(placed)) << c.what << " " << text(placed);
    for (const QRect& part : c.clear)
      EXPECT_FALSE(placed.intersects(part)) << c.what << " " << text(placed) << " over " << text(part);
  }
}

// A window not shown yet is placed by the frame the program's window has: whole on the screen once
// the window manager puts the same frame around it.
TEST(Placement, AWindowIsPlacedByItsFrame) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QMargins frame(2, 24, 2, 6);
  QWidget window;
  window.resize(screen.width() / 2, screen.height() / 2);
  placeBeside(&window, Beside{screen.adjusted(20, 20, -20, -20), frame});
  const QRect framed(window.pos(), window.size().grownBy(frame));
  EXPECT_TRUE(screen.contains(framed)) << text(screen) << " " << text(framed);
}
