#pragma once
#include "frame/lessonframe.h"
#include <memory>

namespace optionbutton {

// The OptionButton lesson (program ardomel): its window, built and ready to start.
std::unique_ptr<lesson::LessonFrame> makeLesson();

} // namespace optionbutton
