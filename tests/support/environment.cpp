/*
 * Sets environment variables for a scope or for a whole test program. ScopedEnvironment's set logs
 * each former value before overwriting it, and the destructor replays that log. The folders object
 * sets its variables in its constructor, so they hold from registration on, while googletest calls
 * its TearDown after the last test to look for leftovers.
 */
#include "tests/support/environment.h"
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

ScopedEnvironment::~ScopedEnvironment() {
  // Newest first, so that a variable set twice ends at its earliest value: A set to B, then to C,
  // logs A, B and is put back as B, then A.
  for (auto it = m_before.rbegin(); it != m_before.rend(); ++it) {
    if (it->second)
      qputenv(it->first.constData(), *it->second);
    else
      qunsetenv(it->first.constData());
  }
}

void ScopedEnvironment::set(const char* name, const QString& value) {
  m_before.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
  qputenv(name, QFile::encodeName(value));
}

namespace {

class FoldersOfItsOwn : public ::testing::Environment {
public:
  FoldersOfItsOwn() : m_root(QDir::tempPath() + QStringLiteral("/tessalin-tests-XXXXXX")) {
    const QDir root(m_root.path());
    for (const char* folder : {"tmp", "data", "runtime", "drive_c"}) root.mkdir(QString::fromLatin1(folder));
    // Mode 0700, as the XDG specification asks of a runtime folder; mkdir alone leaves the mode to
    // the umask.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TMPDIR", QFile::encodeName(root.filePath(QStringLiteral("tmp"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("runtime"))));
    qputenv("TESSALIN_DRIVE_C", QFile::encodeName(root.filePath(QStringLiteral("drive_c"))));
  }

  void TearDown() override {
    for (const char* folder : {"tmp", "data"}) {
      QStringList left;
      for (QDirIterator it(QDir(m_root.path()).filePath(QString::fromLatin1(folder)),
                           QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
           it.hasNext();)
        left << it.next().section(QLatin1Char('/'), -1);
      EXPECT_TRUE(left.isEmpty()) << "left in the " << folder << " folder: " << left.join(QStringLiteral(", ")).toStdString();
    }
  }

private:
  QTemporaryDir m_root;
};

} // namespace

void useFoldersOfItsOwn() { ::testing::AddGlobalTestEnvironment(new FoldersOfItsOwn); }
