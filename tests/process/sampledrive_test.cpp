// The sample drive's generator, run twice from the same source, writes the same files byte for byte:
// a build gives the same drive each time.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// Every file the generator writes into a fresh folder, by its path there, with its bytes' hash.
std::map<QString, QString> generatedFiles(const QString& folder) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.remove(QStringLiteral("QT_HASH_SEED")); // each run with a seed of its own, as a build runs it
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(TESSALIN_SAMPLEDRIVE_GENERATOR), {folder});
  EXPECT_TRUE(p.waitForStarted());
  EXPECT_TRUE(p.waitForFinished(120000)) << "the generator did not end";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  std::map<QString, QString> files;
  for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
    QFile file(it.next());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    files[QDir(folder).relativeFilePath(file.fileName())] =
        QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
  }
  return files;
}

} // namespace

TEST(SampleDrive, TwoRunsOfTheGeneratorWriteTheSameFiles) {
  QTemporaryDir first, second;
  const std::map<QString, QString> a = generatedFiles(first.path()), b = generatedFiles(second.path());
  ASSERT_GT(a.size(), 10u) << "the generator wrote next to nothing";
  for (const auto& [path, hash] : a) {
    const auto other = b.find(path);
    if (other == b.end())
      ADD_FAILURE() << path.toStdString() << " written by the first run only";
    else
      EXPECT_EQ(hash, other->second) << path.toStdString() << " differs";
  }
  for (const auto& [path, hash] : b)
    if (!a.count(path)) ADD_FAILURE() << path.toStdString() << " written by the second run only";
}
