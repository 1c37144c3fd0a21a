// The Line lesson through its real window: the demo lines, their drawing modes on the pixels,
// border styles and widths, and the frame's departures for this lesson.
#include "frame/lessonframe.h"
#include "platform/colors.h"
#include "platform/toolbox.h"
#include "platform/errors.h"
#include "tests/support/driver.h"
#include <QApplication>
#include <gtest/gtest.h>

namespace {
const QString G = QStringLiteral("grisvault");

// The colour in the middle of a line, on a 655 x 510 window (one unit per pixel).
QColor middleOf(LessonDriver& d, const char* line) {
  auto* l = d.form().find<vb::Line>(line);
  return d.grab().pixelColor(int((l->X1() + l->X2()) / 2), int(l->Y1()));
}
} // namespace

TEST(LineLesson, OpensOnIndexWithTheLinesAtHome) {
  LessonDriver d(G);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.text("Label100"), QStringLiteral("LineTessalin"));
  EXPECT_FLOAT_EQ(d.prop("Frame1", "Height").toFloat(), 170.0f);
  EXPECT_FLOAT_EQ(d.prop("Frame2", "Height").toFloat(), 100.0f);
  EXPECT_EQ(d.text("Option13"), QStringLiteral("Name"));
  EXPECT_EQ(d.text("Option14"), QString());
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[Index の説明と主要ポイント]")));
  EXPECT_FLOAT_EQ(d.prop("Line10", "X1").toFloat(), 400.0f);
  EXPECT_FLOAT_EQ(d.prop("Line10", "Y2").toFloat(), 280.0f);
  EXPECT_EQ(d.prop("Line10", "BorderWidth").toInt(), 5);
  EXPECT_FLOAT_EQ(d.prop("Line70", "Y1").toFloat(), 700.0f);
  d.click("Command103");
  EXPECT_EQ(d.text("Text200").split("\r\n")[18], QStringLiteral("    - 「LineイPollumar」"));
}

TEST(LineLesson, PositionsAndReadBackHomeValues) {
  LessonDriver d(G);
  d.choose(2, 1);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("400"));
  d.type("Text1", "100");
  d.click("Command102");
  EXPECT_FLOAT_EQ(d.prop("Line10", "X1").toFloat(), 100.0f);
  d.choose(2, 3); // the rebuild put the line home first
  EXPECT_EQ(d.text("Text1"), QStringLiteral("250"));
  EXPECT_FLOAT_EQ(d.prop("Line10", "X1").toFloat(), 400.0f);
}

TEST(LineLesson, DrawModesAreRasterOperationsOnThePixels) {
  LessonDriver d(G);
  d.form().window()->resize(655, 510);
  d.form().Scale(0, 0, 655, 510); // one unit per pixel
  d.choose(3, 1); // the click applies the current mode at once, in colour 0
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("13-Copy Pen"));
  EXPECT_EQ(d.text("Text60"), QStringLiteral("ForeColor プロパティで指定した色で出力します。"));
  EXPECT_EQ(middleOf(d, "Line80"), QColor(0, 0, 0));
  const QColor back(0xC0, 0xFF, 0xC0); // the window's colour
  struct Case { const char* mode; int colour; QColor expected; };
  const Case cases[] = {
      {"6-Invert", 4, QColor(0x3F, 0x00, 0x3F)},
      {"7-Xor Pen", 4, QColor(0xC0 ^ 0x80, 0xFF, 0xC0)}, // QBColor(4) is dark red
      {"9-Mask Pen", 12, QColor(0xC0, 0x00, 0x00)},     // QBColor(12) is red
      {"11-Nop", 12, back},
      {"1-黒", 9, QColor(0, 0, 0)},
      {"16-白", 9, QColor(255, 255, 255)},
      {"13-Copy Pen", 9, QColor(0, 0, 255)},
  };
  for (const Case& c : cases) {
    d.type("Text1", QString::number(c.colour));
    d.selectEntry("Combo1", QString::fromUtf8(c.mode));
    d.click("Command102");
    EXPECT_EQ(middleOf(d, "Line80"), c.expected) << c.mode;
    EXPECT_EQ(middleOf(d, "Line70"), vb::toQColor(vb::QBColor(c.colour))) << c.mode; // the reference
  }
  // Beyond colour 15 nothing changes; below 0 it is the run-time error.
  const int mode = d.prop("Line80", "DrawMode").toInt();
  d.type("Text1", "16");
  d.selectEntry("Combo1", "6-Invert");
  d.click("Command102");
  EXPECT_EQ(d.prop("Line80", "DrawMode").toInt(), mode);
  d.type("Text1", "-1");
  d.click("Command102");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, vb::runtimeErrorPrompt(5));
  d.choose(3, 1); // the next click shows the mode set last
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("13-Copy Pen"));
}

TEST(LineLesson, BorderStylesAndWidths) {
  LessonDriver d(G);
  d.choose(4, 2);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("1-実線(中心線)"));
  EXPECT_FLOAT_EQ(d.prop("Line60", "Y1").toFloat(), 350.0f);
  EXPECT_EQ(d.prop("Line10", "BorderWidth").toInt(), 1);
  d.click("Command102");
  EXPECT_EQ(d.dialogs.boxes.back().prompt, lesson::readOnlyText("BorderStyle"));
  d.choose(4, 3);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("5"));
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("1-実線 (中心線)"));
  EXPECT_FLOAT_EQ(d.prop("Text1", "Left").toFloat(), 430.0f);
  d.selectEntry("Combo1", "6-塗りつぶし");
  d.type("Text1", "3");
  d.click("Command102");
  EXPECT_EQ(d.prop("Line10", "BorderStyle").toInt(), 6);
  EXPECT_EQ(d.prop("Line10", "BorderWidth").toInt(), 3);
  d.type("Text1", "0"); // refused: nothing changes, not even the style
  d.selectEntry("Combo1", "2-鎖線");
  d.click("Command102");
  EXPECT_EQ(d.prop("Line10", "BorderStyle").toInt(), 6);
  d.choose(1, 1); // the park restores the narrowed box
  EXPECT_FLOAT_EQ(d.prop("Text1", "Left").toFloat(), 400.0f);
  EXPECT_FLOAT_EQ(d.prop("Text1", "Width").toFloat(), 200.0f);
}

TEST(LineLesson, ColourSetAndKey) {
  LessonDriver d(G);
  d.choose(4, 1);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("デスクトップ"));
  EXPECT_EQ(d.text("Text1"), QStringLiteral("-2147483647"));
  d.dialogs.colour = vb::vbRed;
  d.click("Command6"); // the key writes the colour only
  EXPECT_EQ(d.prop("Line10", "BorderColor").toInt(), int(vb::vbRed));
  EXPECT_EQ(d.text("Text1"), QStringLiteral("-2147483647"));
  d.click("Command102"); // the Set key: the list entry, then the number
  EXPECT_EQ(d.prop("Line10", "BorderColor").toInt(), int(vb::vbDesktop));
}

TEST(LineLesson, ContainerMovesOnlyTheStartPoint) {
  LessonDriver d(G);
  d.choose(5, 1);
  EXPECT_EQ(d.text("Text3"), QString());
  EXPECT_FLOAT_EQ(d.prop("Line10", "Y1").toFloat(), 320.0f);
  d.selectEntry("Combo1", "Frame2");
  d.click("Command102");
  EXPECT_EQ(d.prop("Line10", "Container").value<QObject*>(), d.control("Frame2"));
  EXPECT_FLOAT_EQ(d.prop("Line10", "X1").toFloat(), 0.0f);
  EXPECT_FLOAT_EQ(d.prop("Line10", "X2").toFloat(), 600.0f); // kept as written
  d.choose(5, 2);
  EXPECT_EQ(d.prop("Line10", "Container").value<QObject*>(), d.control("Form1"));
  d.click("Command7");
  EXPECT_EQ(d.form().printed()[0].text, QStringLiteral("Line10 はVisibleです。"));
  d.click("Command101"); // Reset clears the window
  EXPECT_TRUE(d.form().printed().isEmpty());
}

TEST(LineLesson, EveryPropertyHasItsText) {
  LessonDriver d(G);
  expectEveryPropertyHasItsText(d, false);
}

TEST(LineLesson, TabOrderOfItsDesign) {
  LessonDriver d(G);
  EXPECT_EQ(d.prop("Text1", "TabIndex").toInt(), 0);
  EXPECT_EQ(d.prop("Combo1", "TabIndex").toInt(), 1);
  EXPECT_EQ(d.prop("Text60", "TabIndex").toInt(), 25);
  EXPECT_EQ(QApplication::focusWidget(), d.widget("Text1"));
}

namespace {
// The runs of line-coloured and other pixels along row y from x0 to x1 (the first run is on).
QList<int> runsAlong(const QImage& img, int y, int x0, int x1, QColor line) {
  QList<int> runs;
  bool on = true;
  int length = 0;
  for (int x = x0; x <= x1; ++x) {
    const bool here = img.pixelColor(x, y) == line;
    if (here != on) {
      runs << length;
      on = here;
      length = 0;
    }
    ++length;
  }
  return runs; // the last, cut-off run is left out
}
} // namespace

TEST(LineLesson, ClassicDashRunsAndRoundCapsInPixels) {
  LessonDriver d(G);
  d.form().window()->resize(655, 510);
  d.form().Scale(0, 0, 655, 510); // one unit per pixel
  d.choose(4, 2); // BorderStyle: one sample line per style, one pixel wide, from x 400 to 600
  const QImage img = d.grab();
  const struct { const char* line; QList<int> period; } cases[] = {
      {"Line20", {18, 6}}, {"Line30", {3, 3}}, {"Line40", {9, 6, 3, 6}}, {"Line50", {9, 3, 3, 3, 3, 3}}};
  for (const auto& c : cases) {
    auto* line = d.form().find<vb::Line>(c.line);
    ASSERT_EQ(line->BorderWidth(), 1);
    const QList<int> runs = runsAlong(img, int(line->Y1()), 400, 600, vb::toQColor(line->BorderColor()));
    ASSERT_GE(runs.size(), 2 * c.period.size()) << c.line;
    for (int i = 0; i < 2 * c.period.size(); ++i) EXPECT_EQ(runs[i], c.period[i % c.period.size()]) << c.line << " run " << i;
  }
  // A wide line ends in a half circle of half its width past each end point.
  d.choose(3, 1); // the drawing-mode pair: 10 pixels wide, black, 430 to 570
  const QImage wide = d.grab();
  auto* upper = d.form().find<vb::Line>("Line70");
  const int y = int(upper->Y1()), end = int(upper->X2());
  const QColor black(0, 0, 0);
  EXPECT_EQ(wide.pixelColor(end + 3, y), black);
  EXPECT_EQ(wide.pixelColor(430 - 4, y), black);
  EXPECT_NE(wide.pixelColor(end + 4, y - 4), black); // round, not square
  EXPECT_NE(wide.pixelColor(end + 7, y), black);
}

TEST(LineLesson, DesignValues) {
  LessonDriver d(G);
  std::vector<DesignValue> table = frameDesignValues();
  table.insert(table.end(), {{"Form1", "MaxButton", false}, {"Form1", "MinButton", true},
                             {"Command102", "BackColor", 0xC0E0FF}, {"Text60", "MultiLine", true},
                             {"Line10", "BorderStyle", 1}, {"Line70", "BorderStyle", 1},
                             {"Line80", "BorderStyle", 1}, {"Line80", "DrawMode", 13}});
  for (int i = 1; i <= 8; ++i)
    table.push_back({QStringLiteral("Line%1").arg(i * 10), "BorderColor", design(0x80000001)});
  for (int i = 2; i <= 6; ++i) table.push_back({QStringLiteral("Line%1").arg(i * 10), "BorderStyle", i});
  expectDesignValues(d, table);
}
