// The lesson frame, driven through the CommandButton lesson's real window.
#include "frame/explanations.h"
#include "platform/toolbox.h"
#include "platform/errors.h"
#include "tests/support/driver.h"
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The program name given to each driver below; it opens the lesson whose form carries the caption
// CommandButtonTessalin.
const QString H = QStringLiteral("hollimar");
}

// Nothing is clicked here, so every value checked is the state that loading alone leaves, and the
// empty box list shows that loading raised no message.
TEST(Frame, OpensOnTheFirstPropertyOfTheFirstCategory) {
  LessonDriver d(H);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.form().Caption(), QStringLiteral("CommandButtonTessalin"));
  EXPECT_EQ(d.text("Label100"), QStringLiteral("CommandButton Tessalin"));
  EXPECT_EQ(d.text("Frame1"), QStringLiteral("プロパティの項目"));
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("その他の項目"));
  EXPECT_TRUE(d.prop("Option1", "Value").toBool());
  EXPECT_TRUE(d.prop("Option11", "Value").toBool());
  EXPECT_FALSE(d.prop("Option12", "Value").toBool());
  const QStringList categories = {"その他", "フォント", "位置", "動作", "表示", "実行時"};
  // Option numbers start at 1 and the list at 0, so Option3 is compared with categories[2], 位置.
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(d.text(QString("Option%1").arg(k)), categories[k - 1]);
  EXPECT_EQ(d.text("Option11"), QStringLiteral("HelpContextID"));
  EXPECT_EQ(d.text("Option18"), QStringLiteral("Name"));
  // The first category fills eight slots, Option11 to Option18; the slot after them must have an
  // empty caption, not a leftover one.
  EXPECT_EQ(d.text("Option19"), QString());
  // Top tells whether an input control is in use: 50 puts Text1 inside the 510 units of the
  // window's height, while the parked controls below sit at 700, past its lower edge.
  EXPECT_FLOAT_EQ(d.prop("Text1", "Top").toFloat(), 50.0f);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("1024"));
  EXPECT_NE(d.text("Text200"), d.frame().notesPage()); // not the notes page written on the way
  EXPECT_EQ(d.text("Text110"), QStringLiteral("  V2.0"));
  EXPECT_TRUE(d.text("Text100").startsWith(QStringLiteral(" 　Brevast-ソフト　ホームアドレス　=  ")));
  for (const char* parked : {"Combo1", "Text2", "Label1", "Command5", "Command8", "Command20"})
    EXPECT_FLOAT_EQ(d.prop(parked, "Top").toFloat(), 700.0f) << parked;
  EXPECT_EQ(d.prop("Command10", "HelpContextID").toInt(), 1024);
  EXPECT_EQ(d.prop("Command10", "ToolTipText").toString(), QStringLiteral("Command10"));
}

// The user scale of the Load spans the window as Load sized it; a later resize keeps the unit, so
// every control keeps its place and size and the scale shows more (or fewer) units.
TEST(Frame, LayoutFollowsTheUserScaleOfTheLoad) {
  LessonDriver d(H);
  QWidget* window = d.form().window();
  const QSize loaded = window->size();
  // Pixels per user unit at load, when the window spans 655 by 510 units. These factors stay fixed
  // through the loop, because a resize must not change the unit.
  const double sx = loaded.width() / 655.0, sy = loaded.height() / 510.0;
  // The first pass keeps the loaded size as a baseline; the second doubles it, where controls that
  // stretched with the window would fail the checks.
  for (QSize size : {loaded, loaded * 2}) {
    window->resize(size);
    const QRect panel = d.widget("Text200")->geometry();
    EXPECT_NEAR(panel.x(), 20 * sx, 1);
    EXPECT_NEAR(panel.y(), 350 * sy, 1);
    EXPECT_NEAR(panel.width(), 320 * sx, 1);
    EXPECT_NEAR(d.widget("Command102")->geometry().x(), 370 * sx, 1);
    // Only the number of units follows the window: at double width the scale reads 1310 instead of
    // 655.
    EXPECT_NEAR(d.form().ScaleWidth(), 655.0 * size.width() / loaded.width(), 0.01);
  }
}

TEST(Frame, NotesPageByKeyAndByTheCategoryFrame) {
  LessonDriver d(H);
  d.click("Command103");
  const QString page = d.text("Text200");
  // Checked first because chopped(3) below removes exactly these three blanks. The CR LF before
  // them stays, so the split yields an empty last element: 22 lines give 23 parts.
  ASSERT_TRUE(page.endsWith(QStringLiteral("\r\n   ")));
  const QStringList lines = page.chopped(3).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 23); // 22 lines, each followed by CR LF
  EXPECT_EQ(lines[0], QStringLiteral("[CommandButtonTessalin]について"));
  EXPECT_EQ(lines[7], QStringLiteral("[1.各プロパティの説明と主要ポイント]について"));
  EXPECT_EQ(lines[16], QStringLiteral("(注2)「リセット」キーは必ずしも全てを初期設定するものでは有りません"));
  EXPECT_EQ(lines[18], QStringLiteral("   - 「CommandButtonMarovin」「CommandButtonQuelbrin」"));
  // A doubled CR would appear if a line kept its own CR when CR LF was added to it.
  EXPECT_FALSE(page.contains(QStringLiteral("\r\r")));
  // The Set key leaves the page; a property Click replaces it.
  d.click("Command102");
  EXPECT_EQ(d.text("Text200"), page);
  d.click("Option12");
  EXPECT_NE(d.text("Text200"), page);
  // A click on the category frame's own area shows it again.
  QTest::mouseClick(d.widget("Frame1"), Qt::LeftButton, {}, QPoint(d.widget("Frame1")->width() - 3,
                                                                    d.widget("Frame1")->height() - 3));
  EXPECT_EQ(d.text("Text200"), page);
}

TEST(Frame, CategoryChoiceFillsTheListAndSetsUpSlotOne) {
  LessonDriver d(H);
  // Leaves a foreign text in the box, so that the 60 expected later proves the category choice
  // refilled it.
  d.type("Text1", "typed before");
  d.click("Option3");
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("位置の項目"));
  EXPECT_TRUE(d.prop("Option11", "Value").toBool());
  EXPECT_EQ(d.text("Option11"), QStringLiteral("Height"));
  EXPECT_EQ(d.text("Option14"), QStringLiteral("Width"));
  // 位置 has four properties, in slots 11 to 14. The first category had filled this slot, so its
  // caption must have been cleared.
  EXPECT_EQ(d.text("Option15"), QString());
  EXPECT_EQ(d.text("Text1"), QStringLiteral("60"));
  // Choosing another category while slot 4 is on lands on slot 1 again.
  d.click("Option14");
  d.click("Option1");
  EXPECT_TRUE(d.prop("Option11", "Value").toBool());
  EXPECT_EQ(d.text("Text1"), QStringLiteral("1024"));
}

// Choosing a category and choosing a property are separate steps: the first brings the input
// controls into place, the second supplies the explanation. An empty slot gets only the first.
TEST(Frame, EmptySlotKeepsTheCategoryPreparationOnly) {
  LessonDriver d(H);
  d.choose(2, 5); // フォント has one property
  EXPECT_FLOAT_EQ(d.prop("Text1", "Top").toFloat(), 50.0f);
  // Command5 is parked at 700 when the lesson opens, so 100 shows that the category step moved it.
  EXPECT_FLOAT_EQ(d.prop("Command5", "Top").toFloat(), 100.0f);
  EXPECT_EQ(d.text("Text200"), QString());
  d.click("Command102"); // Set on an empty slot does nothing
  EXPECT_TRUE(d.dialogs.boxes.empty());
}

TEST(Frame, ReadOnlyMessage) {
  LessonDriver d(H);
  d.choose(1, 2);
  d.click("Command102");
  // Stops the test here if no box came up, since the checks after it index the first one.
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt,
            QStringLiteral("Indexプロパティ\r\r動作中の書き込みはできません。\r\r読み取りのみ可能です。"));
  EXPECT_EQ(d.dialogs.boxes[0].style, int(vb::vbInformation));
  EXPECT_EQ(d.dialogs.boxes[0].title, QStringLiteral("CommandButtonTessalin"));
}

// Each entry goes through the Set key and must give exactly one box and leave the height alone.
// Text that is no number gives 13, and -5 is a number but is refused with 380. 1e39 is too large
// for a float; 1e30 fits in one and still must give 6.
TEST(Frame, BadEntriesShowTheRunTimeErrorAndWriteNothing) {
  LessonDriver d(H);
  d.choose(3, 1);
  struct Case { const char* entry; int error; };
  for (Case c : {Case{"abc", 13}, Case{"", 13}, Case{"1e39", 6}, Case{"-5", 380}, Case{"1e30", 6}}) {
    // Without this the boxes of earlier entries would add up and the count of one would fail from
    // the second entry on.
    d.dialogs.boxes.clear();
    d.type("Text1", QString::fromUtf8(c.entry));
    d.click("Command102");
    ASSERT_EQ(d.dialogs.boxes.size(), 1u) << c.entry;
    EXPECT_EQ(d.dialogs.boxes[0].prompt, vb::runtimeErrorPrompt(c.error)) << c.entry;
    // 60 is the height at load, so each pass also confirms the starting point of the next.
    EXPECT_FLOAT_EQ(d.prop("Command10", "Height").toFloat(), 60.0f) << c.entry;
  }
  d.type("Text1", "１２０"); // full-width digits are numbers too
  d.click("Command102");
  EXPECT_FLOAT_EQ(d.prop("Command10", "Height").toFloat(), 120.0f);
}

// Unlike the number box, the choice box raises no error for a text outside its list; the property
// just keeps its value.
TEST(Frame, ChoiceTextThatIsNoEntryChangesNothingSilently) {
  LessonDriver d(H);
  d.choose(1, 4); // MousePointer
  d.type("Combo1", "1"); // the number alone is no entry
  d.click("Command102");
  EXPECT_EQ(d.prop("Command10", "MousePointer").toInt(), 0);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  d.selectEntry("Combo1", "2-クロス");
  d.click("Command102");
  EXPECT_EQ(d.prop("Command10", "MousePointer").toInt(), 2);
  // The property alone could be stored without effect, so the Qt cursor of the widget is checked
  // as well.
  EXPECT_EQ(d.widget("Command10")->cursor().shape(), Qt::CrossCursor);
}

// Three kinds of change are made before the reset: a printed line, a mouse pointer and a caption.
// The reset key undoes the first two and goes back to the first category and slot, but leaves the
// caption.
TEST(Frame, ResetReturnsToTheFirstPropertyAndClearsThePrinting) {
  LessonDriver d(H);
  d.choose(6, 9); // Parent
  d.click("Command102");
  ASSERT_EQ(d.form().printed().size(), 1);
  EXPECT_EQ(d.form().printed()[0].text, QStringLiteral("Command10 はVisibleです。"));
  d.choose(1, 4);
  d.selectEntry("Combo1", "11-砂時計");
  d.click("Command102");
  d.choose(5, 3);
  d.type("Text1", "Changed");
  d.click("Command102");
  d.click("Command101");
  EXPECT_TRUE(d.form().printed().isEmpty());
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("その他の項目"));
  EXPECT_TRUE(d.prop("Option1", "Value").toBool());
  EXPECT_TRUE(d.prop("Option11", "Value").toBool());
  EXPECT_EQ(d.text("Text1"), QStringLiteral("1024"));
  EXPECT_EQ(d.prop("Command10", "MousePointer").toInt(), 0);
  EXPECT_EQ(d.prop("Command10", "Caption").toString(), QStringLiteral("Changed")); // kept
}

TEST(Frame, EndKeyEndsTheProgram) {
  LessonDriver d(H);
  d.click("Command100");
  EXPECT_TRUE(d.ended);
}

// The callback given to the driver deletes both pictures before the lesson loads them. Two files
// are gone but one box is expected, so the second must not be reported too.
TEST(Frame, MissingStartPictureIsReportedOnceAndTheWindowOpens) {
  LessonDriver* driver = nullptr;
  LessonDriver d(H, [&] {
    for (const char* f : {"OLEFL20.bmp", "OLEFL30.bmp"})
      QFile::remove(qEnvironmentVariable("TESSALIN_DRIVE_C") + "/Quibbet_file12/" + f);
  });
  driver = &d;
  ASSERT_EQ(driver->dialogs.boxes.size(), 1u);
  EXPECT_EQ(driver->dialogs.boxes[0].prompt, vb::runtimeErrorPrompt(53));
  // Loading has to carry on after the error as far as showing the first property.
  EXPECT_EQ(d.text("Text1"), QStringLiteral("1024"));
  auto* second = d.form().find<vb::CommandButton>("Command20");
  EXPECT_FALSE(second->picture().isEmpty());
  EXPECT_TRUE(second->downPicture().isEmpty());
}

// An ending line replaces the default closing of three blanks for its own section only: LinkMode
// closes with one blank, and LinkItem after it has three again.
TEST(Explanations, AnEndingLineGivesItsTextOtherClosingBlanks) {
  const QByteArray file = "@@ DDE/LinkMode\n"
                          "1.[LinkMode の説明と主要ポイント]\n"
                          "@ending \" \"\n"
                          "@@ DDE/LinkItem\n"
                          "1.[LinkItem の説明と主要ポイント]\n";
  const auto book = lesson::ExplanationBook::parse(file);
  EXPECT_EQ(book.text("DDE", "LinkMode"), QStringLiteral("1.[LinkMode の説明と主要ポイント]\r\n "));
  EXPECT_EQ(book.text("DDE", "LinkItem"), QStringLiteral("1.[LinkItem の説明と主要ポイント]\r\n   "));
}

// Text before the first heading is dropped, a repeated heading replaces the earlier text instead
// of adding to it, an ending line may stand before the text it closes, and a last line without a
// break still gets its CR LF.
TEST(Explanations, HeadingsWithoutLinesAndRepeatedHeadingsAreReadAsTheFileMeans) {
  const QByteArray file = "before any heading\n"
                          "@@ 位置/Left\n"
                          "@ending \" \"\n"
                          "@@ 位置/Top\n"
                          "Top の一\n"
                          "@@ 位置/Top\n"
                          "Top の二\n"
                          "@@ その他/Tag\n"
                          "@ending \"\"\n"
                          "Tag\n"
                          "@@ その他/Index\n"
                          "Index"; // the last line without its line break
  const auto book = lesson::ExplanationBook::parse(file);
  const struct {
    const char* category;
    const char* property;
    QString text;
  } cases[] = {
      {"位置", "Left", QString()}, // only a closing line: no text
      {"位置", "Top", QStringLiteral("Top の二\r\n   ")},
      {"その他", "Tag", QStringLiteral("Tag\r\n")},
      {"その他", "Index", QStringLiteral("Index\r\n   ")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(book.text(QString::fromUtf8(c.category), QString::fromUtf8(c.property)), c.text) << c.property;
  // Top counts once despite its two headings, and Left, which has no text lines, is not counted:
  // Top, Tag and Index remain.
  EXPECT_EQ(book.size(), 3);
}

// The first section uses LF and the second CR LF, yet both texts come out with CR LF. Leading
// blanks survive, while the empty line before the next heading adds nothing to the text.
TEST(Explanations, BookKeepsLinesAsWrittenAndEndsWithThreeBlanks) {
  const QByteArray file = "# comment\n"
                          "@@ 位置/Height\n"
                          "[1.Height の説明と主要ポイント]\n"
                          "   - 高さです。\n"
                          "\n"
                          "@@ その他/Tag\r\n"
                          "1.[Tag の説明と主要ポイント]\r\n"
                          "    - 文字列です。\r\n";
  const auto book = lesson::ExplanationBook::parse(file);
  EXPECT_EQ(book.size(), 2);
  EXPECT_EQ(book.text("位置", "Height"),
            QStringLiteral("[1.Height の説明と主要ポイント]\r\n   - 高さです。\r\n   "));
  EXPECT_EQ(book.text("その他", "Tag"), QStringLiteral("1.[Tag の説明と主要ポイント]\r\n    - 文字列です。\r\n   "));
  // Asking for a property the book does not hold gives an empty string, not a failure.
  EXPECT_EQ(book.text("その他", "Name"), QString());
}
