// The benchmark: start-up, responsiveness and memory of every built lesson beside a bare window.
//
//   tessalin-bench [runs]      prints the table (runs per start-up median, default 9); under a
//                              display (DISPLAY set) start-up is also timed on X11
//   tessalin-bench --inside P  (used by the table) runs program P, or "bare", in this process
//                              and prints its click and Set times and its peak memory
#include "lessons/registry.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double peakResidentMiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  f.open(QIODevice::ReadOnly);
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

class AnswerOk : public vb::DialogService {
public:
  int messageBox(const QString&, int, const QString&) override { return vb::vbOK; }
  bool fontDialog(vb::FontChoice&, int) override { return false; }
  bool colourDialog(vb::Colour&, int) override { return false; }
  bool openDialog(vb::OpenChoice&, int) override { return false; }
  void showHelp(const vb::HelpTopic&, bool) override {}
};

// Times every property Click (every category, every slot) and the Set key on each property.
int inside(const QString& program) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "tessalin-bench";
  char* argv[] = {name};
  QApplication app(argc, argv);
  if (program == QLatin1String("bare")) {
    QWidget window;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.resize(screen.width() * 19 / 20, screen.height() * 18 / 20);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    QCoreApplication::processEvents();
    std::printf("start-mib %.1f\nafter-mib %.1f\n", peakResidentMiB(), peakResidentMiB());
    return 0;
  }
  vb::initialiseApplication();
  AnswerOk dialogs;
  vb::setDialogService(&dialogs);
  vb::setEndHandler([] {});
  auto frame = lessons::make(program);
  if (!frame) return 2;
  frame->start();
  QTest::qWaitForWindowExposed(frame->form().window());
  QCoreApplication::processEvents();
  std::printf("start-mib %.1f\n", peakResidentMiB());

  auto timed = [](QWidget* w) {
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(std::min(8, w->width() / 2), w->height() / 2));
    QCoreApplication::processEvents(); // the repaint belongs to the click
    return t.nsecsElapsed() / 1e6;
  };
  std::vector<double> clicks, sets;
  double slowest = -1;
  QString slowestName;
  QWidget* setKey = frame->control(QStringLiteral("Command102"))->widget();
  const auto& categories = frame->content().categories;
  for (int c = 0; c < categories.size(); ++c) {
    clicks.push_back(timed(frame->categoryOption(c + 1)->widget()));
    for (int s = 1; s <= frame->geometry().slotCount; ++s) {
      const double click = timed(frame->propertyOption(s)->widget());
      const double set = timed(setKey);
      clicks.push_back(click);
      sets.push_back(set);
      const QString property = s <= categories[c].rows.size() ? categories[c].rows[s - 1].name
                                                              : QStringLiteral("(empty slot)");
      if (std::max(click, set) > slowest) {
        slowest = std::max(click, set);
        slowestName = categories[c].caption + QLatin1Char('/') + property;
      }
    }
  }
  std::printf("click-median %.2f\nclick-max %.2f\nset-median %.2f\nset-max %.2f\nslowest %s\n",
              median(clicks), *std::max_element(clicks.begin(), clicks.end()), median(sets),
              *std::max_element(sets.begin(), sets.end()), qPrintable(slowestName));
  std::printf("after-mib %.1f\n", peakResidentMiB());
  vb::setDialogService(nullptr);
  return 0;
}

// Milliseconds from starting the program to its first paint, median of several runs.
double startUp(const QString& executable, const QString& platform, int runs, const QString& drive) {
  std::vector<double> times;
  for (int i = 0; i <= runs; ++i) { // the first run fills drive C: and warms the caches
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("TESSALIN_BENCH_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("TESSALIN_DRIVE_C"), drive);
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    QElapsedTimer t;
    t.start();
    p.start(executable, {});
    bool painted = false;
    while (!painted && (p.canReadLine() || p.waitForReadyRead(10000)))
      while (!painted && p.canReadLine()) painted = p.readLine().startsWith("first-paint");
    const double ms = t.nsecsElapsed() / 1e6;
    p.kill();
    p.waitForFinished();
    if (!painted) return -1;
    if (i > 0) times.push_back(ms);
  }
  return median(times);
}

QMap<QString, QString> insideFigures(const QString& program) {
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--inside"), program});
  p.waitForFinished(600000);
  QMap<QString, QString> figures;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const int space = line.indexOf(' ');
    if (space > 0) figures[QString::fromUtf8(line.left(space))] = QString::fromUtf8(line.mid(space + 1));
  }
  return figures;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && QByteArray(argv[1]) == "--inside") return inside(QString::fromLocal8Bit(argv[2]));
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 9;
  const QString bin = QCoreApplication::applicationDirPath();
  QTemporaryDir drive;
  QStringList platforms{QStringLiteral("offscreen")};
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) platforms << QStringLiteral("xcb");

  QStringList programs{QStringLiteral("bare")};
  programs << lessons::builtPrograms();
  QMap<QString, QMap<QString, double>> start;
  for (const QString& platform : platforms)
    for (const QString& program : programs)
      start[platform][program] = startUp(bin + QLatin1Char('/') + (program == QLatin1String("bare")
                                                                     ? QStringLiteral("bare-window")
                                                                     : program),
                                         platform, runs, drive.path());

  std::printf("| program |");
  for (const QString& platform : platforms) std::printf(" start-up %s (ms, ratio) |", qPrintable(platform));
  std::printf(" Click median / max (ms) | Set median / max (ms) | slowest | peak memory start / after (MiB, ratio) |\n");
  std::printf("|---|");
  for (int i = 0; i < platforms.size(); ++i) std::printf("---|");
  std::printf("---|---|---|---|\n");
  const QMap<QString, QString> bare = insideFigures(QStringLiteral("bare"));
  for (const QString& program : programs) {
    const QMap<QString, QString> f = program == QLatin1String("bare") ? bare : insideFigures(program);
    std::printf("| %s |", qPrintable(program));
    for (const QString& platform : platforms)
      std::printf(" %.0f (%.2f) |", start[platform][program], start[platform][program] / start[platform]["bare"]);
    if (program == QLatin1String("bare")) {
      std::printf(" - | - | - |");
    } else {
      std::printf(" %s / %s | %s / %s | %s |", qPrintable(f["click-median"]), qPrintable(f["click-max"]),
                  qPrintable(f["set-median"]), qPrintable(f["set-max"]), qPrintable(f["slowest"]));
    }
    std::printf(" %s / %s (%.2f) |\n", qPrintable(f["start-mib"]), qPrintable(f["after-mib"]),
                f["after-mib"].toDouble() / bare["after-mib"].toDouble());
  }
  return 0;
}
