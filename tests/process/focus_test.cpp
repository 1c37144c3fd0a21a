// Where the keyboard is can be seen on the screen, read as the window shows it: a whole Tab cycle of
// every lesson, where each stop on a control in sight changes the control's pixels as the keyboard
// arrives (and the one it leaves changes back), a key showing a dotted rectangle inside it; an
// emptied list showing one around its first line; the PictureBox lesson's picture showing one along
// its inner edge as soon as a click or Tab brings the keyboard and none once it goes; and the same
// rectangle on 終了 of the real TextBox lesson on a real X server, with and without a window manager.
// A request for the keyboard that the user's choice overtook takes nothing.
#include "lessons/registry.h"
#include "platform/commandbutton.h"
#include "platform/control.h"
#include "platform/form.h"
#include "platform/picturebox.h"
#include "tests/support/driver.h"
#include "tests/support/xserver.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// The control a widget belongs to (a list's viewport, a combo's edit line belong to theirs).
vb::Control* controlOf(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* c = qobject_cast<vb::Control*>(w->property("vbControl").value<QObject*>())) return c;
  return nullptr;
}

std::string nameOf(QWidget* w) {
  const vb::Control* c = controlOf(w);
  return (c ? c->objectName() : w->objectName()).toStdString() + " (" + w->metaObject()->className() + ")";
}

// The part of the widget that its window shows, in the window's pixels (empty when its containers
// hold it out of sight).
QRect shownPart(QWidget* w) {
  QWidget* window = w->window();
  QRect shown(w->mapTo(window, QPoint(0, 0)), w->size());
  for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
  return shown & window->rect();
}

bool differs(const QImage& a, const QImage& b, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return true;
  return false;
}

// Whether what changed inside a key (area) between the two pictures is a dotted rectangle within
// its edges: the changed pixels' bounds keep off the key's own edge, and along each side of those
// bounds every other pixel changed (a caption drawn over the line may hide a few dots).
QRect changedBounds(const QImage& a, const QImage& b, const QRect& area) {
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

std::string dottedRectangleIn(const QImage& without, const QImage& with, const QRect& area) {
  const QRect bounds = changedBounds(without, with, area);
  if (bounds.isEmpty()) return "nothing changed";
  if (!area.adjusted(2, 2, -2, -2).contains(bounds) || bounds.width() < 8 || bounds.height() < 6)
    return "the change is not within the key";
  const auto side = [&](QPoint from, QPoint step, int length) -> bool {
    int changed = 0;
    bool last = false;
    for (int i = 0; i < length; ++i) {
      const QPoint p = from + step * i;
      const bool now = without.pixel(p) != with.pixel(p);
      if (now && last) return false; // a solid line, not dots
      changed += now;
      last = now;
    }
    return changed * 3 >= length; // about every other pixel
  };
  if (!side(bounds.topLeft(), {1, 0}, bounds.width()) || !side(bounds.bottomLeft(), {1, 0}, bounds.width()) ||
      !side(bounds.topLeft(), {0, 1}, bounds.height()) || !side(bounds.topRight(), {0, 1}, bounds.height()))
    return "the change is not a dotted rectangle";
  return {};
}

// Whether the pixels along the edge of area are the same in both pictures.
bool sameEdge(const QImage& a, const QImage& b, const QRect& area) {
  for (const QRect& r : QRegion(area) - area.adjusted(1, 1, -1, -1))
    if (differs(a, b, r)) return false;
  return true;
}

// What the window shows on its screen once the pending repaints are done (offscreen, its backing
// store's picture): the toolkit's grab paints the whole window afresh, so it would show what a
// repaint that was left out should have shown. A few rounds of events: a list lays out its rows on
// a timer of no delay and only then asks for its repaint.
QImage onScreen(QWidget* window) {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  return window->screen()->grabWindow(window->winId()).toImage();
}

// A liveness bound, far from the work (a program's start on a loaded machine).
bool waitUntil(const std::function<bool()>& done) {
  for (QDeadlineTimer deadline(60000); !deadline.hasExpired(); QThread::msleep(100))
    if (done()) return true;
  return done();
}

} // namespace

class TabCycle : public ::testing::TestWithParam<QString> {};

TEST_P(TabCycle, EveryStopInSightShowsTheKeyboard) {
  LessonDriver d(GetParam());
  QWidget* window = d.form().window();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  // The cycle starts where the program puts the keyboard, or at the window's first stop.
  if (!QApplication::focusWidget()) QTest::keyClick(window, Qt::Key_Tab);
  QWidget* first = QApplication::focusWidget();
  ASSERT_NE(first, nullptr) << "nothing takes the keyboard";
  int stops = 0, outOfSight = 0;
  for (QWidget* at = first;;) {
    const QImage before = onScreen(window);
    QTest::keyClick(at, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr) << "Tab left nothing with the keyboard";
    ASSERT_NE(next, at) << "Tab stayed on " << nameOf(at);
    ++stops;
    ASSERT_LT(stops, 300) << "the cycle does not come round";
    const QImage after = onScreen(window);
    const QRect shown = shownPart(next), left = shownPart(at);
    if (!left.isEmpty() && !left.intersects(shown)) {
      EXPECT_TRUE(differs(before, after, left)) << "stop " << stops << ": " << nameOf(at) << " still shows the keyboard";
    }
    if (shown.isEmpty()) {
      ++outOfSight;
    } else {
      EXPECT_TRUE(differs(before, after, shown)) << "stop " << stops << ": nothing shows the keyboard on " << nameOf(next);
      if (qobject_cast<vb::CommandButton*>(controlOf(next))) {
        EXPECT_EQ(dottedRectangleIn(before, after, shown), "") << "stop " << stops << ": key " << nameOf(next);
      }
    }
    if (next == first) break;
    at = next;
  }
  std::printf("%s: %d stops, %d out of sight\n", qPrintable(GetParam()), stops, outOfSight);
}

// A list with no entry chosen (emptied, or filled with none chosen) by its lesson's own step, then
// clicked where no entry is: the keyboard shows as a dotted rectangle around the list's first line.
struct UnchosenList {
  const char* program;
  const char* list;
  const char* state; // the test's name: what the step leaves
  std::function<void(LessonDriver&)> step;
};

void PrintTo(const UnchosenList& e, std::ostream* out) { *out << e.program << ' ' << e.list; }

class ListsWithNoEntryChosen : public ::testing::TestWithParam<UnchosenList> {};

TEST_P(ListsWithNoEntryChosen, ShowTheKeyboardAroundTheFirstLine) {
  LessonDriver d(QString::fromLatin1(GetParam().program));
  QWidget* window = d.form().window();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  GetParam().step(d);
  const QString name = QString::fromLatin1(GetParam().list);
  auto* list = qobject_cast<QAbstractItemView*>(d.widget(name));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(d.prop(name, "ListIndex").toInt(), -1) << "the lesson's step leaves an entry chosen";
  const QRect shown = shownPart(list);
  ASSERT_FALSE(shown.isEmpty()) << "the list is out of sight";
  // Where no entry is: the middle of the part below the last one.
  QRect blank = list->viewport()->rect();
  if (const int count = list->model()->rowCount(); count > 0)
    blank.setTop(list->visualRect(list->model()->index(count - 1, 0)).bottom() + 1);
  ASSERT_GT(blank.height(), 4) << "the entries fill the list";
  const QImage before = onScreen(window);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, blank.center());
  ASSERT_EQ(QApplication::focusWidget(), list);
  ASSERT_EQ(d.prop(name, "ListIndex").toInt(), -1) << "the click chose an entry";
  const QImage after = onScreen(window);
  EXPECT_EQ(dottedRectangleIn(before, after, shown), "");
  const QRect bounds = changedBounds(before, after, shown);
  EXPECT_LE(bounds.top() - shown.top(), 4) << "not at the first line";
  EXPECT_LE(bounds.height(), 2 * list->fontMetrics().height()) << "more than the first line";
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, ListsWithNoEntryChosen,
    ::testing::Values(UnchosenList{"wistrelle", "File10", "empty",
                                   [](LessonDriver& d) {
                                     d.choose(1, 9); // Pattern, one that no file matches
                                     d.type("Text1", "*.none");
                                     d.click("Command102");
                                   }},
                      UnchosenList{"quorvane", "List1", "empty", [](LessonDriver& d) { d.choose(8, 1); }}, // ObjectVerbs
                      UnchosenList{"wistrelle", "File10", "none_chosen",
                                   [](LessonDriver& d) {
                                     d.choose(1, 9); // Pattern, one that a few files match
                                     d.type("Text1", "*.SYS");
                                     d.click("Command102");
                                   }}),
    [](const auto& info) {
      return std::string(info.param.program) + "_" + info.param.state;
    });

// The PictureBox lesson's picture given the keyboard by a click in its middle or by Tab, and let go
// by Tab: the dotted rectangle along its inner edge is on the screen at once and gone at once, with
// the picture as the lesson opens and with the AutoRedraw row's picture at either value.
struct PictureKeyboard {
  const char* name;       // the test's name
  const char* autoRedraw; // the AutoRedraw row's choice, or none: the picture as the lesson opens
  bool byTab;
};

void PrintTo(const PictureKeyboard& e, std::ostream* out) { *out << e.name; }

class PictureTakesTheKeyboard : public ::testing::TestWithParam<PictureKeyboard> {};

TEST_P(PictureTakesTheKeyboard, TheDottedRectangleShowsAndGoesAtOnce) {
  const PictureKeyboard& c = GetParam();
  LessonDriver d(QStringLiteral("belvastro"));
  QString name = QStringLiteral("Picture10");
  if (c.autoRedraw) {
    d.choose(7, 1); // 動作, AutoRedraw: the drawing examples' picture
    d.selectEntry(QStringLiteral("Combo1"), QString::fromLatin1(c.autoRedraw));
    d.click(QStringLiteral("Command102"));
    name = QStringLiteral("Picture20");
  }
  auto* box = d.form().find<vb::PictureBox>(name);
  ASSERT_NE(box, nullptr);
  if (c.autoRedraw) {
    ASSERT_EQ(box->AutoRedraw(), c.autoRedraw == std::string("True"));
  }
  QWidget* window = d.form().window();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  QWidget* frame = box->widget();
  const QRect shown = shownPart(frame), inner(box->area()->mapTo(window, QPoint(0, 0)), box->area()->size());
  ASSERT_FALSE(shown.isEmpty()) << "the picture is out of sight";
  QImage before = onScreen(window);
  if (c.byTab) {
    for (int tabs = 0; QApplication::focusWidget() != frame; ++tabs) {
      ASSERT_LT(tabs, 300) << "Tab does not come to the picture";
      before = onScreen(window);
      QWidget* at = QApplication::focusWidget();
      QTest::keyClick(at ? at : window, Qt::Key_Tab);
    }
  } else {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inner.center());
    ASSERT_EQ(QApplication::focusWidget(), frame) << "the click did not give the picture the keyboard";
  }
  const QImage with = onScreen(window);
  EXPECT_EQ(dottedRectangleIn(before, with, shown), "");
  EXPECT_EQ(changedBounds(before, with, shown), inner) << "not along the picture's inner edge";
  QTest::keyClick(frame, Qt::Key_Tab);
  ASSERT_NE(QApplication::focusWidget(), frame);
  EXPECT_TRUE(sameEdge(before, onScreen(window), inner)) << "the rectangle stays after the keyboard went";
}

INSTANTIATE_TEST_SUITE_P(
    Lesson, PictureTakesTheKeyboard,
    ::testing::Values(PictureKeyboard{"AsOpened_Click", nullptr, false}, PictureKeyboard{"AsOpened_Tab", nullptr, true},
                      PictureKeyboard{"AutoRedrawFalse_Click", "False", false},
                      PictureKeyboard{"AutoRedrawFalse_Tab", "False", true},
                      PictureKeyboard{"AutoRedrawTrue_Click", "True", false},
                      PictureKeyboard{"AutoRedrawTrue_Tab", "True", true}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Lessons, TabCycle, ::testing::ValuesIn(lessons::builtPrograms()),
                         [](const auto& info) { return info.param.toStdString(); });

namespace {

int number(const QString& output, const QString& label) {
  const QRegularExpressionMatch m = QRegularExpression(label + QStringLiteral(":\\s*(-?\\d+)")).match(output);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class RealFocus : public ::testing::TestWithParam<bool> {};

TEST_P(RealFocus, TheEndKeyShowsADottedRectangleWhenTabReachesIt) {
  const bool windowManager = GetParam();
  for (const char* tool : {"xdotool", "xwininfo"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << "no " << tool;
  // From the lesson itself: where 終了 and the box the learner clicks first are, and how many Tabs
  // lead from that box to 終了.
  QRectF endKey, start;
  QSizeF units;
  int tabs = 0;
  {
    LessonDriver d(QStringLiteral("zenthric"));
    units = QSizeF(d.form().ScaleWidth(), d.form().ScaleHeight());
    QWidget* end = nullptr;
    for (vb::Control* c : d.form().controls())
      if (auto* key = qobject_cast<vb::CommandButton*>(c); key && key->Caption() == QStringLiteral("終了")) {
        endKey = QRectF(c->Left(), c->Top(), c->Width(), c->Height());
        end = c->widget();
      }
    ASSERT_NE(end, nullptr);
    const QString box = QStringLiteral("Text200");
    auto* text = static_cast<vb::Control*>(d.control(box));
    start = QRectF(text->Left(), text->Top(), text->Width(), text->Height());
    d.click(box);
    ASSERT_EQ(QApplication::focusWidget(), d.widget(box));
    while (QApplication::focusWidget() != end) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      ASSERT_LT(++tabs, 300);
    }
  }

  VirtualDisplay x(QSize(1280, 1024), windowManager);
  if (!x.skipReason.isEmpty()) GTEST_SKIP() << x.skipReason.toStdString();
  QTemporaryDir drive, runtime(QDir::tempPath() + QStringLiteral("/focus-test-XXXXXX"));
  QProcessEnvironment env = x.environment();
  env.insert(QStringLiteral("TESSALIN_DRIVE_C"), drive.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  QProcess lesson;
  lesson.setProcessEnvironment(env);
  lesson.start(QStringLiteral(TESSALIN_BIN_DIR "/zenthric"), {});
  ASSERT_TRUE(lesson.waitForStarted());
  const auto xdotool = [&](const QStringList& arguments) { return x.run(QStringLiteral("xdotool"), arguments).trimmed(); };
  QString window;
  ASSERT_TRUE(waitUntil([&] {
    window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("^TextBoxTessalin$")})
                 .section(QLatin1Char('\n'), 0, 0);
    return !window.isEmpty();
  }));
  QRect inner;
  ASSERT_TRUE(waitUntil([&] {
    const QString info = x.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    inner = QRect(number(info, QStringLiteral("Absolute upper-left X")), number(info, QStringLiteral("Absolute upper-left Y")),
                  number(info, QStringLiteral("Width")), number(info, QStringLiteral("Height")));
    return inner.width() > 1 && inner.height() > 1 && (inner.x() > 0 || !windowManager);
  }));
  const auto onScreen = [&](const QRectF& r) {
    const double sx = inner.width() / units.width(), sy = inner.height() / units.height();
    return QRectF(inner.x() + r.x() * sx, inner.y() + r.y() * sy, r.width() * sx, r.height() * sy).toAlignedRect();
  };
  const QRect end = onScreen(endKey);
  // The click gives the lesson the keyboard; the Tabs follow once it has it.
  const QPoint at = onScreen(start).center();
  xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
           QStringLiteral("1")});
  ASSERT_TRUE(waitUntil([&] { return xdotool({QStringLiteral("getwindowfocus")}) == window; }))
      << "the click did not give the lesson the keyboard";
  QImage without;
  ASSERT_TRUE(waitUntil([&] { return !(without = x.screenArea(end)).isNull(); })) << "no picture of the screen";
  QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")};
  for (int i = 0; i < tabs; ++i) keys << QStringLiteral("Tab");
  xdotool(keys);
  std::string found;
  EXPECT_TRUE(waitUntil([&] {
    found = dottedRectangleIn(without, x.screenArea(end), QRect(QPoint(0, 0), end.size()));
    return found.empty();
  })) << "終了 after " << tabs << " Tabs: " << found;
  lesson.terminate();
  if (!lesson.waitForFinished(30000)) lesson.kill();
}

INSTANTIATE_TEST_SUITE_P(Screens, RealFocus, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "WithOpenbox" : "WithoutWindowManager"); });

// A request for the keyboard takes it, unless the user gave it to another window after the request
// was made: a busy program that comes to the answer late, and has heard of later times meanwhile,
// does not take the keyboard back from the user's choice.
TEST(KeyboardRequest, OvertakenByTheUsersChoiceCountsForNothing) {
  for (const char* tool : {"xdotool", "xprop"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << "no " << tool;
  VirtualDisplay x(QSize(800, 600), false);
  if (!x.skipReason.isEmpty()) GTEST_SKIP() << x.skipReason.toStdString();
  QProcess asking, other;
  const auto lineFrom = [](QProcess& probe) {
    for (QDeadlineTimer deadline(60000); !probe.canReadLine() && !deadline.hasExpired();) probe.waitForReadyRead(100);
    return QString::fromLatin1(probe.readLine()).trimmed();
  };
  const auto send = [](QProcess& probe, const char* line) {
    probe.write(line);
    probe.waitForBytesWritten();
  };
  const auto start = [&](QProcess& probe) {
    probe.setProcessEnvironment(x.environment());
    probe.start(QStringLiteral(TESSALIN_KEYBOARD_PROBE), {});
    return lineFrom(probe);
  };
  const QString askingId = start(asking), otherId = start(other);
  ASSERT_FALSE(askingId.isEmpty());
  ASSERT_FALSE(otherId.isEmpty());
  const auto keyboardWindow = [&] { return QString::number(x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong()); };
  const auto ask = [&] {
    send(asking, "ask\n");
    ASSERT_EQ(lineFrom(asking), QStringLiteral("asked"));
  };

  ask();
  send(asking, "go\n");
  ASSERT_TRUE(waitUntil([&] { return keyboardWindow() == askingId; })) << "the request did not take the keyboard";

  ask();
  QThread::msleep(50); // the user's choice comes later than the request by the server's clock
  x.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), otherId});
  ASSERT_EQ(keyboardWindow(), otherId);
  // The asking program hears of a later time than the user's choice before it comes to the answer.
  x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), askingId, QStringLiteral("-f"), QStringLiteral("_LATER"),
                                  QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("_LATER"), QStringLiteral("now")});
  send(asking, "go\n");
  for (QDeadlineTimer settled(1500); !settled.hasExpired(); QThread::msleep(100))
    ASSERT_EQ(keyboardWindow(), otherId) << "an overtaken request took the keyboard";
  for (QProcess* probe : {&asking, &other}) {
    probe->closeWriteChannel();
    if (!probe->waitForFinished(30000)) probe->kill();
  }
}
