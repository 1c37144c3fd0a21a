// ./run.sh without a display, or with one that does not answer, says so at once: before it installs
// or builds anything. A display that answers, local or remote, is taken. In a clone already built,
// with nothing changed, it starts the program at once; any change builds again first. The first
// build of a clone is said before it begins.
#include "tests/support/xserver.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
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

void writeFile(const QString& path, const QString& text, bool executable = false) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(text.toUtf8());
  f.close();
  if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// A file given a time long past, as an unpacked archive or `cp -p` leaves one.
void writeOldFile(const QString& path) {
  writeFile(path, QStringLiteral("// old\n"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::Append));
  ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
}

QString readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A clone of the project in miniature: the real run.sh and setup.sh beside a few source files of
// each kind, with stand-ins for the tools they use first on the path. The stand-in cmake "builds" a
// program that says which build it came from; every stand-in notes its call in a log, and dpkg-query
// answers that every package is installed but the one given to setMissingPackage.
class Clone {
public:
  Clone() {
    for (const char* script : {"run.sh", "setup.sh"})
      EXPECT_TRUE(QFile::copy(QStringLiteral(TESSALIN_SOURCE_DIR "/") + QLatin1String(script), file(script)));
    for (const char* source : {"CMakeLists.txt", "README.md", "lessons/CMakeLists.txt", "lessons/commandbutton/commandbutton.cpp",
                               "lessons/commandbutton/commandbutton.h", "lessons/commandbutton/main.cpp",
                               "lessons/commandbutton/explanations.txt", "lessons/timer/timer.cpp",
                               "tools/sampledrive/CMakeLists.txt", "tools/sampledrive/main.cpp"})
      writeFile(file(source), QStringLiteral("// %1\n").arg(QLatin1String(source)));
    const QString log = m_tools.filePath(QStringLiteral("log"));
    const QString missing = m_tools.filePath(QStringLiteral("missing"));
    writeFile(missing, QStringLiteral("(none)\n"));
    writeFile(tool("cmake"), QStringLiteral(R"(#!/bin/sh
printf 'cmake %s\n' "$*" >> '%1'
if [ "$1" = --build ]; then
  echo >> '%1.builds'
  n=$(wc -l < '%1.builds')
  mkdir -p build/bin
  printf '#!/bin/sh\necho "hollimar from build %s"\n' "$n" > build/bin/hollimar
  chmod +x build/bin/hollimar
  echo "[100%] Built target hollimar"
else
  mkdir -p build
  echo "-- Configuring done"
  : > build/CMakeCache.txt
  printf 'hollimar commandbutton built\nmoshendra timer planned\n' > build/programs.txt
fi
)").arg(log), true);
    // As dpkg-query -W -f='${Package} ${Status}\n' answers: a package it never heard of is left out,
    // said on standard error, and fails the query.
    writeFile(tool("dpkg-query"), QStringLiteral(R"(#!/bin/sh
printf 'dpkg-query %s\n' "$*" >> '%1'
read -r missing status < '%2'
result=0
for p; do
  case "$p" in
    -*) ;;
    "$missing") if [ "$status" = unknown ]; then echo "dpkg-query: no packages found matching $p" >&2; result=1
                else echo "$p $status"; fi ;;
    *) echo "$p install ok installed" ;;
  esac
done
exit $result
)").arg(log, missing), true);
    writeFile(tool("apt-get"), QStringLiteral("#!/bin/sh\nprintf 'apt-get %s\\n' \"$*\" >> '%1'\n").arg(log), true);
    writeFile(tool("sudo"), QStringLiteral("#!/bin/sh\nexec \"$@\"\n"), true);
    for (const char* builder : {"make", "ninja", "g++", "c++"})
      writeFile(tool(builder), QStringLiteral("#!/bin/sh\nprintf '%1 %s\\n' \"$*\" >> '%2'\nexit 1\n").arg(QLatin1String(builder), log), true);
  }

  QString file(const char* path) const { return m_clone.filePath(QLatin1String(path)); }

  struct Run {
    int exitCode;
    QString output, errors, calls; // calls: the tools it used, one a line
    int called(const char* tool) const {
      return int(calls.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^%1 ").arg(QLatin1String(tool)))).size());
    }
  };
  // Runs ./run.sh PROGRAM in the clone (on the offscreen platform: no display is asked for).
  Run run(const QString& program = QStringLiteral("hollimar")) {
    QFile::remove(m_tools.filePath(QStringLiteral("log")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PATH"), m_tools.path() + QStringLiteral(":") + env.value(QStringLiteral("PATH")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {file("run.sh"), program});
    EXPECT_TRUE(p.waitForStarted());
    EXPECT_TRUE(p.waitForFinished(60000)) << "run.sh did not end";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()),
            readFile(m_tools.filePath(QStringLiteral("log")))};
  }
  // A package for dpkg-query to answer with this status instead ("unknown": it never heard of it).
  void setMissingPackage(const QString& package, const QString& status) {
    writeFile(m_tools.filePath(QStringLiteral("missing")), package + QLatin1Char(' ') + status + QLatin1Char('\n'));
  }

private:
  QString tool(const char* name) const { return m_tools.filePath(QLatin1String(name)); }
  QTemporaryDir m_clone, m_tools;
};

std::string describe(const Clone::Run& run) {
  return QStringLiteral("exit %1\n--- output:\n%2--- errors:\n%3--- calls:\n%4")
      .arg(run.exitCode)
      .arg(run.output, run.errors, run.calls)
      .toStdString();
}

const QString firstStart = QStringLiteral("the first start builds the programs, which takes a few minutes");

// Whether the start said that it builds for minutes before any build output.
bool saidFirstBuildBeforeIt(const Clone::Run& run) {
  const qsizetype said = run.output.indexOf(firstStart);
  return said >= 0 && said < run.output.indexOf(QLatin1String("Built target"));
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

// The first start says that it builds for minutes before any build output; the next, with nothing
// changed, asks dpkg once for all packages, builds nothing and prints nothing but the program's own.
// A package missing by then is still installed.
TEST(RunScript, WithNothingChangedTheProgramStartsAtOnce) {
  Clone clone;
  const Clone::Run first = clone.run();
  ASSERT_EQ(first.exitCode, 0) << describe(first);
  EXPECT_TRUE(saidFirstBuildBeforeIt(first)) << describe(first);
  EXPECT_TRUE(first.output.endsWith(QLatin1String("hollimar from build 1\n"))) << describe(first);

  for (int again = 0; again < 2; ++again) {
    const Clone::Run next = clone.run();
    EXPECT_EQ(next.exitCode, 0) << describe(next);
    EXPECT_EQ(next.output, QLatin1String("hollimar from build 1\n")) << describe(next);
    EXPECT_EQ(next.errors, QString()) << describe(next);
    EXPECT_EQ(next.calls, next.calls.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n')) << describe(next);
    EXPECT_EQ(next.called("dpkg-query"), 1) << describe(next);
  }

  struct Case {
    const char* what;
    const char* status; // as dpkg-query gives it
  };
  const Case cases[] = {{"never installed", "unknown"},
                        {"removed, its settings kept", "deinstall ok config-files"},
                        {"half installed", "install reinstreq half-installed"}};
  for (const Case& c : cases) {
    clone.setMissingPackage(QStringLiteral("xdotool"), QLatin1String(c.status));
    const Clone::Run run = clone.run();
    EXPECT_EQ(run.exitCode, 0) << c.what << ": " << describe(run);
    EXPECT_TRUE(run.calls.contains(QRegularExpression(QStringLiteral("^apt-get install .* xdotool$"),
                                                      QRegularExpression::MultilineOption)))
        << c.what << ": " << describe(run);
    EXPECT_EQ(run.called("cmake"), 0) << c.what << ": " << describe(run);
    EXPECT_TRUE(run.output.endsWith(QLatin1String("hollimar from build 1\n"))) << c.what << ": " << describe(run);
  }
}

// After a change to any file the build reads, or to the build itself, run.sh builds again and starts
// the program it has just built, never the one from before the change. The changes follow one another
// in one clone, each after a start that found nothing to build.
TEST(RunScript, AChangeBuildsAgainBeforeTheProgramStarts) {
  struct Case {
    const char* what;
    std::function<void(const Clone&)> change;
  };
  auto rewrite = [](const char* path) {
    return [path](const Clone& clone) { writeFile(clone.file(path), QStringLiteral("// changed\n")); };
  };
  const Case cases[] = {
      {"a lesson's source", rewrite("lessons/commandbutton/commandbutton.cpp")},
      {"a CMake file", rewrite("lessons/CMakeLists.txt")},
      {"an explanation data file", rewrite("lessons/commandbutton/explanations.txt")},
      {"the sample drive's generator", rewrite("tools/sampledrive/main.cpp")},
      {"a new file: a planned lesson's main", rewrite("lessons/timer/main.cpp")},
      {"a file removed", [](const Clone& clone) { QFile::remove(clone.file("lessons/commandbutton/commandbutton.h")); }},
      // Changes that leave no file modified since the last build: the names in a folder tell them, or a
      // file's change time (which a rename sets).
      {"a file renamed",
       [](const Clone& clone) {
         QFile::rename(clone.file("lessons/commandbutton/main.cpp"), clone.file("lessons/commandbutton/start.cpp"));
       }},
      {"a file with a time long past put at the top", [](const Clone& clone) { writeOldFile(clone.file("LICENSE")); }},
      {"a file replaced by one with a time long past",
       [](const Clone& clone) {
         writeOldFile(clone.file("lessons/timer/timer.cpp.new"));
         QFile::remove(clone.file("lessons/timer/timer.cpp"));
         QFile::rename(clone.file("lessons/timer/timer.cpp.new"), clone.file("lessons/timer/timer.cpp"));
       }},
      {"two files at the top swapping names",
       [](const Clone& clone) {
         QFile::rename(clone.file("README.md"), clone.file("swap"));
         QFile::rename(clone.file("CMakeLists.txt"), clone.file("README.md"));
         QFile::rename(clone.file("swap"), clone.file("CMakeLists.txt"));
       }},
      {"the program removed from the build", [](const Clone& clone) { QFile::remove(clone.file("build/bin/hollimar")); }},
  };
  Clone clone;
  ASSERT_EQ(clone.run().exitCode, 0);
  int builds = 1;
  for (const Case& c : cases) {
    const Clone::Run unchanged = clone.run();
    EXPECT_EQ(unchanged.called("cmake"), 0) << c.what << ", before: " << describe(unchanged);
    c.change(clone);
    const Clone::Run changed = clone.run();
    EXPECT_EQ(changed.exitCode, 0) << c.what << ": " << describe(changed);
    EXPECT_EQ(changed.called("cmake --build"), 1) << c.what << ": " << describe(changed);
    EXPECT_FALSE(changed.output.contains(firstStart)) << c.what << ": " << describe(changed);
    const QString started = QStringLiteral("hollimar from build %1\n").arg(++builds);
    EXPECT_TRUE(changed.output.endsWith(started)) << c.what << ": " << describe(changed);
  }
}

// What ./test.sh leaves beside the source tree (the sanitizer's build folder made, or later removed)
// and a file made and removed again (an editor's) change no source: the next start still starts the
// program at once, printing nothing of its own.
TEST(RunScript, BuildFoldersAndPassingFilesAreNoChange) {
  struct Case {
    const char* what;
    std::function<void(const Clone&)> change;
  };
  auto passing = [](const char* path) {
    return [path](const Clone& clone) {
      writeFile(clone.file(path), QStringLiteral("x"));
      QFile::remove(clone.file(path));
    };
  };
  const Case cases[] = {
      {"the sanitizer's build folder made, as ./test.sh makes it",
       [](const Clone& clone) { writeFile(clone.file("build-sanitize/CMakeCache.txt"), QString()); }},
      {"that build folder removed", [](const Clone& clone) { QDir(clone.file("build-sanitize")).removeRecursively(); }},
      {"a file made and removed again at the top", passing(".run.sh.swp")},
      {"a file made and removed again in a lesson's folder", passing("lessons/commandbutton/.main.cpp.swp")},
  };
  Clone clone;
  ASSERT_EQ(clone.run().exitCode, 0);
  for (const Case& c : cases) {
    c.change(clone);
    const Clone::Run next = clone.run();
    EXPECT_EQ(next.exitCode, 0) << c.what << ": " << describe(next);
    EXPECT_EQ(next.output, QLatin1String("hollimar from build 1\n")) << c.what << ": " << describe(next);
    EXPECT_EQ(next.errors, QString()) << c.what << ": " << describe(next);
    EXPECT_EQ(next.called("cmake"), 0) << c.what << ": " << describe(next);
  }
}

// A first start that builds nothing (a name mistyped, a program not built yet) leaves the tree
// unbuilt: the start after it is still the first build, and says so before it begins.
TEST(RunScript, TheFirstBuildIsSaidAfterAStartThatBuiltNothing) {
  struct Case {
    const char* program;
    const char* said;
  };
  const Case cases[] = {{"hollimr", "no program named hollimr"}, {"moshendra", "moshendra is not built yet"}};
  for (const Case& c : cases) {
    Clone clone;
    const Clone::Run wrong = clone.run(QLatin1String(c.program));
    EXPECT_EQ(wrong.exitCode, 2) << c.program << ": " << describe(wrong);
    EXPECT_TRUE(wrong.errors.contains(QLatin1String(c.said))) << c.program << ": " << describe(wrong);
    EXPECT_EQ(wrong.called("cmake --build"), 0) << c.program << ": " << describe(wrong);
    const Clone::Run right = clone.run();
    EXPECT_EQ(right.exitCode, 0) << c.program << ": " << describe(right);
    EXPECT_TRUE(saidFirstBuildBeforeIt(right)) << c.program << ": " << describe(right);
    EXPECT_TRUE(right.output.endsWith(QLatin1String("hollimar from build 1\n"))) << c.program << ": " << describe(right);
  }
}
