// The help window and the spreadsheet on a real X server, with and without a window manager, at the
// sizes of common screens: each opens whole on the screen, its frame included, over none of the
// lesson's keys and none of the other (the help window alone over none of its lists either); Esc
// closes the help window and Ctrl+W the spreadsheet, and when one of them or a box closes the
// keyboard goes back to the window that had it before, wherever the pointer is. In the TextBox
// lesson on every screen, and in the PictureBox lesson, which has one key more, on the small one.
// The spreadsheet started from a property that shows the picture key is placed for what shows once
// its key has acted.
#include "frame/content.h"
#include "platform/commandbutton.h"
#include "platform/form.h"
#include "platform/frame.h"
#include "platform/placement.h"
#include "tests/support/driver.h"
#include "tests/support/xserver.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

struct Screen {
  QSize size;
  bool windowManager;
  const char* program = "zenthric";
};
void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.program << " on " << s.size.width() << "x" << s.size.height()
      << (s.windowManager ? " with openbox" : " without a window manager");
}

std::string text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// A liveness bound, far from the work (a program's start on a loaded machine).
bool waitUntil(const std::function<bool()>& done, int bound = 60000) {
  for (QDeadlineTimer deadline(bound); !deadline.hasExpired(); QThread::msleep(100))
    if (done()) return true;
  return done();
}

// The shown window whose title matches, if there is one.
QString shownWindow(const VirtualDisplay& x, const QString& title) {
  return x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), title})
      .section(QLatin1Char('\n'), 0, 0)
      .trimmed();
}

int number(const QString& output, const QString& label) {
  const QRegularExpressionMatch m = QRegularExpression(label + QStringLiteral(":\\s*(-?\\d+)")).match(output);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The window's inner area on the screen.
QRect innerOf(const VirtualDisplay& x, const QString& window) {
  const QString info = x.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
  return QRect(number(info, QStringLiteral("Absolute upper-left X")), number(info, QStringLiteral("Absolute upper-left Y")),
               number(info, QStringLiteral("Width")), number(info, QStringLiteral("Height")));
}

// The frame the window manager put around it (none without one).
std::optional<QMargins> frameExtents(const VirtualDisplay& x, const QString& window) {
  const QString property = x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(property);
  if (!m.hasMatch()) return std::nullopt;
  return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

// The window that has the keyboard.
QString keyboardWindow(const VirtualDisplay& x) {
  return x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed();
}
bool hasKeyboard(const VirtualDisplay& x, const QString& window) { return keyboardWindow(x) == window; }

// The window's frame on the screen, once it is shown with the frame the window manager gives it.
QRect shownFrame(const VirtualDisplay& x, const QString& title, bool windowManager, QString* id = nullptr) {
  QString window;
  std::optional<QMargins> frame;
  EXPECT_TRUE(waitUntil([&] {
    window = shownWindow(x, title);
    frame = window.isEmpty() ? std::nullopt : frameExtents(x, window);
    return !window.isEmpty() && (frame || !windowManager);
  })) << "no window " << title.toStdString();
  if (id) *id = window;
  return window.isEmpty() ? QRect() : innerOf(x, window).marginsAdded(frame.value_or(QMargins()));
}

// The program's shown windows other than its main window.
QStringList boxesOf(const VirtualDisplay& x, const QProcess& program, const QString& mainWindow) {
  QStringList boxes;
  const QStringList shown = x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                              QStringLiteral("--pid"), QString::number(program.processId())})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& window : shown)
    if (window.trimmed() != mainWindow && !innerOf(x, window.trimmed()).isEmpty()) boxes << window.trimmed();
  return boxes;
}

// Answers the program's boxes (its windows other than the main and the help window) with Enter, the
// one on top first: each must have the keyboard in its turn, the one beneath taking it back when the
// one over it closes.
void answerEachBox(const VirtualDisplay& x, const QProcess& program, const QString& mainWindow, const QString& helpWindow) {
  const auto boxes = [&] {
    QStringList b = boxesOf(x, program, mainWindow);
    b.removeAll(helpWindow);
    return b;
  };
  for (int answered = 0; !boxes().isEmpty(); ++answered) {
    ASSERT_LT(answered, 3) << "the boxes do not close";
    QString top;
    ASSERT_TRUE(waitUntil([&] {
      top = keyboardWindow(x);
      return boxes().contains(top);
    })) << (answered == 0 ? "no box has the keyboard" : "the box beneath did not take the keyboard back");
    x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] { return !boxes().contains(top); })) << "Enter left the box open";
  }
}

bool toolsMissing() {
  for (const char* tool : {"xdotool", "xwininfo", "xprop"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return true;
  return false;
}

// The lesson started on the display, with a drive and a DDE folder of its own (so that no other
// test's spreadsheet answers; named without the space that the lesson's name puts in a temporary
// folder's, as the sanitizer's options are split at spaces), once its window shows.
struct LessonShown {
  LessonShown(const VirtualDisplay& x, const Screen& screen, const QString& title)
      : runtime(QDir::tempPath() + QStringLiteral("/windows-test-XXXXXX")) {
    QProcessEnvironment env = x.environment();
    env.insert(QStringLiteral("TESSALIN_DRIVE_C"), drive.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    lesson.setProcessEnvironment(env);
    lesson.start(QStringLiteral(TESSALIN_BIN_DIR "/") + QString::fromLatin1(screen.program), {});
    EXPECT_TRUE(lesson.waitForStarted());
    shownFrame(x, title, screen.windowManager, &id);
    inner = id.isEmpty() ? QRect() : innerOf(x, id);
  }
  QTemporaryDir drive, runtime;
  QProcess lesson;
  QString id;   // its window's
  QRect inner;  // its window's inner area on the screen
};

} // namespace

class LessonWindows : public ::testing::TestWithParam<Screen> {};

TEST_P(LessonWindows, HelpAndSheetOpenOffTheKeysAndEachOtherAndGiveTheKeyboardBackWhenTheyClose) {
  const Screen screen = GetParam();
  if (toolsMissing()) GTEST_SKIP() << "no xdotool, xwininfo or xprop";
  // Where the lesson's keys and lists are, in its units, from the lesson itself.
  QList<QRectF> keys, lists;
  QRectF excelKey, helped; // helped: a control with a help topic
  QSizeF units;
  QString title; // the lesson window's
  {
    LessonDriver d(QString::fromLatin1(screen.program));
    units = QSizeF(d.form().ScaleWidth(), d.form().ScaleHeight());
    title = QLatin1Char('^') + QRegularExpression::escape(d.form().Caption()) + QLatin1Char('$');
    for (vb::Control* c : d.form().controls()) {
      const QRectF r(c->Left(), c->Top(), c->Width(), c->Height());
      if (!c->Visible() || c->Container() != &d.form() || !QRectF(QPointF(), units).intersects(r)) continue;
      if (auto* key = qobject_cast<vb::CommandButton*>(c)) {
        keys << r;
        if (key->Caption() == QStringLiteral("Excelの起動")) excelKey = r;
      }
      if (qobject_cast<vb::Frame*>(c)) lists << r;
      if (c->HelpContextID() != 0) helped = r;
    }
  }
  ASSERT_GE(keys.size(), 3); // 終了, セット, Excelの起動, リセット
  ASSERT_EQ(lists.size(), 2);
  ASSERT_FALSE(excelKey.isEmpty());
  ASSERT_FALSE(helped.isEmpty());

  VirtualDisplay x(screen.size, screen.windowManager);
  if (!x.skipReason.isEmpty()) GTEST_SKIP() << x.skipReason.toStdString();
  LessonShown shown(x, screen, title);
  QProcess& lesson = shown.lesson;
  const QString& lessonId = shown.id;
  const QRect& inner = shown.inner;
  ASSERT_FALSE(lessonId.isEmpty());
  const auto onScreen = [&](const QRectF& r) {
    const double sx = inner.width() / units.width(), sy = inner.height() / units.height();
    return QRectF(inner.x() + r.x() * sx, inner.y() + r.y() * sy, r.width() * sx, r.height() * sy).toAlignedRect();
  };
  const QRect whole(QPoint(0, 0), screen.size);
  auto expectClear = [&](const char* what, const QRect& window, const QList<QRectF>& parts) {
    EXPECT_TRUE(whole.contains(window)) << what << " " << text(window);
    for (const QRectF& part : parts)
      EXPECT_FALSE(window.intersects(onScreen(part))) << what << " " << text(window) << " over " << text(onScreen(part));
  };

  const auto clickAt = [&](const QPoint& at) {
    x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                      QStringLiteral("click"), QStringLiteral("1")});
  };
  const auto click = [&](const QRectF& r) { clickAt(onScreen(r).center()); };
  // A window that the lesson's may hide once a click raised it is clicked in the front, as a user
  // brings it there first.
  const auto clickWindow = [&](const QString& id, const QRect& frame) {
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), id});
    clickAt(frame.center());
  };
  const auto key = [&](const char* keys) {
    x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
  };
  // Keys reach the window that has the keyboard wherever the pointer is: it is moved to a corner of
  // the screen off the program's windows, where there is one.
  const auto pointerAway = [&](const QList<QRect>& windows) {
    const QRect lessonFrame = shownFrame(x, title, screen.windowManager);
    for (const QPoint& corner : {whole.topLeft(), whole.topRight(), whole.bottomLeft(), whole.bottomRight()}) {
      bool off = !lessonFrame.contains(corner);
      for (const QRect& w : windows) off = off && !w.contains(corner);
      if (!off) continue;
      x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(corner.x()), QString::number(corner.y())});
      return;
    }
  };
  const auto helpClosed = [&] { return shownWindow(x, QStringLiteral("Windows\\.hlp$")).isEmpty(); };

  // F1 on a control with a topic opens the help window; Esc, pressed at once, closes it, and the
  // keyboard goes back to the lesson.
  // F1 is pressed once the click has given the lesson the keyboard, as a hand pressing it after
  // the click would (a key sent with the click could reach the server before the lesson asks).
  click(helped);
  ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, lessonId); })) << "the click did not give the lesson the keyboard";
  key("F1");
  QString helpId;
  QRect help = shownFrame(x, QStringLiteral("Windows\\.hlp$"), screen.windowManager, &helpId);
  expectClear("help", help, keys + lists);
  ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, helpId); })) << "the help window did not take the keyboard";
  key("Escape");
  ASSERT_TRUE(waitUntil(helpClosed)) << "Esc left the help window open";
  ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, lessonId); })) << "closing help did not give the lesson the keyboard back";

  // With the pointer away, F1 still reaches the lesson: help opens again. Then the Excel key
  // starts the spreadsheet, over no key and beside the help window.
  pointerAway({});
  key("F1");
  help = shownFrame(x, QStringLiteral("Windows\\.hlp$"), screen.windowManager, &helpId);
  ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, helpId); })) << "F1 with the pointer away did not open help";
  click(excelKey);
  QString sheetId;
  QRect sheet = shownFrame(x, QStringLiteral("^Tessalin Sheet$"), screen.windowManager, &sheetId);
  const pid_t sheetPid = x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), sheetId}).trimmed().toInt();
  expectClear("sheet", sheet, keys);
  EXPECT_FALSE(sheet.intersects(help)) << "sheet " << text(sheet) << " over help " << text(help);
  ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, sheetId); })) << "the sheet did not take the keyboard";

  // Help, brought forward with the keyboard by F1 on the lesson (the Excel key has no topic: the
  // control with one is clicked first, the lesson brought to the front) and closed by Esc, gives it
  // back to the lesson; opened again with the sheet open, it is placed beside the sheet.
  // The lesson may still be making its links with the spreadsheet that has just opened, and drops
  // clicks and keys while it waits for it (the click still gives it the keyboard): a click that
  // chose no control is made again, as a user does when nothing happens.
  bool helpForward = false;
  for (int tries = 0; tries < 5 && !helpForward; ++tries) {
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), lessonId});
    click(helped);
    ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, lessonId); })) << "the click did not give the lesson the keyboard";
    key("F1");
    helpForward = waitUntil([&] { return hasKeyboard(x, helpId); }, 5000);
  }
  ASSERT_TRUE(helpForward) << "F1 did not give help the keyboard";
  // The sheet is where it was placed again once the Excel key had acted (the key may change what
  // the lesson shows).
  sheet = shownFrame(x, QStringLiteral("^Tessalin Sheet$"), screen.windowManager);
  pointerAway({sheet});
  key("Escape");
  ASSERT_TRUE(waitUntil(helpClosed)) << "Esc left the help window open";
  ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, lessonId); })) << "closing help did not give the lesson the keyboard back";
  // The sheet takes the keyboard and the lesson is clicked a moment later, before the lesson has
  // heard that it lost it: the click gives it back all the same.
  const QPoint helpedAt = onScreen(helped).center();
  x.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), sheetId, QStringLiteral("mousemove"),
                                    QString::number(helpedAt.x()), QString::number(helpedAt.y()),
                                    QStringLiteral("click"), QStringLiteral("1")});
  ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, lessonId); })) << "a click just after the sheet took the keyboard did not give it back";
  key("F1");
  help = shownFrame(x, QStringLiteral("Windows\\.hlp$"), screen.windowManager, &helpId);
  expectClear("help beside the sheet", help, keys);
  EXPECT_FALSE(help.intersects(sheet)) << "help " << text(help) << " over sheet " << text(sheet);
  ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, helpId); })) << "the help window did not take the keyboard";

  // The sheet, given the keyboard by a click, closes on Ctrl+W and ends; the lesson says that the
  // spreadsheet has gone: in one box, or two if the sheet went while the lesson was still making its
  // links (the failed step's box, and over it the one of the link made).
  clickWindow(sheetId, sheet);
  ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, sheetId); })) << "the click did not give the sheet the keyboard";
  pointerAway({help});
  key("ctrl+w");
  ASSERT_TRUE(waitUntil([&] { return sheetPid > 0 && ::kill(sheetPid, 0) != 0; })) << "Ctrl+W left the sheet running";
  if (sheetPid > 0) ::kill(sheetPid, SIGKILL);
  ASSERT_TRUE(waitUntil([&] {
    QStringList boxes = boxesOf(x, lesson, lessonId);
    boxes.removeAll(helpId);
    return !boxes.isEmpty();
  })) << "the lesson did not say that the spreadsheet has gone";
  answerEachBox(x, lesson, lessonId, helpId);
  // The keyboard is back on help, which had it before the sheet; Esc closes it, and the lesson has
  // the keyboard again.
  ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, helpId); })) << "the keyboard did not go back to help";
  key("Escape");
  ASSERT_TRUE(waitUntil(helpClosed)) << "Esc left the help window open";
  ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, lessonId); })) << "closing help did not give the lesson the keyboard back";

  // 終了 is in sight and takes the click: the lesson ends.
  QRectF endKey;
  for (const QRectF& key : keys)
    if (key.left() < units.width() / 10) endKey = key;
  click(endKey);
  EXPECT_TRUE(lesson.waitForFinished(60000)) << "終了 did not end the lesson";
  EXPECT_EQ(lesson.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(lesson.exitCode(), 0) << lesson.readAllStandardError().toStdString();
  if (lesson.state() != QProcess::NotRunning) lesson.kill();
  lesson.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Screens, LessonWindows,
                         ::testing::Values(Screen{{1280, 1024}, false}, Screen{{1280, 1024}, true},
                                           Screen{{1024, 768}, false}, Screen{{1024, 768}, true},
                                           Screen{{1920, 1080}, false}, Screen{{1024, 768}, false, "belvastro"},
                                           Screen{{1024, 768}, true, "belvastro"}));

// The spreadsheet started by its key from a property that shows the picture key: the key goes on to
// open the DDE category, which hides that key and shows the DDE key. The sheet is placed for what
// shows once the key's action is done: over none of the keys in sight then, on the screens with
// room for that, and over no more of the two lists than the place the rule gives for them.
class SheetStarted : public ::testing::TestWithParam<Screen> {};

namespace {
// Where a control shows, on the lesson's window at any size: the controls on the window stretch
// with it (its units span its inner area), what one of them holds keeps its pixels inside it.
struct Spot {
  QRectF holder; // the control on the window that holds it, in the window's units
  QRect within;  // the control in its holder's pixels; null for the holder itself
};

Spot spotOf(vb::Form& form, const QWidget* w) {
  const QWidget* window = form.window();
  const QWidget* holder = w;
  while (holder->parentWidget() && holder->parentWidget() != window) holder = holder->parentWidget();
  Spot spot;
  for (const vb::Control* c : form.controls())
    if (c->widget() == holder) spot.holder = QRectF(c->Left(), c->Top(), c->Width(), c->Height());
  if (holder != w) spot.within = QRect(w->mapTo(holder, QPoint(0, 0)), w->size());
  return spot;
}
} // namespace

TEST_P(SheetStarted, FromAPropertyThatShowsThePictureKeyCoversNoKeyInSightOnceItsKeyHasActed) {
  const Screen screen = GetParam();
  if (toolsMissing()) GTEST_SKIP() << "no xdotool, xwininfo or xprop";
  constexpr int Appearance = 8, Picture = 9; // the category and the property whose value is a picture
  // The lesson run here: where its options and keys are, and the keys and lists in sight once the
  // Excel key has acted (it starts a spreadsheet of this test's own).
  QList<Spot> clicks, keysAfter, listsAfter;
  QSizeF units;
  QString title;
  {
    LessonDriver d(QString::fromLatin1(screen.program));
    title = QLatin1Char('^') + QRegularExpression::escape(d.form().Caption()) + QLatin1Char('$');
    units = QSizeF(d.form().ScaleWidth(), d.form().ScaleHeight());
    const QWidget* window = d.form().window();
    // Clicked where it shows when it is clicked.
    const auto click = [&](const QString& name) {
      clicks << spotOf(d.form(), d.widget(name));
      d.click(name);
    };
    const auto shows = [&](lesson::Key key) {
      const QWidget* w = d.frame().key(key)->widget();
      return w->isVisibleTo(window) && window->rect().intersects(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    };
    click(lesson::categoryOptionName(Appearance));
    click(lesson::propertyOptionName(Picture));
    ASSERT_TRUE(shows(lesson::Key::Picture)) << "no picture key shows";
    ASSERT_FALSE(shows(lesson::Key::Dde));
    click(lesson::keyName(lesson::Key::Excel));
    ASSERT_FALSE(shows(lesson::Key::Picture)) << "the picture key still shows after the Excel key";
    ASSERT_TRUE(shows(lesson::Key::Dde)) << "the Excel key showed no DDE key";
    const QList<QRect> keysShown = d.keysShown();
    for (const vb::Control* c : d.form().controls())
      if (const QWidget* w = c->widget(); w && keysShown.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())))
        keysAfter << spotOf(d.form(), w);
    for (const char* list : {"Frame1", "Frame2"}) listsAfter << spotOf(d.form(), d.widget(QLatin1String(list)));
  }
  ASSERT_GE(keysAfter.size(), 5);

  VirtualDisplay x(screen.size, screen.windowManager);
  if (!x.skipReason.isEmpty()) GTEST_SKIP() << x.skipReason.toStdString();
  LessonShown shown(x, screen, title);
  ASSERT_FALSE(shown.id.isEmpty());
  const QRect& inner = shown.inner;
  const auto onScreen = [&](const Spot& spot) {
    const double sx = inner.width() / units.width(), sy = inner.height() / units.height();
    const QRect holder = QRectF(inner.x() + spot.holder.x() * sx, inner.y() + spot.holder.y() * sy,
                                spot.holder.width() * sx, spot.holder.height() * sy)
                             .toAlignedRect();
    return spot.within.isNull() ? holder : spot.within.translated(holder.topLeft());
  };
  // Each click as a hand makes them, once the lesson has taken the one before (the first gives it
  // the keyboard). The last, the Excel key, starts the sheet, which takes the keyboard: what shows
  // of it is waited for below.
  for (qsizetype i = 0; i < clicks.size(); ++i) {
    const QPoint at = onScreen(clicks[i]).center();
    x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                      QStringLiteral("click"), QStringLiteral("1")});
    if (i + 1 < clicks.size()) {
      ASSERT_TRUE(waitUntil([&] { return hasKeyboard(x, shown.id); })) << "click " << i << " did not give the lesson the keyboard";
    }
  }
  const auto over = [&](const QRect& sheet, const QList<Spot>& parts) {
    QStringList covered;
    for (const Spot& part : parts)
      if (sheet.intersects(onScreen(part))) covered << QString::fromStdString(text(onScreen(part)));
    return covered;
  };
  // Where the rule puts a window of the sheet's size for what shows then, beside the lesson's frame.
  const QRect lessonFrame = shownFrame(x, title, screen.windowManager);
  vb::Beside after{lessonFrame, QMargins(inner.left() - lessonFrame.left(), inner.top() - lessonFrame.top(),
                                         lessonFrame.right() - inner.right(), lessonFrame.bottom() - inner.bottom())};
  for (const Spot& key : std::as_const(keysAfter)) after.keys << onScreen(key);
  for (const Spot& list : std::as_const(listsAfter)) after.inSight << onScreen(list);
  const auto listsAtBest = [&](const QRect& sheet) {
    return over(QRect(vb::placeBeside(after, sheet.size(), QRect(QPoint(0, 0), screen.size)), sheet.size()), listsAfter).size();
  };
  // Placed again once the key has made its links: looked at until it is so, or the bound.
  QRect sheet;
  waitUntil([&] {
    sheet = shownFrame(x, QStringLiteral("^Tessalin Sheet$"), screen.windowManager);
    return over(sheet, keysAfter).isEmpty() && over(sheet, listsAfter).size() <= listsAtBest(sheet);
  });
  EXPECT_TRUE(QRect(QPoint(0, 0), screen.size).contains(sheet)) << text(sheet);
  EXPECT_TRUE(over(sheet, keysAfter).isEmpty())
      << "sheet " << text(sheet) << " over the keys " << over(sheet, keysAfter).join(QLatin1Char(' ')).toStdString();
  EXPECT_LE(over(sheet, listsAfter).size(), listsAtBest(sheet))
      << "sheet " << text(sheet) << " over the lists " << over(sheet, listsAfter).join(QLatin1Char(' ')).toStdString();
  shown.lesson.kill();
  shown.lesson.waitForFinished();
  const QString sheetId = shownWindow(x, QStringLiteral("^Tessalin Sheet$"));
  if (const pid_t pid = x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), sheetId}).trimmed().toInt(); pid > 0)
    ::kill(pid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Screens, SheetStarted,
                         ::testing::Values(Screen{{1280, 800}, true, "belvastro"}, Screen{{1280, 1024}, true, "belvastro"},
                                           Screen{{1280, 800}, false, "belvastro"}));
