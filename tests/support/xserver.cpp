#include "tests/support/xserver.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <functional>
#include <unistd.h>

namespace {
// A bound for the server and the manager to come up: a liveness bound, far from their start-up.
constexpr int StartBound = 60000;

bool waitUntil(const std::function<bool()>& done) {
  for (QDeadlineTimer deadline(StartBound); !deadline.hasExpired(); QThread::msleep(50))
    if (done()) return true;
  return done();
}
} // namespace

int freeDisplayNumber() {
  int number = 100 + int(::getpid() % 800);
  while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
         QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
    ++number;
  return number;
}

VirtualDisplay::VirtualDisplay(const QSize& screen, bool windowManager, bool tcp) {
  const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString manager = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (server.isEmpty()) skipReason = QStringLiteral("no Xvfb");
  if (windowManager && (manager.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()))
    skipReason = QStringLiteral("no openbox or xprop");
  if (!skipReason.isEmpty()) return;
  m_number = freeDisplayNumber();
  m_server.start(server, {name(), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                          QLatin1String(tcp ? "-listen" : "-nolisten"), QStringLiteral("tcp")});
  if (!waitUntil([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(m_number)); })) {
    skipReason = QStringLiteral("Xvfb did not start");
    return;
  }
  if (!windowManager) return;
  m_manager.setProcessEnvironment(environment());
  m_manager.start(manager, {});
  // Running once it names itself on the root window.
  if (!waitUntil([&] {
        return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains(QLatin1String("window id"));
      }))
    skipReason = QStringLiteral("openbox did not start");
}

VirtualDisplay::~VirtualDisplay() {
  for (QProcess* p : {&m_manager, &m_server}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(20000)) p->kill();
    p->waitForFinished(20000);
  }
}

QProcessEnvironment VirtualDisplay::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), name());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return env;
}

QString VirtualDisplay::run(const QString& tool, const QStringList& arguments) const {
  QProcess p;
  p.setProcessEnvironment(environment());
  p.start(tool, arguments);
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}
