#include "platform/application.h"
#include "platform/caption.h"
#include "platform/fonts.h"
#include "platform/colors.h"
#include "platform/toolbox.h"
#include "platform/errors.h"
#include "platform/opendialog.h"
#include "platform/waitingwindows.h"
#include "platform/report.h"
#include "platform/drives.h"
#include "tests/support/driver.h"
#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <QTest>
#include <gtest/gtest.h>

using namespace vb;

namespace {
// A window with a frame, options on the window and in the frame, and a few other controls.
struct Fixture {
  Form form;
  Frame* frame = new Frame(&form, "Frame1");
  OptionButton* a = new OptionButton(&form, "OptionA");
  OptionButton* b = new OptionButton(&form, "OptionB");
  OptionButton* inFrame = new OptionButton(&form, "OptionF");
  QStringList clicks;
  Fixture() {
    form.window()->resize(655, 510);
    form.Scale(0, 0, 655, 510);
    frame->Move(300, 10, 200, 200);
    inFrame->setContainer(frame);
    a->Move(10, 10, 100, 20);
    b->Move(10, 40, 100, 20);
    inFrame->Move(100, 100, 1500, 300);
    for (OptionButton* o : {a, b, inFrame}) o->onClick = [this, o] { clicks << o->Name(); };
    form.Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.window()));
    form.window()->resize(655, 510); // the inner area; the frame took its room on showing
    form.Scale(0, 0, 655, 510);      // one unit per pixel again
  }
};
} // namespace

TEST(OptionButtons, ValueFromCodeRaisesClickOnlyWhenOff) {
  Fixture f;
  f.a->setValue(true);
  f.a->setValue(true); // already on: nothing
  EXPECT_EQ(f.clicks, QStringList{"OptionA"});
  f.b->setValue(true);
  EXPECT_FALSE(f.a->Value());
  EXPECT_TRUE(f.inFrame->Value() == false);
  f.inFrame->setValue(true); // another container, another group
  EXPECT_TRUE(f.b->Value());
  f.b->setValue(false);      // off raises nothing
  EXPECT_EQ(f.clicks, (QStringList{"OptionA", "OptionB", "OptionF"}));
}

TEST(OptionButtons, UserClicksTurnOnAndAlwaysRaiseClick) {
  Fixture f;
  QTest::mouseClick(f.a->widget(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(f.a->widget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(f.a->Value());
  EXPECT_EQ(f.clicks, (QStringList{"OptionA", "OptionA"}));
  QTest::mouseClick(f.b->widget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(f.a->Value());
}

TEST(OptionButtons, GroupsFollowTheContainer) {
  Fixture f;
  f.inFrame->setValue(true);
  f.a->setContainer(f.frame);
  f.a->setValue(true);
  EXPECT_FALSE(f.inFrame->Value());
  EXPECT_FALSE(f.b->Value());
}

TEST(Units, PlacesReadBackAsWrittenAndMapToPixels) {
  Fixture f;
  f.a->setLeft(12.34f);
  EXPECT_FLOAT_EQ(f.a->Left(), 12.34f);
  // The window is 655 x 510 pixels, so one user unit is one pixel; frames count in twips.
  f.a->Move(100, 200, 50, 20);
  EXPECT_EQ(f.a->widget()->geometry(), QRect(100, 200, 50, 20));
  EXPECT_EQ(f.inFrame->widget()->geometry(), QRect(7, 7, 100, 20)); // 100 twips is 6.7 pixels
  // Parked below the visible scale, the control still exists and reads back.
  f.b->setTop(700);
  EXPECT_FLOAT_EQ(f.b->Top(), 700.0f);
  // A resized window keeps the unit: the control stays, the scale shows more units.
  f.form.window()->resize(1310, 1020);
  EXPECT_EQ(f.a->widget()->geometry(), QRect(100, 200, 50, 20));
  EXPECT_FLOAT_EQ(f.form.ScaleWidth(), 1310.0f);
  EXPECT_FLOAT_EQ(f.form.ScaleHeight(), 1020.0f);
  f.form.window()->resize(655, 510);
  // Tiny sizes are kept, not grown to a minimum.
  f.b->setHeight(5);
  EXPECT_EQ(f.b->widget()->height(), 5);
}

TEST(Units, RefusedPlacesChangeNothing) {
  Fixture f;
  f.a->Move(10, 10, 100, 20);
  auto errorOf = [](auto fn) {
    try { fn(); } catch (const RuntimeError& e) { return e.number; }
    return 0;
  };
  EXPECT_EQ(errorOf([&] { f.a->setWidth(-1); }), 380);
  EXPECT_EQ(errorOf([&] { f.a->setLeft(1e30f); }), 6);
  EXPECT_FLOAT_EQ(f.a->Width(), 100.0f);
  EXPECT_FLOAT_EQ(f.a->Left(), 10.0f);
  EXPECT_EQ(errorOf([&] { f.a->setBackColor(int(0x80000030)); }), 380);
}

TEST(TextBoxes, TextKeepsCrLfExactly) {
  Fixture f;
  auto* box = new TextBox(&f.form, "Text1", true, 3);
  const QString text = "line 1\r\nline 2\r\n   ";
  box->setText(text);
  EXPECT_EQ(box->Text(), text);
  auto* single = new TextBox(&f.form, "Text2");
  single->Move(10, 100, 100, 20);
  single->widget()->setFocus();
  QTest::keyClicks(single->widget(), "abc");
  EXPECT_EQ(single->Text(), QStringLiteral("abc"));
}

TEST(ComboBoxes, ClearAndAddItemLeaveTheTextAlone) {
  Fixture f;
  auto* combo = new ComboBox(&f.form, "Combo1");
  combo->setText("typed");
  combo->Clear();
  EXPECT_EQ(combo->Text(), QString());
  combo->AddItem("True");
  combo->AddItem("False");
  EXPECT_EQ(combo->Text(), QString()); // adding never selects an entry
  combo->setText("False");
  EXPECT_EQ(combo->ListIndex(), 1);
  combo->setText("no entry");
  EXPECT_EQ(combo->Text(), QStringLiteral("no entry"));
}

TEST(CommandButtons, ValueClicksAndDefaultAndCancelAreOnePerWindow) {
  Fixture f;
  auto* one = new CommandButton(&f.form, "Command1");
  auto* two = new CommandButton(&f.form, "Command2");
  auto* box = new TextBox(&f.form, "Text1", true);
  one->Move(10, 100, 80, 30);
  two->Move(100, 100, 80, 30);
  box->Move(10, 150, 200, 40);
  QStringList clicks;
  bool valueDuringClick = false;
  one->onClick = [&] { clicks << "one"; valueDuringClick = one->Value(); };
  two->onClick = [&] { clicks << "two"; };
  one->setValue(true);
  EXPECT_TRUE(valueDuringClick);
  EXPECT_FALSE(one->Value());
  one->setDefault(true);
  two->setDefault(true);
  EXPECT_FALSE(one->Default());
  two->setCancel(true);
  one->setCancel(true);
  EXPECT_FALSE(two->Cancel());
  // Enter in a multi-line box presses the default button; Esc the cancel button.
  box->widget()->setFocus();
  QTest::keyClick(box->widget(), Qt::Key_Return);
  QTest::keyClick(box->widget(), Qt::Key_Escape);
  EXPECT_EQ(clicks, (QStringList{"one", "two", "one"}));
  EXPECT_EQ(box->Text(), QString());
}

TEST(Errors, AFailingHandlerIsReportedAndTheProgramGoesOn) {
  ScriptedDialogs dialogs;
  setDialogService(&dialogs);
  App::setTitle("Title");
  EXPECT_FALSE(guard([] { throw RuntimeError::typeMismatch(); }));
  setDialogService(nullptr);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].prompt, runtimeErrorPrompt(13));
  EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Title"));
  EXPECT_EQ(dialogs.boxes[0].style & 0x70, int(vbCritical));
}

// What each object answers by name: its own properties only; any other name is error 438 and
// leaves no property behind.
TEST(PropertiesByName, OnlyTheObjectsOwnNamesAreReadAndWritten) {
  Form form;
  auto* button = new CommandButton(&form, "Command1");
  auto* line = new Line(&form, "Line1");
  auto* timer = new Timer(&form, "Timer1");
  struct Case {
    Object* object;
    const char* name;
    bool has;
  };
  const Case cases[] = {
      {&form, "Caption", true},    {&form, "Interval", false},   {button, "Caption", true},
      {button, "TabIndex", true},  {button, "X1", false},        {line, "X1", true},
      {line, "Visible", true},     {line, "TabIndex", false},    {line, "FontName", false},
      {line, "hWnd", false},       {timer, "Interval", true},    {timer, "Enabled", true},
      {timer, "Visible", false},   {timer, "BackColor", false},  {button, "Captoin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on " + c.object->Name().toStdString());
    EXPECT_EQ(c.object->hasProperty(c.name), c.has);
    if (c.has) continue;
    try {
      c.object->writeProperty(c.name, 1);
      ADD_FAILURE() << "written";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number, 438);
    }
    try {
      c.object->readProperty(c.name);
      ADD_FAILURE() << "read";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number, 438);
    }
    EXPECT_TRUE(c.object->dynamicPropertyNames().isEmpty());
  }
  button->writeProperty("Caption", QStringLiteral("OK"));
  EXPECT_EQ(button->readProperty("Caption").toString(), QStringLiteral("OK"));
  EXPECT_EQ(runtimeErrorPrompt(438), QStringLiteral("実行時エラー '438':\r\n\r\n"
                                                    "オブジェクトは、このプロパティまたはメソッドをサポートしていません。"));
  // The graphical style is found on the buttons that have it, and only there.
  EXPECT_NE(qobject_cast<GraphicalStyle*>(button), nullptr);
  EXPECT_EQ(qobject_cast<GraphicalStyle*>(line), nullptr);
}

// A graphical button keeps the part of each state's picture that it shows from paint to paint:
// after a change of a picture, of the mask, of the state or of what the button shows, it looks as
// a button set up that way from the start looks.
TEST(GraphicalButtons, ThePictureShownFollowsEveryChange) {
  // Larger than the button: the left half in one colour, the right half in another.
  const auto picture = [](QColor left, QColor right) {
    Picture p;
    p.type = Picture::Bitmap;
    p.image = QImage(400, 300, QImage::Format_RGB32);
    p.image.fill(left);
    QPainter(&p.image).fillRect(200, 0, 200, 300, right);
    return p;
  };
  const auto setDown = [](CommandButton* b) { static_cast<QAbstractButton*>(b->widget())->setDown(true); };
  const Colour red = 0x0000FF, blue = 0xFF0000;
  using Step = std::function<void(CommandButton*)>;
  const struct {
    const char* what;
    Step before, change;
  } cases[] = {
      {"a new Picture", {}, [&](CommandButton* b) { b->setPicture(picture(Qt::green, Qt::yellow)); }},
      {"down without a DownPicture", {}, setDown},
      {"down with a DownPicture", [&](CommandButton* b) { b->setDownPicture(picture(Qt::cyan, Qt::magenta)); },
       setDown},
      {"a DownPicture while down", setDown,
       [&](CommandButton* b) { b->setDownPicture(picture(Qt::cyan, Qt::magenta)); }},
      {"disabled: the Picture greyed", {}, [](CommandButton* b) { b->setEnabled(false); }},
      {"a DisabledPicture while disabled", [](CommandButton* b) { b->setEnabled(false); },
       [&](CommandButton* b) { b->setDisabledPicture(picture(Qt::cyan, Qt::magenta)); }},
      {"enabled again", [](CommandButton* b) { b->setEnabled(false); }, [](CommandButton* b) { b->setEnabled(true); }},
      {"UseMaskColor True", [&](CommandButton* b) { b->setMaskColor(red); },
       [](CommandButton* b) { b->setUseMaskColor(true); }},
      {"MaskColor another colour of the picture", [&](CommandButton* b) { b->setUseMaskColor(true), b->setMaskColor(red); },
       [&](CommandButton* b) { b->setMaskColor(blue); }},
      {"UseMaskColor False", [&](CommandButton* b) { b->setUseMaskColor(true), b->setMaskColor(red); },
       [](CommandButton* b) { b->setUseMaskColor(false); }},
      {"masked and greyed", [&](CommandButton* b) { b->setUseMaskColor(true), b->setMaskColor(red); },
       [](CommandButton* b) { b->setEnabled(false); }},
      {"a narrower button", {}, [](CommandButton* b) { b->Move(10, 10, 40, 50); }},
      {"a caption under the picture", {}, [](CommandButton* b) { b->setCaption(QStringLiteral("OK")); }},
  };
  Form form;
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.window()));
  form.Scale(0, 0, 655, 510);
  int made = 0;
  const auto button = [&](const Step& before) {
    auto* b = new CommandButton(&form, QStringLiteral("Command%1").arg(++made));
    b->Move(10, 10, 90, 50);
    b->setStyle(1);
    b->setPicture(picture(Qt::red, Qt::blue));
    if (before) before(b);
    return b;
  };
  const auto shown = [](CommandButton* b) { return b->widget()->grab().toImage(); };
  for (const auto& c : cases) {
    CommandButton* changed = button(c.before);
    const QImage before = shown(changed);
    c.change(changed);
    const QImage after = shown(changed);
    CommandButton* fresh = button(c.before);
    c.change(fresh);
    EXPECT_TRUE(after != before) << c.what;
    EXPECT_TRUE(after == shown(fresh)) << c.what;
  }
}

// A handle, a Tab stop, CausesValidation and SetFocus belong to controls with a window of their
// own: a label, a line and an image have none, and answer 438 to those names, read or written;
// the windowed controls keep them.
template <class T> constexpr bool takesFocus = requires(T& c) { c.SetFocus(); };
static_assert(!takesFocus<Label> && !takesFocus<Line> && !takesFocus<vb::Image>);
static_assert(takesFocus<CommandButton> && takesFocus<TextBox> && takesFocus<PictureBox>);

TEST(PropertiesByName, WindowlessControlsAnswer438ToTheWindowedNames) {
  Form form;
  const QList<Object*> windowless = {new Label(&form, "Label1"), new Line(&form, "Line1"),
                                     new vb::Image(&form, "Image1")};
  const QList<Object*> windowed = {new CommandButton(&form, "Command1"), new TextBox(&form, "Text1"),
                                   new PictureBox(&form, "Picture1")};
  struct Case {
    const char* name;
    QVariant written; // nothing: it is only read
  };
  const Case cases[] = {{"hWnd", {}}, {"TabStop", false}, {"CausesValidation", false}};
  for (const Case& c : cases) {
    for (Object* o : windowless) {
      SCOPED_TRACE(std::string(c.name) + " on " + o->Name().toStdString());
      const auto answer = [](const std::function<void()>& step) {
        try {
          step();
        } catch (const RuntimeError& e) {
          return e.number;
        }
        return 0;
      };
      EXPECT_EQ(answer([&] { o->readProperty(c.name); }), 438);
      EXPECT_EQ(answer([&] { o->writeProperty(c.name, c.written.isValid() ? c.written : 1); }), 438);
      EXPECT_TRUE(o->dynamicPropertyNames().isEmpty());
    }
    for (Object* o : windowed) {
      SCOPED_TRACE(std::string(c.name) + " on " + o->Name().toStdString());
      ASSERT_TRUE(o->hasProperty(c.name));
      if (!c.written.isValid()) {
        EXPECT_GT(o->readProperty(c.name).toInt(), 0);
        continue;
      }
      o->writeProperty(c.name, c.written);
      EXPECT_EQ(o->readProperty(c.name), c.written);
    }
  }
  // A label keeps its place in the tab order, as the run time's label does.
  auto* label = static_cast<Label*>(windowless[0]);
  label->writeProperty("TabIndex", 4);
  EXPECT_EQ(label->readProperty("TabIndex").toInt(), 4);
}

// One change, by code or by the user, reaches the lesson's handler, the data binding and the
// platform's listeners once each; an option's Value is heard by listeners as it turns on and off.
TEST(Changes, ReachEveryListenerOnce) {
  Form form;
  auto* box = new TextBox(&form, "Text1");
  box->Move(0, 0, 1500, 300);
  form.Show();
  int changes = 0;
  box->onChange = [&] { ++changes; };
  QSignalSpy heard(box, &TextBox::textChanged);
  box->setText("code");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(heard.count(), 1);
  EXPECT_TRUE(box->DataChanged());
  box->setDataChanged(false);
  box->widget()->setFocus();
  QTest::keyClick(box->widget(), Qt::Key_X);
  EXPECT_EQ(box->Text(), "codex");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(heard.count(), 2);
  EXPECT_TRUE(box->DataChanged());

  auto* a = new OptionButton(&form, "OptionA");
  auto* b = new OptionButton(&form, "OptionB");
  QSignalSpy aHeard(a, &OptionButton::valueChanged), bHeard(b, &OptionButton::valueChanged);
  a->setValue(true);
  b->setValue(true);
  a->setValue(false); // already off: nothing changes
  EXPECT_EQ(aHeard.count(), 2);
  EXPECT_EQ(bHeard.count(), 1);
}

TEST(Colours, WordsAndSystemColours) {
  EXPECT_EQ(RGB(255, 0, 0), 0x0000FF);
  EXPECT_EQ(QBColor(9), 0xFF0000);
  EXPECT_EQ(toQColor(vbBlue), QColor(0, 0, 255));
  EXPECT_EQ(toQColor(vbButtonFace), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_TRUE(isValidColour(systemColour(24)));
  EXPECT_FALSE(isValidColour(systemColour(25)));
  EXPECT_FALSE(isValidColour(0x01000000));
}

TEST(Screen, FontListIsSortedAndLongEnough) {
  ASSERT_GT(Screen::FontCount(), 14);
  for (int i = 1; i < Screen::FontCount(); ++i) EXPECT_LE(Screen::Fonts(i - 1), Screen::Fonts(i));
}

// A caption too wide for its room: wrapped at word breaks where the room holds two lines, else in
// the widest condensed stretch that fits, down to the narrowest; beyond that shortened in the
// middle with "…" at the narrowest stretch. One that fits is left as it is.
TEST(Captions, WrapWhereTheRoomHoldsLinesElseCondenseJustEnough) {
  const QFont font = fonts::toQFont(fonts::defaultFontName(), 9, false, false, false, false);
  const int line = QFontMetrics(font).lineSpacing();
  const QString longCaption = QStringLiteral("ピクチャの選択 (ビットマップ、アイコン、メタファイル) 読み込み");
  const int oneLineWidth = QFontMetrics(font).horizontalAdvance(longCaption);
  const QString property = QStringLiteral("ObjectAcceptFormatsCount");
  const int propertyWidth = QFontMetrics(font).horizontalAdvance(property);
  struct Case {
    const char* what;
    QString caption;
    QSize room;
    bool wraps, condensed, shortened;
  };
  const Case cases[] = {
      {"fits", QStringLiteral("BorderWidth"), QSize(200, line), false, false, false},
      {"one line, a little too narrow", property, QSize(propertyWidth * 9 / 10, line + 2), false, true, false},
      {"one line, far too narrow", property, QSize(propertyWidth * 6 / 10, line + 2), false, true, true},
      {"two lines of room", longCaption, QSize(oneLineWidth * 2 / 3, 2 * line + 4), true, false, false},
      {"two lines of room, far too narrow", longCaption, QSize(oneLineWidth / 3, 2 * line + 4), true, true, true},
  };
  for (const Case& c : cases) {
    const FittedCaption fitted = fitCaption(font, c.room, c.caption, Qt::AlignCenter);
    EXPECT_EQ(bool(fitted.flags & Qt::TextWordWrap), c.wraps) << c.what;
    EXPECT_EQ(fitted.font.stretch() != font.stretch() && fitted.font.stretch() < 100, c.condensed) << c.what;
    EXPECT_GE(fitted.font.stretch() == QFont::AnyStretch ? 100 : fitted.font.stretch(), NarrowestStretch) << c.what;
    EXPECT_EQ(fitted.font.family(), font.family()) << c.what;
    const QRect needed = QFontMetrics(fitted.font).boundingRect(QRect(QPoint(), c.room), fitted.flags, fitted.text);
    EXPECT_LE(needed.width(), c.room.width()) << c.what;
    if (c.wraps) {
      EXPECT_LE(needed.height(), c.room.height()) << c.what;
    }
    if (c.shortened) { // in the middle, at the narrowest stretch: its start and its end in sight
      EXPECT_EQ(fitted.font.stretch(), NarrowestStretch) << c.what;
      const qsizetype cutAt = fitted.text.indexOf(QChar(0x2026));
      ASSERT_GT(cutAt, 0) << c.what << ": " << fitted.text.toStdString();
      EXPECT_TRUE(c.caption.startsWith(fitted.text.left(cutAt))) << c.what << ": " << fitted.text.toStdString();
      EXPECT_TRUE(c.caption.endsWith(fitted.text.mid(cutAt + 1))) << c.what << ": " << fitted.text.toStdString();
      EXPECT_LE(std::abs(cutAt - (fitted.text.size() - cutAt - 1)), 1) << c.what << ": " << fitted.text.toStdString();
    } else {
      EXPECT_EQ(fitted.text, c.caption) << c.what;
    }
    if (c.condensed && !c.shortened) { // just enough: a step wider would not fit
      QFont wider = fitted.font;
      wider.setStretch(fitted.font.stretch() + 1);
      const QRect wide = QFontMetrics(wider).boundingRect(QRect(QPoint(), c.room), fitted.flags, c.caption);
      EXPECT_TRUE(wide.width() > c.room.width() || wide.height() > c.room.height()) << c.what;
    }
  }
}

// The open dialog's folder caption: a path that fits whole, condensed where it must be, stays
// whole; one too long even condensed as far as a caption is is shortened in the middle with an
// ellipsis, never cut, its end in sight. Its room is what it has beside the dialog's keys: nothing
// is drawn under OK. The folders are on a drive C: of the test's own, so the paths read the same
// wherever the temporary folder is.
TEST(Captions, TheOpenDialogShortensALongFolderInTheMiddle) {
  QTemporaryDir drive;
  ScopedEnvironment environment;
  environment.set("TESSALIN_DRIVE_C", drive.path());
  OpenDialog dialog(OpenChoice{});
  auto* folders = dialog.form().find<DirListBox>("Dir1");
  auto* caption = dialog.form().find<Label>("Label4");
  auto* ok = dialog.form().find<CommandButton>("Command1");
  EXPECT_LE(caption->Left() + caption->Width(), ok->Left()) << "the caption's room runs under OK";
  const QSize room(int(caption->Width() / TwipsPerPixel), 18); // the caption's room, in pixels
  const QFont font = fonts::toQFont(caption->FontName(), caption->FontSize(), false, false, false, false);
  auto widthAt = [&](const QString& text, int stretch) {
    QFont f = font;
    f.setStretch(stretch);
    return QFontMetrics(f).horizontalAdvance(text);
  };
  // A folder whose path is just too wide for the room as the font is.
  QString medium = QStringLiteral("m");
  while (widthAt(QStringLiteral("C:\\") + medium, 100) <= room.width()) medium += QLatin1Char('m');
  const QString longer = medium + "/" + QString(150, 'l') + "/tail";
  ASSERT_TRUE(QDir(drive.path()).mkpath(longer));
  QString japanese; // four levels of long Japanese names, each first shown whole
  QStringList levels;
  for (const char* number : {"一", "二", "三", "四"})
    levels << (japanese += QStringLiteral("/とても長いフォルダの名前その") + QString::fromUtf8(number) + "_" + QString(20, 'A'));
  ASSERT_TRUE(QDir(drive.path()).mkpath(japanese.mid(1)));
  const auto onC = [](const QString& folder) { // a folder of drive C:, in its Windows spelling
    QString path = folder.startsWith(QLatin1Char('/')) ? folder.mid(1) : folder;
    return QStringLiteral("C:\\") + path.replace(QLatin1Char('/'), QLatin1Char('\\'));
  };
  const struct {
    const char* what;
    QString path;
    bool whole;
    const char* end; // how a shortened path ends
  } cases[] = {{"fits", QStringLiteral("C:\\"), true, ""},
               {"fits condensed", QStringLiteral("C:\\") + medium, true, ""},
               {"too long", onC(longer), false, "l\\tail"},
               {"Japanese, one level", onC(levels[0]), false, "AAAAAA"},
               {"Japanese, four levels", onC(levels[3]), false, "AAAAAA"}};
  for (const auto& c : cases) {
    folders->setPath(c.path);
    ASSERT_EQ(folders->Path(), c.path) << c.what;
    const QString shown = caption->Caption();
    if (c.whole) {
      EXPECT_EQ(shown, c.path) << c.what;
    } else {
      ASSERT_GT(widthAt(c.path, NarrowestStretch), room.width()) << "the fixture's long path fits condensed";
      EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
      EXPECT_TRUE(shown.startsWith(c.path.left(6))) << shown.toStdString();
      EXPECT_TRUE(shown.endsWith(QString::fromUtf8(c.end))) << shown.toStdString();
      EXPECT_LT(shown.size(), c.path.size()) << shown.toStdString();
    }
    // Drawn whole: the text the label draws fits its room at the stretch it is drawn in.
    const FittedCaption fitted = fitCaption(font, room, shown, Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(fitted.text, shown) << c.what;
    EXPECT_LE(QFontMetrics(fitted.font).boundingRect(QRect(QPoint(), room), fitted.flags, shown).width(), room.width())
        << c.what;
  }
  ASSERT_LE(widthAt(QStringLiteral("C:\\") + medium, NarrowestStretch), room.width())
      << "the fixture's medium path needs more than condensing";
}

// A label has no window: the form draws it, beneath the windowed controls over it, again where it
// moves to and not at all while hidden; a click on it is its own.
TEST(Labels, AreDrawnByTheirContainerBeneathItsWindowedControls) {
  Form form;
  form.window()->resize(400, 200);
  form.Scale(0, 0, 400, 200); // one unit per pixel
  auto* label = new Label(&form, "Label1");
  label->Move(10, 10, 100, 40);
  label->setBackColor(vbRed);
  label->setForeColor(vbBlue);
  label->setCaption(QStringLiteral("ラベルの文字"));
  auto* box = new TextBox(&form, "Text1");
  box->Move(60, 20, 100, 40);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.window()));
  EXPECT_EQ(label->widget(), nullptr);
  const QColor red(255, 0, 0), blue(0, 0, 255), back = toQColor(form.BackColor());
  auto shown = [&] { return form.window()->grab().toImage(); };
  auto at = [&](double x, double y) { return form.unitsToPixels(QRectF(x, y, 0, 0)).topLeft().toPoint(); };
  auto bluish = [&](const QImage& img, double x, double y, double w, double h) {
    int n = 0;
    const QRect r = form.unitsToPixels(QRectF(x, y, w, h)).toRect();
    for (int py = r.top(); py <= r.bottom(); ++py)
      for (int px = r.left(); px <= r.right(); ++px) n += img.pixelColor(px, py).blue() > img.pixelColor(px, py).red();
    return n;
  };
  QImage img = shown();
  EXPECT_EQ(img.pixelColor(at(12, 46)), red);
  EXPECT_EQ(img.pixelColor(at(100, 45)), QColor(Qt::white)); // the box over the label
  EXPECT_GT(bluish(img, 10, 10, 50, 20), 0);                  // the caption, from the top-left corner
  EXPECT_EQ(bluish(img, 10, 40, 45, 8), 0);
  int clicks = 0;
  label->onClick = [&] { ++clicks; };
  QTest::mouseClick(form.window(), Qt::LeftButton, {}, at(30, 45));
  EXPECT_EQ(clicks, 1);
  // Its tooltip and its pointer show over it, though it has no window of its own.
  label->setToolTipText(QStringLiteral("ラベルです"));
  label->setMousePointer(2);
  form.setMousePointer(11);
  QTest::mouseMove(form.window(), at(30, 45));
  EXPECT_EQ(form.window()->cursor().shape(), Qt::CrossCursor);
  QHelpEvent help(QEvent::ToolTip, at(30, 45), form.window()->mapToGlobal(at(30, 45)));
  QApplication::sendEvent(form.window(), &help);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("ラベルです"));
  QTest::mouseMove(form.window(), at(300, 150));
  EXPECT_EQ(form.window()->cursor().shape(), Qt::WaitCursor); // the window's own again
  QToolTip::hideText();

  label->Move(200, 120);
  img = shown();
  EXPECT_EQ(img.pixelColor(at(12, 46)), back);
  EXPECT_EQ(img.pixelColor(at(202, 156)), red);
  label->setVisible(false);
  EXPECT_EQ(shown().pixelColor(at(202, 156)), back);
}

// The open dialog shows the previous name selected in its name box, which has the keyboard: a
// path typed there replaces it, and Enter opens that file.
TEST(OpenDialogTyping, WhatIsTypedReplacesThePreviousName) {
  LessonDriver d(QStringLiteral("hollimar")); // drive C:
  OpenChoice choice;
  choice.filter = QStringLiteral("すべてのファイル(*.*)|*.*");
  choice.initDir = QStringLiteral("C:\\WINDOWS");
  choice.fileName = QStringLiteral("C:\\WINDOWS\\Winupd.ico");
  const QString typed = QStringLiteral("C:\\WINDOWS\\Cursors\\arrow_tessalin.cur");
  OpenDialog dialog(choice);
  QString shown;
  QTimer::singleShot(0, [&] {
    QWidget* window = dialog.form().window();
    if (!QTest::qWaitForWindowActive(window)) {
      ADD_FAILURE() << "the open dialog never took the keyboard";
      window->close();
      return;
    }
    shown = dialog.form().find<TextBox>(QStringLiteral("Text1"))->Text();
    QWidget* const keyboard = nullptr; // the keys go to whatever has the keyboard, as a user's go
    QTest::keyClicks(keyboard, typed);
    QTest::keyClick(keyboard, Qt::Key_Return);
    window->close(); // when Enter left it open; the failure shows below
  });
  ASSERT_TRUE(dialog.exec(choice));
  EXPECT_EQ(shown, QStringLiteral("Winupd.ico"));
  EXPECT_EQ(choice.fileName.compare(typed, Qt::CaseInsensitive), 0) << choice.fileName.toStdString();
}

// Confirmed, the open dialog's closing begins the wait for what the step does with the file
// chosen (reading it first): the wait cursor shows over the program's window from that moment,
// until the program handles its events again. Cancelled, it begins none.
TEST(OpenDialogTyping, ItsClosingOnAChoiceBeginsTheWait) {
  LessonDriver d(QStringLiteral("hollimar")); // drive C:, and the program's window on the screen
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.form().window()));
  for (const bool confirmed : {true, false}) {
    OpenChoice choice;
    choice.filter = QStringLiteral("すべてのファイル(*.*)|*.*");
    choice.initDir = QStringLiteral("C:\\WINDOWS");
    choice.fileName = QStringLiteral("C:\\WINDOWS\\Winupd.ico");
    OpenDialog dialog(choice);
    QTimer::singleShot(0, [&] {
      QWidget* window = dialog.form().window();
      QWidget* const keyboard = nullptr; // the key goes to whatever has the keyboard
      if (QTest::qWaitForWindowActive(window)) QTest::keyClick(keyboard, confirmed ? Qt::Key_Return : Qt::Key_Escape);
      window->close(); // when the key left it open; the failure shows below
    });
    EXPECT_EQ(dialog.exec(choice), confirmed);
    const QCursor* cursor = QApplication::overrideCursor();
    EXPECT_EQ(cursor ? cursor->shape() : Qt::ArrowCursor, confirmed ? Qt::WaitCursor : Qt::ArrowCursor) << confirmed;
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << confirmed;
  }
}

// A wait shows nothing before a window of the program is on the screen (its own pictures decode
// at its start): no wait cursor; once the window is there, the wait shows.
TEST(WaitingWindowsShown, NothingBeforeTheWindowIsOnTheScreen) {
  for (QWidget* window : QApplication::topLevelWidgets()) ASSERT_FALSE(window->isVisible()) << "a window left shown";
  QCoreApplication::processEvents(); // a wait an earlier step began ends as the program handles its events
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  vb::Form form;
  WaitingWindows waiting;
  QThread::msleep(150); // past the time a short wait shows nothing
  waiting.keepShown();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.window()));
  waiting.keepShown();
  const QCursor* cursor = QApplication::overrideCursor();
  EXPECT_EQ(cursor ? cursor->shape() : Qt::ArrowCursor, Qt::WaitCursor);
}

// Typing a long name key by key into the open dialog's name box: a key costs no more at the end of
// a long name than at its start. The box lays its whole text out again at every key, so it holds
// a name as long as the platform's paths and no longer.
TEST(OpenDialogTyping, AKeyCostsNoMoreHoweverLongTheNameIs) {
  LessonDriver d(QStringLiteral("hollimar")); // drive C:
  OpenChoice choice;
  choice.filter = QStringLiteral("すべてのファイル(*.*)|*.*");
  choice.initDir = QStringLiteral("C:\\WINDOWS");
  OpenDialog dialog(choice);
  dialog.form().Show();
  auto* name = dialog.form().find<TextBox>(QStringLiteral("Text1"));
  name->widget()->setFocus();
  QString text; // a path far beyond the platform's, as a user might paste it key by key
  while (text.size() < 4500) text += QStringLiteral("\\") + QString(90, QLatin1Char('d'));
  auto typed = [&, at = 0](int count) mutable {
    QElapsedTimer timer;
    timer.start();
    typeKeys(name->widget(), text.mid(at, count));
    at += count;
    return timer.nsecsElapsed();
  };
  const qint64 first = typed(500);
  qint64 last = 0;
  for (int round = 1; round < 9; ++round) last = typed(500);
  EXPECT_EQ(name->Text().size(), 259);
  EXPECT_TRUE(text.startsWith(name->Text()));
  EXPECT_LT(last, 3 * first) << "first 500 keys " << first / 1000 << " us, last 500 keys " << last / 1000 << " us";
  // What code writes is not cut; a shorter name takes keys again.
  name->setText(text.left(300));
  EXPECT_EQ(name->Text().size(), 300);
  name->setText(QStringLiteral("a"));
  QTest::keyClick(name->widget(), Qt::Key_End);
  typeKeys(name->widget(), QStringLiteral("bc"));
  EXPECT_EQ(name->Text(), QStringLiteral("abc"));
}
