// Drive C: that cannot be used, or is named relatively: the list lessons still open their window,
// with one run-time error box at most.
#include "platform/errors.h"
#include "platform/form.h"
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
