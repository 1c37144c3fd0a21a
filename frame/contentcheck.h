#pragma once
// The check of a lesson's content against its built window, run whenever a lesson is built.
#include "frame/content.h"

namespace lesson {

// Every place, property and key that the content names exists on the window; throws
// ContentError naming the first row that fails ("row 'フォント/FontSize': no property ...").
void checkContent(const LessonFrame& frame);

} // namespace lesson
