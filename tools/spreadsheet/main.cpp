// tessalin-sheet: the spreadsheet the lessons start as "Excel".
#include "tools/spreadsheet/sheetwindow.h"
#include "platform/dde/conversation.h"
#include "platform/errors.h"
#include "platform/program.h"
#include <QApplication>
#include <cstdio>

namespace {
// Started again (the Excel key pressed once more): the copy that runs comes forward instead.
bool activateRunningCopy() {
  try {
    vb::dde::service().open(QStringLiteral("Excel"), QStringLiteral("Sheet1"), 5000)->execute(
        sheet::SheetWindow::ActivateCommand, 5000);
    return true;
  } catch (const vb::RuntimeError&) {
    return false;
  }
}
} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vb::loadJapaneseTranslation(); // the cells' menus in Japanese, as in the lessons
  sheet::SheetWindow window;
  if (!window.serve()) {
    if (activateRunningCopy()) return 0;
    std::fputs("tessalin-sheet: another copy answers already, or the socket folder is not private\n", stderr);
    return 0;
  }
  window.open(vb::besideFrom(app.arguments()));
  return app.exec();
}
