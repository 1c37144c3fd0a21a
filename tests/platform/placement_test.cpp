// Windows of their own beside the program's window: the help window opens where it covers least
// of the form the user works in, whether that window is active or not.
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/help.h"
#include "platform/placement.h"
#include "platform/qtdialogs.h"
#include <QApplication>
#include <QDialog>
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

// The window to keep clear is the active one, a dialog or a form's, else the form's: never the help
// window, active or not.
TEST(HelpWindow, TheProgramsWindowIsTheActiveOneElseTheForms) {
  EXPECT_EQ(programWindow(), nullptr);
  Form f;
  f.window()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window()));
  QDialog other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(programWindow(), &other);
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(programWindow(), f.window());
  qtDialogService().showHelp(HelpTopic{1, QStringLiteral("題"), QStringLiteral("本文")}, false);
  QWidget* help = helpWindow();
  ASSERT_NE(help, nullptr);
  help->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(help));
  EXPECT_EQ(programWindow(), f.window());
  help->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Where nothing fits beside the program's window (a lesson's, nearly the whole screen), a window
// of its own is placed whole on the screen, over none of the keys and lists kept in sight where a
// place allows it, a corner of the screen or not; the spreadsheet, too wide for that, over none of
// the keys.
TEST(Placement, WhereNothingFitsBesideTheKeysAndListsStayInSight) {
  // A lesson at 1280x1024: 終了 at the bottom left, the lists on the left, the keys at the bottom right.
  const QRect screen(0, 0, 1280, 1024), lesson(31, 51, 1216, 921);
  const QList<QRect> keys{{35, 928, 93, 37}, {719, 843, 150, 42}, {903, 843, 150, 42}, {1087, 843, 150, 42}};
  const QList<QRect> lists{{124, 143, 186, 371}, {366, 143, 260, 399}};
  // A key of the input area at the top right, as a property shows it: every corner covers a key or
  // a list, the room between that key and the bottom ones neither.
  const QList<QRect> inputKey{{829, 143, 259, 72}};
  struct Case {
    const char* what;
    QSize size;         // the window's frame
    QList<QRect> keys;
    QList<QRect> clear; // what it must leave uncovered
  };
  const Case cases[] = {{"help, no frame", {480, 360}, keys, keys + lists},
                        {"help, framed", {482, 387}, keys, keys + lists},
                        {"sheet, framed", {722, 507}, keys, keys},
                        {"help, no frame, a key at the top right", {480, 360}, keys + inputKey, keys + inputKey + lists},
                        {"help, framed, a key at the top right", {482, 387}, keys + inputKey, keys + inputKey + lists},
                        {"sheet, framed, a key at the top right", {722, 507}, keys + inputKey, keys + inputKey}};
  for (const Case& c : cases) {
    const QRect placed(placeBeside(Beside{lesson, {}, lists, c.keys}, c.size, screen), c.size);
    EXPECT_TRUE(screen.contains(placed)) << c.what << " " << text(placed);
    for (const QRect& part : c.clear)
      EXPECT_FALSE(placed.intersects(part)) << c.what << " " << text(placed) << " over " << text(part);
  }
}

// The help window and the spreadsheet placed after it cover none of the lesson's keys and none of
// each other, whole on the screen: where the screen has no room for both at their sizes (a lesson at
// 1024x768), the later one is made smaller, to no less than its least size. The other way round the
// same where the screen allows; where it does not, the help window covers no key still.
TEST(Placement, TheProgramsWindowsCoverNoKeyAndNoneOfEachOther) {
  struct Layout {
    const char* what;
    QRect screen, lesson;
    QList<QRect> keys, lists;
    bool roomForSheetThenHelp;
  };
  const Layout layouts[] = {
      {"1280x1024", {0, 0, 1280, 1024}, {31, 51, 1216, 921},
       {{35, 928, 93, 37}, {719, 843, 150, 42}, {903, 843, 150, 42}, {1087, 843, 150, 42}},
       {{124, 143, 186, 371}, {366, 143, 260, 399}},
       true},
      {"1024x768", {0, 0, 1024, 768}, {26, 38, 972, 691},
       {{29, 696, 74, 28}, {576, 632, 120, 32}, {723, 632, 120, 32}, {870, 632, 120, 32}},
       {{100, 107, 149, 278}, {294, 107, 208, 299}},
       false}};
  const QSize help(482, 387), sheet(722, 507);
  for (const Layout& l : layouts)
    for (const bool helpFirst : {true, false}) {
      const QSize first = helpFirst ? help : sheet, second = helpFirst ? sheet : help;
      const Beside alone{l.lesson, {}, l.lists, l.keys};
      const QRect placedFirst = placeBeside(alone, first, first * 2 / 3, l.screen);
      Beside withFirst = alone;
      withFirst.otherWindows = {placedFirst};
      const QRect placedSecond = placeBeside(withFirst, second, second * 2 / 3, l.screen);
      for (const QRect& placed : {placedFirst, placedSecond}) {
        EXPECT_TRUE(l.screen.contains(placed)) << l.what << " " << text(placed);
        for (const QRect& k : l.keys) EXPECT_FALSE(placed.intersects(k)) << l.what << " " << text(placed) << " over " << text(k);
      }
      if (helpFirst || l.roomForSheetThenHelp) {
        EXPECT_FALSE(placedFirst.intersects(placedSecond)) << l.what << " " << text(placedFirst) << " " << text(placedSecond);
      }
      EXPECT_EQ(placedFirst.size(), first) << l.what;
      EXPECT_GE(placedSecond.width(), second.width() * 2 / 3) << l.what;
    }
}

// Keys are covered last, then other windows, then lists: the fewest, then the least of them.
TEST(Placement, KeysComeFirstThenOtherWindowsThenLists) {
  const QRect screen(0, 0, 1000, 800), lesson(0, 0, 1000, 800);
  const QSize size(300, 300);
  // Every place covers a key, but the top right corner, which covers a list and another window.
  const QList<QRect> keys{{0, 0, 700, 800}, {700, 300, 300, 500}};
  EXPECT_EQ(placeBeside(Beside{lesson, {}, {{900, 100, 50, 50}}, keys, {{800, 0, 200, 50}}}, size, screen), QPoint(700, 0));
  // Lists everywhere but the top right corner, where a small corner of another window is: beside
  // it (a few pixels off), over one list and the least of it.
  const QList<QRect> lists{{0, 0, 350, 800}, {350, 0, 350, 800}, {700, 300, 300, 500}};
  EXPECT_EQ(placeBeside(Beside{lesson, {}, lists, {}, {{990, 10, 10, 10}}}, size, screen), QPoint(686, 0));
}

// What the lesson tells the sheet comes back whole: keys and other windows apart from the lists.
TEST(Placement, TheArgumentsCarryKeysListsAndOtherWindows) {
  const Beside told{{31, 51, 1216, 921}, {1, 22, 3, 4}, {{124, 143, 186, 371}}, {{35, 924, 92, 36}}, {{798, 0, 482, 387}}};
  const auto heard = besideFrom(besideArguments(told));
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->inSight, told.inSight);
  EXPECT_EQ(heard->keys, told.keys);
  EXPECT_EQ(heard->otherWindows, told.otherWindows);
}

// Told again to a program that runs already, as a command: the same, whole; a command that is not
// one, or names more parts than a window shows, is no place.
TEST(Placement, ThePlaceCommandCarriesTheSameAndRefusesTooMuch) {
  const Beside told{{31, 51, 1216, 921}, {1, 22, 3, 4}, {{124, 143, 186, 371}}, {{35, 924, 92, 36}}, {{798, 0, 482, 387}}};
  const QString command = placeCommand(told);
  const auto heard = besideFromCommand(command);
  ASSERT_TRUE(heard) << command.toStdString();
  EXPECT_EQ(heard->window, told.window);
  EXPECT_EQ(heard->frame, told.frame);
  EXPECT_EQ(heard->inSight, told.inSight);
  EXPECT_EQ(heard->keys, told.keys);
  EXPECT_EQ(heard->otherWindows, told.otherWindows);
  EXPECT_TRUE(besideFromCommand(command.toLower()));
  for (const QString& bad : {QString(), QStringLiteral("[PLACE()]"), QStringLiteral("[PLACE(--frame=1,2,3,4)]"),
                             QStringLiteral("[APP.ACTIVATE()]"), QStringLiteral("[PLACE("), QStringLiteral("[PLACE)]"),
                             command.chopped(1), QStringLiteral("x") + command})
    EXPECT_FALSE(besideFromCommand(bad)) << bad.toStdString();
  Beside many{{0, 0, 100, 100}};
  for (int i = 0; i < 128; ++i) many.keys << QRect(i, i, 10, 10);
  EXPECT_TRUE(besideFromCommand(placeCommand(many)));
  many.inSight << QRect(0, 0, 10, 10);
  EXPECT_FALSE(besideFromCommand(placeCommand(many)));
  EXPECT_FALSE(besideFrom(besideArguments(many)));
}

// A window not shown yet is placed by the frame the program's window has: whole on the screen once
// the window manager puts the same frame around it.
TEST(Placement, AWindowIsPlacedByItsFrame) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QMargins frame(2, 24, 2, 6);
  QWidget window;
  placeBeside(&window, screen.size() / 2, Beside{screen.adjusted(20, 20, -20, -20), frame});
  const QRect framed(window.pos(), window.size().grownBy(frame));
  EXPECT_TRUE(screen.contains(framed)) << text(screen) << " " << text(framed);
}
