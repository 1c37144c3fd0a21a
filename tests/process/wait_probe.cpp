// A window of the platform's own controls that loads a picture through the decoder beside it when
// its key is clicked, as a lesson's Set does, run by the window tests on a real X server. Once shown
// it says "window <id> key <x> <y> free <x> <y>" (where its key is, and a point of the window
// away from it, in the screen's pixels); then, in milliseconds from its start, each fire of its
// Timer ("tick <ms>"), each load's start ("load <ms>") and end ("loaded <ms> <error>"). It ends
// when its standard input does.
#include "platform/commandbutton.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/picturebox.h"
#include "platform/program.h"
#include "platform/timer.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <cstdio>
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
  key->onClick = [&] {
    say("load " + QByteArray::number(clock.elapsed()));
    int error = 0;
    try {
      picture->setPicture(vb::LoadPicture(picturePath));
    } catch (const vb::RuntimeError& e) {
      error = e.number;
    }
    say("loaded " + QByteArray::number(clock.elapsed()) + " " + QByteArray::number(error));
  };
  form.Show();
  QWidget* window = form.window();
  while (!window->windowHandle()->isExposed()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const QPoint keyAt = key->widget()->mapToGlobal(key->widget()->rect().center());
  const QPoint freeAt = window->mapToGlobal(QPoint(window->width() / 2, window->height() - 20));
  say(QStringLiteral("window %1 key %2 %3 free %4 %5")
          .arg(window->winId())
          .arg(keyAt.x())
          .arg(keyAt.y())
          .arg(freeAt.x())
          .arg(freeAt.y())
          .toLatin1());
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char ignored[64];
    if (::read(STDIN_FILENO, ignored, sizeof ignored) <= 0) QApplication::quit();
  });
  return application.exec();
}
