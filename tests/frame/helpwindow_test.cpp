// The help window in every lesson, with every category and property chosen, opens whole on the
// screen over none of the lesson's keys that show (the input area's included) and none of its two
// lists. Run once per screen size, as the captions are: TESSALIN_TEST_SCREEN names the offscreen
// screen's size.
#include "platform/commandbutton.h"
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

// The frame of the help window F1 opens now, closed again so that the next one is placed anew.
QRect helpOpened() {
  vb::qtDialogService().showHelp(vb::HelpTopic{1, QStringLiteral("題"), QStringLiteral("本文")}, false);
  QRect frame;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && qobject_cast<QTextBrowser*>(w)) {
      frame = w->frameGeometry();
      w->close();
    }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return frame;
}

// The keys that show on the lesson's window: every button on it but the demos.
QList<QRect> keysShown(LessonDriver& d) {
  QStringList demos;
  for (const auto& home : d.frame().content().secondDemos) demos << home.control;
  if (const vb::Control* demo = d.frame().demo()) demos << demo->Name();
  const QWidget* window = d.form().window();
  QList<QRect> keys;
  for (vb::Control* c : d.form().controls()) {
    if (!qobject_cast<vb::CommandButton*>(c) || demos.contains(c->Name()) || !c->widget()->isVisibleTo(window)) continue;
    const QRect r = onScreen(c->widget()) & onScreen(window);
    if (!r.isEmpty()) keys << r;
  }
  return keys;
}

} // namespace

TEST(HelpWindow, CoversNoKeyAndNoListInAnyCategoryOfAnyLesson) {
  ASSERT_TRUE(onTheScreenNamed());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  qsizetype keysSeen = 0;
  forEveryLessonAndProperty([&](LessonDriver& d, const std::string& where) {
    const QRect help = helpOpened();
    ASSERT_FALSE(help.isEmpty()) << where << ": no help window";
    EXPECT_TRUE(screen.contains(help)) << where << ": " << text(help);
    const QList<QRect> keys = keysShown(d);
    keysSeen = std::max(keysSeen, keys.size());
    for (const QRect& key : keys) EXPECT_FALSE(help.intersects(key)) << where << ": " << text(help) << " over the key " << text(key);
    for (const char* list : {"Frame1", "Frame2"})
      EXPECT_FALSE(help.intersects(onScreen(d.widget(QLatin1String(list))))) << where << ": " << text(help) << " over " << list;
  });
  EXPECT_GE(keysSeen, 6); // 終了, the keys of the row, and those of the input area where a property shows them
}
