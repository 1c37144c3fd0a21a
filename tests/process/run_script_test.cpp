// ./run.sh without a display, or with one that does not answer, says so at once: before it installs
// or builds anything. A display that answers, local or remote, is taken.
#include "tests/support/xserver.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>
#include <gtest/gtest.h>

namespace {

struct ScriptRun {
  int exitCode;
  QString errors;
  bool installedOrBuilt;
};

// Runs ./run.sh with DISPLAY as given (unset when null), with stand-ins for the installing and
// building tools found first on the path: each leaves a mark and fails.
ScriptRun runScript(const QString* display) {
  QTemporaryDir tools;
  const QString mark = tools.filePath(QStringLiteral("used"));
  for (const char* tool : {"apt-get", "sudo", "dpkg-query", "cmake", "make", "ninja", "g++", "c++"}) {
    QFile stand(tools.filePath(QString::fromLatin1(tool)));
    EXPECT_TRUE(stand.open(QIODevice::WriteOnly));
    stand.write(QStringLiteral("#!/bin/sh\necho \"$0\" >> '%1'\nexit 1\n").arg(mark).toUtf8());
    stand.close();
    stand.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  if (display) env.insert(QStringLiteral("DISPLAY"), *display);
  env.insert(QStringLiteral("PATH"), tools.path() + QStringLiteral(":") + env.value(QStringLiteral("PATH")));

  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("bash"), {QStringLiteral(TESSALIN_SOURCE_DIR "/run.sh"), QStringLiteral("hollimar")});
  EXPECT_TRUE(p.waitForStarted());
  EXPECT_TRUE(p.waitForFinished(60000)) << "run.sh did not end";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()), QFile::exists(mark)};
}

} // namespace

TEST(RunScript, WithoutADisplaySaysSoBeforeInstallingOrBuilding) {
  const QString silent = QString::number(freeDisplayNumber()); // nothing runs there
  struct Case {
    const char* what;
    std::optional<QString> display;
    const char* said;
  };
  const Case cases[] = {{"not set", std::nullopt, "no display"},
                        {"local, nothing runs", QStringLiteral(":") + silent, "does not answer"},
                        {"local screen, nothing runs", QStringLiteral(":") + silent + QStringLiteral(".0"), "does not answer"},
                        {"TCP, nothing listens", QStringLiteral("localhost:") + silent, "does not answer"}};
  for (const Case& c : cases) {
    const ScriptRun run = runScript(c.display ? &*c.display : nullptr);
    EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QString::fromLatin1(c.said))) << c.what << ": " << run.errors.toStdString();
    EXPECT_FALSE(run.installedOrBuilt) << c.what << ": run.sh installed or built first";
  }
}

// A display that answers goes on to the installing: local, and remote as an ssh-forwarded display is
// (localhost:10.0 is TCP port 6010). Skipped where there is no Xvfb.
TEST(RunScript, ADisplayThatAnswersIsTaken) {
  VirtualDisplay x(QSize(640, 480), false, true);
  if (!x.skipReason.isEmpty()) GTEST_SKIP() << x.skipReason.toStdString();
  for (const QString& display : {x.name(), x.name() + QStringLiteral(".0"), QStringLiteral("localhost") + x.name(),
                                 QStringLiteral("127.0.0.1") + x.name() + QStringLiteral(".0")}) {
    const ScriptRun run = runScript(&display);
    EXPECT_FALSE(run.errors.contains(QLatin1String("display"))) << display.toStdString() << ": " << run.errors.toStdString();
    EXPECT_TRUE(run.installedOrBuilt) << display.toStdString() << ": " << run.errors.toStdString();
  }
}
