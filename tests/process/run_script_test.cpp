// ./run.sh without a display says so at once: before it installs or builds anything.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(RunScript, WithoutADisplaySaysSoBeforeInstallingOrBuilding) {
  // Stand-ins for the installing and building tools, found first on the path: each leaves a mark.
  QTemporaryDir tools;
  const QString mark = tools.filePath(QStringLiteral("used"));
  for (const char* tool : {"apt-get", "sudo", "dpkg-query", "cmake", "make", "ninja", "g++", "c++"}) {
    QFile stand(tools.filePath(QString::fromLatin1(tool)));
    ASSERT_TRUE(stand.open(QIODevice::WriteOnly));
    stand.write(QStringLiteral("#!/bin/sh\necho \"$0\" >> '%1'\nexit 1\n").arg(mark).toUtf8());
    stand.close();
    stand.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("PATH"), tools.path() + QStringLiteral(":") + env.value(QStringLiteral("PATH")));

  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("bash"), {QStringLiteral(TESSALIN_SOURCE_DIR "/run.sh"), QStringLiteral("hollimar")});
  ASSERT_TRUE(p.waitForStarted());
  ASSERT_TRUE(p.waitForFinished(60000)) << "run.sh did not end";
  const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1) << errors.toStdString();
  EXPECT_TRUE(errors.contains(QStringLiteral("no display"))) << errors.toStdString();
  EXPECT_FALSE(QFile::exists(mark)) << "run.sh installed or built first";
}
