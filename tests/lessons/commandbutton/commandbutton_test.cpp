// The CommandButton lesson through its real window: set-ups, Set actions and the demo's Click.
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/convert.h"
#include "platform/toolbox.h"
#include "tests/support/driver.h"
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const QString H = QStringLiteral("hollimar");

// Maps a point given in the control's own pixels to the window and reads it from a fresh grab of
// the whole window, so the colour is the one painted there, with anything that lies over the
// control.
QColor pixelAt(LessonDriver& d, const QString& control, QPoint offset) {
  QWidget* w = d.widget(control);
  return d.grab().pixelColor(w->mapTo(d.form().window(), offset));
}
} // namespace

// Runs all 43 set-ups (8 + 1 + 4 + 11 + 9 + 10) in one window, so a set-up also has to cope with
// what the one before it left behind.
TEST(CommandButtonLesson, EveryPropertySetsUpWithoutAMessage) {
  LessonDriver d(H);
  // Number of properties in each category, category 1 first. It has to follow the lesson's
  // content: a count that is too low leaves the last properties untested without any failure.
  const int counts[6] = {8, 1, 4, 11, 9, 10};
  for (int c = 1; c <= 6; ++c)
    for (int s = 1; s <= counts[c - 1]; ++s) {
      d.choose(c, s);
      // Slot s is the option button numbered 10 + s: slot 1 is Option11, and slot 11 of category 4
      // is Option21.
      EXPECT_TRUE(d.prop(QString("Option%1").arg(10 + s), "Value").toBool());
      EXPECT_FALSE(d.text(QString("Option%1").arg(10 + s)).isEmpty()) << c << "/" << s;
    }
  EXPECT_TRUE(d.dialogs.boxes.empty());
}

// Each case goes the whole way round: choose the property, type an entry, press the Set key
// Command102, read the property, then choose it again to see the entry come back. The cases share
// one window, so values set earlier stay in force for the later ones.
TEST(CommandButtonLesson, NumbersTextsAndListsRoundTrip) {
  LessonDriver d(H);
  struct Case { int category, slot; const char* property; const char* entry; QVariant expected; };
  // The entries are narrow UTF-8 literals, hence fromUtf8 below. The expected values are QVariants
  // so that one table can hold whole numbers, texts and a font size.
  const Case cases[] = {
      {1, 1, "HelpContextID", "77", 77},     {1, 5, "Tag", "note", QString("note")},
      {1, 6, "ToolTipText", "hint", QString("hint")}, {1, 7, "WhatsThisHelpID", "1010", 1010},
      {4, 9, "TabIndex", "3", 3},
      {5, 3, "Caption", "押して", QString("押して")}, {6, 5, "FontSize", "14", 14.0f},
  };
  for (const Case& c : cases) {
    d.choose(c.category, c.slot);
    d.type("Text1", QString::fromUtf8(c.entry));
    d.click("Command102");
    EXPECT_EQ(d.prop("Command10", c.property), c.expected) << c.property;
    d.choose(c.category, c.slot); // the set-up reads the new value back
    EXPECT_EQ(d.text("Text1"), QString::fromUtf8(c.entry)) << c.property;
  }
  EXPECT_TRUE(d.dialogs.boxes.empty());
  // Places and sizes: the next Click brings the demo home again.
  const std::pair<int, float> places[] = {{2, 12.5f}, {3, 220.0f}, {4, 150.0f}};
  for (auto [slot, value] : places) {
    d.choose(3, slot);
    d.type("Text1", vb::CStr(value));
    d.click("Command102");
    // Slots 2, 3 and 4 of category 3 stand for Left, Top and Width. A slot added to the list above
    // would be read as Width unless this choice is extended too.
    EXPECT_FLOAT_EQ(d.prop("Command10", slot == 2 ? "Left" : slot == 3 ? "Top" : "Width").toFloat(), value);
  }
  // The first round set Left to 12.5. Reading 400 here shows that choosing a property restores the
  // home position before the text box is filled from it.
  d.choose(3, 2);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("400"));
}

TEST(CommandButtonLesson, BooleansAndListsThroughTheChoiceBox) {
  LessonDriver d(H);
  struct Case { int category, slot; const char* property; const char* entry; QVariant expected; };
  // For the numbered entries the expected value is the number in front of the hyphen: "1-自動" gives
  // 1 and "0-フラット" gives 0. The entry has to be spelt exactly as the list shows it, because the
  // read-back compares the whole text.
  const Case cases[] = {
      {4, 2, "CausesValidation", "False", false}, {4, 5, "DragMode", "1-自動", 1},
      {4, 7, "OLEDropMode", "1-手動", 1},          {4, 10, "TabStop", "False", false},
      {5, 1, "Appearance", "0-フラット", 0},       {5, 9, "UseMaskColor", "False", false},
      {6, 2, "FontBold", "True", true},           {6, 7, "FontUnderline", "True", true},
  };
  for (const Case& c : cases) {
    d.choose(c.category, c.slot);
    d.selectEntry("Combo1", QString::fromUtf8(c.entry));
    d.click("Command102");
    EXPECT_EQ(d.prop("Command10", c.property), c.expected) << c.property;
    d.choose(c.category, c.slot);
    EXPECT_EQ(d.text("Combo1"), QString::fromUtf8(c.entry)) << c.property;
  }
  // UseMaskColor and Enabled go to both buttons.
  EXPECT_FALSE(d.prop("Command20", "UseMaskColor").toBool());
  d.choose(4, 6);
  d.selectEntry("Combo1", "False");
  d.click("Command102");
  EXPECT_FALSE(d.prop("Command10", "Enabled").toBool());
  EXPECT_FALSE(d.prop("Command20", "Enabled").toBool());
  d.choose(4, 11); // the park enables both again
  EXPECT_TRUE(d.prop("Command10", "Enabled").toBool());
}

// Style and RightToLeft answer the Set key with a message box, while the last two properties write
// their result into Text1. No entry is chosen for Style: the set-up has already put the graphical
// one in Combo1.
TEST(CommandButtonLesson, MessagesAndEchoes) {
  LessonDriver d(H);
  d.choose(5, 8); // Style
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("1-グラフィック"));
  d.click("Command102");
  d.choose(4, 8); // RightToLeft
  d.click("Command102");
  // The boxes are kept in the order they appeared, Style first. This has to be an ASSERT, since
  // the next checks index the list and would run past its end if a box were missing.
  ASSERT_EQ(d.dialogs.boxes.size(), 2u);
  EXPECT_TRUE(d.dialogs.boxes[0].prompt.startsWith(QStringLiteral("Styleプロパティ\r\r")));
  EXPECT_EQ(d.dialogs.boxes[1].prompt,
            QStringLiteral("RightToLeftプロパティの左右文字方向機能は\r\r左右文字方向対応の32 ビット Microsoft Windows の\r\r環境で実行する場合のみ有効です。 "));
  d.choose(1, 8);
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Command10"));
  d.choose(6, 8);
  d.click("Command102");
  // The window handle differs from run to run, so the echo is compared with the property itself
  // instead of a fixed number.
  EXPECT_EQ(d.text("Text1"), "hWnd = " + QString::number(d.prop("Command10", "hWnd").toInt()));
}

// Only the exact tag "1" gives a tooltip: "1 " with its trailing space does not count. The order
// of the cases matters, because "x" after "1" shows that another tag takes the tooltip away again.
TEST(CommandButtonLesson, TagDecidesTheToolTip) {
  LessonDriver d(H);
  d.choose(1, 5);
  // Class template deduction turns each literal into a const char*, so the three pairs share one
  // type although the texts differ in length. The braced list could not be looped over otherwise.
  for (auto [tag, tip] : {std::pair{"1 ", ""}, std::pair{"1", "Command10"}, std::pair{"x", ""}}) {
    d.type("Text1", tag);
    d.click("Command102");
    EXPECT_EQ(d.prop("Command10", "ToolTipText").toString(), QString(tip)) << tag;
  }
}

TEST(CommandButtonLesson, SystemAndOwnColours) {
  LessonDriver d(H);
  d.choose(5, 2);
  // 65280 is 0x00FF00, full green and nothing else.
  EXPECT_EQ(d.text("Text1"), QStringLiteral("65280"));
  EXPECT_EQ(d.text("Combo1"), QString()); // an RGB colour has no name
  d.selectEntry("Combo1", "ボタンの表面");
  d.click("Command102");
  // A system colour has its top bit set, so as a signed 32-bit number it is negative: 0x8000000F
  // is 2147483663, and less 4294967296 that is -2147483633.
  EXPECT_EQ(d.text("Text1"), QStringLiteral("-2147483633"));
  EXPECT_EQ(d.prop("Command20", "BackColor").toInt(), int(0x8000000F));
  // The property keeps the system number, but painting has to turn it into a real colour; the
  // grabbed pixel checks that second step.
  EXPECT_EQ(pixelAt(d, "Command10", {10, 10}), QColor(0xC0, 0xC0, 0xC0));
  d.choose(5, 2);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("ボタンの表面"));
  d.type("Combo1", "no colour"); // matched or not, the number shows
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("-2147483633"));
}

TEST(CommandButtonLesson, PicturesShowByState) {
  LessonDriver d(H);
  d.choose(5, 5); // DownPicture: Command20 shows its picture, the mask lets the green face through
  EXPECT_EQ(pixelAt(d, "Command20", {6, 6}), QColor(0, 255, 0));
  // Taken while Command20 is still enabled, to be compared with its look once the next set-up has
  // disabled it.
  const QImage normal = d.widget("Command20")->grab().toImage();
  d.choose(5, 4); // DisabledPicture disables both buttons
  EXPECT_FALSE(d.prop("Command20", "Enabled").toBool());
  EXPECT_NE(d.widget("Command20")->grab().toImage(), normal);
  EXPECT_FLOAT_EQ(d.prop("Combo1", "Top").toFloat(), 700.0f); // not under the picture key
  EXPECT_FLOAT_EQ(d.prop("Command8", "Height").toFloat(), 40.0f);
}

TEST(CommandButtonLesson, ContainerMovesTheDemoIntoAFrameUntilTheNextClick) {
  LessonDriver d(H);
  d.choose(6, 1);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("Frame1"));
  // The demo's size is now given in twips, since a frame, unlike the form, has no scale of its
  // own: 600 high and 2000 wide.
  EXPECT_EQ(d.text("Text3"), QStringLiteral("600"));
  EXPECT_EQ(d.text("Text4"), QStringLiteral("2000"));
  EXPECT_EQ(d.text("Label3"), QStringLiteral("Height"));
  d.selectEntry("Combo1", "Frame2");
  d.click("Command102");
  EXPECT_EQ(d.widget("Command10")->parentWidget(), d.widget("Frame2"));
  // At 15 twips to the pixel, 2000 / 15 gives 133 pixels in whole numbers, and 600 / 15 gives the
  // height of 40.
  EXPECT_EQ(d.widget("Command10")->geometry(), QRect(0, 0, 2000 / 15, 40));
  // A bad number moves nothing.
  d.type("Text1", "abc");
  // Frame1 is a valid choice, yet the demo stays in Frame2: the bad number has to stop the Set
  // before the container changes, not halfway through it.
  d.selectEntry("Combo1", "Frame1");
  d.click("Command102");
  EXPECT_EQ(d.widget("Command10")->parentWidget(), d.widget("Frame2"));
  d.choose(6, 2);
  EXPECT_EQ(d.widget("Command10")->parentWidget(), d.form().window());
  EXPECT_FLOAT_EQ(d.prop("Command10", "Left").toFloat(), 400.0f);
}

TEST(CommandButtonLesson, FontNameUsesTheScreenFontNumber) {
  LessonDriver d(H);
  d.choose(6, 4);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("13"));
  // The name is compared with the entry of the screen's own font list, because which font has
  // number 13 depends on the fonts installed.
  EXPECT_EQ(d.prop("Command10", "FontName").toString(), vb::Screen::Fonts(13));
  EXPECT_EQ(d.text("Text3"), vb::Screen::Fonts(13));
  d.type("Text1", "2");
  d.click("Command102");
  EXPECT_EQ(d.prop("Command10", "FontName").toString(), vb::Screen::Fonts(2));
  d.type("Text1", "9999"); // no such font: the run-time error, nothing changes
  d.click("Command102");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.prop("Command10", "FontName").toString(), vb::Screen::Fonts(2));
}

// The keys go to Text1, not to the button: with Cancel set to True, Esc reaches Command10 while
// another control has the focus. The first Esc shows nothing but is counted all the same, which is
// why the second one reports N=2.
TEST(CommandButtonLesson, CancelDemonstrationWithEsc) {
  LessonDriver d(H);
  d.choose(4, 1);
  d.selectEntry("Combo1", "True");
  d.click("Command102");
  d.key("Text1", Qt::Key_Escape); // Text1 empty: nothing visible
  EXPECT_EQ(d.text("Text2"), QString());
  d.type("Text1", "data");
  d.key("Text1", Qt::Key_Escape);
  EXPECT_EQ(d.text("Text1"), QString());
  EXPECT_EQ(d.text("Text2"), QStringLiteral("入力データをCancelしました。 N=2"));
}

// Enter in Text1 has to raise exactly one Click, which gives M=1; a second Click from the same key
// would already show M=2 there. The mouse click then goes on with the same counter.
TEST(CommandButtonLesson, DefaultDemonstrationCountsOnePerClick) {
  LessonDriver d(H);
  d.choose(4, 3);
  d.selectEntry("Combo1", "True");
  d.click("Command102");
  d.key("Text1", Qt::Key_Return);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Enterキーにより選択されます。 M=1"));
  d.click("Command10");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Enterキーにより選択されます。 M=2"));
}

// Setting Value to True from code acts as a press of the button: Click runs and writes its text.
// The button does not stay down, so Value reads False afterwards although Combo1 still shows the
// chosen True.
TEST(CommandButtonLesson, ValueTrueRaisesTheClick) {
  LessonDriver d(H);
  d.choose(6, 10);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("False"));
  d.selectEntry("Combo1", "True");
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Click イベントが発生しました。"));
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("True"));
  EXPECT_FALSE(d.prop("Command10", "Value").toBool());
}

TEST(CommandButtonLesson, DroppedDemoLandsWithItsCentreUnderThePointer) {
  LessonDriver d(H);
  d.choose(4, 5);
  d.selectEntry("Combo1", "1-自動");
  d.click("Command102");
  QWidget* window = d.form().window();
  window->resize(655, 510);
  d.form().Scale(0, 0, 655, 510); // one unit per pixel
  // The press is 5 pixels inside the demo's corner. If the drop kept that offset, Left would
  // become 615; the 520 expected below shows that only the release point and the demo's size
  // count.
  QTest::mousePress(d.widget("Command10"), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(620, 120)); // a free spot of the window
  EXPECT_FLOAT_EQ(d.prop("Command10", "Left").toFloat(), 520.0f); // 620 - 200 / 2
  EXPECT_FLOAT_EQ(d.prop("Command10", "Top").toFloat(), 90.0f);   // 120 - 60 / 2
  // Dropped on a control (the category frame), nothing handles it.
  QTest::mousePress(d.widget("Command10"), Qt::LeftButton, {}, QPoint(5, 5));
  // Had the window handled this drop, Left would now be 100 - 200 / 2 = 0, so an unchanged 520
  // does tell the two apart.
  QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(100, 120));
  EXPECT_FLOAT_EQ(d.prop("Command10", "Left").toFloat(), 520.0f);
  // Nor on the title: a label has no window, yet the drop is the label's, not the window's.
  const vb::Control* title = d.frame().get<vb::Label>(QStringLiteral("Label100"));
  // The title's place is kept in the form's units, so it is converted to pixels for the mouse. Its
  // centre leaves room for rounding at the edges.
  const QPointF onTitle =
      d.form().unitsToPixels(QRectF(title->Left(), title->Top(), title->Width(), title->Height())).center();
  QTest::mousePress(d.widget("Command10"), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(window, Qt::LeftButton, {}, onTitle.toPoint());
  EXPECT_FLOAT_EQ(d.prop("Command10", "Left").toFloat(), 520.0f);
}

TEST(CommandButtonLesson, FontKeyAppliesTheChosenFont) {
  LessonDriver d(H);
  d.choose(2, 2); // an empty slot: the key shows but does nothing
  d.click("Command5");
  EXPECT_TRUE(d.dialogs.shown.isEmpty());
  d.choose(2, 1);
  d.dialogs.font = vb::FontChoice{"IPAMincho", 14, true, false, false, true};
  d.click("Command5");
  EXPECT_EQ(d.dialogs.shown, QStringList{"font"});
  EXPECT_EQ(d.prop("Command10", "FontName").toString(), QStringLiteral("IPAMincho"));
  EXPECT_FLOAT_EQ(d.prop("Command10", "FontSize").toFloat(), 14.0f);
  EXPECT_TRUE(d.prop("Command10", "FontBold").toBool());
  EXPECT_TRUE(d.prop("Command10", "FontUnderline").toBool());
  EXPECT_EQ(d.text("Text1"), QStringLiteral("IPAMincho"));
  // The widget is checked as well as the properties, since a font that is stored but not passed on
  // would still read back correctly.
  EXPECT_EQ(d.widget("Command10")->font().family(), QStringLiteral("IPAMincho"));
}

// The key reads the dialog's colour without asking whether the dialog was cancelled. So the first
// cancelled use gives black, and a later one gives the colour chosen last. An implementation that
// returned early on cancel would fail both checks.
TEST(CommandButtonLesson, ColourKeyAppliesWhatTheDialogHoldsEvenWhenCancelled) {
  LessonDriver d(H);
  d.choose(5, 2);
  d.click("Command6"); // cancelled at first use: the dialog still holds black
  EXPECT_EQ(d.prop("Command10", "BackColor").toInt(), 0);
  d.dialogs.colour = vb::vbRed;
  d.click("Command6");
  EXPECT_EQ(d.prop("Command10", "BackColor").toInt(), int(vb::vbRed));
  EXPECT_EQ(d.prop("Command20", "BackColor").toInt(), int(vb::vbRed));
  // Red is in the lowest byte of the number, so pure red reads 255.
  EXPECT_EQ(d.text("Text1"), QStringLiteral("255"));
  d.dialogs.colour.reset();
  d.choose(5, 6); // MaskColor: cancelled, the last chosen colour applies
  d.click("Command6");
  EXPECT_EQ(d.prop("Command20", "MaskColor").toInt(), int(vb::vbRed));
}

TEST(CommandButtonLesson, ParentKeyPrintsSmallAtItsPlace) {
  LessonDriver d(H);
  d.choose(6, 9);
  d.click("Command7");
  ASSERT_EQ(d.form().printed().size(), 1);
  // A copy, because the Set key pressed below clears the form's list of printed texts.
  const auto printed = d.form().printed()[0];
  EXPECT_EQ(printed.text, QStringLiteral("Command10のCaptionの内容は Command10 です。"));
  EXPECT_FLOAT_EQ(printed.x, 400.0f);
  EXPECT_FLOAT_EQ(printed.y, 150.0f);
  EXPECT_FLOAT_EQ(d.form().FontSize(), 7.0f);
  d.click("Command102"); // the Set key clears and prints in size 20 at the top-left
  // Still one entry: the new text has replaced the earlier one. Without the clearing there would
  // be two, and entry 0 would still be at x = 400.
  ASSERT_EQ(d.form().printed().size(), 1);
  EXPECT_FLOAT_EQ(d.form().printed()[0].x, 0.0f);
  EXPECT_FLOAT_EQ(d.form().FontSize(), 20.0f);
}

// One key, Command8, serves Picture, MouseIcon and DragIcon; the property chosen last decides
// where the file goes and, as the two kinds of filter and title show, how the open dialog is set
// up.
TEST(CommandButtonLesson, PictureAndIconKeysLoadTheChosenFile) {
  LessonDriver d(H);
  d.choose(5, 7); // Picture
  d.dialogs.file = QStringLiteral("C:\\WINDOWS\\Winupd.ico");
  d.click("Command8");
  EXPECT_EQ(d.dialogs.lastOpen.title, QStringLiteral("(ビットマップ、アイコン、メタファイルの読み込み"));
  EXPECT_EQ(d.dialogs.lastOpen.initDir, QStringLiteral("c:\\Windows"));
  auto* demo = d.form().find<vb::CommandButton>("Command10");
  auto* second = d.form().find<vb::CommandButton>("Command20");
  EXPECT_EQ(demo->picture().type, vb::Picture::Icon);
  EXPECT_EQ(second->picture().type, vb::Picture::Icon);
  EXPECT_FLOAT_EQ(d.prop("Text1", "Top").toFloat(), 100.0f);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("C:\\WINDOWS\\Winupd.ico"));
  // A file that is no picture: the run-time error, nothing changes.
  QFile bad(qEnvironmentVariable("TESSALIN_DRIVE_C") + "/notes.txt");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  // The file has to be closed before the key is pressed, or the buffered text might not be on disk
  // when the lesson loads it. The lesson sees the same file as C:\notes.txt.
  bad.close();
  d.dialogs.file = QStringLiteral("C:\\notes.txt");
  d.click("Command8");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, vb::runtimeErrorPrompt(481));
  // Picture and path text both keep their old values, so the load has to succeed before either is
  // changed.
  EXPECT_EQ(demo->picture().type, vb::Picture::Icon);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("C:\\WINDOWS\\Winupd.ico"));
  // The icon key: MouseIcon shows as the pointer once MousePointer is user-defined.
  d.choose(1, 3);
  d.dialogs.file = QStringLiteral("C:\\WINDOWS\\Cursors\\arrow_tessalin.cur");
  d.click("Command8");
  EXPECT_EQ(d.dialogs.lastOpen.filter, QStringLiteral("アイコン(*.ico,*.cur)|*.ico;*.cur|すべてのファイル(*.*)|*.*"));
  // The hot spot comes from the cursor file; it has to survive loading, or the pointer would act
  // at the wrong point.
  EXPECT_EQ(demo->MouseIcon().hotSpot, QPoint(1, 1));
  d.choose(1, 4);
  d.selectEntry("Combo1", "99-ユーザー定義");
  d.click("Command102");
  EXPECT_EQ(d.widget("Command10")->cursor().shape(), Qt::BitmapCursor);
  // DragIcon takes the chosen icon too.
  d.choose(4, 4);
  d.click("Command8");
  EXPECT_EQ(demo->DragIcon().type, vb::Picture::Cursor);
}

// Each help entry pairs a topic with a flag that is false for F1 and true for What's This help.
// The window opens on HelpContextID, so the numbers typed into Text1 go to that property without
// choosing it first.
TEST(CommandButtonLesson, F1AndWhatsThisShowTheDemosHelpTopics) {
  LessonDriver d(H);
  d.key("Command10", Qt::Key_F1);
  ASSERT_EQ(d.dialogs.help.size(), 1u);
  EXPECT_EQ(d.dialogs.help[0].first.context, 1024);
  EXPECT_EQ(d.dialogs.help[0].first.title, QStringLiteral("ヘルプの使い方"));
  EXPECT_FALSE(d.dialogs.help[0].second);
  d.type("Text1", "1012");
  d.click("Command102");
  d.key("Command10", Qt::Key_F1);
  EXPECT_EQ(d.dialogs.help.back().first.context, 1012);
  d.type("Text1", "0"); // no number here nor in the window: F1 does nothing
  d.click("Command102");
  d.key("Command10", Qt::Key_F1);
  // Still the two entries for 1024 and 1012, so the number 0 added none.
  EXPECT_EQ(d.dialogs.help.size(), 2u);
  d.type("Text1", "5555");
  d.click("Command102");
  d.key("Command10", Qt::Key_F1);
  // An unknown number still opens help, on a page saying that the topic was not found; it raises
  // no run-time error.
  EXPECT_EQ(d.dialogs.help.back().first.title, QStringLiteral("トピックが見つかりません"));

  // Shift+F1, then a click on the demo: its WhatsThisHelpID topic, and no Click.
  d.choose(6, 10);
  QTest::keyClick(d.widget("Text1"), Qt::Key_F1, Qt::ShiftModifier);
  d.click("Command10");
  EXPECT_EQ(d.dialogs.help.back().first.context, 1024);
  EXPECT_TRUE(d.dialogs.help.back().second);
  // Text1 still shows what the Value set-up put there. A Click would have replaced it, so the help
  // click was kept from the button.
  EXPECT_EQ(d.text("Text1"), QStringLiteral("False"));
  d.click("Command10"); // the mode is over: a normal Click
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Click イベントが発生しました。"));

  // Without the help file, F1 reports it and the program goes on.
  QFile::remove(qEnvironmentVariable("TESSALIN_DRIVE_C") + "/WINDOWS/HELP/Windows.hlp");
  d.key("Command10", Qt::Key_F1);
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, vb::runtimeErrorPrompt(53));
}

TEST(CommandButtonLesson, EveryPropertyShowsItsExplanationInTheTextForm) {
  LessonDriver d(H);
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[HelpContextID の説明と主要ポイント]\r\n")));
  const auto& categories = d.frame().content().categories;
  // A body line is indented by at least three spaces and has some text after them. A blank line
  // does not match, so stray empty lines fail the test.
  static const QRegularExpression bodyLine(QStringLiteral("^ {3,}(- |\\(\\d\\)|\\S)"));
  for (int c = 0; c < categories.size(); ++c) {
    const bool position = categories[c].caption == QStringLiteral("位置");
    for (int s = 1; s <= categories[c].rows.size(); ++s) {
      d.choose(c + 1, s);
      const QString name = categories[c].rows[s - 1].name;
      const QString text = d.text("Text200");
      // These five characters, a line break and three spaces, end each text. They are chopped off
      // before the split, or the last line would hold only blanks and fail the body pattern.
      ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n   "))) << name.toStdString();
      const QStringList lines = text.chopped(5).split(QStringLiteral("\r\n"));
      EXPECT_EQ(lines[0], position ? "[1." + name + " の説明と主要ポイント]" : "1.[" + name + " の説明と主要ポイント]");
      EXPECT_GE(lines.size(), 3) << name.toStdString();
      for (const QString& line : lines.mid(1)) {
        // Headings 2 and 3 follow the form of the first: "[2." in the position category and "2.["
        // elsewhere. The empty prefix matches any line, so outside that category the pattern alone
        // decides.
        const bool heading = line.startsWith(position ? "[" : "") && line.contains(QRegularExpression("^\\[?[23]\\.\\[?"));
        EXPECT_TRUE(heading || bodyLine.match(line).hasMatch()) << name.toStdString() << ": " << line.toStdString();
        // The split removes whole \r\n pairs only, so a lone \r or \n from a badly joined text is
        // still in the line and is caught here.
        EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')));
      }
    }
  }
}

// The window and keys as designed: the frame's, with the maximise button and the Set key's orange.
TEST(CommandButtonLesson, DesignValues) {
  LessonDriver d(H);
  std::vector<DesignValue> table = frameDesignValues();
  // Colours are written blue, green, red: 0x80C0FF is red FF, green C0 and blue 80, the orange of
  // the Set key.
  table.insert(table.end(), {{"Form1", "MaxButton", true},        {"Form1", "MinButton", true},
                             {"Command102", "BackColor", 0x80C0FF}, {"Command103", "BackColor", 0x80C0FF},
                             {"Command103", "Style", 1},            {"Command5", "BackColor", 0x80FFFF},
                             {"Command6", "BackColor", 0xC0C0FF},   {"Command7", "BackColor", 0x80FF80},
                             {"Command8", "BackColor", 0xFFFF80}});
  expectDesignValues(d, table);
}
