// The DDE category the TextBox and PictureBox lessons share, through their real windows with the
// stand-in spreadsheet started for real: where the spreadsheet opens, a LinkMode Set the
// spreadsheet does not answer, and a crowd of other peers of the spreadsheet.
#include "platform/dde/conversation.h"
#include "platform/dde/localsocket.h"
#include "platform/dde/protocol.h"
#include "platform/form.h"
#include "platform/shell.h"
#include "tests/support/driver.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// The spreadsheet stopped until the end of the scope, whatever the test does meanwhile.
class StoppedProgram {
public:
  explicit StoppedProgram(qint64 pid) : m_pid(pid_t(pid)) { ::kill(m_pid, SIGSTOP); }
  ~StoppedProgram() { ::kill(m_pid, SIGCONT); }
  StoppedProgram(const StoppedProgram&) = delete;
  StoppedProgram& operator=(const StoppedProgram&) = delete;

private:
  pid_t m_pid;
};

void setChoice(LessonDriver& d, const QString& entry) {
  d.selectEntry("Combo1", entry);
  d.click("Command102");
}

// The TextBox lesson with the spreadsheet started and Text10's link made automatic.
void linkAutomatically(LessonDriver& d) {
  d.click("Command103");
  d.click("Option1");
  d.click("Option12");
  setChoice(d, QStringLiteral("1-自動"));
}

int errorNumber(const QString& prompt) {
  if (!prompt.startsWith(QStringLiteral("実行時エラー"))) return 0;
  return prompt.section(QLatin1Char('\''), 1, 1).toInt();
}

// The arguments a running program was started with.
QStringList argumentsOf(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList arguments;
  for (const QByteArray& a : f.readAll().split('\0')) arguments << QString::fromLocal8Bit(a);
  return arguments;
}

QVariantList linkOf(LessonDriver& d, const QString& demo) {
  return {d.prop(demo, "LinkTopic"), d.prop(demo, "LinkItem"), d.prop(demo, "LinkMode")};
}

} // namespace

// LinkTimeout one second; the mode set first while the spreadsheet answers, then the spreadsheet
// stopped and the next mode set: one box after about LinkTimeout, and the link as it was.
TEST(DdeCategory, AStoppedSpreadsheetRefusesALinkModeSetWhole) {
  const struct {
    const char* program;
    const char* demo;
    const char* from;
    const char* to;
  } cases[] = {
      {"zenthric", "Text10", "2-手動", "1-自動"},
      {"zenthric", "Text10", "1-自動", "3-通知"},
      {"belvastro", "Picture10", "2-手動", "1-自動"},
      {"belvastro", "Picture10", "1-自動", "3-通知"},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.program) + " " + c.from + " -> " + c.to;
    LessonDriver d(QString::fromLatin1(c.program));
    const QString demo = QString::fromLatin1(c.demo);
    d.click("Command103");
    d.click("Option1");
    d.click("Option13");
    d.type("Text1", "10");
    d.click("Command102");
    d.click("Option12");
    setChoice(d, QString::fromUtf8(c.from));
    ASSERT_TRUE(d.dialogs.boxes.empty()) << name;
    ASSERT_EQ(d.prop(demo, "LinkTimeout").toInt(), 10) << name;

    const StoppedProgram sheet(vb::startedPrograms().last());
    d.click("Option12");
    const QVariantList before = linkOf(d, demo);
    QElapsedTimer clock;
    clock.start();
    setChoice(d, QString::fromUtf8(c.to));
    EXPECT_LT(clock.elapsed(), 1000 + 5000) << name;
    ASSERT_EQ(d.dialogs.boxes.size(), 1u) << name;
    EXPECT_EQ(errorNumber(d.dialogs.boxes[0].prompt), 286) << name;
    EXPECT_EQ(linkOf(d, demo), before) << name;
  }
}

// The spreadsheet is told where the lesson window is, to open beside it, also when no window is
// active (as without a window manager).
TEST(DdeCategory, TheSpreadsheetIsToldTheLessonWindowActiveOrNot) {
  for (const char* program : {"zenthric", "belvastro", "kestrune"}) {
    LessonDriver d(QString::fromLatin1(program));
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr) << program;
    d.click("Command103");
    const QRect frame = d.form().window()->frameGeometry();
    const QString beside =
        QStringLiteral("--beside=%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    EXPECT_TRUE(argumentsOf(vb::startedPrograms().last()).contains(beside))
        << program << ": " << argumentsOf(vb::startedPrograms().last()).join(QLatin1Char(' ')).toStdString();
  }
}

// The TextBox lesson's automatic link on R1C1, then a crowd of peers, more than the spreadsheet
// has places for, each opening Sheet1 and waiting for its answer: the lesson's link keeps its
// place, Text10 follows the next edit, and LinkMode still reads 1.
TEST(DdeCategory, ACrowdOfPeersNeverCutsTheLessonsAutomaticLink) {
  LessonDriver d(QStringLiteral("zenthric"));
  linkAutomatically(d);
  ASSERT_TRUE(d.dialogs.boxes.empty());
  ASSERT_EQ(d.prop("Text10", "LinkMode").toInt(), 1);
  const QString sheet = vb::dde::socketPath(QStringLiteral("Excel"));
  std::vector<std::unique_ptr<vb::dde::LocalSocket>> crowd;
  for (int i = 0; i < 300; ++i) {
    auto peer = std::make_unique<vb::dde::LocalSocket>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->connectTo(sheet); }, 20000)) << i;
    peer->write(vb::dde::encode({vb::dde::Kind::Open, 1, {QStringLiteral("Sheet1")}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer->readAll().isEmpty() || !peer->connected(); }, 20000)) << i;
    crowd.push_back(std::move(peer));
  }
  vb::dde::service().open(QStringLiteral("Excel"), QStringLiteral("Sheet1"), 20000)
      ->poke(QStringLiteral("R1C1"), QStringLiteral("after the crowd"), 20000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return d.prop("Text10", "Text").toString() == QLatin1String("after the crowd"); },
                              20000))
      << d.prop("Text10", "Text").toString().toStdString();
  EXPECT_EQ(d.prop("Text10", "LinkMode").toInt(), 1);
  EXPECT_TRUE(d.dialogs.boxes.empty());
}

// The spreadsheet ends under the lesson's automatic link: the learner is told at once, and both
// of the lesson's links read LinkMode 0.
TEST(DdeCategory, TheSpreadsheetEndingUnderALiveLinkIsToldAtOnce) {
  LessonDriver d(QStringLiteral("zenthric"));
  linkAutomatically(d);
  ASSERT_TRUE(d.dialogs.boxes.empty());
  ASSERT_EQ(d.prop("Text10", "LinkMode").toInt(), 1);
  const QList<qint64> started = vb::startedPrograms();
  ASSERT_FALSE(started.isEmpty());
  ::kill(pid_t(started.last()), SIGKILL);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !d.dialogs.boxes.empty(); }, 20000));
  for (const auto& box : d.dialogs.boxes) EXPECT_EQ(errorNumber(box.prompt), 291);
  EXPECT_EQ(d.prop("Text10", "LinkMode").toInt(), 0);
  EXPECT_EQ(d.prop("Text20", "LinkMode").toInt(), 0);
}
