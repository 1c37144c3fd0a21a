#pragma once
#include "frame/lessonframe.h"
#include <memory>

namespace textbox {

// The TextBox lesson (program zenthric): its window, built and ready to start.
std::unique_ptr<lesson::LessonFrame> makeLesson();

} // namespace textbox
