// Drive C: that cannot be used, or is named relatively: the list lessons still open their window,
// with one run-time error box at most. Every lesson opens on the category it says it starts on.
#include "lessons/registry.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/optionbutton.h"
#include "tests/support/driver.h"
#include "tests/support/hostile.h"
#include <gtest/gtest.h>

TEST(StartUp, AnUnusableDriveGivesOneBoxAndTheWindowOpens) {
  HostileFiles h;
  const QString unusable[] = {h.plainFile, h.fifo, h.symlinkLoop, h.danglingLink, h.plainFile + "/drive_c", h.beyondPathMax};
  for (const char* program : {"wistrelle", "oskuveth"})
    for (const QString& drive : unusable) {
      LessonDriver d(program, {}, drive);
      const std::string where = std::string(program) + " on " + drive.left(80).toStdString();
      EXPECT_TRUE(d.form().window()->isVisible()) << where;
      ASSERT_EQ(d.dialogs.boxes.size(), 1u) << where;
      EXPECT_EQ(d.dialogs.boxes[0].prompt, vb::runtimeErrorPrompt(76)) << where;
    }
}

TEST(StartUp, ARelativeDriveIsResolvedOnce) {
  HostileFiles h;
  const QString before = QDir::currentPath();
  QDir::setCurrent(h.folder);
  {
    LessonDriver d("oskuveth", {}, ".");
    QDir::setCurrent(h.dir.path()); // a later change of folder does not move the drive
    EXPECT_TRUE(d.dialogs.boxes.empty());
    EXPECT_EQ(d.prop("Dir10", "Path").toString(), "C:\\");
    d.setProp("Dir10", "Path", "C:\\WINDOWS");
    EXPECT_EQ(d.prop("Dir10", "Path").toString(), "C:\\WINDOWS");
    EXPECT_TRUE(QFileInfo::exists(h.folder + "/WINDOWS"));
  }
  QDir::setCurrent(before);
}

// A lesson's content says which category it opens on, or none (its notes page, or the texts of a
// category that is still closed): the window opens so, and a restart or Reset is checked against it.
TEST(StartUp, EveryLessonOpensOnTheCategoryItDeclares) {
  for (const QString& program : lessons::builtPrograms()) {
    LessonDriver d(program);
    const std::optional<int> start = d.frame().content().startCategory;
    for (int k = 1; k <= d.frame().geometry().categoryCount; ++k)
      EXPECT_EQ(d.frame().categoryOption(k)->Value(), start && *start + 1 == k) << program.toStdString() << ", option " << k;
  }
}
