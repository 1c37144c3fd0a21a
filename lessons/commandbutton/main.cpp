#include "lessons/commandbutton/commandbutton.h"
#include "platform/application.h"

int main(int argc, char** argv) {
  std::unique_ptr<lesson::LessonFrame> window;
  return vb::runProgram(argc, argv, [&] {
    window = commandbutton::makeLesson();
    window->start();
  });
}
