#pragma once
// A seeded random walk over one lesson program with real events, as a user would make them; the
// program's real dialogs are answered at random (see Answerer) and its spreadsheet is started for
// real. Closing the window or the End key ends the program: the walk then starts it again on the
// same drive C:, as a user would.
#include "platform/dialogs.h"
#include "tests/support/driver.h"
#include "tests/support/hostile.h"
#include <QObject>
#include <QPointer>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>

// Every dialog is the program's real one; the message boxes' prompts are kept besides.
class RecordedDialogs : public vb::DialogService {
public:
  QStringList prompts;
  int messageBox(const QString& prompt, int style, const QString& title) override;
  QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
  bool fontDialog(vb::FontChoice& choice, int flags) override;
  bool colourDialog(vb::Colour& c, int flags) override;
  bool openDialog(vb::OpenChoice& choice, int flags) override;
  bool insertObjectDialog(vb::InsertObjectChoice& choice) override;
  bool pasteSpecialDialog(vb::PasteSpecialChoice& choice) override;
  void showHelp(const vb::HelpTopic& topic, bool popup) override;
};

// The last events, for the report of a failure (a watchdog reads them from another thread).
// Also counts the events by their first word, to show what a walk reached.
class Trail {
public:
  void add(const QString& event);
  QString text() const;
  QString counts() const;

private:
  mutable std::mutex m_mutex;
  std::deque<QString> m_events;
  std::map<QString, int> m_counts;
};

// Answers whatever the program waits on (a modal dialog, a menu or list that pops up) with
// random clicks, keys and texts, and closes it after a few tries. It looks every millisecond,
// from inside every event loop, so a dialog that an answer opens is answered too.
class Answerer : public QObject {
public:
  Answerer(std::mt19937& random, QStringList texts, Trail& trail);
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

private:
  void look();
  void answer(QWidget* w);
  QWidget* someChild(QWidget* w, bool (*fits)(QWidget*));
  std::mt19937& m_random;
  QStringList m_texts;
  Trail& m_trail;
  QList<QWidget*> m_answering; // the dialogs whose answer is still running, innermost last
};

class Walk {
public:
  Walk(const QString& program, const QString& driveC, unsigned seed);
  ~Walk();
  void step();
  LessonDriver& driver() { return *m_driver; }
  // The prompts of the message boxes shown since the last call, start-ups' included.
  QStringList newPrompts();
  // What went wrong beyond what a box or a warning shows: the program ended without the End key,
  // or the End key did not end it.
  QString fault() const { return m_fault; }
  QString trail() const { return "last events:\n  " + m_trail.text(); }
  int starts() const { return m_starts; }
  // The Excel key was pressed since the program started (a lesson's DDE category then opens).
  bool spreadsheetKeyPressed() const { return m_spreadsheetKeyPressed; }
  QString counts() const { return m_trail.counts(); }
  // Leaves the What's This mode, if it is on, so that the next click on the key is its Click.
  void leaveWhatsThisMode(const QString& key);

private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
  QString oneOf(const QStringList& names) { return names[pick(int(names.size()))]; }
  void start();
  void log(const QString& e) { m_trail.add(e); }
  bool shown(const QString& name);
  QStringList shownControls();
  QString keyName();
  QString demoName();
  QString someText();
  void clickIfShown(const QString& name);
  void pressExcelKey(const QString& name);
  void typeIfShown(const QString& name, const QString& text);
  void typeWhereTheFocusIs();
  void chooseEntry();
  void pressKey(bool atTheFocus);
  void drag();
  void clickWith(Qt::MouseButton button, bool twice);
  void moveTheData();
  void longText();
  void otherWindow();
  void endTheProgram();

  QString m_program, m_driveC;
  std::mt19937 m_random;
  HostileFiles m_hostile;
  Trail m_trail;
  RecordedDialogs m_dialogs;
  std::unique_ptr<Answerer> m_answerer;
  std::unique_ptr<LessonDriver> m_driver;
  QStringList m_startPrompts;
  int m_starts = 0;
  bool m_spreadsheetKeyPressed = false;
  QString m_fault;
  QString m_target; // the control the step's event went to
};
