/*
 * Works a lesson program the way a user would and lets a test read back what happened.
 * Constructing a driver points the environment at its own folders, installs the scripted dialogs
 * and the end handler, then makes and starts the lesson; the destructor undoes this in turn. Input
 * goes to the real widgets as mouse and key events, while properties are read from the control
 * objects by name. A dialog the program opens does not wait for anyone: it is recorded, then
 * answered from what the test set beforehand. The free functions at the end build on the driver to
 * check whole tables of properties and design values.
 */
#include "tests/support/driver.h"
#include "lessons/registry.h"
#include "platform/application.h"
#include "platform/commandbutton.h"
#include "platform/toolbox.h"
#include "platform/drives.h"
#include "platform/shell.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>
#include <stdexcept>

// Answers are used up in order, one for each box. With answers {a, b} and three boxes, the third
// gets vbOK.
int ScriptedDialogs::messageBox(const QString& prompt, int style, const QString& title) {
  boxes.push_back({prompt, style, title});
  if (answers.empty()) return vb::vbOK;
  const int a = answers.front();
  answers.pop_front();
  return a;
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  inputBoxes.push_back({prompt, title, defaultText});
  if (inputs.empty()) return {};
  QString answer = inputs.front();
  inputs.pop_front();
  return answer;
}

// Without a font set, choice keeps what the program passed in and the result is false, as when a
// user cancels.
bool ScriptedDialogs::fontDialog(vb::FontChoice& choice, int) {
  shown << QStringLiteral("font");
  if (font) choice = *font;
  return font.has_value();
}

bool ScriptedDialogs::colourDialog(vb::Colour& c, int) {
  shown << QStringLiteral("colour");
  if (colour) c = *colour;
  return colour.has_value();
}

bool ScriptedDialogs::openDialog(vb::OpenChoice& choice, int) {
  shown << QStringLiteral("open: ") + choice.title;
  // Copied before the file name is written, so lastOpen holds what the program offered and not the
  // answer.
  lastOpen = choice;
  if (file) choice.fileName = *file;
  return file.has_value();
}

bool ScriptedDialogs::insertObjectDialog(vb::InsertObjectChoice& choice) {
  shown << QStringLiteral("insert object");
  lastInsert = choice;
  if (!insertObject) return false;
  // The assignment below replaces the whole struct, so the list of classes the program offered is
  // put back afterwards. A test therefore only needs to fill in the answers.
  const QStringList offered = choice.classes;
  choice = *insertObject;
  choice.classes = offered;
  return true;
}

bool ScriptedDialogs::pasteSpecialDialog(vb::PasteSpecialChoice& choice) {
  shown << QStringLiteral("paste special");
  lastPaste = choice;
  if (!pasteSpecial) return false;
  const QStringList offered = choice.formats;
  choice = *pasteSpecial;
  choice.formats = offered;
  return true;
}

LessonDriver::LessonDriver(const QString& program, std::function<void()> beforeStart, const QString& driveC)
    : m_drive(QDir::tempPath() + QStringLiteral("/drive-XXXXXX")),
      m_runtime(QDir::tempPath() + QStringLiteral("/runtime-XXXXXX")) {
  // Both variables are set before the sample drive is installed and the lesson is made, so that
  // whatever those steps read from the environment is already this driver's. A given driveC takes
  // the place of the temporary folder, which lets one drive outlive several drivers.
  m_environment.set("TESSALIN_DRIVE_C", driveC.isEmpty() ? m_drive.path() : driveC);
  m_environment.set("XDG_RUNTIME_DIR", m_runtime.path());
  // Marks where this driver's share of the started programs begins; the destructor ends only those
  // from this index on.
  m_programsBefore = vb::startedPrograms().size();
  vb::drives::installSampleDrive();
  // Installed before the lesson exists, so that a box shown while it starts up is recorded too.
  vb::setDialogService(&dialogs);
  // Ending only sets a flag. The frame stays alive, so a test can still read the controls
  // afterwards.
  vb::setEndHandler([this] { ended = true; });
  m_frame = lessons::make(program);
  if (!m_frame) throw std::invalid_argument("no lesson named " + program.toStdString());
  // Runs when the controls exist but the lesson has not started, the one moment to change
  // something that its start will see.
  if (beforeStart) beforeStart();
  m_frame->start();
  if (!QTest::qWaitForWindowExposed(form().window())) ADD_FAILURE() << program.toStdString() << ": the window was never shown";
}

LessonDriver::~LessonDriver() {
  // The frame goes first, while the dialog service and the end handler that it may still call are
  // in place.
  m_frame.reset();
  const QList<qint64> started = vb::startedPrograms();
  // With 2 programs started before this driver and 5 now, the entries 2, 3 and 4 are ended. This
  // relies on the list only growing at its end.
  for (qsizetype i = m_programsBefore; i < started.size(); ++i) ::kill(pid_t(started[i]), SIGTERM);
  vb::setDialogService(nullptr);
  vb::setEndHandler({});
}

QObject* LessonDriver::control(const QString& name) const {
  if (name == form().Name()) return &m_frame->form();
  QObject* c = m_frame->control(name);
  if (!c) throw std::invalid_argument("no control " + name.toStdString());
  return c;
}

QWidget* LessonDriver::widget(const QString& name) const {
  // control() returns the form itself for the form's name, so that name has to be handled before
  // the cast to vb::Control.
  if (name == form().Name()) return form().window();
  return static_cast<vb::Control*>(control(name))->widget();
}

QVariant LessonDriver::prop(const QString& name, const char* property) const {
  const QVariant v = control(name)->property(property);
  if (!v.isValid()) throw std::invalid_argument(std::string("no property ") + property);
  return v;
}

void LessonDriver::setProp(const QString& name, const char* property, const QVariant& value) {
  control(name)->setProperty(property, value);
}

// A control with a Text property answers with it even when it is empty; Caption is read only where
// there is no Text.
QString LessonDriver::text(const QString& name) const {
  QObject* c = control(name);
  const QVariant t = c->property("Text");
  return t.isValid() ? t.toString() : c->property("Caption").toString();
}

void LessonDriver::click(const QString& name) {
  QWidget* w = widget(name);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void LessonDriver::type(const QString& name, const QString& text) {
  QWidget* w = widget(name);
  // The keys of a combo box go to its edit field, so the combo has to be an editable one:
  // lineEdit() is null otherwise.
  if (auto* combo = qobject_cast<QComboBox*>(w)) w = combo->lineEdit();
  w->setFocus();
  // Selecting all and deleting first makes the text replace the old one; an empty text just clears
  // the box.
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  typeKeys(w, text);
}

// Sends every key to w itself, even after a Tab has moved the focus elsewhere.
void typeKeys(QWidget* w, const QString& text) {
  const auto send = [w](Qt::Key key, const QString& keyText, Qt::KeyboardModifiers modifiers) {
    QTest::sendKeyEvent(QTest::Press, w, key, keyText, modifiers);
    QTest::sendKeyEvent(QTest::Release, w, key, keyText, modifiers);
  };
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    // CR LF thus gives one Enter from its LF, and a CR alone types nothing.
    if (c == u'\r') continue; // a line break is one Enter
    if (c == u'\n') {
      QTest::keyClick(w, Qt::Key_Return);
    } else if (c == u'\t' || c == u'\b' || c == 0x1b || c == 0x7f) {
      const Qt::Key key = c == u'\t' ? Qt::Key_Tab : c == u'\b' ? Qt::Key_Backspace : c == 0x1b ? Qt::Key_Escape : Qt::Key_Delete;
      send(key, QString(ch), Qt::NoModifier);
    } else if (c < 0x20) {
      // Another control character is the Ctrl key with the letter (Ctrl+@ for NUL).
      send(Qt::Key(Qt::Key_At + c), QString(ch), Qt::ControlModifier);
    } else if (c < 128) {
      QTest::keyClick(w, ch.toLatin1());
    } else {
      // Keys beyond ASCII (full-width digits, kana) arrive as text, as an input method sends them.
      send(Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
  }
}

void LessonDriver::key(const QString& name, int k) {
  QWidget* w = widget(name);
  if (auto* combo = qobject_cast<QComboBox*>(w)) w = combo->lineEdit();
  w->setFocus();
  QTest::keyClick(w, Qt::Key(k));
}

void LessonDriver::selectEntry(const QString& comboName, const QString& entry) {
  auto* combo = qobject_cast<QComboBox*>(widget(comboName));
  // The match is exact and respects case, so an entry that merely contains the text is not picked.
  const int index = combo->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) throw std::invalid_argument("no entry " + entry.toStdString());
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  const QModelIndex item = view->model()->index(index, 0);
  // Scrolling comes before the rectangle is read, because visualRect() gives the place in the
  // viewport as it is scrolled now, and an entry further down would lie outside it.
  view->scrollTo(item);
  const QRect r = view->visualRect(item);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

QImage LessonDriver::grab() { return form().window()->grab().toImage(); }

void LessonDriver::choose(int category, int slot) {
  click(QStringLiteral("Option%1").arg(category));
  // choose(2, 3) clicks Option2 and then Option13. Slot 1 gets no click of its own: it counts on
  // the category's click to select the first property.
  if (slot != 1) click(QStringLiteral("Option%1").arg(10 + slot));
}

QList<QRect> LessonDriver::keysShown() const {
  QStringList demos;
  for (const auto& home : m_frame->content().secondDemos) demos << home.control;
  if (const vb::Control* demo = m_frame->demo()) demos << demo->Name();
  const QWidget* window = form().window();
  const auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  QList<QRect> keys;
  for (vb::Control* c : form().controls()) {
    if (!qobject_cast<vb::CommandButton*>(c) || demos.contains(c->Name()) || !c->widget()->isVisibleTo(window)) continue;
    // A key that reaches past the window's edge counts with the part inside it; one that lies
    // wholly outside is left out.
    const QRect r = onScreen(c->widget()) & onScreen(window);
    if (!r.isEmpty()) keys << r;
  }
  return keys;
}

void expectEveryPropertyHasItsText(LessonDriver& d, bool positionInBrackets) {
  const auto& categories = d.frame().content().categories;
  for (int c = 0; c < categories.size(); ++c)
    for (int s = 1; s <= categories[c].rows.size(); ++s) {
      // choose() counts categories and slots from 1, the content's lists from 0.
      d.choose(c + 1, s);
      const QString name = categories[c].rows[s - 1].name;
      const bool brackets = positionInBrackets && categories[c].caption == QStringLiteral("位置");
      const QString heading = brackets ? "[1." + name + " の説明と主要ポイント]\r\n"
                                       : "1.[" + name + " の説明と主要ポイント]\r\n";
      EXPECT_TRUE(d.text("Text200").startsWith(heading)) << name.toStdString();
      EXPECT_TRUE(d.text("Text200").endsWith("\r\n   ")) << name.toStdString();
    }
}

void forEveryLessonAndProperty(const std::function<void(LessonDriver&, const std::string& where)>& check) {
  for (const QString& program : lessons::builtPrograms()) {
    // Made anew for each program, so that one driver is gone before the next installs its dialogs
    // and end handler. Within a lesson the same driver goes on, and what check changes stays for
    // the next property.
    LessonDriver d(program);
    check(d, program.toStdString() + " at start");
    const auto& categories = d.frame().content().categories;
    for (int c = 0; c < categories.size(); ++c)
      for (int s = 1; s <= categories[c].rows.size(); ++s) {
        d.choose(c + 1, s);
        check(d, program.toStdString() + " " + categories[c].caption.toStdString() + "/" +
                     categories[c].rows[s - 1].name.toStdString());
      }
  }
}

::testing::AssertionResult onTheScreenNamed() {
  const QString named = qEnvironmentVariable("TESSALIN_TEST_SCREEN");
  // A missing size is a failure and not a pass, so a run outside ctest cannot seem to have checked
  // the screen.
  if (named.isEmpty()) return ::testing::AssertionFailure() << "run through ctest, which gives the screen's size";
  const QSize size = QGuiApplication::primaryScreen()->size();
  const QString is = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
  if (is != named) return ::testing::AssertionFailure() << "the screen is " << is.toStdString() << ", not " << named.toStdString();
  return ::testing::AssertionSuccess();
}

std::vector<DesignValue> frameDesignValues() {
  std::vector<DesignValue> rows = {
      {"Form1", "BackColor", 0xC0FFC0},       {"Form1", "StartUpPosition", 2},
      {"Label100", "BackColor", 0xC0FFC0},    {"Frame1", "BackColor", 0xFF8080},
      {"Frame2", "BackColor", 0x80FF80},      {"Label1", "ForeColor", 0xC00000},
      {"Text1", "MultiLine", true},           {"Text200", "MultiLine", true},
      {"Text200", "ScrollBars", 3},           {"Command100", "Style", 1},
      {"Command100", "Appearance", 0},        {"Command100", "BackColor", 0xFFFFFF},
      {"Text100", "Appearance", 0},           {"Command101", "BackColor", 0xC0FFFF},
      {"Command101", "Style", 1},             {"Command102", "Style", 1}};
  for (int i = 1; i <= 4; ++i) rows.push_back({QStringLiteral("Label%1").arg(i), "BackColor", 0xC0FFC0});
  // Starts at 2 because Label1 has a ForeColor of its own in the table above; the BackColor loop
  // includes it.
  for (int i = 2; i <= 4; ++i) rows.push_back({QStringLiteral("Label%1").arg(i), "ForeColor", 0xFF0000});
  for (int i = 5; i <= 8; ++i) rows.push_back({QStringLiteral("Command%1").arg(i), "Style", 1});
  return rows;
}

void expectDesignValues(LessonDriver& d, const std::vector<DesignValue>& table) {
  for (const DesignValue& row : table) {
    const std::string where = row.control.toStdString() + "." + row.property;
    // An unknown control or property throws here and ends the check, whereas a wrong value is
    // reported and the next row follows.
    const QVariant actual = d.prop(row.control, row.property);
    EXPECT_EQ(actual, row.value) << where << ": " << actual.toString().toStdString() << ", designed "
                                 << row.value.toString().toStdString();
    // The property could read back correctly while the window shows something else, so these two
    // are also compared with the window's flags. toBool() takes any nonzero number as true.
    const struct {
      const char* property;
      Qt::WindowType hint;
    } buttons[] = {{"MinButton", Qt::WindowMinimizeButtonHint}, {"MaxButton", Qt::WindowMaximizeButtonHint}};
    for (const auto& b : buttons) {
      if (row.control == d.form().Name() && qstrcmp(row.property, b.property) == 0) {
        EXPECT_EQ(d.form().window()->windowFlags().testFlag(b.hint), row.value.toBool()) << where;
      }
    }
  }
}
