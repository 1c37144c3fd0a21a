#pragma once
#include "frame/lessonframe.h"
#include <memory>

namespace picturebox {

// The PictureBox lesson (program belvastro): its window, built and ready to start.
std::unique_ptr<lesson::LessonFrame> makeLesson();

} // namespace picturebox
