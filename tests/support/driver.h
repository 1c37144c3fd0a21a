#pragma once
// The test driver: opens a lesson program by its name offscreen and works it as a user would.
//
//   LessonDriver d("hollimar");          // builds the window, runs Load, shows it (offscreen)
//   d.click("Option3");                   // a real mouse click in the middle of the control's rectangle
//   d.type("Text1", "120");               // focuses the box, selects all, types the keys
//   d.key("Text1", Qt::Key_Escape);       // one key press to the control's widget
//   d.prop("Command10", "Height")         // a property by its platform name (QVariant)
//   d.text("Text200")                     // Text or Caption, as the control has it
//   d.dialogs.boxes                       // every message box shown: prompt, style, title
//   d.dialogs.answers.push_back(vb::vbOK) // answers for the next boxes (default: OK)
//   d.dialogs.colour = vb::vbRed          // common dialogs confirm with what is set here and
//   d.dialogs.file = "C:\...\x.bmp"     //   are cancelled while it is empty; d.dialogs.shown
//   d.dialogs.font = vb::FontChoice{...}  //   lists each one ("font", "colour", "open: title")
//   d.dialogs.insertObject = {...}        // the OLE container's insert-object and paste-special dialogs
//   d.ended                               // the End key was pressed
//   d.grab()                              // the window's pixels
//
// Each driver gets a fresh drive C: in a temporary folder unless given one; the sample drive comes
// from the build. Its DDE sockets live in a runtime folder of its own, and the spreadsheets its
// program starts end with it. Once it has gone, the environment is as it was before.
#include "frame/lessonframe.h"
#include "platform/dialogs.h"
#include "tests/support/environment.h"
#include <QImage>
#include <QTemporaryDir>
#include <QVariant>
#include <array>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

class ScriptedDialogs : public vb::DialogService {
public:
  struct Box {
    QString prompt;
    int style;
    QString title;
  };
  std::vector<Box> boxes;
  std::deque<int> answers;
  int messageBox(const QString& prompt, int style, const QString& title) override;
  // Each input box shown (prompt, title, default), answered from inputs (default: cancelled, "").
  std::vector<std::array<QString, 3>> inputBoxes;
  std::deque<QString> inputs;
  QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;

  std::optional<vb::FontChoice> font;
  std::optional<vb::Colour> colour;
  std::optional<QString> file;
  QStringList shown;
  vb::OpenChoice lastOpen;
  bool fontDialog(vb::FontChoice& choice, int flags) override;
  bool colourDialog(vb::Colour& c, int flags) override;
  bool openDialog(vb::OpenChoice& choice, int flags) override;
  // The OLE container's dialogs confirm with what is set here (the dialog's offer, with these
  // answers written over it) and are cancelled while it is empty; shown lists "insert object"
  // and "paste special", lastInsert and lastPaste what they offered.
  std::optional<vb::InsertObjectChoice> insertObject;
  std::optional<vb::PasteSpecialChoice> pasteSpecial;
  vb::InsertObjectChoice lastInsert;
  vb::PasteSpecialChoice lastPaste;
  bool insertObjectDialog(vb::InsertObjectChoice& choice) override;
  bool pasteSpecialDialog(vb::PasteSpecialChoice& choice) override;
  std::vector<std::pair<vb::HelpTopic, bool>> help; // each help topic shown, and whether as a popup
  void showHelp(const vb::HelpTopic& topic, bool popup) override { help.push_back({topic, popup}); }
};

class LessonDriver {
public:
  // driveC: the folder drive C: stands for (default: a fresh temporary folder).
  explicit LessonDriver(const QString& program, std::function<void()> beforeStart = {},
                        const QString& driveC = {});
  ~LessonDriver();

  lesson::LessonFrame& frame() { return *m_frame; }
  vb::Form& form() const { return m_frame->form(); }
  QObject* control(const QString& name) const;
  QWidget* widget(const QString& name) const;
  QVariant prop(const QString& name, const char* property) const;
  void setProp(const QString& name, const char* property, const QVariant& value);
  QString text(const QString& name) const;

  void click(const QString& name);
  void type(const QString& name, const QString& text);
  void key(const QString& name, int key);
  void selectEntry(const QString& comboName, const QString& entry); // picks from the drop-down list
  QImage grab();

  // Chooses category k and property slot s by clicking their options.
  void choose(int category, int slot);
  // The keys that show on the lesson's window, on the screen: every button on it but the demos.
  QList<QRect> keysShown() const;

  ScriptedDialogs dialogs;
  bool ended = false;

private:
  QTemporaryDir m_drive, m_runtime;
  ScopedEnvironment m_environment;
  qsizetype m_programsBefore = 0;
  std::unique_ptr<lesson::LessonFrame> m_frame;
};

// Types a text into a widget key by key, as type() does: CR LF as one Enter, a control character
// as its key (Tab, Backspace, Esc, Delete) or as the Ctrl key with its letter.
void typeKeys(QWidget* widget, const QString& text);

// Chooses every property of the lesson and checks its explanation: the first heading
// ("1.[Name の説明と主要ポイント]", or "[1.Name ...]" in a 位置 category that uses brackets) and the
// closing CR LF and three blanks.
void expectEveryPropertyHasItsText(LessonDriver& d, bool positionInBrackets);

// Every built lesson at its start and then with each property of each category chosen in turn: check
// is told where it is ("kestrune at start", "kestrune 表示/Picture").
void forEveryLessonAndProperty(const std::function<void(LessonDriver&, const std::string& where)>& check);
// Whether the offscreen screen has the size ctest names (TESSALIN_TEST_SCREEN, "1280x800") for a
// test program it runs once per screen.
::testing::AssertionResult onTheScreenNamed();

// One design value of a built lesson: the control, the property by its platform name, the value.
// Colours are given as the platform reads them back (signed 32 bits, so system colours are
// negative: use design(0x80000006)).
struct DesignValue {
  QString control;
  const char* property;
  QVariant value;
};
constexpr int design(unsigned colour) { return int(colour); }
// The design values every lesson window has: the frame's colours, styles and panel.
std::vector<DesignValue> frameDesignValues();
// Reads each value back by name; MinButton and MaxButton of the window also against its buttons.
void expectDesignValues(LessonDriver& d, const std::vector<DesignValue>& table);
