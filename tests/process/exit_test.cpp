// Every built program, started as its own process from its own main, ends with status 0 when the
// user presses 終了 and when the user closes its window, the help window that F1 opened too; nothing
// goes to standard error but Qt's notes about the environment it runs in. A program whose window
// was closed behind its open dialog ends once the dialog is answered.
#include "lessons/registry.h"
#include "platform/application.h"
#include "tests/support/driver.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Exit {
  QString program;
  const char* by; // "end", "close", or "help": F1 first, then close
};
void PrintTo(const Exit& e, std::ostream* os) { *os << e.program.toStdString() << " by " << e.by; }

// Qt's notes about the headless environment, which the program does not control.
bool environmentNote(const QString& line) {
  return line.isEmpty() || line.startsWith(QLatin1String("QStandardPaths: ")) ||
         line.startsWith(QLatin1String("This plugin does not support"));
}

std::vector<Exit> everyExit() {
  std::vector<Exit> exits;
  for (const QString& program : lessons::builtPrograms())
    for (const char* by : {"end", "close", "help"}) exits.push_back({program, by});
  return exits;
}

// Whether the lesson names a help file at start, so that F1 opens the help window.
bool hasHelp(const QString& program) {
  vb::App::setHelpFile({});
  LessonDriver d(program);
  return !vb::App::HelpFile().isEmpty();
}

} // namespace

class ProgramExit : public ::testing::TestWithParam<Exit> {};

// Starts a program offscreen on a drive and with a runtime folder of its own, ended by the hook as
// TESSALIN_EXIT_BY says; extra: more of the environment. Returns its standard error once it has ended.
QString runToEnd(QProcess& p, const QString& program, const char* by, const QProcessEnvironment& extra = {}) {
  QTemporaryDir drive(QDir::tempPath() + "/exit-drive-XXXXXX"), runtime(QDir::tempPath() + "/exit-runtime-XXXXXX");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("TESSALIN_DRIVE_C", drive.path());
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("TESSALIN_EXIT_BY", by);
  env.insert("LD_PRELOAD", TESSALIN_EXIT_HOOK);
  // The hook is loaded ahead of the sanitizer's run time in the sanitizer build.
  env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
  env.insert(extra);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(TESSALIN_BIN_DIR "/") + program, {});
  EXPECT_TRUE(p.waitForStarted());
  EXPECT_TRUE(p.waitForFinished(120000)) << "the program did not end";
  return QString::fromLocal8Bit(p.readAllStandardError());
}

TEST_P(ProgramExit, EndsWithStatusZeroAndNoComplaint) {
  QProcess p;
  const QString errors = runToEnd(p, GetParam().program, GetParam().by);
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
  for (const QString& line : errors.split('\n'))
    EXPECT_TRUE(environmentNote(line)) << line.toStdString();
  if (GetParam().by == std::string("help") && hasHelp(GetParam().program)) {
    EXPECT_TRUE(p.readAllStandardOutput().contains("help window shown"));
  }
}

TEST(ProgramStart, WithoutAJapaneseFontSaysSoOnce) {
  // A font configuration that knows Latin fonts only.
  QTemporaryDir fonts;
  QFile config(fonts.filePath("fonts.conf"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
                              "<cachedir>%1</cachedir></fontconfig>\n").arg(fonts.filePath("cache")).toUtf8());
  config.close();
  QProcessEnvironment extra;
  extra.insert("FONTCONFIG_FILE", config.fileName());
  QProcess p;
  const QString errors = runToEnd(p, QStringLiteral("hollimar"), "end", extra);
  EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
  EXPECT_EQ(errors.count(QStringLiteral("no Japanese font is installed")), 1) << errors.toStdString();
}

// The window closed from code while the open dialog waits: the dialog is the program's last window,
// and answering it ends the program.
TEST(ProgramLastWindow, AnsweringTheOpenDialogBehindTheClosedWindowEndsTheProgram) {
  QProcessEnvironment extra;
  extra.insert("TESSALIN_EXIT_OPEN", "Option5 Option17 Command8"); // the CommandButton lesson's Picture key
  QProcess p;
  const QString errors = runToEnd(p, QStringLiteral("hollimar"), "dialog", extra);
  EXPECT_TRUE(p.readAllStandardOutput().contains("open dialog answered"));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramExit, ::testing::ValuesIn(everyExit()),
                         [](const auto& info) { return info.param.program.toStdString() + "_" + info.param.by; });
