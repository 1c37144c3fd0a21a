// A seeded random walk over every built lesson with real events (tests/soak/walk.h): clicks,
// right and double clicks on every control the user can reach, texts typed into the entry boxes
// (control characters among them) and long texts pasted or given at once, list entries chosen,
// Enter, Esc, F1 and other keys, drags, the data control's arrows, the Excel key with the
// spreadsheet started for real, the help window and the objects' own windows, the program's
// real dialogs answered at random (hostile files among the file names), and now and then the
// window closed or the End key pressed, after which the program starts again. The program must
// never end otherwise, must never freeze (a step that takes over a minute stops the run with the
// last events), every message box must be one the lessons or the run-time error rule define, Qt
// must not warn, and a final Reset must bring back the first property's screen (or, in a lesson
// that opens on no category, the same screen again at a second Reset).
//
// Posted events are delivered after every step, as the program's event loop delivers them, so the
// peak memory printed at the end says what a long walk costs.
//
// TESSALIN_SOAK_EVENTS (default 600 per lesson) and TESSALIN_SOAK_SEED repeat or lengthen a run;
// TESSALIN_SOAK_STEP_SECONDS (default 60) gives a slower build longer for one step.
#include "lessons/registry.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/optionbutton.h"
#include "tests/soak/walk.h"
#include "tests/support/qtmessages.h"
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

bool knownMessage(const QString& prompt) {
  static const QRegularExpression readOnly(
      QStringLiteral("^\\S+プロパティ\\r\\r動作中の書き込みはできません。\\r\\r(読み取りのみ可能です。|"
                     "実行時には値の取得のみ可能です。)"
                     "(\\r\\r「OptionButtonMarovin」に例を示していますので参照してください。)?$"));
  if (readOnly.match(prompt).hasMatch()) return true;
  // The TextBox lesson's own boxes.
  static const QStringList lessonBoxes = {
      QStringLiteral("DDEの項目\r\r[Excelの起動]キーを押してください。"),
      QStringLiteral("LinkMode = 3 :Text10 に[LinkNotifyイベント]が発生しました。\r\r"
                     "[DDE]スイッチを押すと LinkRequest メソッド が実行されます。"),
      QStringLiteral("DataFormatの値は\r\rこの例では設定されません。 "),
      QStringLiteral("DataMemberの値は\r\rこの例では設定されません。 "),
      QStringLiteral("検索文字列は見つかりませんでした。"),
  };
  if (lessonBoxes.contains(prompt)) return true;
  if (prompt.endsWith(QStringLiteral("\r\r動作中の読み取りおよび\r\r書き込みはできません。"))) return true;
  if (prompt == lesson::rightToLeftText()) return true;
  // The OLE container lesson's answers about its objects.
  static const QRegularExpression noObject(
      QStringLiteral("^\\S+プロパティ\\r\\rオブジェクトが無いか、開かれていません。\\r\\rオブジェクトを挿入するか、開いてください。$"));
  if (noObject.match(prompt).hasMatch()) return true;
  static const QStringList oleMessages = {
      QStringLiteral("DisplayTypeプロパティ\r\rオブジェクトを作成されています,表示形式は変更できません｡ \""),
      QStringLiteral("Graph がアクティブではありません。"), QStringLiteral("オブジェクトが実行されていません。"),
      QStringLiteral("Pasteはできません。実施例のキーを押し下段のピクチャーをクリップボードにコピーしてください"),
      QStringLiteral("Copy\r\rアプリケーションは実行中ではありません。\r\r下段の OLE のアプリケーションを実行して下さい。")};
  if (oleMessages.contains(prompt)) return true;
  for (int n : vb::knownErrorNumbers())
    if (prompt == vb::runtimeErrorPrompt(n)) return true;
  return false;
}

const QStringList inputArea = {"Text1", "Text2", "Text3", "Text4", "Combo1", "Label1", "Label2",
                               "Label3", "Label4", "Command5", "Command6", "Command7", "Command8"};

// What the first property's screen shows, apart from values the walk may have changed.
struct Screen {
  QString frame2;
  QList<bool> options;
  QList<float> tops;
  QString panel;
  bool operator==(const Screen&) const = default;
  // What differs from another screen, for the report.
  QString against(const Screen& o) const {
    QStringList parts;
    if (frame2 != o.frame2) parts << "Frame2 \"" + frame2 + "\" against \"" + o.frame2 + "\"";
    for (int i = 0; i < std::min(options.size(), o.options.size()); ++i)
      if (options[i] != o.options[i]) parts << QString("option %1 is %2").arg(i).arg(options[i]);
    for (int i = 0; i < std::min(tops.size(), o.tops.size()); ++i)
      if (tops[i] != o.tops[i]) parts << QString("%1.Top %2 against %3").arg(inputArea[i]).arg(tops[i]).arg(o.tops[i]);
    if (panel != o.panel) parts << "Text200 \"" + panel.left(60) + "\" against \"" + o.panel.left(60) + "\"";
    return parts.join("; ");
  }
};


Screen screenOf(LessonDriver& d) {
  Screen s{d.text("Frame2"), {}, {}, d.text("Text200")};
  const auto& g = d.frame().geometry();
  for (int k = 1; k <= g.categoryCount; ++k) s.options << d.frame().categoryOption(k)->Value();
  for (int k = 1; k <= g.slotCount; ++k) s.options << d.frame().propertyOption(k)->Value();
  for (const QString& name : inputArea) s.tops << d.prop(name, "Top").toFloat();
  return s;
}

// What the event loop would have done between two user actions, deferred deletions included.
void deliverPostedEvents() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The process's peak resident memory ("VmHWM"), as the kernel reports it.
QString peakMemory() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return QString::fromLatin1(line.mid(6).simplified());
  return QStringLiteral("unknown");
}

int settingOr(const char* name, int fallback) {
  bool ok = false;
  const int v = qEnvironmentVariableIntValue(name, &ok);
  return ok ? v : fallback;
}

// The final check: Reset brings back the first screen, or, in a lesson that opens on no category
// or whose first category opens only once the spreadsheet runs, the same screen at a second Reset.
// Returns what differs; empty when nothing does.
QString resetFault(Walk& walk, const Screen& first) {
  LessonDriver& d = walk.driver();
  walk.leaveWhatsThisMode(QStringLiteral("Command101")); // the last event may have been Shift+F1
  d.click("Command101");
  const bool sameAsStart = d.frame().content().startCategory && !walk.spreadsheetKeyPressed();
  const Screen expected = sameAsStart ? first : screenOf(d);
  if (!sameAsStart) d.click("Command101");
  return screenOf(d) == expected ? QString() : screenOf(d).against(expected);
}

} // namespace

class Soak : public ::testing::TestWithParam<QString> {};

// Stops the run when one step takes longer than a user would wait (a minute, unless
// TESSALIN_SOAK_STEP_SECONDS says otherwise), with the walk's last events.
class Watchdog {
public:
  explicit Watchdog(const Walk& walk)
      : m_walk(walk), m_limit(std::max(1, settingOr("TESSALIN_SOAK_STEP_SECONDS", 60))),
        m_thread([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(m_mutex);
      m_done = true;
    }
    m_wake.notify_one();
    m_thread.join();
  }
  void stepDone() { ++m_steps; }

private:
  void watch() {
    std::unique_lock lock(m_mutex);
    long seen = -1;
    while (!m_done) {
      if (m_wake.wait_for(lock, std::chrono::seconds(m_limit), [this] { return m_done; })) return;
      if (m_steps == seen) {
        std::fprintf(stderr, "a step has taken over %d seconds; %s\n", m_limit, qPrintable(m_walk.trail()));
        std::abort();
      }
      seen = m_steps;
    }
  }
  const Walk& m_walk;
  const int m_limit; // seconds
  std::atomic<long> m_steps = 0;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_done = false;
  std::thread m_thread;
};

TEST_P(Soak, RandomEventsNeverEndTheProgram) {
  const unsigned seed = unsigned(settingOr("TESSALIN_SOAK_SEED", 20261214));
  const int count = settingOr("TESSALIN_SOAK_EVENTS", 600);
  QTemporaryDir driveC;
  QtWarnings warnings;
  Walk walk(GetParam(), driveC.path(), seed);
  Watchdog watchdog(walk);
  Screen first = screenOf(walk.driver());
  int starts = walk.starts();
  for (int i = 0; i < count; ++i) {
    walk.step();
    if (walk.starts() != starts) { // the program was ended and started again
      first = screenOf(walk.driver());
      starts = walk.starts();
    }
    deliverPostedEvents();
    watchdog.stepDone();
    for (const QString& prompt : walk.newPrompts())
      ASSERT_TRUE(knownMessage(prompt)) << "seed " << seed << ", event " << i << ": unexpected box \""
                                        << prompt.toStdString() << "\"\n" << walk.trail().toStdString();
    ASSERT_TRUE(walk.fault().isEmpty()) << "seed " << seed << ", event " << i << ": " << walk.fault().toStdString()
                                        << "\n" << walk.trail().toStdString();
    ASSERT_TRUE(warnings.texts().isEmpty()) << "seed " << seed << ", event " << i << ": Qt warns \""
                                            << warnings.texts().join("\n").toStdString() << "\"\n"
                                            << walk.trail().toStdString();
  }
  const QString fault = resetFault(walk, first);
  EXPECT_TRUE(fault.isEmpty()) << "seed " << seed << ": Reset did not bring back the first screen: "
                               << fault.toStdString() << "\n" << walk.trail().toStdString();
  std::printf("%s: %d events, %d starts, peak memory of the process %s\n", qPrintable(GetParam()), count,
              walk.starts(), qPrintable(peakMemory()));
  std::printf("  %s\n", qPrintable(walk.counts()));
}

// The walk's last event may have put the window in the What's This mode, where a click on Reset
// only shows its help: the final check still resets.
TEST(SoakCheck, FinalResetLeavesTheWhatsThisModeFirst) {
  QTemporaryDir driveC;
  Walk walk(QStringLiteral("hollimar"), driveC.path(), 1);
  LessonDriver& d = walk.driver();
  const Screen first = screenOf(d);
  d.choose(2, 1);
  d.widget("Text1")->setFocus();
  QTest::keyClick(d.widget("Text1"), Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_EQ(resetFault(walk, first), QString());
}

INSTANTIATE_TEST_SUITE_P(Lessons, Soak, ::testing::ValuesIn(lessons::builtPrograms()),
                         [](const auto& info) { return info.param.toStdString(); });
