// The Timer lesson through its real window: its frame departures, Set actions and the ticking disc.
#include "frame/lessonframe.h"
#include "platform/colors.h"
#include "platform/toolbox.h"
#include "platform/errors.h"
#include "tests/support/driver.h"
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Each test in this file builds its own LessonDriver from this name.
const QString M = QStringLiteral("moshendra");

// The colour at the disc's centre, (500, 250) on the window's scale.
QColor discCentre(LessonDriver& d) {
  // Multiply before dividing: in whole numbers 500 / 655 alone would be 0. A window of 1310 x 1020
  // pixels gives the pixel (1000, 500).
  return d.grab().pixelColor(d.form().window()->width() * 500 / 655, d.form().window()->height() * 250 / 510);
}
} // namespace

TEST(TimerLesson, OpensOnIndexWithItsOwnLayout) {
  LessonDriver d(M);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.form().Caption(), QStringLiteral("TimerTessalin"));
  EXPECT_EQ(d.text("Label100"), QStringLiteral("Timer Tessalin"));
  EXPECT_FALSE(d.form().MaxButton());
  EXPECT_EQ(d.text("Option11"), QStringLiteral("Index"));
  EXPECT_EQ(d.text("Option4"), QStringLiteral("実行時"));
  EXPECT_FLOAT_EQ(d.prop("Text1", "Top").toFloat(), 50.0f);
  EXPECT_EQ(d.text("Text1"), QString());
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[Index の説明と主要ポイント]\r\n")));
  EXPECT_FLOAT_EQ(d.prop("Frame1", "Height").toFloat(), 140.0f);
  EXPECT_FLOAT_EQ(d.prop("Frame2", "Left").toFloat(), 210.0f);
  EXPECT_FLOAT_EQ(d.prop("Frame2", "Width").toFloat(), 95.0f);
  // The word holds blue, green, red from the high byte down: red FF, green E0, blue C0.
  EXPECT_EQ(d.prop("Command102", "BackColor").toInt(), 0x00C0E0FF);
  d.click("Command103");
  // Lines count from 0, so lines[18] is the nineteenth. A line added or dropped above it in the
  // text moves it.
  const QStringList lines = d.text("Text200").split("\r\n");
  EXPECT_EQ(lines[0], QStringLiteral("[TimerTessalin]について"));
  EXPECT_EQ(lines[18], QStringLiteral("    - 「TimerDarnesk」"));
}

TEST(TimerLesson, PositionCategoryAndItsMessages) {
  LessonDriver d(M);
  d.click("Option2"); // slot 1 was on: no box, the Left explanation
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("位置の項目"));
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[Left の説明と主要ポイント]")));
  d.click("Option12"); // clicking Top itself: its box
  // ASSERT, not EXPECT: with no box recorded, reading boxes[0] next would be out of range.
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, lesson::notAtRunTimeText("Top"));
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[Top の説明と主要ポイント]")));
  d.click("Command102"); // the Set key says something else
  // The boxes pile up over the test, so the Set key's is the last one; the box from Option12 is
  // still at 0.
  EXPECT_EQ(d.dialogs.boxes.back().prompt, lesson::readOnlyText("Top"));
  // The arguments are category and slot, both counted from 1: (1, 2) is Interval. It leaves slot 2
  // on, unlike the start of the test, where slot 1 was on and Option2 brought no box.
  d.choose(1, 2);
  d.dialogs.boxes.clear();
  d.click("Option2"); // coming from Interval: the Left box, once
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, lesson::notAtRunTimeText("Left"));
  EXPECT_EQ(d.text("Text1"), QString());
}

TEST(TimerLesson, SetActions) {
  LessonDriver d(M);
  d.choose(1, 2);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("100"));
  d.type("Text1", "500");
  d.click("Command102");
  EXPECT_EQ(d.prop("Timer10", "Interval").toInt(), 500);
  // "abc" is no number and gives error 13, "70000" is a number out of range and gives 380. The box
  // for "-1" is only counted.
  for (const char* bad : {"abc", "70000", "-1"}) {
    d.type("Text1", bad);
    d.click("Command102");
  }
  ASSERT_EQ(d.dialogs.boxes.size(), 3u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, vb::runtimeErrorPrompt(13));
  EXPECT_EQ(d.dialogs.boxes[1].prompt, vb::runtimeErrorPrompt(380));
  // Choosing the property again reads it afresh from the timer: the box still held "-1", and the
  // 500 that returns shows that no refused value got through.
  d.choose(1, 2);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("500"));
  d.choose(1, 3);
  d.click("Command102"); // an empty Tag is a Tag too
  EXPECT_EQ(d.prop("Timer10", "Tag").toString(), QString());
  d.choose(1, 4);
  d.click("Command102");
  // A second Set leaves the name there once; it is not added to the first.
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Timer10"));
  d.choose(3, 1);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("True"));
  d.selectEntry("Combo1", "False");
  d.click("Command102");
  EXPECT_FALSE(d.prop("Timer10", "Enabled").toBool());
  d.click("Command101"); // Reset keeps what was set on the timer
  EXPECT_EQ(d.prop("Timer10", "Interval").toInt(), 500);
  EXPECT_FALSE(d.prop("Timer10", "Enabled").toBool());
}

TEST(TimerLesson, DiscAlternatesWhileIntervalOrEnabledIsChosen) {
  LessonDriver d(M);
  const QColor red(255, 0, 0), blue(0, 0, 255);
  const QColor background = discCentre(d);
  // Longer than two ticks at the design Interval of 100, so a disc painted under Index would have
  // shown.
  QTest::qWait(250);
  EXPECT_EQ(discCentre(d), background); // Index chosen: nothing painted
  d.choose(1, 2);
  // Slow on purpose: after the first disc appears there are about 300 ms to see it red before the
  // next tick turns it blue. At 20 the check below could come too late.
  d.type("Text1", "300");
  d.click("Command102");
  // The QTRY macros run the event loop while they wait, which lets the timer tick.
  QTRY_VERIFY(discCentre(d) != background);
  EXPECT_EQ(discCentre(d), red); // the first disc after start is red
  d.type("Text1", "20");
  d.click("Command102");
  QTRY_COMPARE(discCentre(d), blue);
  QTRY_COMPARE(discCentre(d), red);
  d.type("Text1", "0"); // 0 stops the ticks, Enabled stays True
  d.click("Command102");
  // Either colour may be showing when the ticks stop, so the test compares with what is there. The
  // 100 ms after it would hold about five ticks at the former 20.
  const QColor stopped = discCentre(d);
  QTest::qWait(100);
  EXPECT_EQ(discCentre(d), stopped);
  EXPECT_TRUE(d.prop("Timer10", "Enabled").toBool());
  d.choose(1, 1); // every click erases the window
  EXPECT_EQ(discCentre(d), background);
}

TEST(TimerLesson, ParentKeyAndSetPrintDifferentSentences) {
  LessonDriver d(M);
  d.choose(4, 1);
  d.click("Command7");
  ASSERT_EQ(d.form().printed().size(), 1);
  EXPECT_EQ(d.form().printed()[0].text, QStringLiteral("Timer はEnabledです。"));
  EXPECT_FLOAT_EQ(d.form().printed()[0].x, 400.0f);
  EXPECT_FLOAT_EQ(d.form().printed()[0].y, 200.0f);
  EXPECT_EQ(d.form().printed()[0].font.pointSizeF(), 12.0);
  d.click("Command102");
  // Still one sentence: the one from Command7 is gone before Set prints its own, at x 0 instead of
  // 400 and in 10 points instead of 12.
  ASSERT_EQ(d.form().printed().size(), 1);
  EXPECT_EQ(d.form().printed()[0].text, QStringLiteral("Timer10 はEnabledです。"));
  EXPECT_FLOAT_EQ(d.form().printed()[0].x, 0.0f);
  EXPECT_EQ(d.form().printed()[0].font.pointSizeF(), 10.0);
}

TEST(TimerLesson, EveryPropertyHasItsText) {
  LessonDriver d(M);
  // Rows are categories and entries are slots in window order, so a name's place matters:
  // names[1][1], "Top", is reached by choose(2, 2).
  const QStringList names[4] = {{"Index", "Interval", "Tag", "Name"}, {"Left", "Top"}, {"Enabled"}, {"Parent"}};
  for (int c = 0; c < 4; ++c)
    for (int s = 0; s < names[c].size(); ++s) {
      d.choose(c + 1, s + 1);
      const QString text = d.text("Text200");
      // A failure prints both indexes from 0 and unseparated: "02" is category 1, slot 3, the Tag.
      EXPECT_TRUE(text.startsWith("1.[" + names[c][s] + " の説明と主要ポイント]\r\n")) << c << s;
      EXPECT_TRUE(text.endsWith("\r\n   "));
    }
  // The loop checks only the start and the end of each text; this one is compared whole, line
  // breaks and closing spaces included.
  d.choose(2, 1);
  EXPECT_EQ(d.text("Text200"), QStringLiteral("1.[Left の説明と主要ポイント]\r\n    - Timer の左端のFormからの間隔を設定します。\r\n"
                                               "2.[操作手順]\r\n    - 動作中の読み取りおよび書き込みはできません。\r\n   "));
}

TEST(TimerLesson, DesignValues) {
  LessonDriver d(M);
  // The values from the frame come first, then the lesson's own are appended, and one call checks
  // both. A changed Interval for Timer10 also touches SetActions, which expects 100 in Text1 at
  // first.
  std::vector<DesignValue> table = frameDesignValues();
  table.insert(table.end(), {{"Form1", "MaxButton", false},       {"Form1", "MinButton", true},
                             {"Command102", "BackColor", 0xC0E0FF}, {"Command103", "BackColor", 0x80C0FF},
                             {"Timer10", "Interval", 100},          {"Timer10", "Enabled", true},
                             {"Timer10", "Tag", QString()},         {"Timer20", "Interval", 100}});
  expectDesignValues(d, table);
}
