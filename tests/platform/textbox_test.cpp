#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/toolbox.h"
#include "tests/support/driver.h"
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace vb;

namespace {
// A shown, active window with a one-line box, a multi-line box and a third box to move the focus to.
struct Boxes {
  Form form;
  TextBox* line = new TextBox(&form, "Text1");
  TextBox* multi = new TextBox(&form, "Text2", true);
  TextBox* other = new TextBox(&form, "Text3");
  int changes = 0;
  Boxes() {
    form.window()->resize(655, 510);
    form.Scale(0, 0, 655, 510);
    line->Move(10, 10, 300, 30);
    multi->Move(10, 60, 300, 120);
    other->Move(10, 200, 300, 30);
    line->onChange = [this] { ++changes; };
    multi->onChange = [this] { ++changes; };
    form.Show();
    form.window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.window()));
  }
  // Gives a box the focus with a click in its middle, as a user would.
  void focus(TextBox* box) {
    QWidget* w = box->widget();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) w = edit->viewport();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  void type(TextBox* box, const QString& keys) {
    focus(box);
    QTest::keyClicks(box->widget(), keys);
  }
};

// Pixels of a widget that are of a colour.
int pixelsOf(QWidget* w, const QColor& colour) {
  const QImage image = w->grab().toImage();
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
  return n;
}
} // namespace

TEST(TextBoxTyping, MaxLengthLimitsTheUserAndNeverTheCode) {
  Boxes b;
  b.line->setMaxLength(5);
  b.type(b.line, "abcdefgh");
  EXPECT_EQ(b.line->Text(), "abcde");
  EXPECT_EQ(b.changes, 5);
  // A selection makes room for what replaces it.
  QTest::keyClick(b.line->widget(), Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClicks(b.line->widget(), "XY");
  EXPECT_EQ(b.line->Text(), "abcdX");
  b.line->setText("1234567890"); // code is not limited, and the box shows all of it
  EXPECT_EQ(qobject_cast<QLineEdit*>(b.line->widget())->text(), "1234567890");
  QTest::keyClick(b.line->widget(), Qt::Key_End);
  QTest::keyClick(b.line->widget(), Qt::Key_Backspace);
  QTest::keyClicks(b.line->widget(), "z");
  EXPECT_EQ(b.line->Text(), "123456789");
  b.line->setMaxLength(0); // no limit again
  QTest::keyClicks(b.line->widget(), "zz");
  EXPECT_EQ(b.line->Text(), "123456789zz");

  // In a multi-line box a line break is CR LF, two characters.
  b.multi->setMaxLength(3);
  b.type(b.multi, "a");
  QTest::keyClick(b.multi->widget(), Qt::Key_Return);
  QTest::keyClicks(b.multi->widget(), "bc");
  EXPECT_EQ(b.multi->Text(), "a\r\n");
}

// A long text without a line break, set by code or pasted: the box keeps what it can hold, shows
// it, and answers at once. The bound is generous, for a slow machine under the sanitizers; a box that
// laid the line out by words took half a minute even on a fast one.
TEST(TextBoxCapacity, ALongLineIsHeldUpToTheCapacityAndAnswersAtOnce) {
  // Letters alone have nowhere to break; between kana a line may break anywhere.
  const struct {
    const char* what;
    QString tenLetters;
  } texts[] = {{"letters", QStringLiteral("abcdefghij")}, {"letters and kana", QStringLiteral("abcdeあいうえお")}};
  const struct {
    const char* what;
    bool multiLine;
    int scrollBars;
  } boxes[] = {{"multi-line", true, 0}, {"multi-line, scroll bars", true, 3}, {"one line", false, 0}};
  for (const auto& t : texts)
    for (const auto& c : boxes)
      for (const bool pasted : {false, true}) {
        const QString longLine = t.tenLetters.repeated(50000);
        const QString held = longLine.left(TextBox::Capacity);
        const std::string what = std::string(t.what) + ", " + c.what + (pasted ? ", pasted" : ", set by code");
        Form form;
        form.window()->resize(400, 300);
        form.Scale(0, 0, 400, 300);
        auto* box = new TextBox(&form, "Text1", c.multiLine, c.scrollBars);
        box->Move(10, 10, 200, 50);
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.window()));
        QWidget* typed = box->widget();
        QWidget* area = c.multiLine ? qobject_cast<QPlainTextEdit*>(typed)->viewport() : typed;
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
        if (pasted) QGuiApplication::clipboard()->setText(longLine);
        QElapsedTimer clock;
        clock.start();
        if (pasted)
          QTest::keyClick(typed, Qt::Key_V, Qt::ControlModifier);
        else
          box->setText(longLine);
        area->repaint();
        QTest::keyClick(typed, Qt::Key_End, Qt::ControlModifier); // it answers: to the end, one more letter
        QTest::keyClicks(typed, "z");
        area->repaint();
        EXPECT_LT(clock.elapsed(), 15000) << what;
        EXPECT_EQ(box->Text(), held) << what;
        const QString shown = c.multiLine ? qobject_cast<QPlainTextEdit*>(typed)->toPlainText()
                                          : qobject_cast<QLineEdit*>(typed)->text();
        EXPECT_EQ(shown, held) << what;
      }
  QGuiApplication::clipboard()->clear();
}

// A box that wrapped a long stretch anywhere wraps at word breaks again once code sets a text of words.
TEST(TextBoxCapacity, ATextOfWordsWrapsAtWordBreaksAgain) {
  Boxes b;
  auto* edit = qobject_cast<QPlainTextEdit*>(b.multi->widget());
  const QTextOption::WrapMode usual = edit->wordWrapMode();
  b.multi->setText(QString(5000, 'x'));
  EXPECT_EQ(edit->wordWrapMode(), QTextOption::WrapAnywhere);
  b.multi->setText(QStringLiteral("words of a sentence ").repeated(300));
  EXPECT_EQ(edit->wordWrapMode(), usual);
}

// A paste fills a box up to its capacity and no further, each line break counted as CR LF.
TEST(TextBoxCapacity, APasteFillsTheBoxUpToItsCapacity) {
  Boxes b;
  b.multi->setText(QString(TextBox::Capacity - 6, 'x'));
  b.focus(b.multi);
  QTest::keyClick(b.multi->widget(), Qt::Key_End, Qt::ControlModifier);
  QGuiApplication::clipboard()->setText("a\nb\r\ncd");
  QTest::keyClick(b.multi->widget(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(b.multi->Text(), QString(TextBox::Capacity - 6, 'x') + "a\r\nb\r\n");
  QGuiApplication::clipboard()->clear();
}

// A text cut at a box's capacity, set by code, pasted or committed by an input method, is cut on
// a whole character: never between the halves of a surrogate pair, never between CR and LF.
TEST(TextBoxCapacity, ACutTextEndsOnAWholeCharacter) {
  const QString face = QStringLiteral("\U0001F600"); // one character, two units of text
  const QString fill(TextBox::Capacity - 1, 'x'), shorter(TextBox::Capacity - 2, 'x');
  const struct {
    const char* what;
    QString text, held;
  } cases[] = {
      {"a surrogate pair across the capacity", fill + face, fill},
      {"CR LF across the capacity", fill + "\r\n", fill},
      {"a surrogate pair just within", shorter + face + "y", shorter + face},
      {"CR LF just within", shorter + "\r\ny", shorter + "\r\n"},
      {"the capacity exactly", fill + "z", fill + "z"},
  };
  Boxes b;
  for (const auto& c : cases) {
    for (TextBox* box : {b.line, b.multi}) {
      box->setText(QString());
      box->setText(c.text);
      EXPECT_EQ(box->Text(), c.held) << c.what << (box == b.line ? ", one line" : ", multi-line");
    }
    b.multi->setText(QString());
    b.focus(b.multi);
    QGuiApplication::clipboard()->setText(c.text);
    QTest::keyClick(b.multi->widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(b.multi->Text(), c.held) << c.what << ", pasted";
  }
  QGuiApplication::clipboard()->clear();
  // An input method's text where the box has room for one unit more: the pair is not halved.
  for (const int room : {1, 2}) {
    b.line->setText(QString());
    b.line->setMaxLength(room);
    b.focus(b.line);
    QInputMethodEvent commit;
    commit.setCommitString(face);
    QCoreApplication::sendEvent(b.line->widget(), &commit);
    EXPECT_EQ(b.line->Text(), room == 2 ? face : QString()) << room;
  }
  b.line->setMaxLength(0);
}

TEST(TextBoxTyping, PasswordCharHidesWhatIsShownOnly) {
  Boxes b;
  auto* edit = qobject_cast<QLineEdit*>(b.line->widget());
  b.line->setText("ab");
  b.line->setPasswordChar("*");
  EXPECT_EQ(edit->displayText(), "**");
  b.type(b.line, "cd");
  EXPECT_EQ(b.line->Text(), "abcd");
  EXPECT_EQ(edit->displayText(), "****");
  b.line->setPasswordChar("#x"); // the first character counts
  EXPECT_EQ(b.line->PasswordChar(), "#");
  EXPECT_EQ(edit->displayText(), "####");
  EXPECT_FALSE(edit->testAttribute(Qt::WA_InputMethodEnabled));
  b.line->setPasswordChar("");
  EXPECT_EQ(edit->displayText(), "abcd");
  // A multi-line box keeps the character but shows its text.
  b.multi->setText("xy");
  b.multi->setPasswordChar("*");
  EXPECT_EQ(b.multi->PasswordChar(), "*");
  EXPECT_EQ(qobject_cast<QPlainTextEdit*>(b.multi->widget())->toPlainText(), "xy");
}

TEST(TextBoxTyping, LockedRefusesTypingButNotSelectionOrCode) {
  Boxes b;
  b.line->setText("Hello");
  b.line->setLocked(true);
  b.changes = 0;
  b.type(b.line, "zz");
  QTest::keyClick(b.line->widget(), Qt::Key_Backspace);
  EXPECT_EQ(b.line->Text(), "Hello");
  EXPECT_EQ(b.changes, 0);
  QTest::keyClick(b.line->widget(), Qt::Key_Home);
  QTest::keyClick(b.line->widget(), Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(b.line->SelLength(), 5);
  b.line->setText("code");
  EXPECT_EQ(b.line->Text(), "code");
  b.line->setLocked(false);
  b.type(b.line, "!");
  EXPECT_NE(b.line->Text(), "code");
}

TEST(TextBoxSelection, UserSelectionReadsBackInCharactersOfText) {
  Boxes b;
  b.type(b.line, "Hello World");
  QTest::keyClick(b.line->widget(), Qt::Key_Home);
  for (int i = 0; i < 6; ++i) QTest::keyClick(b.line->widget(), Qt::Key_Right);
  for (int i = 0; i < 5; ++i) QTest::keyClick(b.line->widget(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(b.line->SelStart(), 6);
  EXPECT_EQ(b.line->SelLength(), 5);
  EXPECT_EQ(b.line->SelText(), "World");

  // Multi-line: each line break counts two, as in Text.
  b.multi->setText("ab\r\ncd\r\nef");
  b.focus(b.multi);
  QTest::keyClick(b.multi->widget(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(b.multi->SelStart(), 0);
  EXPECT_EQ(b.multi->SelLength(), 10);
  EXPECT_EQ(b.multi->SelText(), b.multi->Text());
  b.multi->setSelStart(4);
  b.multi->setSelLength(4);
  EXPECT_EQ(b.multi->SelText(), "cd\r\n");
  b.changes = 0;
  b.multi->setSelText("X");
  EXPECT_EQ(b.multi->Text(), "ab\r\nXef");
  EXPECT_EQ(b.changes, 1);
  EXPECT_EQ(b.multi->SelStart(), 5);
  EXPECT_EQ(b.multi->SelLength(), 0);
  b.multi->setSelStart(100); // past the end: the end
  EXPECT_EQ(b.multi->SelStart(), 7);
  b.multi->setSelLength(100);
  EXPECT_EQ(b.multi->SelLength(), 0);
}

TEST(TextBoxSelection, HideSelectionDecidesWhetherItShowsWithoutTheFocus) {
  Boxes b;
  const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
  b.other->setHideSelection(false);
  for (TextBox* box : {b.line, b.other}) {
    b.type(box, "selected");
    QTest::keyClick(box->widget(), Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_GT(pixelsOf(box->widget(), highlight), 0) << box->Name().toStdString();
  }
  b.focus(b.multi);
  for (TextBox* box : {b.line, b.other}) EXPECT_EQ(box->SelLength(), 8) << box->Name().toStdString();
  EXPECT_EQ(pixelsOf(b.line->widget(), highlight), 0);
  EXPECT_GT(pixelsOf(b.other->widget(), highlight), 0);
}

TEST(TextBoxProperties, BadValuesAreRefusedAndChangeNothing) {
  Boxes b;
  struct Case {
    const char* name;
    QVariant bad;
  } cases[] = {{"Alignment", 3},  {"Alignment", -1}, {"IMEMode", 11}, {"IMEMode", -1},
               {"MaxLength", -1}, {"SelStart", -1},  {"SelLength", -1}, {"TabIndex", -1},
               {"OLEDragMode", 2}, {"OLEDropMode", 3}, {"BorderStyle", 2}};
  b.line->setText("abc");
  for (const Case& c : cases) {
    const QVariant before = b.line->readProperty(c.name);
    try {
      b.line->writeProperty(c.name, c.bad);
      ADD_FAILURE() << c.name << " took " << c.bad.toString().toStdString();
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number, 380) << c.name;
    }
    EXPECT_EQ(b.line->readProperty(c.name), before) << c.name;
  }
  // Set only as the window is designed.
  for (const char* name : {"MultiLine", "ScrollBars", "HideSelection"})
    EXPECT_THROW(b.line->writeProperty(name, true), RuntimeError) << name;
}

TEST(TextBoxProperties, IMEModeThreeKeepsTheInputMethodOff) {
  Boxes b;
  for (TextBox* box : {b.line, b.multi}) {
    box->setIMEMode(3);
    box->setLocked(true);
    box->setLocked(false); // the widgets switch it back on themselves
    EXPECT_FALSE(box->widget()->testAttribute(Qt::WA_InputMethodEnabled)) << box->Name().toStdString();
    box->setIMEMode(0);
    EXPECT_TRUE(box->widget()->testAttribute(Qt::WA_InputMethodEnabled)) << box->Name().toStdString();
  }
}

TEST(TextBoxProperties, AlignmentPlacesTheTextOfOneLineAndMultiLineBoxes) {
  Boxes b;
  auto inkInHalf = [&](TextBox* box, bool right) {
    const QImage image = box->widget()->grab().toImage();
    int n = 0;
    for (int y = 4; y < image.height() - 4; ++y)
      for (int x = right ? image.width() / 2 : 4; x < (right ? image.width() - 4 : image.width() / 2); ++x)
        n += qGray(image.pixel(x, y)) < 128;
    return n;
  };
  for (TextBox* box : {b.line, b.multi}) {
    box->setText("iiii");
    EXPECT_GT(inkInHalf(box, false), 0);
    EXPECT_EQ(inkInHalf(box, true), 0);
    box->setAlignment(1);
    EXPECT_EQ(inkInHalf(box, false), 0) << box->Name().toStdString();
    EXPECT_GT(inkInHalf(box, true), 0) << box->Name().toStdString();
  }
}

TEST(TextBoxFocus, TabIndexRenumbersAndScreenKnowsTheActiveControl) {
  Boxes b;
  b.focus(b.multi);
  EXPECT_EQ(Screen::ActiveControl(), b.multi);
  b.other->setTabIndex(0);
  EXPECT_EQ(b.line->TabIndex(), 1);
  EXPECT_EQ(b.multi->TabIndex(), 2);
  b.focus(b.other);
  QTest::keyClick(b.other->widget(), Qt::Key_Tab);
  EXPECT_EQ(Screen::ActiveControl(), b.line);
  QTest::keyClick(b.line->widget(), Qt::Key_Tab);
  EXPECT_EQ(Screen::ActiveControl(), b.multi);
}

TEST(InputBoxes, GoThroughTheDialogServiceWithTheProgramsTitle) {
  ScriptedDialogs scripted;
  setDialogService(&scripted);
  App::setTitle("zenthric");
  scripted.inputs.push_back("abc");
  EXPECT_EQ(InputBox("検索文字列を入力してください。"), "abc");
  EXPECT_EQ(InputBox("検索文字数を入力してください。", "題", "3"), ""); // cancelled
  ASSERT_EQ(scripted.inputBoxes.size(), 2u);
  EXPECT_EQ(scripted.inputBoxes[0], (std::array<QString, 3>{"検索文字列を入力してください。", "zenthric", ""}));
  EXPECT_EQ(scripted.inputBoxes[1], (std::array<QString, 3>{"検索文字数を入力してください。", "題", "3"}));
  App::setTitle({});
  setDialogService(nullptr);
}
