#pragma once
#include "frame/lessonframe.h"
#include <chrono>
#include <memory>

namespace form {

// The Form lesson (program kestrune): its window, which is also its demo, built and ready to start.
std::unique_ptr<lesson::LessonFrame> makeLesson();

// How long the KeyPreview demonstration holds the window after reporting a key, and how long the
// window stays locked after Enabled or Visible False before it is given back; kept with the
// lesson's other values, one set per window.
struct Timing {
  std::chrono::milliseconds keyDownHold{1000};
  std::chrono::milliseconds lockOutTime{5000};
};
Timing& timing(lesson::LessonFrame& f);

} // namespace form
