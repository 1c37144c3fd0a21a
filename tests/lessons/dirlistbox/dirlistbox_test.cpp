// The DirListBox lesson through its real window, on a drive C: of the test's own.
#include "frame/lessonframe.h"
#include "platform/toolbox.h"
#include "platform/errors.h"
#include "tests/support/driver.h"
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const QString O = QStringLiteral("oskuveth");
}

TEST(DirListBoxLesson, OpensOnHelpContextIDWithTheDriveRoot) {
  LessonDriver d(O);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.form().Caption(), QStringLiteral("DirListBoxTessalin"));
  EXPECT_EQ(d.text("Text1"), QStringLiteral("1024"));
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[HelpContextID の説明と主要ポイント]")));
  auto* dir = d.form().find<vb::DirListBox>("Dir10");
  EXPECT_EQ(dir->Path(), QStringLiteral("C:\\"));
  // The count covers the subfolders only, at indexes 0 to 11. The current folder is index -1 and
  // its parent -2, and neither is counted.
  EXPECT_EQ(dir->ListCount(), 12); // the sample drive's folders, from Data to Work
  EXPECT_EQ(dir->List(-1), QStringLiteral("C:\\"));
  EXPECT_EQ(dir->List(0), QStringLiteral("C:\\Data"));
  EXPECT_EQ(dir->List(7), QStringLiteral("C:\\Quibbet_file12"));
  EXPECT_EQ(dir->ListIndex(), -1);
  EXPECT_FLOAT_EQ(d.prop("Option2", "Height").toFloat(), 255.0f);
}

TEST(DirListBoxLesson, BrowsingAndPath) {
  LessonDriver d(O);
  auto* dir = d.form().find<vb::DirListBox>("Dir10");
  auto* list = qobject_cast<QListWidget*>(d.widget("Dir10"));
  // visualItemRect is relative to the visible part of the list, so the row has to be scrolled into
  // view first or the clicks would miss it. The root takes row 0 of the widget, which puts each
  // subfolder one row below its List index: row 11 is index 10.
  list->scrollToItem(list->item(11));
  const QRect row = list->visualItemRect(list->item(11)); // WINDOWS, under the root
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(dir->Path(), QStringLiteral("C:\\WINDOWS"));
  EXPECT_EQ(dir->List(-2), QStringLiteral("C:\\"));
  EXPECT_EQ(dir->List(0), QStringLiteral("C:\\WINDOWS\\Cursors"));
  d.choose(6, 13); // Path
  EXPECT_EQ(d.text("Text9"), QStringLiteral("C:\\WINDOWS"));
  // Typed in lower case on purpose: Path has to come back in the spelling the folder has on the
  // disk.
  d.type("Text9", "c:\\quibbet_file12");
  d.click("Command102");
  EXPECT_EQ(dir->Path(), QStringLiteral("C:\\Quibbet_file12"));
  EXPECT_EQ(dir->ListCount(), 0);
  d.type("Text9", "C:\\nowhere");
  d.click("Command102");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, vb::runtimeErrorPrompt(76));
  // The failed Set leaves the demo on the folder it showed before, not on the root or an empty
  // path.
  EXPECT_EQ(dir->Path(), QStringLiteral("C:\\Quibbet_file12"));
}

TEST(DirListBoxLesson, ListCountIndexAndTopIndex) {
  LessonDriver d(O);
  d.choose(6, 9); // List: entry 0 at once, the demo moved up
  EXPECT_EQ(d.text("Text9"), QStringLiteral("C:\\Data"));
  EXPECT_FLOAT_EQ(d.prop("Dir10", "Top").toFloat(), 50.0f);
  d.type("Text1", "-1");
  d.click("Command102");
  EXPECT_EQ(d.text("Text9"), QStringLiteral("C:\\"));
  d.choose(6, 10);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("12"));
  d.choose(6, 11);
  // Nothing is selected below the current folder yet, so ListIndex is -1, the index of the current
  // folder itself.
  EXPECT_EQ(d.text("Text1"), QStringLiteral("-1"));
  d.type("Text1", "1");
  d.click("Command102");
  EXPECT_EQ(d.prop("Dir10", "ListIndex").toInt(), 1);
  // With 12 entries the highest index is 11, so 15 is refused.
  d.type("Text1", "15"); // no such entry: the run-time error, nothing changes
  d.click("Command102");
  EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(380));
  d.choose(6, 14);
  EXPECT_EQ(d.text("Text2"), QStringLiteral("現在のTopIndexは0です。"));
}

TEST(DirListBoxLesson, ValidateCountAndDrop) {
  LessonDriver d(O);
  QWidget* window = d.form().window();
  QApplication::setActiveWindow(window);
  // Validate depends on the focus really moving, and Qt gives a widget the focus only in an active
  // window; without this wait the count could stay at zero.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  d.choose(6, 4); // FontName takes number 13; the count stays its own
  d.choose(4, 1);
  EXPECT_FLOAT_EQ(d.prop("Text1", "Top").toFloat(), 150.0f);
  d.widget("Dir10")->setFocus();
  // Validate comes when the focus leaves Dir10, so the demo has to get it first. N=1 also shows
  // that the 13 used for FontName did not end up in this counter.
  d.widget("Text200")->setFocus();
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Validateイベントが発生しました。N=1"));
  d.choose(4, 3);
  d.selectEntry("Combo1", "1-自動");
  d.click("Command102");
  window->resize(655, 510);
  d.form().Scale(0, 0, 655, 510); // one unit per pixel
  QTest::mousePress(d.widget("Dir10"), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(620, 120)); // a free spot of the window
  // The demo lands 100 left of and 60 above the release point, although it was pressed only 5
  // pixels inside its corner: the press offset plays no part.
  EXPECT_FLOAT_EQ(d.prop("Dir10", "Left").toFloat(), 520.0f);
  EXPECT_FLOAT_EQ(d.prop("Dir10", "Top").toFloat(), 60.0f);
}

TEST(DirListBoxLesson, EveryPropertyHasItsText) {
  LessonDriver d(O);
  expectEveryPropertyHasItsText(d, true);
  EXPECT_TRUE(d.dialogs.boxes.empty());
}

// Unlike the CommandButton lesson's window, this one has no maximise button; the frame's shared
// values are checked along with the lesson's own.
TEST(DirListBoxLesson, DesignValues) {
  LessonDriver d(O);
  std::vector<DesignValue> table = frameDesignValues();
  table.insert(table.end(), {{"Form1", "MaxButton", false}, {"Form1", "MinButton", true},
                             {"Text9", "MultiLine", true},  {"Text9", "ScrollBars", 1}});
  expectDesignValues(d, table);
}
