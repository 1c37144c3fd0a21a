// The FileListBox lesson through its real window, on the sample files of a drive C: of its own:
// AUTOEXEC.BAT, CONFIG.SYS, readme.txt and more; read-only BOOTLOG.TXT, IO.SYS, MSDOS.SYS and one file of each
// Pattern example's type; hidden .tessalin_hidden.
#include "frame/lessonframe.h"
#include "platform/toolbox.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "tests/support/driver.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {
const QString W = QStringLiteral("wistrelle");

QStringList listed(LessonDriver& d) {
  auto* f = d.form().find<vb::FileListBox>("File10");
  QStringList names;
  for (int i = 0; i < f->ListCount(); ++i) names << f->List(i);
  return names;
}
} // namespace

TEST(FileListBoxLesson, OpensOnArchiveWithTheFiltersOff) {
  LessonDriver d(W);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("False"));
  EXPECT_EQ(d.text("Text9"), QStringLiteral("C:\\"));
  EXPECT_FLOAT_EQ(d.prop("Text9", "Top").toFloat(), 100.0f);
  EXPECT_FLOAT_EQ(d.prop("File10", "Width").toFloat(), 250.0f);
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[Archive の説明と主要ポイント]")));
  // With Archive, Normal, Hidden and System off only the read-only files show.
  EXPECT_EQ(listed(d), (QStringList{"BOOTLOG.TXT", "index.html", "IO.SYS", "MSDOS.SYS", "SAMPLE32.DLL", "SETUP.EXE",
                                    "START.BAT", "TESSA.COM"}));
}

TEST(FileListBoxLesson, AttributeFiltersLastUntilTheNextClick) {
  LessonDriver d(W);
  d.selectEntry("Combo1", "True");
  d.click("Command102");
  // Archive: every regular file that is not hidden, the read-only ones too.
  const QStringList all = listed(d);
  for (const char* name : {"AUTOEXEC.BAT", "BOOTLOG.TXT", "CONFIG.SYS", "IO.SYS", "MSDOS.SYS", "readme.txt", "SETUP.EXE"})
    EXPECT_TRUE(all.contains(QLatin1String(name))) << name;
  EXPECT_FALSE(all.contains(".tessalin_hidden"));
  d.choose(1, 3); // Hidden: every filter off again
  EXPECT_FALSE(d.prop("File10", "Archive").toBool());
  d.selectEntry("Combo1", "True");
  d.click("Command102");
  EXPECT_TRUE(listed(d).contains(".tessalin_hidden"));
  EXPECT_FALSE(listed(d).contains("readme.txt"));
  d.choose(1, 10); // ReadOnly False hides the read-only files, and it stays
  d.selectEntry("Combo1", "False");
  d.click("Command102");
  d.choose(1, 1);
  EXPECT_TRUE(listed(d).isEmpty());
  d.type("Text9", "C:\\nowhere"); // a folder that is not there: the error, nothing changes
  d.selectEntry("Combo1", "True");
  d.click("Command102");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, vb::runtimeErrorPrompt(76));
  EXPECT_FALSE(d.prop("File10", "Archive").toBool());
}

TEST(FileListBoxLesson, PatternAndMultiSelect) {
  LessonDriver d(W);
  d.choose(1, 9);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("*.*"));
  d.type("Text1", "*.sys");
  d.click("Command102");
  EXPECT_EQ(listed(d), (QStringList{"IO.SYS", "MSDOS.SYS"}));
  d.choose(1, 7);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("0-なし"));
  EXPECT_FLOAT_EQ(d.prop("File30", "Top").toFloat(), 300.0f);
  EXPECT_EQ(d.text("Label2"), QStringLiteral("1-標準"));
  d.click("Command102");
  EXPECT_EQ(d.dialogs.boxes.back().prompt, lesson::readOnlyText("MultiSelect"));
  d.choose(1, 8);
  EXPECT_FLOAT_EQ(d.prop("File30", "Top").toFloat(), 700.0f);
  EXPECT_FLOAT_EQ(d.prop("File10", "Top").toFloat(), 200.0f);
}

TEST(FileListBoxLesson, RunTimeListProperties) {
  LessonDriver d(W);
  d.choose(6, 9); // List
  EXPECT_EQ(d.text("Text2"), QStringLiteral("BOOTLOG.TXT"));
  d.type("Text1", "2");
  d.click("Command102");
  EXPECT_EQ(d.text("Text2"), QStringLiteral("IO.SYS"));
  d.choose(6, 10); // ListCount: the message, then the count
  d.click("Command102");
  EXPECT_EQ(d.dialogs.boxes.back().prompt, lesson::readOnlyText("ListCount"));
  EXPECT_EQ(d.text("Text1"), QStringLiteral("8"));
  d.choose(6, 14); // Selected marks entry 2 at once
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("True"));
  EXPECT_TRUE(d.form().find<vb::FileListBox>("File10")->Selected(2));
  d.type("Text1", "9"); // no entry 9: the error box
  d.click("Command102");
  EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(381));
  d.choose(6, 15); // TopIndex turns Normal on and scrolls as far as the list goes
  EXPECT_TRUE(d.prop("File10", "Normal").toBool());
  EXPECT_TRUE(d.text("Text2").startsWith(QStringLiteral("現在のTopIndexは")));
  d.choose(6, 13);
  d.type("Text9", "C:\\Quibbet_file12");
  d.click("Command102");
  EXPECT_EQ(d.prop("File10", "Path").toString(), QStringLiteral("C:\\Quibbet_file12"));
}

TEST(FileListBoxLesson, EveryPropertyHasItsText) {
  LessonDriver d(W);
  expectEveryPropertyHasItsText(d, true);
}

// Each time a folder is opened for reading, counted for one folder the test watches.
namespace {
QByteArray watchedFolder;
int watchedReads = 0;
} // namespace

extern "C" DIR* opendir(const char* name) {
  static auto real = reinterpret_cast<DIR* (*)(const char*)>(dlsym(RTLD_NEXT, "opendir"));
  if (!watchedFolder.isEmpty() && watchedFolder == name) ++watchedReads;
  return real(name);
}

TEST(FileListBoxLesson, ReadsABigFolderOncePerChangeOfWhatItShows) {
  LessonDriver d(W);
  const QString local = vb::drives::driveC() + "/big";
  ASSERT_TRUE(QDir().mkpath(local));
  for (int i = 0; i < 3000; ++i) QFile(local + QString("/f%1.txt").arg(i, 4, 10, QChar('0'))).open(QIODevice::WriteOnly);
  QFile(local + "/other.dat").open(QIODevice::WriteOnly);
  watchedFolder = QFile::encodeName(local);
  watchedReads = 0;
  auto* files = d.form().find<vb::FileListBox>("File10");
  auto readsOf = [&](const std::function<void()>& step) {
    const int before = watchedReads;
    step();
    QCoreApplication::processEvents();
    (void)files->ListCount(); // a pending read is done by now
    return watchedReads - before;
  };
  struct Step {
    const char* what;
    std::function<void()> action;
    int reads;
  } steps[] = {
      {"Path", [&] { files->setPath("C:\\big"); }, 1},
      {"the same Path", [&] { files->setPath("c:\\BIG\\"); }, 0},
      {"Archive chosen: the filters stay off", [&] { d.choose(1, 1); }, 0},
      {"Archive True", [&] { d.selectEntry("Combo1", "True"); d.click("Command102"); }, 1},
      {"Tag chosen: Archive back off", [&] { d.choose(1, 12); }, 1},
      {"Tag chosen again", [&] { d.choose(1, 12); }, 0},
      {"Tag Set", [&] { d.click("Command102"); }, 0},
      {"Pattern", [&] { d.choose(1, 9); d.type("Text1", "*.DAT"); d.click("Command102"); }, 1},
      {"four filters in one step", [&] { files->setArchive(true); files->setNormal(true); files->setHidden(true); files->setSystem(true); }, 1},
  };
  for (const Step& s : steps) EXPECT_EQ(readsOf(s.action), s.reads) << s.what;
  EXPECT_EQ(files->ListCount(), 1);
  files->setPattern("f*");
  EXPECT_EQ(files->ListCount(), 3000);
  EXPECT_EQ(files->List(2999), QStringLiteral("f2999.txt"));
  watchedFolder.clear();
}

TEST(FileListBoxLesson, DesignValues) {
  LessonDriver d(W);
  std::vector<DesignValue> table = frameDesignValues();
  table.insert(table.end(), {{"Form1", "MaxButton", false}, {"Form1", "MinButton", true},
                             {"File10", "Normal", false},   {"File10", "Archive", false},
                             {"File10", "MultiSelect", 0},  {"File20", "MultiSelect", 1},
                             {"File30", "MultiSelect", 2},  {"Text9", "MultiLine", true},
                             {"Text9", "ScrollBars", 1}});
  expectDesignValues(d, table);
}
