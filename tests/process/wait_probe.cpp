// A window of the platform's own controls that loads a picture through the decoder beside it when
// its key is clicked, as a lesson's Set does, run by the window tests on a real X server. Once shown
// it says "window <id> key <x> <y> free <x> <y> open <x> <y> bare <x> <y> <w> <h>" (where its keys
// are, a point of the window away from them, and the part of the window below its controls, in the
// screen's pixels); then, in milliseconds from its start, each fire of its Timer ("tick <ms>"), each
// load's start ("load <ms> <clock>", the clock being the system's monotonic clock in milliseconds,
// as the X server stamps its events) and end ("loaded <ms> <error>"). Its open key shows the
// platform's open dialog over that point, in the folder given after the picture (else the
// picture's), offering the picture, and says where its OK key is and its window ("dialog <x> <y>
// <id>"); chosen ("chosen <ms> <file>"), the step waits on the window's thread (as a slow read of
// the file would) for a line on its standard input before it loads the file chosen, or, for the
// line "skip", goes on without loading it. It ends when its standard input does.
#include "platform/commandbutton.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/opendialog.h"
#include "platform/picturebox.h"
#include "platform/program.h"
#include "platform/timer.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <unistd.h>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  const vb::String picturePath = vb::drives::toWindows(QString::fromLocal8Bit(argv[1]));
  QElapsedTimer clock;
  clock.start();
  const auto say = [&](const QByteArray& line) {
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
  };
  vb::Form form;
  form.setCaption(QStringLiteral("wait probe"));
  form.setBackColor(0x00C0FF); // a colour no cover of the test's has
  form.setWidth(6000);
  form.setHeight(4500);
  auto* key = new vb::CommandButton(&form, QStringLiteral("Command1"));
  key->Move(240, 240, 1500, 500);
  key->setCaption(QStringLiteral("読み込み"));
  auto* picture = new vb::PictureBox(&form, QStringLiteral("Picture1"));
  picture->Move(2000, 240, 1500, 1500);
  auto* timer = new vb::Timer(&form, QStringLiteral("Timer1"));
  timer->onTimer = [&] { say("tick " + QByteArray::number(clock.elapsed())); };
  timer->setInterval(100);
  timer->setEnabled(true);
  const auto load = [&](const vb::String& path) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    say("load " + QByteArray::number(clock.elapsed()) + " " +
        QByteArray::number(qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000));
    int error = 0;
    try {
      picture->setPicture(vb::LoadPicture(path));
    } catch (const vb::RuntimeError& e) {
      error = e.number;
    }
    say("loaded " + QByteArray::number(clock.elapsed()) + " " + QByteArray::number(error));
  };
  key->onClick = [&] { load(picturePath); };
  auto* open = new vb::CommandButton(&form, QStringLiteral("Command2"));
  open->Move(240, 900, 1500, 500);
  open->setCaption(QStringLiteral("開く"));
  form.Show();
  QWidget* window = form.window();
  while (!window->windowHandle()->isExposed()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const auto centreOf = [](vb::Control* c) { return c->widget()->mapToGlobal(c->widget()->rect().center()); };
  const QPoint keyAt = centreOf(key), openAt = centreOf(open);
  const QPoint freeAt = window->mapToGlobal(QPoint(window->width() / 2, window->height() - 20));
  open->onClick = [&] {
    vb::OpenChoice choice;
    choice.filter = QStringLiteral("すべてのファイル(*.*)|*.*");
    choice.fileName = picturePath;
    choice.initDir = argc > 2 ? vb::drives::toWindows(QString::fromLocal8Bit(argv[2]))
                              : picturePath.section(QLatin1Char('\\'), 0, -2);
    vb::OpenDialog dialog(choice);
    QTimer::singleShot(0, [&] { // shown by then
      QWidget* shown = dialog.form().window();
      shown->move(freeAt - QPoint(shown->width() / 2, shown->height() / 2));
      while (!shown->windowHandle()->isExposed()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      const QPoint okAt = centreOf(dialog.form().find<vb::CommandButton>(QStringLiteral("Command1")));
      say(QStringLiteral("dialog %1 %2 %3").arg(okAt.x()).arg(okAt.y()).arg(shown->winId()).toLatin1());
    });
    if (!dialog.exec(choice)) return;
    say("chosen " + QByteArray::number(clock.elapsed()) + " " + choice.fileName.toUtf8());
    QByteArray line;
    for (char typed = 0; typed != '\n' && ::read(STDIN_FILENO, &typed, 1) == 1;) line += typed;
    if (line.trimmed() != "skip") load(choice.fileName);
  };
  // Below the keys and the picture, only the window's own colour.
  const QWidget* lowest = picture->widget();
  const QRect bare(window->mapToGlobal(QPoint(0, lowest->mapTo(window, QPoint(0, lowest->height())).y() + 4)),
                   window->mapToGlobal(QPoint(window->width() - 1, window->height() - 1)));
  say(QStringLiteral("window %1 key %2 %3 free %4 %5 open %6 %7 bare %8 %9 %10 %11")
          .arg(window->winId())
          .arg(keyAt.x())
          .arg(keyAt.y())
          .arg(freeAt.x())
          .arg(freeAt.y())
          .arg(openAt.x())
          .arg(openAt.y())
          .arg(bare.x())
          .arg(bare.y())
          .arg(bare.width())
          .arg(bare.height())
          .toLatin1());
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char ignored[64];
    if (::read(STDIN_FILENO, ignored, sizeof ignored) <= 0) QApplication::quit();
  });
  return application.exec();
}
