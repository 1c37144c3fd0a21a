// A seeded random walk over every built lesson: clicks on every category, property, key and demo,
// texts typed into the entry boxes and the choice box, list entries chosen, Enter, Esc and F1,
// drags of the demo, message boxes answered OK or Cancel at random. The program must never end,
// every message box must be one the lessons or the run-time error rule define, and a final Reset
// must bring back the first property's screen.
//
// Posted events are delivered after every step, as the program's event loop delivers them, so the
// peak memory printed at the end says what a long walk costs.
//
// TESSALIN_SOAK_EVENTS (default 1500 per lesson) and TESSALIN_SOAK_SEED repeat or lengthen a run.
#include "lessons/registry.h"
#include "platform/colors.h"
#include "platform/toolbox.h"
#include "platform/errors.h"
#include "tests/support/driver.h"
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <deque>
#include <gtest/gtest.h>
#include <random>

namespace {

bool knownMessage(const QString& prompt) {
  static const QRegularExpression readOnly(
      QStringLiteral("^\\S+プロパティ\\r\\r動作中の書き込みはできません。\\r\\r読み取りのみ可能です。"
                     "(\\r\\r「OptionButtonMarovin」に例を示していますので参照してください。)?$"));
  if (readOnly.match(prompt).hasMatch()) return true;
  if (prompt.endsWith(QStringLiteral("\r\r動作中の読み取りおよび\r\r書き込みはできません。"))) return true;
  if (prompt == lesson::rightToLeftText()) return true;
  if (prompt == QStringLiteral("DDEの項目\r\r[Excelの起動]キーを押してください。")) return true; // the DDE gate
  for (int n : vb::knownErrorNumbers())
    if (prompt == vb::runtimeErrorPrompt(n)) return true;
  return false;
}

// What the first property's screen shows, apart from values the walk may have changed.
struct Screen {
  QString frame2;
  QList<bool> options;
  QList<float> tops;
  QString panel;
  bool operator==(const Screen&) const = default;
};

const QStringList inputArea = {"Text1", "Text2", "Text3", "Text4", "Combo1", "Label1", "Label2",
                               "Label3", "Label4", "Command5", "Command6", "Command7", "Command8"};

Screen screenOf(LessonDriver& d) {
  Screen s{d.text("Frame2"), {}, {}, d.text("Text200")};
  const auto& g = d.frame().geometry();
  for (int k = 1; k <= g.categoryCount; ++k) s.options << d.frame().categoryOption(k)->Value();
  for (int k = 1; k <= g.slotCount; ++k) s.options << d.frame().propertyOption(k)->Value();
  for (const QString& name : inputArea) s.tops << d.prop(name, "Top").toFloat();
  return s;
}

class Walk {
public:
  Walk(LessonDriver& d, unsigned seed) : d(d), random(seed) {}

  void step() {
    for (int i = 0; i < 3; ++i) d.dialogs.answers.push_back(pick(2) ? vb::vbOK : vb::vbCancel);
    // Common dialogs are confirmed with a random choice, or cancelled.
    d.dialogs.colour = pick(2) ? std::optional<vb::Colour>(vb::RGB(pick(256), pick(256), pick(256)))
                               : std::nullopt;
    d.dialogs.file = pick(2) ? std::optional<QString>(oneOf({"C:\\Quibbet_file12\\OLEFL10.bmp",
                                                              "C:\\WINDOWS\\Winupd.ico",
                                                              "C:\\WINDOWS\\Cursors\\arrow_tessalin.cur",
                                                              "C:\\missing.bmp", "C:\\WINDOWS"}))
                             : std::nullopt;
    d.dialogs.font = pick(2) ? std::optional<vb::FontChoice>(vb::FontChoice{
                                   oneOf({"IPAMincho", "DejaVu Sans", "ＭＳ Ｐゴシック"}), float(1 + pick(40)),
                                   bool(pick(2)), bool(pick(2)), bool(pick(2)), bool(pick(2))})
                             : std::nullopt;
    const auto& g = d.frame().geometry();
    switch (pick(10)) {
    case 0: clickIfShown(QString("Option%1").arg(1 + pick(g.categoryCount))); break;
    case 1:
    case 2: clickIfShown(QString("Option%1").arg(11 + pick(g.slotCount))); break;
    case 3: {
      // An Excel key starts the spreadsheet, a program of its own that would outlive the test.
      const QString key = oneOf({"Command101", "Command102", "Command102", "Command103", "Command5", "Command6",
                                 "Command7", "Command8", "Frame1"});
      if (key != "Command103" || d.text(key) != QStringLiteral("Excelの起動")) clickIfShown(key);
      break;
    }
    case 4: clickIfShown(demoName()); break;
    case 5:
    case 6: typeIfShown(oneOf({"Text1", "Text1", "Text2", "Text3", "Text4", "Combo1"}), someText()); break;
    case 7: chooseEntry(); break;
    case 8: pressKey(); break;
    case 9: drag(); break;
    }
  }

  QString trail() const {
    QStringList lines(events.begin(), events.end());
    return "last events:\n  " + lines.join("\n  ");
  }

private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  QString oneOf(std::initializer_list<const char*> names) {
    return QString::fromUtf8(*(names.begin() + pick(int(names.size()))));
  }
  QString demoName() {
    QStringList names{d.frame().content().demo.control};
    for (const auto& h : d.frame().content().secondDemos) names << h.control;
    return names[pick(int(names.size()))];
  }
  QString someText() {
    static const QStringList pool = {
        "", "abc", "１２３", "99999999999999999999", "-500", "1e39", "0", "1", "13", "120", "12.5",
        " 7 ", "True", "False", "true", "1-自動", "0-フラット", "Frame2", "&H80000005", "-1",
        "32768", "ボタンの表面", QString(300, QChar(0x3042)), "1\r\n"};
    return pool[pick(int(pool.size()))];
  }
  void log(const QString& e) {
    events.push_back(e);
    if (events.size() > 25) events.pop_front();
  }
  // Only what a user can reach: a control inside the window's visible area.
  bool shown(const QString& name) {
    QWidget* w = d.widget(name);
    if (!w || !w->isVisible()) return false; // a timer has no window to click
    const QRect r(w->mapTo(d.form().window(), QPoint(0, 0)), w->size());
    return d.form().window()->rect().contains(r.center()) && w->isEnabled();
  }
  void clickIfShown(const QString& name) {
    if (!shown(name)) return;
    log("click " + name);
    if (name == "Frame1") {
      QWidget* w = d.widget(name);
      QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 3, w->height() - 3));
    } else {
      d.click(name);
    }
  }
  void typeIfShown(const QString& name, const QString& text) {
    if (!shown(name)) return;
    log("type " + name + " \"" + text.left(20) + "\"");
    d.type(name, text);
  }
  void chooseEntry() {
    auto* combo = d.form().find<vb::ComboBox>("Combo1");
    if (!shown("Combo1") || combo->ListCount() == 0) return;
    const QString entry = combo->List(pick(combo->ListCount()));
    log("choose " + entry);
    d.selectEntry("Combo1", entry);
  }
  void pressKey() {
    const QString target = oneOf({"Text1", "Combo1", "Text200", "Command102"});
    if (!shown(target)) return;
    const int keys[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_F1, Qt::Key_Tab};
    const int key = keys[pick(4)];
    log(QString("key %1 in ").arg(key, 0, 16) + target);
    d.key(target, key);
  }
  void drag() {
    const QString name = demoName();
    if (!shown(name)) return;
    QWidget* window = d.form().window();
    const QPoint to(pick(window->width()), pick(window->height()));
    log(QString("drag %1 to %2,%3").arg(name).arg(to.x()).arg(to.y()));
    QTest::mousePress(d.widget(name), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
  }

  LessonDriver& d;
  std::mt19937 random;
  std::deque<QString> events;
};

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

} // namespace

class Soak : public ::testing::TestWithParam<QString> {};

TEST_P(Soak, RandomEventsNeverEndTheProgram) {
  const unsigned seed = unsigned(settingOr("TESSALIN_SOAK_SEED", 20261214));
  const int count = settingOr("TESSALIN_SOAK_EVENTS", 1500);
  LessonDriver d(GetParam());
  const Screen first = screenOf(d);
  Walk walk(d, seed);
  for (int i = 0; i < count; ++i) {
    const size_t before = d.dialogs.boxes.size();
    walk.step();
    deliverPostedEvents();
    for (size_t b = before; b < d.dialogs.boxes.size(); ++b)
      ASSERT_TRUE(knownMessage(d.dialogs.boxes[b].prompt))
          << "seed " << seed << ", event " << i << ": unexpected box \""
          << d.dialogs.boxes[b].prompt.toStdString() << "\"\n" << walk.trail().toStdString();
    ASSERT_FALSE(d.ended) << "seed " << seed << ", event " << i << "\n" << walk.trail().toStdString();
  }
  d.dialogs.answers.clear();
  d.click("Command101");
  // A lesson that opens with a category chosen comes back to it with Reset; one that opens with
  // nothing chosen has a Reset that only clears the drawing.
  if (d.frame().content().startCategory)
    EXPECT_TRUE(screenOf(d) == first) << "seed " << seed << ": Reset did not bring back the first screen\n"
                                      << walk.trail().toStdString();
  std::printf("%s: %d events, peak memory of the process %s\n", qPrintable(GetParam()), count,
              qPrintable(peakMemory()));
}

INSTANTIATE_TEST_SUITE_P(Lessons, Soak, ::testing::ValuesIn(lessons::builtPrograms()),
                         [](const auto& info) { return info.param.toStdString(); });
