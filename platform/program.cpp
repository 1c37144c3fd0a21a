/*
 * Brings a process up to a running window: the environment is settled first, since Qt reads it
 * while QApplication is built, then style, sample drive and dialogs are set, and only then is the
 * caller's window made and the event loop run.
 */
#include "platform/program.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/drives.h"
#include "platform/fonts.h"
#include "platform/qtdialogs.h"
#include "platform/report.h"
#include <QApplication>
#include <QStyleFactory>
#include <cstdio>

namespace vb {

void initialiseApplication() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  QApplication::setPalette(classicPalette());
  QApplication::setFont(fonts::toQFont(fonts::defaultFontName(), 9, false, false, false, false));
  drives::installSampleDrive();
  setStandardDialogService(&qtDialogService());
}

int runProgram(int argc, char** argv, const std::function<std::shared_ptr<void>()>& makeWindow) {
  // The desktop's platform theme would replace the classic look; the programs never load one.
  qputenv("QT_QPA_PLATFORMTHEME", "");
  // An empty variable counts as unset. QT_QPA_PLATFORM alone is enough, so "offscreen" passes with
  // no display.
  const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                          !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                          !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  if (!hasDisplay) {
    std::fprintf(stderr, "%s: no display (set DISPLAY, or run under xvfb-run)\n",
                 argc > 0 ? argv[0] : "program");
    return 1;
  }
  // A platform already chosen is kept; with DISPLAY and WAYLAND_DISPLAY both set, xcb wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb"); // windows are placed where the lessons put them
  QApplication app(argc, argv);
  initialiseApplication();
  // Declared after app, so the early return below also releases it before app is destroyed.
  std::shared_ptr<void> window;
  if (!guard([&] { window = makeWindow(); }) || !window) return 1;
  const int status = app.exec();
  window.reset();
  return status;
}

} // namespace vb
