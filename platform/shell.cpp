#include "platform/shell.h"
#include "platform/dde/conversation.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/placement.h"
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

namespace vb {

namespace {
const char* const SpreadsheetEntry = "C:\\Program Files\\Microsoft Office\\Office\\EXCEL.EXE";
const char* const SpreadsheetApplication = "Excel";
constexpr int PlaceTimeoutMs = 5000;
QList<qint64>& started() {
  static QList<qint64> pids;
  return pids;
}

void placeSpreadsheetAgain() {
  const auto beside = besideProgramWindow();
  if (!beside) return;
  try {
    dde::service()
        .open(QLatin1String(SpreadsheetApplication), QStringLiteral("Sheet1"), PlaceTimeoutMs)
        ->execute(placeCommand(*beside), PlaceTimeoutMs);
  } catch (const RuntimeError&) {
    // It has gone, or never answered: there is nothing to place.
  }
}
} // namespace

QList<qint64> startedPrograms() { return started(); }

String spreadsheetProgram() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/tessalin-sheet");
}

double Shell(const String& path, int /*windowStyle: the stand-in opens normal, with the focus*/) {
  // As on Windows, a path without an extension names the program file with ".EXE".
  String local = drives::toLocal(path);
  if (!QFileInfo(local).isFile()) local = drives::toLocal(path + QStringLiteral(".exe"));
  if (!QFileInfo(local).isFile()) throw RuntimeError::fileNotFound();
  if (drives::toWindows(local).compare(QLatin1String(SpreadsheetEntry), Qt::CaseInsensitive) != 0)
    throw RuntimeError::invalidCall();
  const String program = spreadsheetProgram();
  if (!QFileInfo(program).isExecutable()) throw RuntimeError::fileNotFound();
  // The spreadsheet places itself beside the program's window, active or not; a copy that runs
  // already comes forward instead.
  QStringList arguments;
  if (const auto beside = besideProgramWindow()) arguments = besideArguments(*beside);
  qint64 pid = 0;
  if (!QProcess::startDetached(program, arguments, QString(), &pid)) throw RuntimeError::fileNotFound();
  started().append(pid);
  dde::noteStarting(QLatin1String(SpreadsheetApplication));
  // What starts it may go on to change what the window shows (the key that starts it opens the
  // category of its links): once that is done, it is placed again for what is in sight then, the
  // copy that came forward too; not once the window has gone.
  if (QWidget* window = programWindow()) dde::deliverOutsideWaits(window, placeSpreadsheetAgain);
  return double(pid);
}

} // namespace vb
