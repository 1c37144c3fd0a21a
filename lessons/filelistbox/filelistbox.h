#pragma once
#include "frame/lessonframe.h"
#include <memory>

namespace filelistbox {

// The FileListBox lesson (program wistrelle): its window, built and ready to start.
std::unique_ptr<lesson::LessonFrame> makeLesson();

} // namespace filelistbox
