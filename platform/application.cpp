#include "platform/application.h"
#include "platform/colors.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QStyleFactory>
#include <cstdio>

namespace vb {
namespace {
String appTitle;
String helpFile;
std::function<void()> endHandler;
constexpr int TwipsPerPixel = 15;
} // namespace

String App::Title() { return appTitle.isEmpty() ? QCoreApplication::applicationName() : appTitle; }
void App::setTitle(const String& title) { appTitle = title; }
String App::HelpFile() { return helpFile; }
void App::setHelpFile(const String& path) { helpFile = path; }
String App::Path() { return drives::toWindows(QCoreApplication::applicationDirPath()); }

Single Screen::Width() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? Single(s->geometry().width() * TwipsPerPixel) : 800.0f * TwipsPerPixel;
}

Single Screen::Height() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? Single(s->geometry().height() * TwipsPerPixel) : 600.0f * TwipsPerPixel;
}

String Screen::Fonts(int index) { return fonts::screenFont(index); }
int Screen::FontCount() { return fonts::screenFontCount(); }

void End() {
  if (endHandler) {
    endHandler();
    return;
  }
  // At once: the event loop stops and the program returns; nothing is saved.
  QCoreApplication::exit(0);
}

void setEndHandler(std::function<void()> handler) { endHandler = std::move(handler); }

void reportFirstPaint() {
  static const bool wanted = qEnvironmentVariableIsSet("TESSALIN_BENCH_FIRST_PAINT");
  static bool reported = false;
  if (!wanted || reported) return;
  reported = true;
  std::fputs("first-paint\n", stderr);
  std::fflush(stderr);
}

void initialiseApplication() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  QApplication::setPalette(classicPalette());
  QApplication::setFont(fonts::toQFont(fonts::DefaultFontName, 9, false, false, false, false));
  drives::installSampleDrive();
}

int runProgram(int argc, char** argv, const std::function<std::shared_ptr<void>()>& makeWindow) {
  // The desktop's platform theme would replace the classic look; the programs never load one.
  qputenv("QT_QPA_PLATFORMTHEME", "");
  const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                          !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                          !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  if (!hasDisplay) {
    std::fprintf(stderr, "%s: no display (set DISPLAY, or run under xvfb-run)\n",
                 argc > 0 ? argv[0] : "program");
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb"); // windows are placed where the lessons put them
  QApplication app(argc, argv);
  initialiseApplication();
  std::shared_ptr<void> window;
  if (!guard([&] { window = makeWindow(); }) || !window) return 1;
  const int status = app.exec();
  window.reset();
  return status;
}

} // namespace vb
