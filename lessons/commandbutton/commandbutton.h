#pragma once
#include "frame/lessonframe.h"
#include <memory>

namespace commandbutton {

// The CommandButton lesson (program hollimar): its window, built and ready to start.
std::unique_ptr<lesson::LessonFrame> makeLesson();

} // namespace commandbutton
