// tessalin-sheet: the spreadsheet the lessons start as "Excel".
#include "tools/spreadsheet/sheetwindow.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  sheet::SheetWindow window;
  // A second copy would answer nothing: the one that runs already keeps the conversations.
  if (!window.serve()) {
    std::fputs("tessalin-sheet: another copy answers already, or the socket folder is not private\n", stderr);
    return 0;
  }
  window.show();
  window.activateWindow();
  return app.exec();
}
