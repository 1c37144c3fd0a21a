// The help window in every lesson, with every category and property chosen, opens whole on the
// screen over none of the lesson's keys that show (the input area's included) and none of its two
// lists; F1 again, with the help window still open from another property, places it the same way
// for what shows now. Run once per screen size, as the captions are: TESSALIN_TEST_SCREEN names the
// offscreen screen's size.
#include "platform/form.h"
#include "platform/help.h"
#include "platform/qtdialogs.h"
#include "tests/support/driver.h"
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

std::string text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

QTextBrowser* helpWindowShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* help = qobject_cast<QTextBrowser*>(w); help && help->isVisible()) return help;
  return nullptr;
}

// The frame of the help window as F1 shows it now (null when it shows none).
QRect helpShown() {
  vb::qtDialogService().showHelp(vb::HelpTopic{1, QStringLiteral("題"), QStringLiteral("本文")}, false);
  const QTextBrowser* help = helpWindowShown();
  return help ? help->frameGeometry() : QRect();
}

void closeHelp() {
  if (QTextBrowser* help = helpWindowShown()) help->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The help window whole on the screen, over none of the keys that show and none of the lists.
void expectClear(LessonDriver& d, const QRect& help, const std::string& where) {
  ASSERT_FALSE(help.isEmpty()) << where << ": no help window";
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(help)) << where << ": " << text(help);
  for (const QRect& key : d.keysShown()) EXPECT_FALSE(help.intersects(key)) << where << ": " << text(help) << " over the key " << text(key);
  for (const char* list : {"Frame1", "Frame2"})
    EXPECT_FALSE(help.intersects(onScreen(d.widget(QLatin1String(list))))) << where << ": " << text(help) << " over " << list;
}

} // namespace

TEST(HelpWindow, CoversNoKeyAndNoListInAnyCategoryOfAnyLesson) {
  ASSERT_TRUE(onTheScreenNamed());
  qsizetype keysSeen = 0;
  forEveryLessonAndProperty([&](LessonDriver& d, const std::string& where) {
    // Opened afresh each time: closed before the next property is chosen.
    expectClear(d, helpShown(), where);
    closeHelp();
    keysSeen = std::max(keysSeen, d.keysShown().size());
  });
  EXPECT_GE(keysSeen, 6); // 終了, the keys of the row, and those of the input area where a property shows them
}

TEST(HelpWindow, F1AgainWithTheHelpOpenPlacesItForWhatShowsNow) {
  ASSERT_TRUE(onTheScreenNamed());
  // Left open from one property to the next, as a learner leaves it beside the lesson.
  forEveryLessonAndProperty([&](LessonDriver& d, const std::string& where) { expectClear(d, helpShown(), where + ", F1 again"); });
  closeHelp();
}
