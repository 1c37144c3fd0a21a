// The OptionButton lesson through its real window: its departures from the CommandButton lesson,
// the option group of its demos, the graphical option and the Validate count.
#include "frame/lessonframe.h"
#include "platform/colors.h"
#include "platform/toolbox.h"
#include "platform/errors.h"
#include "tests/support/driver.h"
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Each test hands this same string to a LessonDriver of its own.
const QString A = QStringLiteral("ardomel");
}

TEST(OptionButtonLesson, OpensOnAlignment) {
  LessonDriver d(A);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.form().Caption(), QStringLiteral("OptionButtonTessalin"));
  EXPECT_EQ(d.text("Option11"), QStringLiteral("Alignment"));
  EXPECT_EQ(d.text("Option20"), QStringLiteral("Name"));
  EXPECT_FLOAT_EQ(d.prop("Combo1", "Top").toFloat(), 50.0f);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("0-左揃え"));
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[Alignment の説明と主要ポイント]\r\n")));
  EXPECT_FLOAT_EQ(d.prop("Option200", "Top").toFloat(), 700.0f);
  EXPECT_FLOAT_EQ(d.prop("Option1", "Height").toFloat(), 195.0f);
  EXPECT_EQ(d.prop("Option100", "ToolTipText").toString(), QStringLiteral("Option100"));
  EXPECT_EQ(d.prop("Option100", "HelpContextID").toInt(), 1024);
  // Picking an entry only fills Combo1; the click on Command102 is what writes the value to
  // Option100.
  d.selectEntry("Combo1", "1-右揃え");
  d.click("Command102");
  EXPECT_EQ(d.prop("Option100", "Alignment").toInt(), 1);
  // The stored number is not enough: Alignment 1 has to reach the Qt widget, where it shows as a
  // right-to-left layout that puts the circle on the right.
  EXPECT_EQ(d.widget("Option100")->layoutDirection(), Qt::RightToLeft);
}

TEST(OptionButtonLesson, DemosAreOneOptionGroup) {
  LessonDriver d(A);
  d.choose(4, 4); // Enabled shows Option200 too
  d.click("Option100");
  EXPECT_TRUE(d.prop("Option100", "Value").toBool());
  // Option100 is already on, so this click also shows that choosing one demo turns the other off
  // without a write to it.
  d.click("Option200");
  EXPECT_FALSE(d.prop("Option100", "Value").toBool());
  d.choose(1, 8); // Value
  d.selectEntry("Combo1", "True");
  d.click("Command102");
  EXPECT_TRUE(d.prop("Option100", "Value").toBool());
  EXPECT_FALSE(d.prop("Option200", "Value").toBool());
  // Setting the chosen button to False has to leave the group with nothing on; the choice must not
  // pass back to Option200.
  d.selectEntry("Combo1", "False");
  d.click("Command102");
  EXPECT_FALSE(d.prop("Option100", "Value").toBool());
  EXPECT_FALSE(d.prop("Option200", "Value").toBool());
}

TEST(OptionButtonLesson, EmptyNumbersWriteNothingAndStyleAnswersInFourParts) {
  LessonDriver d(A);
  for (int slot : {2, 9}) {
    d.choose(1, slot);
    d.type("Text1", "");
    d.click("Command102");
  }
  d.choose(4, 7);
  d.type("Text1", "");
  d.click("Command102");
  // Boxes pile up in the driver, so this one check covers all three empty entries above.
  EXPECT_TRUE(d.dialogs.boxes.empty());
  // 1024 is the value the lesson opens with, so the empty text was not stored as 0.
  EXPECT_EQ(d.prop("Option100", "HelpContextID").toInt(), 1024);
  d.choose(5, 9);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("0-標準"));
  d.click("Command102");
  // This is an ASSERT because the next check indexes boxes[0], which must exist.
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt,
            lesson::readOnlyText("Style") + QStringLiteral("\r\r「OptionButtonMarovin」に例を示していますので参照してください。"));
}

TEST(OptionButtonLesson, RightToLeftMessageComesAtTheClick) {
  LessonDriver d(A);
  d.choose(4, 6);
  // The box is already there before Command102 is clicked, so choosing the item raises it.
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, lesson::rightToLeftText());
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("False"));
  d.selectEntry("Combo1", "True");
  d.click("Command102"); // Set writes it, with no message
  EXPECT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_TRUE(d.prop("Option100", "RightToLeft").toBool());
}

TEST(OptionButtonLesson, ValidateCountsOnItsOwn) {
  LessonDriver d(A);
  QWidget* window = d.form().window();
  QApplication::setActiveWindow(window);
  // Qt gives keyboard focus only within the active window. Without this wait the setFocus calls
  // below might move nothing, and the count would fail for the wrong reason.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  d.choose(6, 5); // FontName takes number 13; the count does not
  d.choose(4, 1);
  d.widget("Option100")->setFocus();
  // Validate comes when focus leaves Option100, so this move is the one that counts as N=1.
  d.widget("Text200")->setFocus();
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Validateイベントが発生しました。N=1"));
  d.widget("Option100")->setFocus();
  // A button counts as well as a text box as the place focus goes to. N=2 also shows that
  // returning to Option100 in between added nothing.
  d.widget("Command102")->setFocus();
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Validateイベントが発生しました。N=2"));
}

TEST(OptionButtonLesson, GraphicalOptionShowsItsFaceAndPictures) {
  LessonDriver d(A);
  d.choose(5, 2); // BackColor shows Option200
  QWidget* w = d.widget("Option200");
  // The grab covers the whole window, so a point 5 pixels inside Option200 is first mapped to
  // window coordinates.
  const QColor corner = d.grab().pixelColor(w->mapTo(d.form().window(), QPoint(5, 5)));
  EXPECT_EQ(corner, QColor(0, 255, 255)); // &H00FFFF00 is cyan
  auto* second = d.form().find<vb::OptionButton>("Option200");
  EXPECT_FALSE(second->picture().isEmpty());
  // Taken before the value changes, to compare with the pressed look below.
  const QImage up = w->grab().toImage();
  second->setValue(true); // a graphical option stays down while on
  EXPECT_NE(w->grab().toImage(), up);
}

TEST(OptionButtonLesson, ContainerPutsTheDemoAmongTheCategoryOptions) {
  LessonDriver d(A);
  d.choose(6, 1);
  EXPECT_EQ(d.text("Text3"), QStringLiteral("500"));
  EXPECT_FLOAT_EQ(d.prop("Label1", "Left").toFloat(), 400.0f);
  d.click("Command102"); // Frame1 with the proposals
  EXPECT_EQ(d.widget("Option100")->parentWidget(), d.widget("Frame1"));
  // Option buttons exclude each other within one container, so Option100 inside Frame1 now turns
  // off Option6, the category chosen above.
  d.click("Option100"); // it joins the category options' group
  EXPECT_FALSE(d.prop("Option6", "Value").toBool());
  d.click("Option12"); // no category option is on: nothing is set up, nothing breaks
  // Combo1 sits at 700 here, not at the 50 it takes when Alignment is set up.
  EXPECT_FLOAT_EQ(d.prop("Combo1", "Top").toFloat(), 700.0f);
  d.click("Command102");
  // Picking a category again must bring the demo back out of Frame1 to the form.
  d.click("Option3");
  EXPECT_EQ(d.widget("Option100")->parentWidget(), d.form().window());
}

TEST(OptionButtonLesson, KeysOfTheLesson) {
  LessonDriver d(A);
  d.choose(6, 10);
  d.click("Command7");
  ASSERT_EQ(d.form().printed().size(), 1);
  EXPECT_EQ(d.form().printed()[0].text, QStringLiteral("Option100 はオフです。"));
  EXPECT_EQ(d.form().printed()[0].font.pointSizeF(), 15.0);
  d.choose(2, 1);
  // The dialog's answer has to be in place before Command5 is clicked. Of the four flags only the
  // second is true, and it comes back as FontItalic; the colour comes back as ForeColor.
  d.dialogs.font = vb::FontChoice{"IPAMincho", 12, false, true, false, false, vb::vbRed};
  d.click("Command5");
  EXPECT_EQ(d.prop("Option100", "ForeColor").toInt(), int(vb::vbRed));
  EXPECT_TRUE(d.prop("Option100", "FontItalic").toBool());
  EXPECT_EQ(d.text("Text1"), QStringLiteral("IPAMincho"));
  d.choose(5, 7); // MaskColor: Option100 then Option200, Text1 shows Option200's
  d.dialogs.colour = vb::vbGreen;
  d.click("Command6");
  EXPECT_EQ(d.prop("Option200", "MaskColor").toInt(), int(vb::vbGreen));
  EXPECT_EQ(d.text("Text1"), QString::number(vb::vbGreen));
  d.click("Command101"); // Reset keeps what was set and clears the printing
  EXPECT_TRUE(d.form().printed().isEmpty());
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("その他の項目"));
}

TEST(OptionButtonLesson, EveryPropertyHasItsText) {
  LessonDriver d(A);
  expectEveryPropertyHasItsText(d, true);
}

TEST(OptionButtonLesson, FlatAppearanceDrawsThePlainCircle) {
  LessonDriver d(A);
  d.choose(5, 1); // Appearance
  QWidget* option = d.widget("Option100");
  // The 3-D circle is shaded in greys; the flat one is one black line around white.
  auto circleColours = [&] {
    // Grabbed anew at each call, so every use sees the option as it is drawn at that moment.
    const QImage img = option->grab().toImage();
    QSet<QRgb> colours;
    // Only columns 0 to 12 are read, which hold the circle; colours from the caption's text would
    // spoil the comparison. The mask drops the alpha byte, so 0xFFFFFFFF is stored as 0xFFFFFF and
    // matches the set below.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < 13; ++x) colours.insert(img.pixel(x, y) & 0xFFFFFF);
    return colours;
  };
  // Black, white and the option's own background are all a flat circle may use. contains() with a
  // set is a subset test, so a single grey pixel makes it false.
  const QSet<QRgb> flat = {0x000000, 0xFFFFFF, vb::toQColor(d.prop("Option100", "BackColor").toInt()).rgb() & 0xFFFFFF};
  EXPECT_FALSE(flat.contains(circleColours()));
  d.selectEntry("Combo1", "0-フラット");
  d.click("Command102");
  EXPECT_EQ(d.prop("Option100", "Appearance").toInt(), 0);
  EXPECT_TRUE(flat.contains(circleColours()));
  // Going back to 3-D shows that the drawing follows the property both ways.
  d.selectEntry("Combo1", "1-3D");
  d.click("Command102");
  EXPECT_FALSE(flat.contains(circleColours()));
}

TEST(OptionButtonLesson, DesignValues) {
  LessonDriver d(A);
  std::vector<DesignValue> table = frameDesignValues();
  // Rows are control, property and expected value, added after those from frameDesignValues().
  // Colours keep red in the low byte: 0xC0E0FF is red FF, green E0, blue C0. Both options start
  // with Value false, so the group opens with neither demo chosen.
  table.insert(table.end(), {{"Form1", "MaxButton", false},         {"Form1", "MinButton", true},
                             {"Command102", "BackColor", 0xC0E0FF},   {"Option100", "Caption", "Option100"},
                             {"Option100", "Style", 0},               {"Option100", "Value", false},
                             {"Option200", "Caption", "Option200"},   {"Option200", "Style", 1},
                             {"Option200", "BackColor", 0xFFFF00},    {"Option200", "MaskColor", 0},
                             {"Option200", "Value", false}});
  expectDesignValues(d, table);
}
