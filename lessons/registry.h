#pragma once
// Every built lesson by its program name; the tests and the benchmark walk this list. The build
// generates it from the list of programs in lessons/CMakeLists.txt, so a new lesson joins them there.
#include "frame/lessonframe.h"
#include <QStringList>
#include <memory>

namespace lessons {

QStringList builtPrograms();
std::unique_ptr<lesson::LessonFrame> make(const QString& program); // nullptr for an unknown name

} // namespace lessons
