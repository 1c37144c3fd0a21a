#pragma once
// The run time's Shell: starts a program by its path. The only program there is to start is the
// spreadsheet the lessons use ("C:\Program Files\Microsoft Office\Office\Excel"), our stand-in,
// started by its installed path with an argument list: no shell, no search of PATH. It is told
// where the starting window is, to open beside it; started again, the copy that runs comes forward.
#include "platform/types.h"
#include <QList>

namespace vb {

// Returns the task number (the process id). A path that does not exist on its drive is error 53;
// any other program is error 5.
double Shell(const String& path, int windowStyle = 1);

// The process ids of every program Shell started in this run, for whoever must end them (tests).
QList<qint64> startedPrograms();

// The stand-in spreadsheet's program file, beside the lesson programs.
String spreadsheetProgram();

} // namespace vb
