#pragma once
// Every built lesson by its program name; the tests and the benchmark walk this list, so a new
// lesson joins them by being added here.
#include "frame/lessonframe.h"
#include <QStringList>
#include <memory>

namespace lessons {

QStringList builtPrograms();
std::unique_ptr<lesson::LessonFrame> make(const QString& program); // nullptr for an unknown name

} // namespace lessons
