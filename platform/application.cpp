/*
 * Keeps the program-wide state behind App, Screen and End in file-level variables, so every caller
 * sees the same title, help file and end handler. Screen answers from Qt's primary screen and
 * focus widget at each call, with sizes turned from pixels into twips.
 */
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/control.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/scale.h"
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
} // namespace

String App::Title() { return appTitle.isEmpty() ? QCoreApplication::applicationName() : appTitle; }
void App::setTitle(const String& title) { appTitle = title; }
String App::HelpFile() { return helpFile; }
void App::setHelpFile(const String& path) { helpFile = path; }
String App::Path() { return drives::toWindows(QCoreApplication::applicationDirPath()); }

Single Screen::Width() {
  // Without a primary screen the size falls back to 800 by 600 pixels.
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? Single(s->geometry().width() * TwipsPerPixel) : 800.0f * TwipsPerPixel;
}

Single Screen::Height() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? Single(s->geometry().height() * TwipsPerPixel) : 600.0f * TwipsPerPixel;
}

String Screen::Fonts(int index) { return fonts::screenFont(index); }
int Screen::FontCount() { return fonts::screenFontCount(); }

Control* Screen::ActiveControl() {
  // The focus may sit on an inner widget, so the search climbs through the parents to the first
  // one that carries a Control.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* c = qobject_cast<Control*>(w->property("vbControl").value<QObject*>())) return c;
  return nullptr;
}

void End() {
  // A handler replaces the exit completely, so End can then return to its caller.
  if (endHandler) {
    endHandler();
    return;
  }
  // At once: the event loop stops and the program returns; nothing is saved.
  QCoreApplication::exit(0);
}

void setEndHandler(std::function<void()> handler) { endHandler = std::move(handler); }

void reportFirstPaint() {
  // The variable is looked up once, at the first call.
  static const bool wanted = qEnvironmentVariableIsSet("TESSALIN_BENCH_FIRST_PAINT");
  static bool reported = false;
  if (!wanted || reported) return;
  reported = true;
  std::fputs("first-paint\n", stderr);
  std::fflush(stderr);
}

} // namespace vb
