// The PictureBox lesson through its real window: the closed DDE category and the category with the
// spreadsheet running, scales and their read-back, AutoRedraw and Paint, the drawing modes on the
// pixels, docking, the texts, and refused entries.
#include "frame/lessonframe.h"
#include "platform/colors.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/toolbox.h"
#include "platform/drives.h"
#include "tests/support/driver.h"
#include "tests/support/fifowatchdog.h"
#include "tests/support/otherprogram.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

const QString B = QStringLiteral("belvastro");
const QString NotStarted = QStringLiteral("DDEの項目\r\r[Excelの起動]キーを押してください。");

vb::PictureBox* picture(LessonDriver& d, const char* name = "Picture10") {
  return d.form().find<vb::PictureBox>(QString::fromLatin1(name));
}

int errorNumber(const QString& prompt) { return prompt.section(QLatin1Char('\''), 1, 1).toInt(); }

// Clicks the window's own area, below the explanation panel.
void clickWindow(LessonDriver& d) {
  QWidget* w = d.form().window();
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 3, w->height() - 8));
}

} // namespace

TEST(PictureBoxLesson, OpensOnTheLinkItemTextWithNothingChosen) {
  LessonDriver d(B);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.prop("Form1", "Caption").toString(), QStringLiteral("PictureTessalin"));
  EXPECT_EQ(d.text("Label100"), QStringLiteral("Picture Tessalin"));
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("DDEの項目"));
  EXPECT_FLOAT_EQ(d.prop("Frame1", "Height").toFloat(), 270.0f);
  for (int k = 1; k <= 9; ++k) EXPECT_FALSE(d.frame().categoryOption(k)->Value()) << k;
  EXPECT_TRUE(d.frame().propertyOption(1)->Value());
  EXPECT_EQ(d.text("Option9"), QStringLiteral("実行時"));
  EXPECT_EQ(d.text("Option14"), QStringLiteral("LinkTopic"));
  EXPECT_EQ(d.text("Option15"), QString());
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[LinkItem の説明と主要ポイント]\r\n")));
  for (const char* parked : {"Text1", "Combo1", "Command5", "Command8", "Command31", "Picture20", "Data1", "Picture60"})
    EXPECT_FLOAT_EQ(d.prop(parked, "Top").toFloat(), 700.0f) << parked;
  EXPECT_FLOAT_EQ(d.prop("Picture10", "Left").toFloat(), 400.0f);
  EXPECT_FLOAT_EQ(d.prop("Picture10", "Width").toFloat(), 230.0f);
  EXPECT_EQ(d.prop("Picture10", "BackColor").toInt(), vb::vbCyan);
  EXPECT_EQ(d.prop("Picture10", "PicturePath").toString(), QStringLiteral("C:\\Quibbet_file12\\OLEF10.bmp"));
  EXPECT_EQ(d.prop("Command103", "Tag").toString(), QStringLiteral("0"));
  EXPECT_EQ(d.text("Command103"), QStringLiteral("Excelの起動"));
  EXPECT_EQ(d.prop("Picture10", "TabIndex").toInt(), 59);
  d.click("Command102"); // the DDE block refuses before the spreadsheet is started
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, NotStarted);
  EXPECT_EQ(d.prop("Picture10", "LinkMode").toInt(), 0);
  d.click("Frame1");
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("[PictureTessalin]について\r\n")));
  EXPECT_EQ(d.text("Text200").split("\r\n")[18], QStringLiteral("   - 「PictureBoxMarovin」「PictureBoxQuelbrin」"));
}

TEST(PictureBoxLesson, TheDdeCategoryStaysClosedUntilTheSpreadsheetIsStarted) {
  LessonDriver d(B);
  d.choose(3, 2); // その他, Index
  d.click("Option1");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, NotStarted);
  EXPECT_EQ(d.dialogs.boxes[0].style, vb::vbInformation);
  EXPECT_EQ(d.frame().categoryOptionOn(), -1);
  EXPECT_EQ(d.frame().propertyOptionOn(), -1);
  EXPECT_EQ(d.text("Option11"), QStringLiteral("LinkItem"));
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[LinkItem")));
  // Option11's Click, raised as it came on, showed the LinkItem set-up while the category was on.
  EXPECT_FLOAT_EQ(d.prop("Text1", "Top").toFloat(), 50.0f);
  // With nothing chosen the Set key writes nothing. Reset runs the category's Click twice, and the
  // closed category refuses twice: no option on, Frame2 as it was, the panel empty.
  d.click("Command102");
  d.click("Command101");
  ASSERT_EQ(d.dialogs.boxes.size(), 3u);
  EXPECT_EQ(d.dialogs.boxes[1].prompt, NotStarted);
  EXPECT_EQ(d.dialogs.boxes[2].prompt, NotStarted);
  EXPECT_EQ(d.frame().categoryOptionOn(), -1);
  EXPECT_EQ(d.frame().propertyOptionOn(), -1);
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("その他の項目"));
  EXPECT_EQ(d.text("Text200"), QString());
}

// The Set key with the DDE category named and nothing chosen is refused like any other Set before
// the Excel key: the gate is the category's, not a property's.
TEST(PictureBoxLesson, TheSetKeyBeforeTheExcelKeyIsRefusedWithNothingChosen) {
  LessonDriver d(B);
  d.click("Option1");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  ASSERT_EQ(d.text("Frame2"), QStringLiteral("DDEの項目"));
  ASSERT_EQ(d.frame().propertyOptionOn(), -1);
  d.click("Command102");
  ASSERT_EQ(d.dialogs.boxes.size(), 2u);
  EXPECT_EQ(d.dialogs.boxes[1].prompt, NotStarted);
  EXPECT_EQ(d.dialogs.boxes[1].style, vb::vbInformation);
  EXPECT_EQ(d.prop("Picture10", "LinkMode").toInt(), 0);
}

// The Example key's lines and the ClipControls Paint steps move one offset down: each line lies
// lower than the one before, whichever moved it; past the Integer's range the lines stay out of
// sight and no repaint or press gives a box.
TEST(PictureBoxLesson, ExampleLinesGoOnBelowThePaintSteps) {
  LessonDriver d(B);
  vb::PictureBox* lines = picture(d, "Picture20");
  d.choose(7, 3); // ClipControls
  d.click("Command102"); // the proposed value; the picture grows and is painted once
  d.choose(7, 7);        // DrawStyle
  d.click("Command104");
  EXPECT_FLOAT_EQ(lines->CurrentY(), 315.0f);
  d.click("Command104");
  EXPECT_FLOAT_EQ(lines->CurrentY(), 365.0f);
  d.choose(7, 8); // DrawWidth
  d.click("Command104");
  EXPECT_FLOAT_EQ(lines->CurrentY(), 465.0f);
  for (int i = 0; i < 330; ++i) d.click("Command104");
  EXPECT_FLOAT_EQ(lines->CurrentY(), 32777.0f);
  d.choose(7, 3);
  d.click("Command102");
  EXPECT_TRUE(d.dialogs.boxes.empty());
}

// Every text: its heading, its line count and its ending; the texts that depart from the layout
// are named with their counts.
TEST(PictureBoxLesson, EveryPropertyHasItsText) {
  LessonDriver d(B);
  const QMap<QString, int> lineCounts = {
      {"DDE/LinkMode", 13},    {"DDE/LinkTimeout", 8}, {"その他/HelpContextID", 13}, {"その他/Index", 6},
      {"データ/DataField", 5}, {"位置/Left", 9},       {"動作/RightToLeft", 5},      {"表示/AutoSize", 9},
      {"実行時/DataChanged", 8}};
  const auto& categories = d.frame().content().categories;
  int texts = 0;
  for (int c = 0; c < categories.size(); ++c)
    for (int s = 1; s <= categories[c].rows.size(); ++s) {
      d.choose(c + 1, s);
      const QString name = categories[c].rows[s - 1].name;
      const QString key = categories[c].caption + "/" + name;
      const bool brackets = categories[c].caption == QStringLiteral("位置") && name != QStringLiteral("Align");
      const QString text = d.text("Text200");
      const QStringList lines = text.split("\r\n");
      EXPECT_EQ(lines[0], brackets ? "[1." + name + " の説明と主要ポイント]" : "1.[" + name + " の説明と主要ポイント]")
          << key.toStdString();
      const bool oneBlank = key == QStringLiteral("DDE/LinkMode") || key == QStringLiteral("DDE/LinkTimeout");
      EXPECT_EQ(lines.last(), oneBlank ? QStringLiteral(" ") : QStringLiteral("   ")) << key.toStdString();
      if (lineCounts.contains(key)) {
        EXPECT_EQ(lines.size() - 1, lineCounts[key]) << key.toStdString();
      }
      ++texts;
    }
  EXPECT_EQ(texts, 67);
  d.choose(2, 6); // an empty slot: no text
  EXPECT_EQ(d.text("Text200"), QString());
  d.choose(3, 2);
  EXPECT_EQ(d.text("Text200").split("\r\n")[4], QStringLiteral("2.[確認方法]"));
  d.choose(7, 14);
  EXPECT_FALSE(d.text("Text200").contains(QStringLiteral("3.[確認方法]")));
}

TEST(PictureBoxLesson, ScaleModesAndTheirReadBack) {
  LessonDriver d(B);
  vb::PictureBox* p = picture(d);
  d.choose(2, 1);
  const float twips = d.text("Text1").toFloat();
  EXPECT_NEAR(twips, p->area()->height() * 15.0, 0.01);
  d.choose(2, 3);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("1-twip"));
  d.type("Combo1", "3"); // only the whole entry matches
  d.click("Command102");
  EXPECT_EQ(p->ScaleMode(), 1);
  d.selectEntry("Combo1", QStringLiteral("3-ピクセル"));
  d.click("Command102");
  d.choose(2, 1);
  EXPECT_EQ(d.text("Text1"), vb::CStr(vb::Single(p->area()->height())));
  // A user scale of 2 by 2: a click draws the point in the middle.
  for (const auto& [slot, value] : {std::pair{2, "0"}, {4, "0"}, {5, "2"}, {1, "2"}}) {
    d.choose(2, slot);
    d.type("Text1", value);
    d.click("Command102");
  }
  d.choose(2, 3);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("0-ユーザー"));
  EXPECT_NE(p->Point(1, 1), vb::Colour(0));
  d.click("Picture10");
  EXPECT_EQ(p->Point(1, 1), vb::Colour(0)); // ForeColor, the system's button text: black
  // A zero width is refused and changes nothing.
  d.choose(2, 5);
  d.type("Text1", "0");
  d.click("Command102");
  EXPECT_EQ(errorNumber(d.dialogs.boxes.back().prompt), 380);
  EXPECT_FLOAT_EQ(p->ScaleWidth(), 2.0f);
}

TEST(PictureBoxLesson, AutoRedrawKeepsTheCircleThroughCls) {
  LessonDriver d(B);
  d.choose(7, 1);
  EXPECT_FLOAT_EQ(d.prop("Picture20", "Top").toFloat(), 200.0f);
  EXPECT_FLOAT_EQ(d.prop("Picture10", "Top").toFloat(), 700.0f);
  EXPECT_EQ(d.text("Command104"), QStringLiteral("Cls"));
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("False"));
  vb::PictureBox* p = picture(d, "Picture20");
  const vb::Colour blue = vb::QBColor(9);
  // AutoRedraw False: the circle is on the screen only, and Cls takes it.
  clickWindow(d);
  EXPECT_EQ(p->Point(1500, 1100), blue);
  d.click("Command104");
  EXPECT_EQ(p->Point(1500, 1100), vb::vbWhite);
  // Drawn with AutoRedraw True, it stays through a Cls after AutoRedraw is False again.
  d.selectEntry("Combo1", "True");
  d.click("Command102");
  d.click("Picture20");
  d.selectEntry("Combo1", "False");
  d.click("Command102");
  d.click("Command104");
  EXPECT_EQ(p->Point(1500, 1100), blue);
  d.choose(7, 2);
  EXPECT_EQ(d.text("Command104"), QStringLiteral("実施例"));
}

TEST(PictureBoxLesson, ClipControlsPaintsOnceAndItsClicksStayWithinBounds) {
  LessonDriver d(B);
  vb::PictureBox* p = picture(d);
  d.choose(7, 3);
  EXPECT_NE(p->BackColor(), vb::vbCyan); // a random colour
  const vb::Colour before = p->BackColor();
  d.selectEntry("Combo1", "False");
  d.click("Command102");
  EXPECT_FALSE(p->ClipControls());
  EXPECT_FLOAT_EQ(p->Width(), 240.0f);
  EXPECT_NE(p->BackColor(), before); // the growth raised Paint, which coloured the picture
  const vb::Colour painted = p->BackColor();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(p->BackColor(), painted); // and nothing raised it again
  for (int i = 0; i < 80; ++i) d.click("Picture10");
  EXPECT_FLOAT_EQ(p->Width(), 10.0f);
  EXPECT_FLOAT_EQ(d.prop("Command102", "Width").toFloat(), 10.0f);
  EXPECT_GE(d.prop("Command102", "Top").toFloat(), 0.0f);
  // The Set key is somewhere else now, and nothing puts it back.
  const QVariantList moved = {d.prop("Command102", "Left"), d.prop("Command102", "Top"), d.prop("Command102", "Width"),
                              d.prop("Command102", "Height")};
  for (int category : {7, 3}) {
    d.choose(category, 4);
    const QVariantList now = {d.prop("Command102", "Left"), d.prop("Command102", "Top"), d.prop("Command102", "Width"),
                              d.prop("Command102", "Height")};
    EXPECT_EQ(now, moved) << category;
  }
}

// Each ClipControls Set grows the window by 10 twips: 33 Sets by 330, none lost to rounding.
TEST(PictureBoxLesson, ClipControlsSetsGrowTheWindowInTwips) {
  LessonDriver d(B);
  d.choose(7, 3);
  const float height = d.form().Height(), width = d.form().Width();
  d.selectEntry("Combo1", "True");
  for (int i = 0; i < 33; ++i) d.click("Command102");
  EXPECT_FLOAT_EQ(d.form().Height(), height + 330);
  EXPECT_FLOAT_EQ(d.form().Width(), width + 330);
}

// After the first DrawMode Click Text1 stays at Left 430, 140 wide, for every later property.
TEST(PictureBoxLesson, TheEntryBoxKeepsTheDrawModePlace) {
  LessonDriver d(B);
  d.choose(7, 8);
  EXPECT_FLOAT_EQ(d.prop("Text1", "Left").toFloat(), 400.0f);
  d.choose(7, 6);
  for (auto [category, slot] : {std::pair{7, 8}, {6, 2}, {3, 1}}) {
    d.choose(category, slot);
    EXPECT_FLOAT_EQ(d.prop("Text1", "Left").toFloat(), 430.0f) << category << "/" << slot;
    EXPECT_FLOAT_EQ(d.prop("Text1", "Width").toFloat(), 140.0f) << category << "/" << slot;
  }
}

TEST(PictureBoxLesson, DrawModesAreRasterOperationsOnThePixels) {
  LessonDriver d(B);
  d.choose(7, 6);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("0"));
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("13-Copy Pen"));
  EXPECT_EQ(d.text("Text60"), QStringLiteral("ForeColor プロパティで指定した色で出力します。"));
  vb::PictureBox *upper = picture(d, "Picture30"), *lower = picture(d, "Picture40");
  EXPECT_EQ(upper->Point(500, 250), 0);
  EXPECT_EQ(lower->Point(500, 250), 0);
  struct Case {
    const char* mode;
    int colour;
    vb::Colour expected; // over the white picture
  };
  const Case cases[] = {
      {"6-Invert", 4, 0x000000},   {"7-Xor Pen", 4, 0xFFFF7F}, {"9-Mask Pen", 12, 0x0000FF},
      {"11-Nop", 12, 0xFFFFFF},    {"1-黒", 9, 0x000000},      {"16-白", 9, 0xFFFFFF},
      {"4-Not Copy Pen", 9, 0x00FFFF}, {"13-Copy Pen", 9, 0xFF0000},
  };
  for (const Case& c : cases) {
    d.type("Text1", QString::number(c.colour));
    d.selectEntry("Combo1", QString::fromUtf8(c.mode));
    d.click("Command102");
    EXPECT_EQ(lower->Point(500, 250), c.expected) << c.mode;
    EXPECT_EQ(upper->Point(500, 250), vb::QBColor(c.colour)) << c.mode;
  }
  // Beyond 15 nothing changes; below 0 it is the run-time error and nothing changes either.
  for (const char* entry : {"16", "-1"}) {
    d.type("Text1", entry);
    d.selectEntry("Combo1", "6-Invert");
    d.click("Command102");
    EXPECT_EQ(lower->DrawMode(), 13) << entry;
    EXPECT_EQ(lower->Point(500, 250), 0xFF0000) << entry;
  }
  EXPECT_EQ(errorNumber(d.dialogs.boxes.back().prompt), 5);
  // The example draws its circles on the lower picture, which is in sight.
  d.type("Text1", "15");
  d.selectEntry("Combo1", "13-Copy Pen");
  d.click("Command102");
  const int mode = lower->ScaleMode();
  const vb::Single x = lower->ScaleX(100, 3, mode), y = lower->ScaleY(20, 3, mode);
  EXPECT_EQ(lower->Point(x, y), vb::vbWhite);
  d.click("Command104");
  EXPECT_NE(lower->Point(x, y), vb::vbWhite);
  EXPECT_EQ(lower->ScaleMode(), mode);
}

TEST(PictureBoxLesson, DrawStyleListKeepsItsQuotedTexts) {
  LessonDriver d(B);
  d.choose(7, 7);
  // The quoted texts, each writing the number before its hyphen.
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("1-実線(中心線)"));
  EXPECT_EQ(d.prop("Picture20", "DrawStyle").toInt(), 1);
  const QStringList entries = {"0-透明", "1-実線(中心線)", "2-鎖線", "3-点線", "4-一点鎖線", "5-二点鎖線", "6-実線(ふちどり)"};
  auto* choice = d.form().find<vb::ComboBox>(QStringLiteral("Combo1"));
  QStringList shown;
  for (int i = 0; i < choice->ListCount(); ++i) shown << choice->List(i);
  EXPECT_EQ(shown, entries);
  for (const auto& [entry, style] : {std::pair{"0-透明", 0}, {"5-二点鎖線", 5}, {"6-実線(ふちどり)", 6}}) {
    d.selectEntry("Combo1", QString::fromUtf8(entry));
    d.click("Command102");
    EXPECT_EQ(d.prop("Picture20", "DrawStyle").toInt(), style) << entry;
  }
  // DrawWidth 0 is refused and writes nothing.
  d.choose(7, 8);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("1"));
  d.type("Text1", "0");
  d.click("Command102");
  EXPECT_EQ(errorNumber(d.dialogs.boxes.back().prompt), 380);
  EXPECT_EQ(d.prop("Picture20", "DrawWidth").toInt(), 1);
}

TEST(PictureBoxLesson, AlignDocksToTheWindowsEdgesAndSurvivesTheRebuild) {
  LessonDriver d(B);
  d.choose(6, 1);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("0-なし"));
  EXPECT_FLOAT_EQ(d.prop("Picture10", "Width").toFloat(), 220.0f);
  d.selectEntry("Combo1", QStringLiteral("3-左揃え"));
  d.click("Command102");
  const float formHeight = d.prop("Form1", "ScaleHeight").toFloat();
  EXPECT_FLOAT_EQ(d.prop("Picture10", "Left").toFloat(), 0.0f);
  EXPECT_FLOAT_EQ(d.prop("Picture10", "Top").toFloat(), 0.0f);
  EXPECT_FLOAT_EQ(d.prop("Picture10", "Height").toFloat(), formHeight);
  EXPECT_FLOAT_EQ(d.prop("Picture10", "Width").toFloat(), 220.0f);
  d.click("Option13"); // the park writes the home place; docking keeps the edge, the width is the park's
  EXPECT_EQ(d.text("Text1"), QStringLiteral("0"));
  EXPECT_FLOAT_EQ(d.prop("Picture10", "Width").toFloat(), 230.0f);
  d.click("Command101");
  EXPECT_EQ(d.prop("Picture10", "Align").toInt(), 3);
  d.choose(6, 1);
  d.selectEntry("Combo1", QStringLiteral("1-上揃え"));
  d.click("Command102");
  EXPECT_FLOAT_EQ(d.prop("Picture10", "Width").toFloat(), d.prop("Form1", "ScaleWidth").toFloat());
  EXPECT_FLOAT_EQ(d.prop("Picture10", "Height").toFloat(), 150.0f);
  d.choose(6, 1); // coming back undocks
  EXPECT_EQ(d.prop("Picture10", "Align").toInt(), 0);
  EXPECT_FLOAT_EQ(d.prop("Picture10", "Left").toFloat(), 400.0f);
}

TEST(PictureBoxLesson, RefusedEntriesChangeNothing) {
  LessonDriver d(B);
  vb::PictureBox* p = picture(d);
  // AutoSize converts before it resizes.
  d.choose(8, 2);
  d.type("Combo1", "abc");
  d.click("Command102");
  EXPECT_EQ(errorNumber(d.dialogs.boxes.back().prompt), 13);
  EXPECT_FLOAT_EQ(p->Width(), 230.0f);
  d.selectEntry("Combo1", "True");
  d.click("Command102");
  EXPECT_TRUE(p->AutoSize());
  EXPECT_FLOAT_EQ(p->area()->width(), float(p->picture().image.width()));
  // Container with a negative size, and a font number beyond the list.
  d.choose(9, 1);
  d.type("Text3", "-5");
  d.click("Command102");
  EXPECT_EQ(errorNumber(d.dialogs.boxes.back().prompt), 380);
  EXPECT_EQ(p->Container(), &d.form());
  d.choose(9, 6);
  const QString font = p->FontName();
  d.type("Text1", "30000");
  d.click("Command102");
  EXPECT_EQ(errorNumber(d.dialogs.boxes.back().prompt), 9);
  EXPECT_EQ(p->FontName(), font);
}

TEST(PictureBoxLesson, RunTimeHandlesImageAndDataChanged) {
  LessonDriver d(B);
  vb::PictureBox* p = picture(d);
  d.choose(9, 10);
  EXPECT_EQ(d.text("Text1"), vb::CStr(p->hDC()));
  d.click("Command102");
  EXPECT_EQ(d.dialogs.boxes.back().prompt, lesson::readOnlyText("hDC"));
  d.choose(9, 11);
  EXPECT_EQ(d.text("Text1"), QString());
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), "hWnd = " + vb::CStr(p->hWnd()));
  d.choose(9, 12);
  EXPECT_TRUE(p->AutoRedraw());
  d.click("Command102");
  EXPECT_EQ(picture(d, "Picture20")->picture().image, p->Image().image);
  d.choose(9, 14);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("DataChanged = False"));
  d.dialogs.file = QStringLiteral("C:\\Quibbet_file12\\OLEF10.bmp");
  d.click("Command8");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("DataChanged = True"));
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("DataChanged = False"));
}

// ---- with the spreadsheet running --------------------------------------------------------------

namespace {

// The spreadsheets answering in this test's own runtime folder, by process id.
QList<pid_t> spreadsheetsOf(const QString& runtime) {
  QList<pid_t> pids;
  const QByteArray mine = "XDG_RUNTIME_DIR=" + runtime.toLocal8Bit();
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const pid_t pid = pid_t(entry.toInt(&number));
    if (!number) continue;
    QFile cmd("/proc/" + entry + "/cmdline"), env("/proc/" + entry + "/environ");
    if (!cmd.open(QIODevice::ReadOnly) || !cmd.readAll().contains("tessalin-sheet")) continue;
    if (env.open(QIODevice::ReadOnly) && env.readAll().split('\0').contains(mine)) pids << pid;
  }
  return pids;
}

} // namespace

TEST(PictureBoxLessonDde, TheExcelKeyStartsTheSpreadsheetAndOpensTheCategory) {
  LessonDriver d(B); // its own runtime folder; the spreadsheets it started end with it
  d.click("Command103");
  ASSERT_TRUE(d.dialogs.boxes.empty()) << d.dialogs.boxes.back().prompt.toStdString();
  EXPECT_EQ(d.prop("Command103", "Tag").toString(), QStringLiteral("1"));
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("DDEの項目"));
  EXPECT_TRUE(d.frame().categoryOption(1)->Value());
  EXPECT_EQ(d.text("Text1"), QStringLiteral("R1C1"));
  EXPECT_FLOAT_EQ(d.prop("Text1", "Top").toFloat(), 50.0f);
  EXPECT_FLOAT_EQ(d.prop("Command31", "Left").toFloat(), 455.0f);
  EXPECT_FLOAT_EQ(d.prop("Command31", "Top").toFloat(), 380.0f);
  EXPECT_EQ(d.prop("Picture10", "LinkMode").toInt(), 2);
  EXPECT_EQ(d.prop("Picture20", "LinkMode").toInt(), 3);
  // A second press starts the spreadsheet again, which brings the running one forward and ends.
  d.click("Command103");
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return spreadsheetsOf(qEnvironmentVariable("XDG_RUNTIME_DIR")).size() == 1; }, 20000));

  // Manual: the cell comes on the DDE key, as the picture of its text.
  vb::PictureBox* p = picture(d);
  p->setText(QStringLiteral("hello"));
  p->LinkPoke();
  p->setText(QString());
  EXPECT_TRUE(p->picture().isEmpty());
  d.click("Command31");
  EXPECT_EQ(p->Text(), QStringLiteral("hello"));
  EXPECT_FALSE(p->picture().isEmpty());

  // Notify: an edit of the cell raises LinkNotify on Picture10; Picture20 shows nothing.
  d.click("Option12");
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("2-手動"));
  d.selectEntry("Combo1", QStringLiteral("3-通知"));
  d.click("Command102");
  EXPECT_EQ(p->LinkMode(), 3);
  vb::PictureBox* second = picture(d, "Picture20");
  second->setText(QStringLiteral("changed"));
  second->LinkPoke();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !d.dialogs.boxes.empty(); }, 20000));
  EXPECT_TRUE(d.dialogs.boxes[0].prompt.startsWith(QStringLiteral("LinkMode = 3 :Picture10 にLinkNotifyイベントが発生しました。")));

  // LinkItem: only a cell reference is taken; the entry must be one before anything changes.
  d.click("Option11");
  d.type("Text1", "R2C2");
  d.click("Command102");
  EXPECT_EQ(p->LinkItem(), QStringLiteral("R2C2"));
  EXPECT_EQ(p->LinkMode(), 2);
  const size_t boxes = d.dialogs.boxes.size();
  d.type("Text1", "R1C1\")][QUIT(");
  d.click("Command102");
  ASSERT_EQ(d.dialogs.boxes.size(), boxes + 1);
  EXPECT_EQ(errorNumber(d.dialogs.boxes.back().prompt), 285);
  EXPECT_EQ(p->LinkItem(), QStringLiteral("R2C2"));

  // A topic nobody answers: one box, and the link stays as it was; the same from a closed link,
  // whose topic takes any text until the link opens.
  const auto refusedTopic = [&](int mode) {
    d.click("Option14");
    d.type("Text1", "Nobody|Sheet1");
    d.dialogs.boxes.clear();
    d.click("Command102");
    ASSERT_EQ(d.dialogs.boxes.size(), 1u) << mode;
    EXPECT_EQ(errorNumber(d.dialogs.boxes[0].prompt), 282) << mode;
    EXPECT_EQ(p->LinkTopic(), QStringLiteral("Excel|Sheet1")) << mode;
    EXPECT_EQ(p->LinkItem(), QStringLiteral("R2C2")) << mode;
    EXPECT_EQ(p->LinkMode(), mode);
  };
  refusedTopic(2);
  d.click("Option12");
  d.selectEntry("Combo1", QStringLiteral("0-なし"));
  d.click("Command102");
  ASSERT_EQ(p->LinkMode(), 0);
  refusedTopic(0);
}

// A database picture naming another file (here a FIFO nobody writes to) is no picture: the lesson
// starts with the run time's box. It names it as an image, as a style sheet before the drawing, or
// inside an embedded picture whose address reads two ways. Should the picture wait on the FIFO, it
// is set free after half a minute so that the test ends, failing.
TEST(PictureBoxLesson, ADatabasePictureNamingAFifoIsRefusedAtOnce) {
  QTemporaryDir outside;
  const QByteArray fifo = QFile::encodeName(outside.path() + "/fifo");
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  const QByteArray start = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                           "width='40' height='40'>";
  const QByteArray namingFifo = start + "<image xlink:href='" + fifo + "' width='20' height='20'/></svg>";
  const QByteArray pictures[] = {
      namingFifo,
      "<?xml-stylesheet type=\"text/css\" href=\"" + fifo + "\"?>" + start + "<rect width='9' height='9'/></svg>",
      start + "<image xlink:href='data:image/png;base64,iVBORw0KGgo;base64," + namingFifo.toBase64() +
          "' width='20' height='20'/></svg>",
  };
  for (const QByteArray& svg : pictures) {
    FifoWatchdog watchdog(fifo);
    LessonDriver d(B, [&] {
      OtherProgram other(vb::drives::driveC() + "/Quibbet_file12/DB-Picture10o.mdb");
      EXPECT_TRUE(other.exec(QString::fromLatin1("UPDATE table1 SET f1 = X'" + svg.toHex() + "' WHERE ID = 1")));
    });
    EXPECT_FALSE(watchdog.finished()) << "the lesson waited on the FIFO: " << svg.left(120).toStdString();
    ASSERT_EQ(d.dialogs.boxes.size(), 1u);
    EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(481));
  }
}

TEST(PictureBoxLesson, DesignValues) {
  LessonDriver d(B);
  std::vector<DesignValue> table = frameDesignValues();
  table.insert(table.end(), {{"Form1", "MaxButton", false},             {"Form1", "MinButton", true},
                             {"Form1", "ForeColor", design(0x80000006)},  {"Form1", "FillStyle", 0},
                             {"Form1", "FillColor", design(0x80000001)},  {"Command104", "BackColor", 0xFFFFC0},
                             {"Command104", "MaskColor", 0xFFFFFF},       {"Command104", "CausesValidation", false},
                             {"Command104", "Style", 1},                  {"Command102", "BackColor", 0xC0E0FF},
                             {"Command103", "BackColor", 0x80FFFF},       {"Command103", "Style", 1},
                             {"Picture20", "BackColor", 0xFFFFFF},        {"Picture30", "BackColor", 0xFFFFFF},
                             {"Picture40", "BackColor", 0xFFFFFF},        {"Text60", "MultiLine", true},
                             {"Text60", "Text", "Text60"},                {"Picture60", "BackColor", 0xC0FFFF},
                             {"Picture60", "DataField", "f1"},            {"Data1", "Connect", "Access"},
                             {"Data1", "Exclusive", false},               {"Data1", "ReadOnly", false},
                             {"Data1", "RecordSource", "table1"},         {"Data1", "Caption", "Data1"},
                             {"Command31", "Caption", "Command31"},       {"Command31", "BackColor", 0x80FF80},
                             {"Command31", "Style", 1},                   {"Command105", "Caption", "Command105"},
                             {"Command105", "BackColor", 0x80FF80},       {"Command105", "Style", 1}});
  expectDesignValues(d, table);
}
