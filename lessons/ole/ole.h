#pragma once
#include "frame/lessonframe.h"
#include <memory>

namespace ole {

// The OLE container lesson (program quorvane): its window, built and ready to start.
std::unique_ptr<lesson::LessonFrame> makeLesson();

} // namespace ole
