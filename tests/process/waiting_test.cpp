// A window waiting for its picture on a real X server: while the decoder works, what another
// window uncovered is drawn again and the pointer shows the wait cursor a tenth of a second into
// the load; nothing of the program runs meanwhile (its Timer does not fire), and a click given
// during the wait is handled after it, so one load never starts inside another. The open dialog
// closed on a choice leaves nothing of itself once the wait shows, and works by the keyboard.
#include "tests/support/png.h"
#include "tests/support/xserver.h"
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

// A liveness bound, far from the work (a program's start on a loaded machine).
bool waitUntil(const std::function<bool()>& done, int bound = 60000) {
  for (QDeadlineTimer deadline(bound); !deadline.hasExpired(); QThread::msleep(50))
    if (done()) return true;
  return done();
}

QString put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return path;
}

// How long the main thread of a process has waited for a processor since it started, in
// milliseconds (the kernel's run-queue time); 0 where that cannot be read.
qint64 waitedToRun(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/schedstat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  return stat.readAll().split(' ').value(1).toLongLong() / 1'000'000;
}

bool allOf(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xffffff) != (colour & 0xffffff)) return false;
  return !image.isNull();
}

// A plain window of another program's over part of the screen, of one colour, until it goes.
class Cover {
public:
  Cover(const VirtualDisplay& x, const QRect& area, quint32 colour)
      : m_connection(xcb_connect(x.name().toLatin1().constData(), nullptr), xcb_disconnect) {
    xcb_connection_t* c = m_connection.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    m_window = xcb_generate_id(c);
    const quint32 values[] = {colour, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen->root, qint16(area.x()), qint16(area.y()),
                      quint16(area.width()), quint16(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, m_window);
    xcb_flush(c);
  }
  void go() {
    xcb_unmap_window(m_connection.get(), m_window);
    xcb_flush(m_connection.get());
  }

private:
  std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> m_connection;
  xcb_window_t m_window = 0;
};

// What the probe said, line by line, as it comes.
class Said {
public:
  explicit Said(QProcess& probe) : m_probe(probe) {}
  // The nth line said that begins so (the first by default), waiting for it within the bound.
  QString line(const QString& beginning, int bound = 120000, int nth = 1) {
    QString found;
    waitUntil(
        [&] {
          read();
          int seen = 0;
          for (const QString& l : m_lines)
            if (l.startsWith(beginning) && ++seen == nth) return !(found = l).isEmpty();
          return false;
        },
        bound);
    return found;
  }
  QStringList lines() {
    read();
    return m_lines;
  }

private:
  void read() {
    m_probe.waitForReadyRead(10);
    while (m_probe.canReadLine()) m_lines << QString::fromLatin1(m_probe.readLine()).trimmed();
  }
  QProcess& m_probe;
  QStringList m_lines;
};


// The probe on a virtual X server (with a window manager when asked) beside a decoder that answers
// as told (by default it works 5 seconds of processor time on each picture), its window shown:
// where its keys are, a part of the window away from them, and the part below its controls.
struct ShownProbe {
  explicit ShownProbe(bool windowManager = false) : x(QSize(800, 600), windowManager) {}
  VirtualDisplay x;
  QTemporaryDir dir;
  QProcess probe;
  Said said{probe};
  QPoint key, open;
  QRect part, bare;
  static constexpr QRgb FormColour = qRgb(0xff, 0xc0, 0x00);

  // Why it cannot run here; empty when it can.
  QString skipReason() const {
    return QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ? QStringLiteral("no xdotool")
                                                                             : x.skipReason;
  }
  // Starts it on the picture (a red one of its own by default), its open dialog opening in the
  // folder given (else the picture's): empty once its window is shown, else what it said.
  QString start(const QByteArray& lie = "work", QString picture = {}, const QString& folder = {}) {
    QFile::copy(QStringLiteral(TESSALIN_WAIT_PROBE), dir.filePath("wait_probe"));
    QFile::copy(QStringLiteral(TESSALIN_LYING_DECODER), dir.filePath("tessalin-decoder"));
    put(dir.filePath("lie"), lie);
    if (picture.isEmpty()) picture = put(dir.filePath("red.png"), plainPng(0xffff0000));
    probe.setProcessEnvironment(x.environment());
    probe.start(dir.filePath("wait_probe"), folder.isEmpty() ? QStringList{picture} : QStringList{picture, folder});
    const QStringList shown = said.line(QStringLiteral("window ")).split(' ');
    if (shown.size() != 16)
      return QStringLiteral("the window is not said: ") + shown.join(' ') +
             (probe.state() == QProcess::Running ? QStringLiteral(" (running) ")
                                                 : QStringLiteral(" (not running: %1) ").arg(probe.errorString())) +
             QString::fromLocal8Bit(probe.readAllStandardError());
    key = QPoint(shown[3].toInt(), shown[4].toInt());
    open = QPoint(shown[9].toInt(), shown[10].toInt());
    part = QRect(QPoint(shown[6].toInt(), shown[7].toInt()) - QPoint(60, 10), QSize(120, 20));
    bare = QRect(shown[12].toInt(), shown[13].toInt(), shown[14].toInt(), shown[15].toInt());
    return QString();
  }
  QString xdotool(const QStringList& arguments) { return x.run(QStringLiteral("xdotool"), arguments); }
  void clickAt(const QPoint& at) {
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
  }
  bool partShows(QRgb colour) { return allOf(x.screenArea(part), colour); }
  // The probe ended well once its input ends.
  void end() {
    probe.closeWriteChannel();
    EXPECT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
  }
};

} // namespace

TEST(WaitingWindow, IsDrawnAgainAndShowsTheWaitCursorWhileNothingElseRuns) {
  ShownProbe p;
  if (!p.skipReason().isEmpty()) GTEST_SKIP() << p.skipReason().toStdString();
  // A large file, whose reading takes part of the tenth of a second before the decoder is asked.
  const QString large = put(p.dir.filePath("large.png"), plainPng(0xffff0000) + QByteArray(30 << 20, '\0'));
  ASSERT_EQ(p.start("work", large), QString());
  VirtualDisplay& x = p.x;
  Said& said = p.said;
  const QPoint key = p.key;
  const auto xdotool = [&](const QStringList& arguments) { return p.xdotool(arguments); };

  // A part of the window, as it shows it, then covered by another program's window.
  const QRect part = p.part;
  const QRgb formColour = ShownProbe::FormColour;
  ASSERT_TRUE(waitUntil([&] { return allOf(x.screenArea(part), formColour); })) << "the window is not shown";
  Cover cover(x, part, 0xff00ff);
  ASSERT_TRUE(waitUntil([&] { return allOf(x.screenArea(part), 0xff00ff); })) << "the cover is not shown";
  xdotool({QStringLiteral("mousemove"), QString::number(key.x()), QString::number(key.y())});
  QImage arrow;
  ASSERT_TRUE(waitUntil([&] { return !(arrow = x.cursorImage()).isNull(); })) << "no pointer to be seen";

  ASSERT_FALSE(said.line(QStringLiteral("tick ")).isEmpty()) << "its Timer does not fire";

  // The key clicked: the load begins, and goes on for seconds. The wait cursor comes a tenth of a
  // second into it, at the server's time of the change against the program's of the load's start
  // (both the system's monotonic clock). What the program and the server spent waiting for a
  // processor meanwhile (a busy machine's share, counted from a little before the load to a little
  // after the change) is not theirs to answer for; on an idle machine it is next to nothing.
  const auto waitedToRunBoth = [&] { return waitedToRun(p.probe.processId()) + waitedToRun(x.serverPid()); };
  CursorChanges changes(x);
  const qint64 waitedBefore = waitedToRunBoth();
  xdotool({QStringLiteral("click"), QStringLiteral("1")});
  const std::optional<quint32> changedAt = changes.next(20000);
  const qint64 waitedMeanwhile = waitedToRunBoth() - waitedBefore;
  ASSERT_TRUE(changedAt.has_value()) << "the pointer does not change";
  const QString load = said.line(QStringLiteral("load "));
  ASSERT_FALSE(load.isEmpty());
  const qint32 cursorAfter = qint32(*changedAt - quint32(load.section(' ', 2, 2).toLongLong()));
  std::printf("wait cursor %d ms after the load's start, %lld ms of it waiting for a processor\n", cursorAfter,
              waitedMeanwhile);
  EXPECT_GE(cursorAfter, 0);
  EXPECT_LE(cursorAfter - waitedMeanwhile, 150);
  // Bounds for a busy machine: the decoder's 5 seconds of work take longer there, and what is seen
  // counts only when the load has not ended meanwhile.
  EXPECT_TRUE(waitUntil([&] { return x.cursorImage() != arrow; }, 20000)) << "no wait cursor";
  cover.go();
  EXPECT_TRUE(waitUntil([&] { return allOf(x.screenArea(part), formColour); }, 20000))
      << "what the cover left is not drawn again";
  xdotool({QStringLiteral("click"), QStringLiteral("1")}); // a click given while it waits
  EXPECT_FALSE(said.lines().join(' ').contains(QStringLiteral("loaded"))) << "the wait ended too soon to tell";

  // The first load ends; the click given meanwhile starts the second only after it.
  const QString loaded = said.line(QStringLiteral("loaded "));
  EXPECT_EQ(loaded.section(' ', 2, 2), QStringLiteral("0")) << loaded.toStdString();
  EXPECT_TRUE(waitUntil([&] { return x.cursorImage() == arrow; }, 20000)) << "the wait cursor stays";
  EXPECT_TRUE(waitUntil([&] { return said.lines().filter(QStringLiteral("loaded ")).size() == 2; }));
  const QStringList lines = said.lines();
  const QStringList loads = lines.filter(QStringLiteral("load ")), ends = lines.filter(QStringLiteral("loaded "));
  ASSERT_EQ(loads.size(), 2) << lines.join(", ").toStdString();
  ASSERT_EQ(ends.size(), 2) << lines.join(", ").toStdString();
  EXPECT_GT(lines.indexOf(loads[1]), lines.indexOf(ends[0])) << "a load began inside another";
  // The Timer fired before the wait and after it, never during it: no tick is said between the
  // first load's start and its end (one thread says them all, in order).
  int before = 0, during = 0, after = 0;
  for (int *count = &before; const QString& line : lines) {
    if (line == loads[0]) count = &during;
    else if (line == ends[0]) count = &after;
    else if (line.startsWith(QStringLiteral("tick "))) ++*count;
  }
  EXPECT_GT(before, 0) << lines.join(", ").toStdString();
  EXPECT_EQ(during, 0) << lines.join(", ").toStdString();
  EXPECT_GT(after, 0);
  p.end();
}

// The open dialog closed on a choice, the window shows the wait at once: while the step waits on
// the window's thread before its load (as a slow read of the file would), what the dialog covered
// is drawn again and the pointer shows the wait cursor; after the load, the arrow again.
TEST(WaitingWindow, ShowsTheWaitFromTheMomentTheDialogCloses) {
  ShownProbe p;
  if (!p.skipReason().isEmpty()) GTEST_SKIP() << p.skipReason().toStdString();
  ASSERT_EQ(p.start(), QString());
  ASSERT_TRUE(waitUntil([&] { return p.partShows(ShownProbe::FormColour); })) << "the window is not shown";
  p.clickAt(p.open);
  const QStringList ok = p.said.line(QStringLiteral("dialog ")).split(' ');
  ASSERT_EQ(ok.size(), 4) << ok.join(' ').toStdString();
  ASSERT_TRUE(waitUntil([&] { return !p.partShows(ShownProbe::FormColour); })) << "the dialog does not cover it";
  p.xdotool({QStringLiteral("mousemove"), ok[1], ok[2]});
  QImage arrow;
  ASSERT_TRUE(waitUntil([&] { return !(arrow = p.x.cursorImage()).isNull(); })) << "no pointer to be seen";
  p.xdotool({QStringLiteral("click"), QStringLiteral("1")});
  ASSERT_FALSE(p.said.line(QStringLiteral("chosen ")).isEmpty());
  // Before the load begins: its own wait would show nothing yet.
  EXPECT_TRUE(waitUntil([&] { return p.x.cursorImage() != arrow; }, 20000)) << "no wait cursor";
  EXPECT_TRUE(waitUntil([&] { return p.partShows(ShownProbe::FormColour); }, 20000)) << "the dialog stays";
  p.probe.write("\n");
  EXPECT_EQ(p.said.line(QStringLiteral("loaded ")).section(' ', 2, 2), QStringLiteral("0"));
  EXPECT_TRUE(waitUntil([&] { return p.x.cursorImage() == arrow; }, 20000)) << "the wait cursor stays";
  p.end();
}

namespace {
// The X window that has the keyboard, as a number.
qulonglong keyboardWindow(ShownProbe& p) { return p.xdotool({QStringLiteral("getwindowfocus")}).trimmed().toULongLong(); }
} // namespace

// The open dialog on a real screen with a window manager, by the keyboard alone: in the folder list
// Down highlights the subfolder and Enter opens it; back in the file list (Shift+Tab), Home chooses
// its first file, and Enter opens that file, which loads.
TEST(OpenDialogOnScreen, OpensAFolderAndAFileChosenWithTheArrowsAndEnter) {
  ShownProbe p(true);
  if (!p.skipReason().isEmpty()) GTEST_SKIP() << p.skipReason().toStdString();
  ASSERT_TRUE(QDir(p.dir.path()).mkpath(QStringLiteral("pictures")));
  put(p.dir.filePath("pictures/blue.png"), plainPng(0xff0000ff));
  const QString red = put(p.dir.filePath("pictures/red.png"), plainPng(0xffff0000));
  ASSERT_EQ(p.start("", red, p.dir.path()), QString()); // a decoder that answers at once
  ASSERT_TRUE(waitUntil([&] { return p.partShows(ShownProbe::FormColour); })) << "the window is not shown";
  p.clickAt(p.open);
  const QStringList dialog = p.said.line(QStringLiteral("dialog ")).split(' ');
  ASSERT_EQ(dialog.size(), 4) << dialog.join(' ').toStdString();
  ASSERT_TRUE(waitUntil([&] { return keyboardWindow(p) == dialog[3].toULongLong(); }))
      << "the dialog does not have the keyboard";
  // From the name box: Tab to the file list, Tab to the folder list, the subfolder, opened (had
  // Enter closed the dialog, the name it offers would be chosen in the first folder).
  p.xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Tab"),
             QStringLiteral("Tab"), QStringLiteral("Down"), QStringLiteral("Return")});
  p.xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("shift+Tab"),
             QStringLiteral("Home"), QStringLiteral("Return")});
  const QString chosen = p.said.line(QStringLiteral("chosen "));
  EXPECT_TRUE(chosen.endsWith(QStringLiteral("\\pictures\\blue.png"))) << chosen.toStdString();
  p.probe.write("\n");
  EXPECT_EQ(p.said.line(QStringLiteral("loaded ")).section(' ', 2, 2), QStringLiteral("0"));
  p.end();
}

// With a window manager, which takes a closed dialog's frame off the screen when it hears of the
// close: once the pointer shows the wait, no part of the dialog is left on the window it covered.
// Each round the dialog closes on the name it offers (Enter), and the step goes on without a load.
TEST(WaitingWindow, ShowsNoPartOfTheClosedDialogOnceTheWaitCursorShows) {
  ShownProbe p(true);
  if (!p.skipReason().isEmpty()) GTEST_SKIP() << p.skipReason().toStdString();
  ASSERT_EQ(p.start(""), QString());
  const auto bareShows = [&] { return allOf(p.x.screenArea(p.bare), ShownProbe::FormColour); };
  ASSERT_TRUE(waitUntil(bareShows)) << "the window is not shown";
  p.xdotool({QStringLiteral("mousemove"), QString::number(p.open.x()), QString::number(p.open.y())});
  QImage arrow;
  ASSERT_TRUE(waitUntil([&] { return !(arrow = p.x.cursorImage()).isNull(); })) << "no pointer to be seen";
  for (int round = 1; round <= 6; ++round) {
    SCOPED_TRACE(round);
    p.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    const QStringList dialog = p.said.line(QStringLiteral("dialog "), 120000, round).split(' ');
    ASSERT_EQ(dialog.size(), 4) << dialog.join(' ').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !bareShows(); })) << "the dialog does not cover the window";
    ASSERT_TRUE(waitUntil([&] { return keyboardWindow(p) == dialog[3].toULongLong(); }))
        << "the dialog does not have the keyboard";
    p.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_FALSE(p.said.line(QStringLiteral("chosen "), 120000, round).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return p.x.cursorImage() != arrow; }, 20000)) << "no wait cursor";
    // Nothing draws the window again until the step goes on: what shows now stays.
    EXPECT_TRUE(bareShows()) << "the closed dialog is still on the window";
    p.probe.write("skip\n");
    p.probe.waitForBytesWritten();
    ASSERT_TRUE(waitUntil([&] { return p.x.cursorImage() == arrow; }, 20000)) << "the wait cursor stays";
  }
  p.end();
}
