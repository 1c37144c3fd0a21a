// A window that asks for the keyboard as the program's windows do, on each line "ask" on its
// standard input. It says "asked" and hears nothing more until the next line: meanwhile the test
// does what a user may do before a busy program comes to the answer. First it says its window's id.
#include "platform/keyboard.h"
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("keyboard probe"));
  window.resize(240, 120);
  window.show();
  while (!window.windowHandle()->isExposed()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
  std::fflush(stdout);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    std::string line;
    if (!std::getline(std::cin, line)) return QApplication::quit();
    if (line != "ask") return;
    vb::takeKeyboard(&window);
    std::puts("asked");
    std::fflush(stdout);
    std::getline(std::cin, line);
  });
  return application.exec();
}
