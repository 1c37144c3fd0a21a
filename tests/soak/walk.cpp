/*
 * Drives one lesson program as a user would, by sending Qt mouse and key events to it one random
 * step at a time, while a timer answers the dialogs those events open. A step picks an action,
 * checks that its control can be reached, writes the event to the trail and then sends it, so an
 * event that hangs is already the trail's last. If a real dialog opens, the step waits inside it
 * until the answerer, running from that dialog's own event loop, closes it. After the action the
 * step checks whether the program has ended, which is a fault unless the End key was the target,
 * and starts it again. The trail, the prompts and the fault text are what the caller reads between
 * steps.
 */
#include "tests/soak/walk.h"
#include "platform/application.h"
#include "platform/control.h"
#include "platform/datacontrol.h"
#include "platform/drives.h"
#include "platform/form.h"
#include "platform/qtdialogs.h"
#include "platform/shell.h"
#include "platform/toolbox.h"
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <csignal>

namespace {
vb::DialogService& real() { return vb::qtDialogService(); }
} // namespace

// The prompt is stored before the real box opens and waits, and the caller gets the user's real
// answer back. Of the dialogs passed on here, message boxes are the ones whose text is kept.
int RecordedDialogs::messageBox(const QString& prompt, int style, const QString& title) {
  prompts << prompt;
  return real().messageBox(prompt, style, title);
}
QString RecordedDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  return real().inputBox(prompt, title, defaultText);
}
bool RecordedDialogs::fontDialog(vb::FontChoice& choice, int flags) { return real().fontDialog(choice, flags); }
bool RecordedDialogs::colourDialog(vb::Colour& c, int flags) { return real().colourDialog(c, flags); }
bool RecordedDialogs::openDialog(vb::OpenChoice& choice, int flags) { return real().openDialog(choice, flags); }
bool RecordedDialogs::insertObjectDialog(vb::InsertObjectChoice& choice) { return real().insertObjectDialog(choice); }
bool RecordedDialogs::pasteSpecialDialog(vb::PasteSpecialChoice& choice) { return real().pasteSpecialDialog(choice); }
void RecordedDialogs::showHelp(const vb::HelpTopic& topic, bool popup) { real().showHelp(topic, popup); }

// The lock is needed because the soak test's watchdog asks for the trail from its own thread while
// the walk may be adding to it.
void Trail::add(const QString& event) {
  std::lock_guard lock(m_mutex);
  m_events.push_back(event);
  // The first word is the key for counting. Dialog answers are logged with leading spaces, so "
  // click OK in Box" counts as "answer:click" and "click Option3" as "click"; skipping empty
  // sections keeps those spaces from giving an empty word.
  const QString word = event.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
  ++m_counts[event.startsWith(QLatin1Char(' ')) ? "answer:" + word : word];
  // Old events drop out of the list but stay in the counts, which cover the whole walk.
  if (m_events.size() > 25) m_events.pop_front();
}

QString Trail::counts() const {
  std::lock_guard lock(m_mutex);
  QStringList parts;
  for (const auto& [word, n] : m_counts) parts << QString("%1 %2").arg(word).arg(n);
  return parts.join(", ");
}

QString Trail::text() const {
  std::lock_guard lock(m_mutex);
  return QStringList(m_events.begin(), m_events.end()).join("\n  ");
}

// ---- the dialogs' answers ----

namespace {

// An empty rectangle is refused because it has no point that a click could land on.
bool reachable(QWidget* w) { return w->isVisible() && w->isEnabled() && !w->rect().isEmpty(); }
bool isButton(QWidget* w) { return qobject_cast<QAbstractButton*>(w) && reachable(w); }
bool isTextBox(QWidget* w) {
  return (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) &&
         reachable(w);
}
bool isAnything(QWidget* w) { return reachable(w); }
QString nameOf(QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}
// With a and b from 0 to 4 the point lies at 10, 30, 50, 70 or 90 percent of the side: in a width
// of 200, a = 0 gives 20 and a = 4 gives 180. It therefore stays inside the widget.
QPoint somewhereIn(QWidget* w, int a, int b) {
  return QPoint(w->width() * (1 + 2 * a) / 10, w->height() * (1 + 2 * b) / 10);
}

} // namespace

Answerer::Answerer(std::mt19937& random, QStringList texts, Trail& trail)
    : m_random(random), m_texts(std::move(texts)), m_trail(trail) {
  // The first look arms the timer, and each look arms the next one.
  look();
}

// Runs in the main thread, also from the event loop of an open modal dialog, and that is how a
// step blocked in a dialog goes on. One call gives one answer to one window.
void Answerer::look() {
  // Armed again first: an answer may open another dialog and wait inside it.
  QTimer::singleShot(1, this, &Answerer::look);
  // An open popup takes the input ahead of a modal dialog, so it is answered first.
  QWidget* w = QApplication::activePopupWidget();
  if (!w) w = QApplication::activeModalWidget();
  // A window whose answer is still running further up the stack is left alone. A second dialog
  // opened by that answer is another window and does get its answers.
  if (!w || !w->isVisible() || m_answering.contains(w)) return;
  m_answering << w;
  answer(w);
  // Only the pointer's value is compared, so this works even when the answer has closed and
  // deleted the window.
  m_answering.removeAll(w);
}

// A dialog's children can include further windows with widgets of their own; the test on window()
// leaves those out. Returns null when nothing fits, which the callers have to handle.
QWidget* Answerer::someChild(QWidget* w, bool (*fits)(QWidget*)) {
  QList<QWidget*> found;
  for (QWidget* c : w->findChildren<QWidget*>())
    if (fits(c) && c->window() == w) found << c;
  return found.isEmpty() ? nullptr : found[pick(int(found.size()))];
}

void Answerer::answer(QWidget* w) {
  const bool popup = w->windowType() == Qt::Popup;
  // The count is kept on the widget itself, and an unset property reads as 0, so the first answer
  // is number 1. A window that is hidden and shown again goes on from its old count.
  const int tries = w->property("soakTries").toInt() + 1;
  w->setProperty("soakTries", tries);
  const QString where = nameOf(w);
  // A dialog answered long enough is closed, as a user gives up.
  if (tries > (popup ? 4 : 12)) {
    // Reached at the 13th answer for a dialog and the 5th for a popup, which bounds how long
    // random answers can keep one window open.
    m_trail.add("  close " + where);
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
    else w->close();
    return;
  }
  QWidget* focus = QApplication::focusWidget();
  // When the focus is in another window, keys go to the dialog itself.
  if (!focus || focus->window() != w) focus = w;
  const int keys[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Up, Qt::Key_Space};
  // A popup gets 0 or 3, a click or a key; a dialog gets any of the seven cases, with a click
  // twice as likely as each other one.
  switch (popup ? pick(2) * 3 : pick(7)) {
  case 0: // a click somewhere in it
  case 1: {
    QWidget* target = popup ? w : someChild(w, isAnything);
    if (!target) target = w;
    const QPoint at = somewhereIn(target, pick(5), pick(5));
    m_trail.add(QString("  click %1 in %2 at %3,%4").arg(nameOf(target), where).arg(at.x()).arg(at.y()));
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    break;
  }
  case 2: // one of its keys
    if (QWidget* button = someChild(w, isButton)) {
      // The cast holds because isButton has already accepted the widget as a QAbstractButton.
      m_trail.add("  press " + static_cast<QAbstractButton*>(button)->text() + " in " + where);
      QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    break;
  case 3: { // a key
    const int key = keys[pick(6)];
    m_trail.add(QString("  key %1 in %2").arg(key, 0, 16).arg(where));
    QTest::keyClick(focus, Qt::Key(key));
    break;
  }
  case 4: { // a double click
    QWidget* target = someChild(w, isAnything);
    if (!target) break;
    m_trail.add("  double-click " + nameOf(target) + " in " + where);
    QTest::mouseDClick(target, Qt::LeftButton, {}, somewhereIn(target, pick(5), pick(5)));
    break;
  }
  case 5: { // a text, a file name among them, then Enter half the time
    QWidget* box = someChild(w, isTextBox);
    if (!box) break;
    const QString text = m_texts[pick(int(m_texts.size()))];
    m_trail.add("  type \"" + text.left(40) + "\" in " + nameOf(box) + " in " + where);
    box->setFocus();
    // Ctrl+A selects what the box holds, so the typed text replaces it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    typeKeys(box, text);
    if (pick(2)) QTest::keyClick(box, Qt::Key_Return);
    break;
  }
  case 6: // the window's close button
    // One time in three, hence about one dialog answer in 21. Otherwise nothing is done, but the
    // try has been counted.
    if (pick(3) == 0) {
      m_trail.add("  close button of " + where);
      w->close();
    }
    break;
  }
}

// ---- the walk ----

namespace {

// Spreadsheets this process started that still run.
QList<qint64> runningSpreadsheets() {
  QList<qint64> running;
  for (qint64 pid : vb::startedPrograms()) {
    // A process that is gone has no such file and one that has ended but is not yet reaped reads
    // as empty, so neither is listed. The name test also leaves out other programs, including one
    // that has since been given the same process number.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("tessalin-sheet")) running << pid;
  }
  return running;
}

QStringList answerTexts(const HostileFiles& h) {
  const auto windows = [](const QString& local) { return vb::drives::toWindows(local); };
  // The 300 characters take three bytes each in UTF-8, so as a file name they make 900 bytes, past
  // the usual Linux limit of 255. The null character is built from a QChar because a plain string
  // literal would end at it.
  return {"C:\\Quibbet_file12\\OLEFL10.bmp", "C:\\Quibbet_file12\\OLEF10.bmp", "C:\\WINDOWS\\Winupd.ico",
          "C:\\WINDOWS\\Cursors\\arrow_tessalin.cur", "C:\\missing.bmp", "C:\\WINDOWS", "*.bmp", "..", "",
          "Z:\\dev\\zero", windows(h.plainFile), windows(h.plainFile) + "\\x.bmp", windows(h.folder),
          windows(h.fifo), windows(h.symlinkLoop), windows(h.danglingLink), windows(h.oddName),
          windows(h.deepFolder) + "\\x.bmp", windows(h.beyondPathMax), "12", "-1", "ＭＳ 明朝",
          QString(300, QChar(0x3042)), QString("a\tb\x01\x1b"), QString(QChar(0)) + "x"};
}

} // namespace

Walk::Walk(const QString& program, const QString& driveC, unsigned seed)
    : m_program(program), m_driveC(driveC), m_random(seed), m_hostile(driveC) {
  // The hostile files already exist here, since their paths go into the answers. The answerer
  // comes before start(), so its timer is armed when the first program comes up.
  m_answerer = std::make_unique<Answerer>(m_random, answerTexts(m_hostile), m_trail);
  start();
}

Walk::~Walk() {
  // The program goes first, so the answerer is still there while it is being taken down.
  m_driver.reset();
  m_answerer.reset();
}

void Walk::start() {
  // Without this the new driver would be built before the assignment destroyed the old one, and
  // two programs would exist at once.
  m_driver.reset();
  m_driver = std::make_unique<LessonDriver>(m_program, std::function<void()>{}, m_driveC);
  ++m_starts;
  // Cleared because a restarted program gets a new first screen from the test, which Reset can be
  // held to again.
  m_spreadsheetKeyPressed = false;
  // Boxes shown during the start are in the driver's own list, so they are copied for newPrompts()
  // to report with the others.
  for (const auto& box : m_driver->dialogs.boxes) m_startPrompts << box.prompt;
  // From here on message boxes reach m_dialogs, which records them and opens the real ones.
  vb::setDialogService(&m_dialogs);
}

// Hands over the prompts since the last call and empties both lists, so no box is checked twice.
// After a restart within a step, the start's boxes come ahead of those shown earlier in that step.
QStringList Walk::newPrompts() {
  QStringList all = m_startPrompts + m_dialogs.prompts;
  m_startPrompts.clear();
  m_dialogs.prompts.clear();
  return all;
}

void Walk::step() {
  // This reference holds only until the program is started again, which endTheProgram() may do
  // inside the switch. The code after the switch therefore goes through m_driver.
  LessonDriver& d = *m_driver;
  const auto& g = d.frame().geometry();
  // Actions that name no control leave this empty, so a program that ends during one of them is
  // reported as a fault.
  m_target.clear();
  switch (pick(20)) {
  case 0: clickIfShown(QString("Option%1").arg(1 + pick(g.categoryCount))); break;
  case 1:
  // Property options are numbered from Option11, so a pick of 0 gives Option11 and a pick of 4
  // gives Option15.
  case 2: clickIfShown(QString("Option%1").arg(11 + pick(g.slotCount))); break;
  case 3:
  case 4: clickIfShown(keyName()); break;
  case 5: clickIfShown(demoName()); break;
  case 6:
  case 7: typeIfShown(oneOf({"Text1", "Text1", "Text2", "Text3", "Text4", "Combo1"}), someText()); break;
  case 8: chooseEntry(); break;
  case 9:
  case 10: pressKey(pick(2)); break;
  case 11: drag(); break;
  case 12: clickWith(Qt::RightButton, false); break;
  case 13: clickWith(Qt::LeftButton, true); break;
  case 14: moveTheData(); break;
  case 15: longText(); break;
  case 16: otherWindow(); break;
  case 17: clickWith(Qt::LeftButton, false); break;
  case 18:
    if (pick(2)) typeIfShown(oneOf(shownControls()), someText());
    else typeWhereTheFocusIs();
    break;
  case 19:
    // One step in 20 comes here and one in 25 of those goes on, so about one step in 500 tries to
    // end the program, roughly once in a default run of 600.
    if (pick(25) == 0) endTheProgram();
    break;
  }
  // Only the End key ends the program; the user then starts it again.
  if (m_driver->ended) {
    // A click or key that reaches Command100 by chance passes this test as well, not just
    // endTheProgram().
    if (m_target != QStringLiteral("Command100")) {
      m_fault = QStringLiteral("the program ended");
      return;
    }
    log("start again");
    start();
  }
}

// Only what a user can reach: a control inside the window's visible area.
bool Walk::shown(const QString& name) {
  LessonDriver& d = *m_driver;
  QObject* c = d.form().control(name);
  if (!c) return false;
  QWidget* w = d.widget(name);
  if (!w || !w->isVisible()) return false; // a timer has no window to click
  // The control may sit inside a frame, so its place is first mapped to the window. Its centre
  // decides: a control partly cut off by the window's edge still counts while its centre is
  // inside.
  const QRect r(w->mapTo(d.form().window(), QPoint(0, 0)), w->size());
  return d.form().window()->isVisible() && d.form().window()->rect().contains(r.center()) && w->isEnabled();
}

QStringList Walk::shownControls() {
  QStringList names;
  for (vb::Control* c : m_driver->form().controls())
    if (shown(c->objectName())) names << c->objectName();
  // Keeps the list from being empty, as callers pick from it straight away. This name has not
  // passed shown().
  if (names.isEmpty()) names << QStringLiteral("Command101");
  return names;
}

// A key of the lesson's key row (the Set key twice as often), an auxiliary key or the list frame.
QString Walk::keyName() {
  QStringList names{"Command102", "Command5", "Command6", "Command7", "Command8", "Frame1"};
  for (const auto& key : m_driver->frame().content().keyRows) names << key.control;
  return oneOf(names);
}

QString Walk::demoName() {
  QStringList names{m_driver->frame().content().demo.control};
  for (const auto& h : m_driver->frame().content().secondDemos) names << h.control;
  return oneOf(names);
}

QString Walk::someText() {
  // The numbers include some at the edge of what a type can hold: 32768 is one more than a signed
  // 16-bit integer takes, 1e39 is beyond single precision, and the twenty nines are beyond 64
  // bits.
  static const QStringList pool = {
      "", "abc", "１２３", "99999999999999999999", "-500", "1e39", "0", "1", "13", "120", "12.5",
      " 7 ", "True", "False", "true", "1-自動", "0-フラット", "Frame2", "&H80000005", "-1",
      "32768", "ボタンの表面", QString(300, QChar(0x3042)), "1\r\n",
      // Control characters, as the Ctrl key makes them: paste, undo, cut, copy among them.
      "a\tb", "\x01\x02\x03", "\x1b", "12\x7f\b", QString(QChar(0)) + "7", "\x16", "\x1a", "\x18", "\x03",
      "\x0d\x0a\x0b\x0c"};
  return oneOf(pool);
}

void Walk::clickIfShown(const QString& name) {
  if (!shown(name)) return;
  m_target = name;
  // Keys that start the spreadsheet take another path, which limits how many run at once.
  if (auto* key = qobject_cast<vb::CommandButton*>(m_driver->control(name)); key && key->Caption().contains("Excel"))
    return pressExcelKey(name);
  log("click " + name);
  if (name == "Frame1") {
    QWidget* w = m_driver->widget(name);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 3, w->height() - 3));
  } else {
    m_driver->click(name);
  }
}

// The spreadsheet starts for real; with two running, the older one ends instead, as its user
// closes it.
void Walk::pressExcelKey(const QString& name) {
  const QList<qint64> running = runningSpreadsheets();
  if (running.size() >= 2) {
    log(QString("the spreadsheet %1 ends").arg(running.first()));
    ::kill(pid_t(running.first()), SIGTERM);
    return;
  }
  log("click " + name + " (the spreadsheet starts)");
  // Once this is set, the final check no longer expects the first screen from Reset but compares
  // the screens after two Resets.
  m_spreadsheetKeyPressed = true;
  m_driver->click(name);
}

void Walk::typeIfShown(const QString& name, const QString& text) {
  if (!shown(name)) return;
  m_target = name;
  log("type " + name + " \"" + text.left(20) + "\"");
  m_driver->type(name, text);
}

// Keys as they come, into whatever has the focus (an edit view in place, a list, a key).
void Walk::typeWhereTheFocusIs() {
  QWidget* focus = QApplication::focusWidget();
  // Focus in another window, such as the help window, is not typed into here; otherWindow() does
  // that.
  if (!focus || focus->window() != m_driver->form().window()) return;
  vb::Control* active = vb::Screen::ActiveControl();
  m_target = active ? active->objectName() : QString();
  const QString text = someText();
  log("type \"" + text.left(20) + "\" where the focus is: " + nameOf(focus));
  typeKeys(focus, text);
}

void Walk::chooseEntry() {
  auto* combo = m_driver->form().find<vb::ComboBox>("Combo1");
  // An empty list has no entry to pick, so the step does nothing.
  if (!combo || !shown("Combo1") || combo->ListCount() == 0) return;
  const QString entry = combo->List(pick(combo->ListCount()));
  log("choose " + entry);
  m_driver->selectEntry("Combo1", entry);
}

void Walk::pressKey(bool atTheFocus) {
  QWidget* focus = QApplication::focusWidget();
  // When the focus is not in the program's window, the key goes to a named control instead, even
  // if the caller asked for the focus.
  const bool whereTheFocusIs = atTheFocus && focus && focus->window() == m_driver->form().window();
  vb::Control* active = vb::Screen::ActiveControl();
  const QString target = whereTheFocusIs ? (active ? active->objectName() : QString())
                         : pick(2)       ? oneOf({"Text1", "Combo1", "Text200", "Command102"})
                                         : oneOf(shownControls());
  // A named target must be reachable; a widget that already has the focus is taken as it is.
  if (!whereTheFocusIs && !shown(target)) return;
  const int keys[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_F1, Qt::Key_Tab, Qt::Key_Delete, Qt::Key_Up};
  const int key = keys[pick(6)];
  // Shift+F1 now and then: the What's This mode, whose next click shows a control's help.
  const Qt::KeyboardModifiers modifiers = key == Qt::Key_F1 && pick(2) ? Qt::ShiftModifier : Qt::NoModifier;
  m_target = target;
  log(QString("key %1 (modifiers %2) in ").arg(key, 0, 16).arg(modifiers.toInt(), 0, 16) + target +
      (whereTheFocusIs ? " where the focus is: " + nameOf(focus) : QString()));
  QWidget* w = whereTheFocusIs ? focus : m_driver->widget(target);
  // Typing in an editable combo box happens in the line edit inside it, so the key is sent there.
  // A combo box that is not editable has none and gets the key itself.
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) w = combo->lineEdit();
  if (!whereTheFocusIs) w->setFocus();
  QTest::keyClick(w, Qt::Key(key), modifiers);
}

void Walk::drag() {
  const QString name = pick(2) ? demoName() : oneOf(shownControls());
  if (!shown(name)) return;
  m_target = name;
  QWidget* window = m_driver->form().window();
  const QPoint to(pick(window->width()), pick(window->height()));
  log(QString("drag %1 to %2,%3").arg(name).arg(to.x()).arg(to.y()));
  QTest::mousePress(m_driver->widget(name), Qt::LeftButton, {}, QPoint(3, 3));
  // The release goes to the window, with the point in the window's coordinates, so the drag can
  // end anywhere in it, also outside the control.
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
}

// A right click (a verb menu, a text box's menu) or a double click (in-place editing) on any
// control the user can reach, the OLE containers twice as often.
void Walk::clickWith(Qt::MouseButton button, bool twice) {
  QStringList names = shownControls();
  for (const QString& name : names)
    if (qobject_cast<vb::OLE*>(m_driver->control(name))) names << name;
  const QString name = oneOf(names);
  m_target = name;
  QWidget* w = m_driver->widget(name);
  const QPoint at = somewhereIn(w, pick(5), pick(5));
  log(QString("%1 %2 at %3,%4")
          .arg(twice ? "double-click" : button == Qt::RightButton ? "right-click" : "click", name)
          .arg(at.x())
          .arg(at.y()));
  if (twice) QTest::mouseDClick(w, button, {}, at);
  else QTest::mouseClick(w, button, {}, at);
  if (auto* o = qobject_cast<vb::OLE*>(m_driver->form().control(name)); o && o->inPlaceActive()) log("in-place editing");
  // What a double click opens takes the keys that follow at once, half the time.
  if (twice && pick(2)) pressKey(true);
}

// One of a data control's four arrows.
void Walk::moveTheData() {
  // The first data control that can be reached gets one arrow and the method returns. In a lesson
  // without one the step does nothing.
  for (vb::Control* c : m_driver->form().controls()) {
    if (!qobject_cast<vb::Data*>(c) || !shown(c->objectName())) continue;
    static const char* arrows[] = {"First", "Previous", "Next", "Last"};
    const char* arrow = arrows[pick(4)];
    auto* button = c->widget()->findChild<QWidget*>(QLatin1String(arrow));
    log(QString("arrow %1 of %2").arg(arrow, c->objectName()));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return;
  }
}

// A long text at once: pasted from the clipboard, or given by an input method.
void Walk::longText() {
  const QString name = oneOf(shownControls());
  m_target = name;
  QWidget* w = m_driver->widget(name);
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) w = combo->lineEdit();
  const int length = pick(2) ? 5000 : 70000;
  QString text;
  while (text.size() < length) text += QStringLiteral("ｱｲｳ 123\r\nabc\t");
  // The pattern has 13 characters, so 385 copies make 5005 and 5385 copies make 70005. Either way
  // the cut removes the last five, and the text ends in a carriage return without its line feed.
  text.truncate(length);
  w->setFocus();
  if (pick(2)) {
    log(QString("paste %1 characters into %2").arg(length).arg(name));
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
  } else {
    log(QString("input method gives %1 characters to %2").arg(length).arg(name));
    // A single key press carries the whole text, so the control receives it in one event instead
    // of thousands.
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, text, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, text, Qt::NoModifier);
  }
}

// A window besides the program's own: the help window, an object's own window. Without one, F1
// on any control.
void Walk::otherWindow() {
  QList<QWidget*> others;
  // Popups are left out because the answerer deals with them.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w != m_driver->form().window() && w->windowType() != Qt::Popup &&
        w->windowType() != Qt::ToolTip)
      others << w;
  if (others.isEmpty()) {
    const QString name = oneOf(shownControls());
    m_target = name;
    log("F1 on " + name);
    m_driver->key(name, Qt::Key_F1);
    return;
  }
  QWidget* w = others[pick(int(others.size()))];
  QList<QWidget*> parts;
  for (QWidget* c : w->findChildren<QWidget*>())
    if (reachable(c)) parts << c;
  switch (pick(3)) {
  case 0:
    log("close window " + nameOf(w));
    w->close();
    break;
  case 1:
    if (!parts.isEmpty()) {
      QWidget* c = parts[pick(int(parts.size()))];
      const QPoint at = somewhereIn(c, pick(5), pick(5));
      log(QString("click %1 in window %2").arg(nameOf(c), nameOf(w)));
      QTest::mousePress(c, Qt::LeftButton, {}, at);
      // The pointer moves between press and release, which can drag or select something, but the
      // release comes back at the point of the press.
      QTest::mouseMove(c, somewhereIn(c, pick(5), pick(5)));
      QTest::mouseRelease(c, Qt::LeftButton, {}, at);
    }
    break;
  case 2:
    log("keys in window " + nameOf(w));
    typeKeys(QApplication::focusWidget() && QApplication::focusWidget()->window() == w ? QApplication::focusWidget() : w,
             someText());
    break;
  }
}

// In the What's This mode (Shift+F1) a click shows the clicked control's help and only leaves the
// mode: that click comes first, on the key about to be clicked.
void Walk::leaveWhatsThisMode(const QString& key) {
  // Qt shows this mode by an override cursor, so the cursor's shape tells whether it is on;
  // without an override cursor there is nothing to leave.
  const QCursor* cursor = QApplication::overrideCursor();
  if (!cursor || cursor->shape() != Qt::WhatsThisCursor) return;
  log("click " + key + " in the What's This mode");
  m_driver->click(key);
}

// The window's close button or the End key: the program ends, and the user starts it again.
void Walk::endTheProgram() {
  LessonDriver& d = *m_driver;
  if (pick(2) && shown("Command100")) {
    m_target = QStringLiteral("Command100");
    leaveWhatsThisMode(m_target);
    log("click Command100 (終了)");
    d.click("Command100");
    // On success the method just returns, and step() sees that the program has ended with
    // Command100 as the target and starts it again.
    if (!d.ended) m_fault = QStringLiteral("the End key did not end the program");
    return;
  }
  log("close the window");
  d.form().window()->close();
  // A window still visible means that the program did not close, so it goes on without a restart.
  if (d.form().window()->isVisible()) return;
  log("start again");
  // The restart happens here because m_target is empty: step() then looks at the new driver and
  // does not take the closed program for an unexpected end.
  start();
}
