#pragma once
#include "frame/lessonframe.h"
#include <memory>

namespace timer {

// The Timer lesson (program moshendra): its window, built and ready to start.
std::unique_ptr<lesson::LessonFrame> makeLesson();

} // namespace timer
