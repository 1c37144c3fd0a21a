#pragma once
#include "frame/lessonframe.h"
#include <memory>

namespace line {

// The Line lesson (program grisvault): its window, built and ready to start.
std::unique_ptr<lesson::LessonFrame> makeLesson();

} // namespace line
