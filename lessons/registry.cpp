/*
 * Maps program names to the functions that build their lesson windows, so a caller can list the
 * names or open one.
 */
#include "lessons/registry.h"
#include "lessons/commandbutton/commandbutton.h"
#include "lessons/dirlistbox/dirlistbox.h"
#include "lessons/filelistbox/filelistbox.h"
#include "lessons/line/line.h"
#include "lessons/optionbutton/optionbutton.h"
#include "lessons/timer/timer.h"

namespace lessons {
namespace {
struct Entry {
  const char* program;
  // Called only when make finds the name; listing the names builds no window.
  std::unique_ptr<lesson::LessonFrame> (*make)();
};
const Entry entries[] = {
    {"hollimar", commandbutton::makeLesson},
    {"moshendra", timer::makeLesson},
    {"grisvault", line::makeLesson},
    {"ardomel", optionbutton::makeLesson},
    {"wistrelle", filelistbox::makeLesson},
    {"oskuveth", dirlistbox::makeLesson},
};
} // namespace

QStringList builtPrograms() {
  QStringList names;
  for (const Entry& e : entries) names << QString::fromLatin1(e.program);
  return names;
}

std::unique_ptr<lesson::LessonFrame> make(const QString& program) {
  for (const Entry& e : entries)
    if (program == QLatin1String(e.program)) return e.make();
  return nullptr;
}

} // namespace lessons
