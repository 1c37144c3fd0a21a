#pragma once
#include "frame/lessonframe.h"
#include <memory>

namespace dirlistbox {

// The DirListBox lesson (program oskuveth): its window, built and ready to start.
std::unique_ptr<lesson::LessonFrame> makeLesson();

} // namespace dirlistbox
