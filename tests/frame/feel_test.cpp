// The run time's feel in the built lessons: where a click lands, Tab and the arrow keys, what is
// drawn above what, the window's size, how many Clicks the start-up runs, the open dialog and the
// sample drive the texts send the learner to.
#include "platform/application.h"
#include "platform/datacontrol.h"
#include "platform/toolbox.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/opendialog.h"
#include "tests/support/driver.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
const QString H = QStringLiteral("hollimar");

bool hasFocus(LessonDriver& d, const char* name) { return QApplication::focusWidget() == d.widget(name); }
} // namespace

TEST(Feel, AnOptionTakesAClickAnywhereInItsRectangle) {
  LessonDriver d(H);
  d.click("Option14"); // the middle, right of the short caption
  EXPECT_TRUE(d.prop("Option14", "Value").toBool());
  EXPECT_TRUE(d.text("Text200").startsWith("1.[" + d.text("Option14") + " の説明と主要ポイント]"));
  d.click("Option21"); // an empty slot can be chosen too
  EXPECT_TRUE(d.prop("Option21", "Value").toBool());
  d.click("Option3");
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("位置の項目"));
}

namespace {
// A point of the window's own area with no control over it, the bottom right first.
QPoint bareArea(LessonDriver& d) {
  const QWidget* window = d.form().window();
  for (int y = window->height() - 5; y > 0; y -= 5)
    for (int x = window->width() - 5; x > 0; x -= 5)
      if (!d.form().controlAt({x, y})) return {x, y};
  ADD_FAILURE() << "no bare spot on the window";
  return {};
}

// Where on the window a press or release lands: the middle of a control (of its place, for one
// without a window), or the bare area for none.
QPoint onWindow(LessonDriver& d, const QString& name) {
  if (name.isEmpty()) return bareArea(d);
  const vb::Control* c = d.form().control(name);
  if (QWidget* w = c->widget()) return w->mapTo(d.form().window(), w->rect().center());
  return d.form().unitsToPixels(QRectF(c->Left(), c->Top(), c->Width(), c->Height())).center().toPoint();
}

// A press on the window, the pointer moved, the release: Qt hands the window the release wherever
// the pointer is.
void pressMoveRelease(QWidget* window, QPoint from, QPoint to) {
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  QTest::mouseMove(window, to);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
}
} // namespace

// A click is a press and a release on the same thing: the window's own area, or a label (which has
// no window); a release elsewhere clicks nothing, least of all the key or demo under the pointer.
TEST(Feel, AClickOnTheWindowIsAPressAndAReleaseOnTheSamePlace) {
  struct Case {
    const char* from; // "" the bare area
    const char* to;
    const char* clicked; // "" none, "Form1" the window
  };
  const Case cases[] = {
      {"", "", "Form1"},          {"", "Command100", ""},         {"", "Command102", ""},
      {"", "Command10", ""},      {"", "Label100", ""},           {"Label100", "Label100", "Label100"},
      {"Label100", "", ""},       {"Label100", "Command100", ""}, {"Label100", "Command10", ""},
  };
  for (const Case& c : cases) {
    LessonDriver d(H);
    QStringList clicks;
    auto count = [&clicks](std::function<void()>& onClick, const QString& name) {
      onClick = [&clicks, name, run = onClick] {
        clicks << name;
        if (run) run();
      };
    };
    count(d.form().onClick, QStringLiteral("Form1"));
    for (const char* name : {"Command100", "Command102", "Command10", "Label100"})
      count(d.form().control(QString::fromLatin1(name))->onClick, QString::fromLatin1(name));
    d.choose(1, 4); // MousePointer: the Set key would write the cross
    d.selectEntry("Combo1", "2-クロス");
    pressMoveRelease(d.form().window(), onWindow(d, c.from), onWindow(d, c.to));
    const QStringList expected = *c.clicked ? QStringList{c.clicked} : QStringList{};
    EXPECT_EQ(clicks, expected) << "from \"" << c.from << "\" to \"" << c.to << "\"";
    EXPECT_FALSE(d.ended) << c.to;
    EXPECT_EQ(d.prop("Command10", "MousePointer").toInt(), 0) << c.to;
  }
}

// A windowed control that passes a press on to the window (a file list's border) gives no click
// either where the release lands (a drag of the file list ended on 終了 ended the program).
TEST(Feel, APressPassedOnByAControlClicksNothingWhereItIsReleased) {
  LessonDriver d(QStringLiteral("wistrelle"));
  QWidget* window = d.form().window();
  QTest::mousePress(d.widget("File10"), Qt::LeftButton, {}, QPoint(1, 1));
  QTest::mouseRelease(window, Qt::LeftButton, {}, onWindow(d, QStringLiteral("Command100")));
  EXPECT_FALSE(d.ended);
}

TEST(Feel, TabLeavesMultiLineBoxesAndCtrlTabWritesATab) {
  LessonDriver d(H);
  d.type("Text1", "12");
  d.key("Text1", Qt::Key_Tab);
  EXPECT_FALSE(hasFocus(d, "Text1"));
  EXPECT_EQ(d.text("Text1"), QStringLiteral("12"));
  d.key("Text200", Qt::Key_Tab);
  EXPECT_FALSE(hasFocus(d, "Text200"));
  d.widget("Text1")->setFocus();
  QTest::keyClick(d.widget("Text1"), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_TRUE(hasFocus(d, "Text1"));
  EXPECT_TRUE(d.text("Text1").contains(QLatin1Char('\t')));
}

TEST(Feel, ArrowKeysMoveTheSelectionWithinAGroup) {
  LessonDriver d(H);
  d.key("Option1", Qt::Key_Down); // the next category is chosen, with its Click
  EXPECT_TRUE(d.prop("Option2", "Value").toBool());
  EXPECT_FALSE(d.prop("Option1", "Value").toBool());
  EXPECT_TRUE(hasFocus(d, "Option2"));
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("フォントの項目"));
  d.key("Option2", Qt::Key_Up);
  d.key("Option1", Qt::Key_Up); // round to the last one
  EXPECT_TRUE(d.prop("Option6", "Value").toBool());
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("実行時の項目"));
  d.key("Option11", Qt::Key_Right); // the property list the same way
  EXPECT_TRUE(d.prop("Option12", "Value").toBool());
  EXPECT_TRUE(d.text("Text200").startsWith("1.[" + d.text("Option12") + " の説明と主要ポイント]"));
  // Only the option that is on is a tab stop: Tab leaves the group.
  d.key("Option12", Qt::Key_Tab);
  for (int k = 11; k <= 21; ++k) EXPECT_FALSE(hasFocus(d, qPrintable(QString("Option%1").arg(k)))) << k;
  EXPECT_TRUE(d.prop("Option12", "Value").toBool());
}

TEST(Feel, LabelsAreDrawnBeneathTheEntryBoxes) {
  LessonDriver d(QStringLiteral("grisvault"));
  d.choose(5, 1); // Container: each caption's label reaches into the top of its box
  QWidget* box = d.widget("Text1");
  const vb::Control* label1 = d.frame().get<vb::Label>(QStringLiteral("Label1"));
  const QRect label = d.form().unitsToPixels(QRectF(label1->Left(), label1->Top(), label1->Width(), label1->Height())).toRect();
  ASSERT_TRUE(label.intersects(box->geometry()));
  const QPoint inside = box->geometry().topLeft() + QPoint(box->width() / 2, 3);
  ASSERT_TRUE(label.contains(inside));
  EXPECT_EQ(d.grab().pixelColor(inside), QColor(Qt::white)); // the box's own face
}

TEST(Feel, WindowWidthAndHeightReadBackAsWritten) {
  for (const char* program : {"hollimar", "moshendra", "wistrelle"}) {
    LessonDriver d(QString::fromLatin1(program));
    const int pixelWidth = int(vb::Screen::Width() * 19 / 20 / 15), pixelHeight = int(vb::Screen::Height() * 18 / 20 / 15);
    EXPECT_FLOAT_EQ(d.prop("Form1", "Width").toFloat(), pixelWidth * 15.0f) << program;
    EXPECT_FLOAT_EQ(d.prop("Form1", "Height").toFloat(), pixelHeight * 15.0f) << program;
    d.form().setWidth(9000);
    EXPECT_FLOAT_EQ(d.form().Width(), 9000.0f) << program;
  }
}

TEST(Feel, LoadRunsOption11sClickAsEachLessonsStartUpSays) {
  const struct { const char* program; int clicks; } cases[] = {
      {"hollimar", 3}, {"moshendra", 2}, {"grisvault", 2}, {"ardomel", 2}, {"wistrelle", 2}, {"oskuveth", 4},
      {"zenthric", 1}};
  for (const auto& c : cases) {
    int clicks = 0;
    // The hook runs inside the driver's construction, after the window is built, before Load.
    LessonDriver d(QString::fromLatin1(c.program), [&] {
      auto* option = d.form().find<vb::OptionButton>("Option11");
      option->onClick = [&clicks, run = option->onClick] {
        ++clicks;
        run();
      };
    });
    EXPECT_EQ(clicks, c.clicks) << c.program;
  }
}

namespace {
// The scripted boxes with the platform's own open dialog, as the programs show it.
class OwnOpenDialog : public ScriptedDialogs {
public:
  bool openDialog(vb::OpenChoice& choice, int) override { return vb::OpenDialog(choice).exec(choice); }
};

template <class T> T* dialogControl(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == QLatin1String("OpenDialog") && top->isVisible())
      // The dialog's form, through any of its windowed controls (its labels have no window).
      for (QWidget* w : top->findChildren<QWidget*>())
        if (auto* c = qobject_cast<vb::Control*>(w->property("vbControl").value<QObject*>()))
          return c->Parent()->find<T>(QString::fromLatin1(name));
  return nullptr;
}

void clickRow(vb::Control* list, const QString& text, bool twice) {
  QCoreApplication::sendPostedEvents(); // the lists fill once the step that changed them is over
  auto* view = qobject_cast<QListWidget*>(list->widget());
  const auto items = view->findItems(text, Qt::MatchEndsWith);
  ASSERT_FALSE(items.isEmpty()) << text.toStdString();
  const QPoint at = view->visualItemRect(items.first()).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  if (twice) QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void clickMiddle(vb::Control* c) { QTest::mouseClick(c->widget(), Qt::LeftButton, {}, c->widget()->rect().center()); }

// A dialog that a failed step left open would wait for ever: close it, the failure is reported.
void closeLeftOpenDialog() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == QLatin1String("OpenDialog") && top->isVisible()) top->close();
}
} // namespace

namespace {
// Once the open dialog shows: that file of that folder (within the one it opens in) chosen, and OK.
// Acts on the open dialog once it is shown, through its folder list and its name box, then closes
// what is left of it; a dialog that is not there fails the test.
void onceOpenDialogShown(std::function<void(vb::DirListBox* folders, vb::TextBox* name)> act) {
  QTimer::singleShot(0, [act] {
    auto* folders = dialogControl<vb::DirListBox>("Dir1");
    auto* name = dialogControl<vb::TextBox>("Text1");
    if (!folders || !name) {
      ADD_FAILURE() << "the open dialog is not there";
      return closeLeftOpenDialog();
    }
    act(folders, name);
    closeLeftOpenDialog();
  });
}

void chooseOnceShown(const QString& folder, const QString& file) {
  onceOpenDialogShown([=](vb::DirListBox* folders, vb::TextBox*) {
    clickRow(folders, folder, true);
    clickRow(dialogControl<vb::FileListBox>("File1"), file, false);
    clickMiddle(dialogControl<vb::CommandButton>("Command1"));
  });
}
} // namespace

TEST(Feel, TheOpenDialogIsThePlatformsOwnInItsPaths) {
  LessonDriver d(H);
  OwnOpenDialog own;
  vb::setDialogService(&own);
  d.choose(1, 3); // MouseIcon: the icon key opens the dialog at c:\Windows
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* folders = dialogControl<vb::DirListBox>("Dir1");
    auto* files = dialogControl<vb::FileListBox>("File1");
    if (!folders || !files) {
      ADD_FAILURE() << "the open dialog's lists are not there";
      return closeLeftOpenDialog();
    }
    shown = true;
    EXPECT_EQ(folders->Path(), QStringLiteral("C:\\WINDOWS"));
    EXPECT_EQ(dialogControl<vb::Label>("Label4")->Caption(), QStringLiteral("C:\\WINDOWS"));
    EXPECT_EQ(dialogControl<vb::DriveListBox>("Drive1")->Drive(), QStringLiteral("c:"));
    EXPECT_EQ(dialogControl<vb::ComboBox>("Combo1")->Text(), QStringLiteral("アイコン(*.ico,*.cur)"));
    EXPECT_EQ(files->List(0), QStringLiteral("Winupd.ico"));
    clickRow(folders, QStringLiteral("Cursors"), true);
    EXPECT_EQ(files->Path(), QStringLiteral("C:\\WINDOWS\\Cursors"));
    clickRow(files, QStringLiteral("arrow_tessalin.cur"), false);
    EXPECT_EQ(dialogControl<vb::TextBox>("Text1")->Text(), QStringLiteral("arrow_tessalin.cur"));
    clickMiddle(dialogControl<vb::CommandButton>("Command1"));
    closeLeftOpenDialog();
  });
  d.click("Command8");
  EXPECT_TRUE(shown);
  EXPECT_EQ(d.form().find<vb::Control>("Command10")->MouseIcon().hotSpot, QPoint(1, 1));
  EXPECT_TRUE(d.dialogs.boxes.empty() && own.boxes.empty());

  // Drive Z: is the machine's root; キャンセル leaves everything as it was.
  QTimer::singleShot(0, [&] {
    auto* drive = dialogControl<vb::DriveListBox>("Drive1");
    if (!drive) {
      ADD_FAILURE() << "the open dialog's drive list is not there";
      return closeLeftOpenDialog();
    }
    drive->setDrive(QStringLiteral("z:"));
    EXPECT_EQ(dialogControl<vb::DirListBox>("Dir1")->Path(), QStringLiteral("Z:\\"));
    EXPECT_EQ(dialogControl<vb::FileListBox>("File1")->Path(), QStringLiteral("Z:\\"));
    clickMiddle(dialogControl<vb::CommandButton>("Command2"));
    closeLeftOpenDialog();
  });
  d.click("Command8");
  EXPECT_EQ(d.form().find<vb::Control>("Command10")->MouseIcon().hotSpot, QPoint(1, 1));
  vb::setDialogService(&d.dialogs);
}

namespace {
// With the platform's own open dialog: the lesson's MouseIcon chosen and its icon key's dialog
// answered once with the cursor in C:\WINDOWS\Cursors. The demo, which has that cursor now.
vb::Control* chooseTheCursorOnce(LessonDriver& d, OwnOpenDialog& own) {
  vb::setDialogService(&own);
  d.choose(1, 3); // MouseIcon: the icon key opens the dialog at c:\Windows
  chooseOnceShown(QStringLiteral("Cursors"), QStringLiteral("arrow_tessalin.cur"));
  d.click("Command8");
  return d.form().find<vb::Control>("Command10");
}
} // namespace

// Given the same initial folder again, the open dialog opens in the folder of the file chosen last,
// that file's name offered and selected: Enter loads it again, and what is typed replaces it.
TEST(Feel, TheOpenDialogOpensWhereTheLastFileWasChosen) {
  LessonDriver d(H);
  OwnOpenDialog own;
  vb::Control* demo = chooseTheCursorOnce(d, own);
  ASSERT_EQ(demo->MouseIcon().hotSpot, QPoint(1, 1));
  demo->setMouseIcon({});
  bool shown = false;
  onceOpenDialogShown([&](vb::DirListBox* folders, vb::TextBox* name) {
    shown = true;
    EXPECT_EQ(folders->Path(), QStringLiteral("C:\\WINDOWS\\Cursors"));
    EXPECT_EQ(name->Text(), QStringLiteral("arrow_tessalin.cur"));
    EXPECT_EQ(name->SelLength(), name->Text().size());
    QTest::keyClick(name->widget(), Qt::Key_Return);
  });
  d.click("Command8");
  EXPECT_TRUE(shown);
  EXPECT_EQ(demo->MouseIcon().hotSpot, QPoint(1, 1));
  EXPECT_TRUE(d.dialogs.boxes.empty() && own.boxes.empty());
  vb::setDialogService(&d.dialogs);
}

// The folder of the file chosen last gone, the open dialog opens in its initial folder again,
// offering no name there; a file chosen there loads, with no error.
TEST(Feel, TheOpenDialogOpensInItsInitialFolderWhenTheLastIsGone) {
  LessonDriver d(H);
  OwnOpenDialog own;
  vb::setDialogService(&own);
  d.choose(1, 3); // MouseIcon: the icon key opens the dialog at c:\Windows
  auto* demo = d.form().find<vb::Control>("Command10");
  const QString gone = vb::drives::toLocal(QStringLiteral("C:\\WINDOWS")) + QStringLiteral("/Gone");
  ASSERT_TRUE(QDir().mkpath(gone));
  ASSERT_TRUE(QFile::copy(vb::drives::toLocal(QStringLiteral("C:\\WINDOWS\\Cursors\\arrow_tessalin.cur")),
                          gone + QStringLiteral("/gone.cur")));
  chooseOnceShown(QStringLiteral("Gone"), QStringLiteral("gone.cur"));
  d.click("Command8");
  ASSERT_EQ(demo->MouseIcon().hotSpot, QPoint(1, 1));
  demo->setMouseIcon({});
  ASSERT_TRUE(QDir(gone).removeRecursively());
  bool shown = false;
  onceOpenDialogShown([&](vb::DirListBox* folders, vb::TextBox* name) {
    shown = true;
    EXPECT_EQ(folders->Path(), QStringLiteral("C:\\WINDOWS"));
    EXPECT_EQ(name->Text(), QString());
    clickRow(folders, QStringLiteral("Cursors"), true);
    clickRow(dialogControl<vb::FileListBox>("File1"), QStringLiteral("arrow_tessalin.cur"), false);
    QTest::keyClick(name->widget(), Qt::Key_Return);
  });
  d.click("Command8");
  EXPECT_TRUE(shown);
  EXPECT_EQ(demo->MouseIcon().hotSpot, QPoint(1, 1));
  EXPECT_TRUE(d.dialogs.boxes.empty() && own.boxes.empty());
  vb::setDialogService(&d.dialogs);
}

// A name the open dialog offers is one found in the folder it shows: another drive chosen by the
// keyboard empties the name box, and Enter then chooses nothing; キャンセル keeps the name for the
// next time. A name typed that is not there is chosen as typed (the lesson's error 53, as the
// run time's), and the next time the dialog opens in that folder offering no name.
TEST(Feel, TheOpenDialogOffersNoNameWhereItIsNotFound) {
  LessonDriver d(H);
  OwnOpenDialog own;
  ASSERT_EQ(chooseTheCursorOnce(d, own)->MouseIcon().path, QStringLiteral("C:\\WINDOWS\\Cursors\\arrow_tessalin.cur"));
  const auto keyClick = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
  const auto withTheKeyboard = [](vb::TextBox* name) {
    QApplication::setActiveWindow(name->widget()->window());
    name->widget()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendPostedEvents(); // the lists fill once the step that changed them is over
  };
  bool shown = false;
  onceOpenDialogShown([&](vb::DirListBox* folders, vb::TextBox* name) {
    shown = true;
    QWidget* window = name->widget()->window();
    withTheKeyboard(name);
    EXPECT_EQ(name->Text(), QStringLiteral("arrow_tessalin.cur"));
    for (int i = 0; i < 4; ++i) keyClick(Qt::Key_Tab); // the file list, the folder list, the file types, the drives
    ASSERT_EQ(QApplication::focusWidget(), dialogControl<vb::DriveListBox>("Drive1")->widget());
    keyClick(Qt::Key_Down);
    EXPECT_EQ(folders->Path(), QStringLiteral("Z:\\"));
    EXPECT_EQ(name->Text(), QString()) << "the name is offered where it is not";
    keyClick(Qt::Key_Return);
    EXPECT_TRUE(window->isVisible()) << "Enter with no name closed the dialog";
    keyClick(Qt::Key_Up); // drive C: again, at its root: the name is not there either
    EXPECT_EQ(folders->Path(), QStringLiteral("C:\\"));
    EXPECT_EQ(name->Text(), QString());
    keyClick(Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible()) << "Esc left the dialog open";
  });
  d.click("Command8");
  EXPECT_TRUE(shown);
  EXPECT_TRUE(own.boxes.empty());

  // Cancelled, it offers the file chosen last again, where it is; a name typed that is not there is
  // the file chosen.
  shown = false;
  onceOpenDialogShown([&](vb::DirListBox* folders, vb::TextBox* name) {
    shown = true;
    withTheKeyboard(name);
    EXPECT_EQ(folders->Path(), QStringLiteral("C:\\WINDOWS\\Cursors"));
    EXPECT_EQ(name->Text(), QStringLiteral("arrow_tessalin.cur"));
    typeKeys(name->widget(), QStringLiteral("nothere.cur"));
    keyClick(Qt::Key_Return);
  });
  d.click("Command8");
  EXPECT_TRUE(shown);
  ASSERT_EQ(own.boxes.size(), 1u);
  EXPECT_EQ(own.boxes[0].prompt, vb::runtimeErrorPrompt(53));

  shown = false;
  onceOpenDialogShown([&](vb::DirListBox* folders, vb::TextBox* name) {
    shown = true;
    EXPECT_EQ(folders->Path(), QStringLiteral("C:\\WINDOWS\\Cursors"));
    EXPECT_EQ(name->Text(), QString()) << "the name is offered where it is not";
  });
  d.click("Command8");
  EXPECT_TRUE(shown);
  vb::setDialogService(&d.dialogs);
}

// The open dialog by keyboard, as the system's: Tab goes round its parts in its order; a file chosen
// in the list by the keyboard is named in the name box; in the folder list the arrows only move the
// highlight and Enter opens the folder; Enter in the file list opens the file chosen there.
TEST(Feel, TheOpenDialogAnswersTheKeyboardAsTheSystemsDoes) {
  LessonDriver d(H);
  OwnOpenDialog own;
  vb::setDialogService(&own);
  d.choose(1, 3); // MouseIcon: the icon key opens the dialog at c:\Windows
  const QString keys = vb::drives::toLocal(QStringLiteral("C:\\WINDOWS")) + QStringLiteral("/Keys");
  ASSERT_TRUE(QDir().mkpath(keys));
  for (const char* file : {"alpha.cur", "beta.cur", "gamma.cur"})
    ASSERT_TRUE(QFile::copy(vb::drives::toLocal(QStringLiteral("C:\\WINDOWS\\Cursors\\arrow_tessalin.cur")),
                            keys + QLatin1Char('/') + QLatin1String(file)));
  const auto focused = [] {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
      if (auto* c = qobject_cast<vb::Control*>(w->property("vbControl").value<QObject*>())) return c->objectName();
    return QStringLiteral("(none)");
  };
  bool shown = false;
  onceOpenDialogShown([&](vb::DirListBox* folders, vb::TextBox* name) {
    shown = true;
    auto* files = dialogControl<vb::FileListBox>("File1");
    QWidget* window = name->widget()->window();
    QApplication::setActiveWindow(window);
    name->widget()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendPostedEvents(); // the lists fill once the step that changed them is over
    QStringList order;
    for (int i = 0; i < 7; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order << focused();
    }
    EXPECT_EQ(order, (QStringList{"File1", "Dir1", "Combo1", "Drive1", "Command1", "Command2", "Text1"}));

    // Tab into the file list names nothing; a file chosen there by a key is named.
    const QString offered = name->Text();
    QTest::keyClick(name->widget(), Qt::Key_Tab);
    EXPECT_EQ(name->Text(), offered);
    QTest::keyClick(files->widget(), Qt::Key_Home);
    EXPECT_EQ(name->Text(), QStringLiteral("Winupd.ico"));

    // The folder list: the arrows move the highlight only; Enter opens the folder highlighted.
    QTest::keyClick(files->widget(), Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("Dir1"));
    while (folders->List(folders->ListIndex()) != QStringLiteral("C:\\WINDOWS\\Keys") &&
           folders->ListIndex() < folders->ListCount() - 1)
      QTest::keyClick(folders->widget(), Qt::Key_Down);
    ASSERT_EQ(folders->List(folders->ListIndex()), QStringLiteral("C:\\WINDOWS\\Keys"));
    EXPECT_EQ(folders->Path(), QStringLiteral("C:\\WINDOWS"));
    EXPECT_EQ(files->Path(), QStringLiteral("C:\\WINDOWS"));
    QTest::keyClick(folders->widget(), Qt::Key_Return);
    EXPECT_EQ(folders->Path(), QStringLiteral("C:\\WINDOWS\\Keys"));
    EXPECT_EQ(files->Path(), QStringLiteral("C:\\WINDOWS\\Keys"));
    EXPECT_TRUE(window->isVisible()) << "opening a folder closed the dialog";
    EXPECT_EQ(focused(), QStringLiteral("Dir1"));

    // Back into the file list: End, Home, Down, a letter, Up each name the file they choose.
    QTest::keyClick(folders->widget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focused(), QStringLiteral("File1"));
    QCoreApplication::sendPostedEvents();
    const struct {
      Qt::Key key;
      const char* named;
    } steps[] = {{Qt::Key_End, "gamma.cur"}, {Qt::Key_Home, "alpha.cur"}, {Qt::Key_Down, "beta.cur"},
                 {Qt::Key_G, "gamma.cur"},   {Qt::Key_Up, "beta.cur"}};
    for (const auto& step : steps) {
      QTest::keyClick(files->widget(), step.key);
      EXPECT_EQ(name->Text(), QString::fromLatin1(step.named)) << "key " << int(step.key);
    }
    QTest::keyClick(files->widget(), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible()) << "Enter in the file list did not open the file";
  });
  d.click("Command8");
  EXPECT_TRUE(shown);
  EXPECT_EQ(d.form().find<vb::Control>("Command10")->MouseIcon().path, QStringLiteral("C:\\WINDOWS\\Keys\\beta.cur"));
  EXPECT_TRUE(d.dialogs.boxes.empty() && own.boxes.empty());
  vb::setDialogService(&d.dialogs);
  EXPECT_TRUE(QDir(keys).removeRecursively());
}

TEST(Feel, TheSampleDriveHoldsWhatTheTextsTeach) {
  LessonDriver d(QStringLiteral("wistrelle"));
  auto* files = d.form().find<vb::FileListBox>("File10");
  auto listed = [&] {
    QStringList names;
    for (int i = 0; i < files->ListCount(); ++i) names << files->List(i);
    return names;
  };
  d.choose(1, 9); // Pattern, with the texts' examples (the read-only files show)
  d.type("Text1", "*.DLL");
  d.click("Command102");
  EXPECT_FALSE(listed().isEmpty());
  for (const QString& name : listed()) EXPECT_TRUE(name.endsWith(".DLL", Qt::CaseInsensitive)) << name.toStdString();
  d.type("Text1", "*.COM;*.EXE; *.BAT");
  d.click("Command102");
  QStringList kinds;
  for (const QString& name : listed()) kinds << name.section('.', -1).toUpper();
  kinds.removeDuplicates();
  kinds.sort();
  EXPECT_EQ(kinds, (QStringList{"BAT", "COM", "EXE"}));
  d.type("Text1", "*.html");
  d.click("Command102");
  EXPECT_FALSE(listed().isEmpty());
  d.type("Text1", "*.*");
  d.click("Command102");
  d.choose(6, 15); // TopIndex: the root's files are more than the list shows
  d.type("Text1", "5");
  d.click("Command102");
  EXPECT_EQ(d.prop("File10", "TopIndex").toInt(), 5);
  d.choose(6, 13); // Path: "C:\Program Files" and "C:\WINDOWS"
  for (const char* path : {"C:\\Program Files", "C:\\WINDOWS"}) {
    d.type("Text9", QString::fromLatin1(path));
    d.click("Command102");
    EXPECT_EQ(d.prop("File10", "Path").toString(), QString::fromLatin1(path));
  }
  EXPECT_TRUE(d.dialogs.boxes.empty());
}

TEST(Feel, TheSampleDrivesFoldersScrollAndHoldProgramFiles) {
  LessonDriver o(QStringLiteral("oskuveth"));
  auto* folders = o.form().find<vb::DirListBox>("Dir10");
  EXPECT_GE(folders->ListCount(), 10); // enough folders at C:\ for the list to scroll
  o.choose(6, 14);
  o.type("Text1", "3");
  o.click("Command102");
  EXPECT_GT(o.prop("Dir10", "TopIndex").toInt(), 0);
  o.choose(6, 13);
  o.type("Text9", "C:\\Program Files");
  o.click("Command102");
  EXPECT_EQ(folders->Path(), QStringLiteral("C:\\Program Files"));
  EXPECT_GE(folders->ListCount(), 3);
  EXPECT_TRUE(o.dialogs.boxes.empty());
}

namespace {
const QString NotStarted = QStringLiteral("DDEの項目\r\r[Excelの起動]キーを押してください。");

// Picture10's pixel at its point (1, 1) on the window, after a real click in its middle.
QString pointAfterClickOnPicture(LessonDriver& d) {
  auto* p = d.form().find<vb::PictureBox>("Picture10");
  const QPoint at = p->area()->mapTo(d.form().window(), QPoint(1, 1));
  EXPECT_NE(d.grab().pixelColor(at), QColor(Qt::black));
  d.click("Picture10");
  return d.grab().pixelColor(at).name();
}

// What Text2 shows as Data1's Validate ends, when a real click on its next-record button leaves the record.
QString lineAfterLeavingTheRecord(LessonDriver& d) {
  auto* data = d.form().find<vb::Data>("Data1");
  QString line = QStringLiteral("(no Validate)");
  data->onValidate = [&, lesson = data->onValidate](vb::Integer& action, vb::Integer& save) {
    lesson(action, save);
    line = d.text("Text2");
  };
  EXPECT_EQ(d.text("Text2"), QString());
  auto* next = d.widget("Data1")->findChild<QAbstractButton*>(QStringLiteral("Next"));
  QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
  return line;
}
} // namespace

// An event that belongs to a category acts while Frame2 names the category, whichever property is
// chosen: an empty slot too, and none at all after a refused DDE category left the caption.
TEST(Feel, ACategorysOwnEventsActWhicheverPropertyIsChosen) {
  const struct {
    const char* what;
    const char* program;
    int category;
    int emptySlot;
    std::function<QString(LessonDriver&)> fire; // fires the event, returns what shows its effect
    const char* effect;
  } cases[] = {
      {"PictureBox スケール, click on Picture10", "belvastro", 2, 16, pointAfterClickOnPicture, "#000000"},
      {"TextBox データ, Data1's Validate", "zenthric", 3, 15, lineAfterLeavingTheRecord, "DataChanged = True"},
  };
  for (const auto& c : cases)
    for (const bool refusedDde : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (refusedDde ? ", after a refused DDE category" : ", empty slot"));
      LessonDriver d(QString::fromLatin1(c.program));
      d.choose(c.category, c.emptySlot);
      const QString caption = d.text("Frame2");
      EXPECT_EQ(d.frame().propertyOptionOn(), c.emptySlot);
      EXPECT_EQ(d.text(QStringLiteral("Option%1").arg(10 + c.emptySlot)), QString());
      if (refusedDde) {
        d.click("Option1");
        ASSERT_EQ(d.dialogs.boxes.size(), 1u);
        EXPECT_EQ(d.dialogs.boxes[0].prompt, NotStarted);
        EXPECT_EQ(d.frame().categoryOptionOn(), -1);
        EXPECT_EQ(d.frame().propertyOptionOn(), -1);
        EXPECT_EQ(d.text("Frame2"), caption);
      }
      EXPECT_EQ(c.fire(d), QString::fromUtf8(c.effect));
    }
}

// The Validate count is a 16-bit Integer. Where the lesson's count overflows as the run time's
// Integer does, each step past 32767 is run-time error 6: the box, nothing written, and the focus
// moves on; the other lessons' counts stay at 32767.
TEST(Feel, AValidateCountPast32767OverflowsWhereTheLessonSaysSo) {
  auto leave = [](const char* from) {
    return [from](LessonDriver& d) {
      d.click(QString::fromLatin1(from));
      d.click("Text200");
    };
  };
  const struct {
    const char* program;
    int category, slot; // the CausesValidation row (0: none chosen)
    const char* from;   // the control that raises Validate as the focus leaves it
    std::function<void(LessonDriver&)> validate; // one Validate event, by real clicks or keys
    const char* shown; // before the count in Text1
    bool overflows;
  } cases[] = {
      {"oskuveth", 4, 1, "Dir10", leave("Dir10"), "Validateイベントが発生しました。N=", true},
      {"quorvane", 5, 1, "OLE30", leave("OLE30"), "Validateイベントが発生しました。N=", true},
      {"quorvane", 0, 0, "Check10",
       [](LessonDriver& d) { // the hidden check box, reached by Tab only
         d.widget("Check10")->setFocus(Qt::TabFocusReason);
         d.key("Check10", Qt::Key_Tab);
       },
       "", true},
      {"zenthric", 6, 1, "Text10", leave("Text10"), "Validateイベントが発生しました。N=", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.shown);
    LessonDriver d(QString::fromLatin1(c.program));
    QApplication::setActiveWindow(d.form().window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.form().window()));
    if (c.category > 0) d.choose(c.category, c.slot);
    d.frame().state().validateCount = 32766;
    const QString last = QString::fromUtf8(c.shown) + QStringLiteral("32767");
    c.validate(d);
    EXPECT_EQ(d.text("Text1"), last);
    EXPECT_TRUE(d.dialogs.boxes.empty());
    for (size_t step = 1; step <= 2; ++step) {
      c.validate(d);
      EXPECT_EQ(d.text("Text1"), last);
      EXPECT_EQ(d.frame().state().validateCount, 32767);
      EXPECT_EQ(d.dialogs.boxes.size(), c.overflows ? step : 0u);
    }
    for (const auto& box : d.dialogs.boxes) EXPECT_EQ(box.prompt, vb::runtimeErrorPrompt(6));
    EXPECT_NE(QApplication::focusWidget(), d.widget(QString::fromLatin1(c.from))); // the focus moved on
  }
}
