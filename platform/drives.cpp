#include "platform/drives.h"
#include "platform/files.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

namespace vb::drives {

namespace {

String configuredDriveC() {
  const QByteArray env = qgetenv("TESSALIN_DRIVE_C");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  String base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
  return base + QStringLiteral("/tessalin/drive_c");
}

// The drive folder as configured, and the absolute, canonical folder it was resolved to. Every path
// on C: is built from the resolved one: a relative or linked name would never reach a root.
struct ResolvedDrive {
  String configured;
  String folder;
};
ResolvedDrive resolved;

String resolve(const String& configured) {
  const String absolute = QDir::cleanPath(QDir::current().absoluteFilePath(configured));
  const String canonical = QFileInfo(absolute).canonicalFilePath();
  return canonical.isEmpty() ? absolute : canonical;
}

} // namespace

String driveC() {
  const String configured = configuredDriveC();
  if (configured != resolved.configured) resolved = {configured, resolve(configured)};
  return resolved.folder;
}

String sampleDrive() {
  const QByteArray env = qgetenv("TESSALIN_SAMPLE_DRIVE");
  if (!env.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(env));
  return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/../share/tessalin/drive_c"));
}

bool installSampleDrive() {
  const QDir source(sampleDrive());
  const String configured = configuredDriveC();
  QDir().mkpath(QDir::current().absoluteFilePath(configured));
  // Resolved once the folder exists, so that its canonical name is known.
  resolved = {configured, resolve(configured)};
  const String target = resolved.folder;
  if (!QFileInfo(target).isDir()) return false;
  removeUnfinishedWrites(target);
  QDirIterator it(source.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const String from = it.next();
    const String to = target + QLatin1Char('/') + source.relativeFilePath(from);
    // Anything already there is the user's, a link to nothing included.
    struct stat info {};
    if (::lstat(QFile::encodeName(to).constData(), &info) == 0 || errno != ENOENT) continue;
    // The user's own copy; a sample file made read-only stays read-only.
    const bool readOnly =
        !(QFileInfo(from).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    try {
      writeWholeFile(to, readRegularFile(from, RuntimeError::pathFileAccess()), readOnly ? 0444 : 0644, true);
    } catch (const RuntimeError&) {
      // A file that cannot be copied is missing where a lesson uses it, as any missing file is.
    }
  }
  return true;
}

namespace {

// Finds name in dir ignoring case; an exact match wins.
String matchComponent(const String& dir, const String& name) {
  if (QFileInfo::exists(dir + QLatin1Char('/') + name)) return name;
  const QStringList entries =
      QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const String& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  return name;
}

} // namespace

String toLocal(const String& windowsPath) {
  String path = windowsPath.trimmed();
  String root;
  if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter()) {
    const QChar drive = path[0].toUpper();
    // Other drives do not exist here: keep them under a name that no folder has.
    if (drive != QLatin1Char('C') && drive != QLatin1Char('Z'))
      return QStringLiteral("/nonexistent-drive-") + drive;
    root = drive == QLatin1Char('C') ? driveC() : String(); // Z: is the machine's root
    path = path.mid(2);
  } else if (path.startsWith(QLatin1Char('/'))) {
    root = String(); // an absolute Linux path reads as one on Z:
  } else {
    root = driveC();
  }
  const QStringList parts = path.replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QStringList resolved;
  for (const String& part : parts) {
    if (part == QLatin1String(".")) continue;
    if (part == QLatin1String("..")) {
      if (!resolved.isEmpty()) resolved.removeLast(); // as on Windows, ".." stops at the root
      continue;
    }
    const String dir = root + QLatin1Char('/') + resolved.join(QLatin1Char('/'));
    resolved << matchComponent(dir, part);
  }
  const String result = root + QLatin1Char('/') + resolved.join(QLatin1Char('/'));
  return result.size() > 1 && result.endsWith(QLatin1Char('/')) ? result.chopped(1) : result;
}

String toWindows(const String& localPath) {
  const String path = QDir::cleanPath(QFileInfo(localPath).absoluteFilePath());
  const String c = QDir::cleanPath(driveC());
  String rest;
  String drive;
  if (path == c || path.startsWith(c + QLatin1Char('/'))) {
    drive = QStringLiteral("C:");
    rest = path.mid(c.size());
  } else {
    drive = QStringLiteral("Z:");
    rest = path;
  }
  rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
  if (rest.isEmpty()) rest = QStringLiteral("\\");
  return drive + rest;
}

} // namespace vb::drives
