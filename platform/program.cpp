#include "platform/program.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/drives.h"
#include "platform/fonts.h"
#include "platform/qtdialogs.h"
#include "platform/report.h"
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QPainter>
#include <QStyleFactory>
#include <QTranslator>
#include <cstdio>

namespace vb {

void loadJapaneseTranslation() {
  auto* translator = new QTranslator(qApp);
  if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;
}

namespace {
// The programs' own icon: a lesson window's pale green with a blue T over a key.
QIcon programIcon() {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 255), 3));
  p.setBrush(QColor(0xC0, 0xFF, 0xC0));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
  p.fillRect(QRect(10, 10, 44, 10), QColor(0, 0, 255));
  p.fillRect(QRect(27, 10, 10, 34), QColor(0, 0, 255));
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
  p.setBrush(QColor(0xFF, 0xC0, 0x80));
  p.drawRoundedRect(QRectF(10, 48, 44, 9), 2, 2);
  return QIcon(pixmap);
}
} // namespace

void initialiseApplication() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  QApplication::setPalette(classicPalette());
  QApplication::setFont(fonts::toQFont(fonts::defaultFontName(), 9, false, false, false, false));
  QApplication::setWindowIcon(programIcon());
  loadJapaneseTranslation();
  drives::installSampleDrive();
  setStandardDialogService(&qtDialogService());
}

void nameProgram(const String& name) { QCoreApplication::setApplicationName(name); }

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
  fonts::reportMissingJapaneseFont(argc > 0 ? argv[0] : "program");
  std::shared_ptr<void> window;
  if (!guard([&] { window = makeWindow(); }) || !window) return 1;
  const int status = app.exec();
  window.reset();
  return status;
}

} // namespace vb
