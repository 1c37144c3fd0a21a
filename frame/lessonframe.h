#pragma once
// The lesson frame: the window every lesson program shows, built from a lesson's FrameGeometry and
// LessonContent. The category and property lists, the input area, the keys, the explanation panel,
// the notes page and the messages live here; the lesson brings its content.
//
// The frame holds where the lesson stands (the category Frame2 lists, the category and property
// options that are on) and writes the window from it; the property Clicks read the category
// option's part, the Set key, the explanation and the events the listed category's.
#include "frame/content.h"
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace vb {
class ComboBox;
class CommandButton;
class CommonDialog;
class Control;
class Form;
class Frame;
class Label;
class Object;
class OptionButton;
class TextBox;
} // namespace vb

namespace lesson {

class LessonFrame {
public:
  LessonFrame(FrameGeometry geometry, LessonContent content);
  ~LessonFrame();

  // Raises the window's Load and shows it.
  void start();

  vb::Form& form() { return *m_form; }
  const vb::Form& form() const { return *m_form; }
  const LessonContent& content() const { return m_content; }
  const FrameGeometry& geometry() const { return m_geometry; }
  vb::Control* control(const vb::String& name) const;
  template <class T> T* get(const vb::String& name) const { return dynamic_cast<T*>(control(name)); }
  // The demo: the one the Set key writes to, a control or the window itself, seen as a T (a
  // control by default; none when the demo is not one, as the window is not a control).
  template <class T = vb::Control> T* demo() const { return dynamic_cast<T*>(m_demo); }
  // Makes a lesson's control on the window, with the rest of its constructor's arguments.
  template <class T, class... A> T* create(ControlId<T> id, A&&... args) {
    return new T(m_form.get(), id.name(), std::forward<A>(args)...);
  }
  // A control the lesson's code uses, found by bind(): a control the window lacks, or of another
  // kind, is a fault of the lesson's content.
  template <class T> T* need(ControlId<T> id) const {
    T* c = get<T>(id.name());
    if (!c) throw ContentError(QStringLiteral("lesson code: no %1 '%2' on the window").arg(QString::fromLatin1(T::staticMetaObject.className()), id.name()));
    return c;
  }
  vb::CommandButton* key(Key which) const;
  vb::CommandButton* setKey() const { return key(Key::Set); }
  vb::CommandButton* exampleKey() const { return key(Key::Example); }
  // The lesson's state (the frame's own counters when the lesson keeps none of its own).
  LessonState& state() const { return *m_state; }
  template <class S> S& state() const { return dynamic_cast<S&>(*m_state); }
  vb::TextBox* text(int i) const; // Text1..Text4
  vb::Label* entryCaption(int i) const; // Label1..Label4
  vb::ComboBox* choiceBox() const;
  vb::TextBox* panel() const;
  vb::Frame* categoryFrame() const;
  vb::Frame* propertyFrame() const;
  vb::OptionButton* categoryOption(int k) const; // 1-based
  vb::OptionButton* propertyOption(int slot) const; // 1-based

  // The frame's procedures.
  void load();
  void selectCategory(CategoryId category);
  void selectProperty(int slot);
  void rebuildLists();
  void parkInputs();
  void parkInputArea(); // entry boxes and captions, the panel's text, the choice box, the auxiliary keys
  void fillPropertyList(CategoryId category); // none: every slot empty
  void showExplanation();
  void showNotesPage();
  void applyProperty();
  void resetLesson();
  void tagToToolTip();
  // One more Validate event in the lesson's count; the new count.
  vb::Integer countValidateEvent();
  // The demo's Validate counted in Text1 (the CausesValidation row's hook).
  void countValidate();
  void auxKeyClick(Key key);
  // The Example key: the chosen row's example, or the category's.
  void runExample();

  // The frame's model of where the lesson stands; the window's caption and options are written
  // from it, never read back. listedCategory: the category whose properties Frame2 lists;
  // chosenCategory: the one whose option is on; chosenSlot: the property option that is on
  // (-1 and 0: none, as after a refused category, which keeps its list and leaves no option on).
  CategoryId listedCategory() const { return CategoryId(m_choice.listed); }
  CategoryId chosenCategory() const { return CategoryId(m_choice.categoryOn); }
  int chosenSlot() const { return m_choice.slot; }
  // The category whose option's Click is running (the handle a category's own Click uses).
  CategoryId clickedCategory() const { return m_clickedCategory; }
  void listCategory(CategoryId category);   // Frame2 names the category's properties
  void chooseCategory(CategoryId category); // its option on; its Click runs when it was off
  void chooseSlot(int slot);                // the slot's option on; its Click runs when it was off
  void dropCategory(CategoryId category);   // its option off
  void dropCategories();                    // every category option off
  void dropSlot(int slot);
  // The first category and its first property chosen again, and both Clicks run (Reset).
  void reopenFirst();

  // The row chosen in the category Frame2 names (none: nullptr).
  const PropertyRow* chosenRow() const;
  // Runs what the category Frame2 names does on the event, or else what its chosen row does;
  // false when neither does anything with it.
  bool raise(RowEvent event);
  bool raise(RowEvent event, EventArgs& args);
  // An event handler for a control, whatever the event's arguments, that sends the event and its
  // arguments to the category and its chosen row.
  auto hook(RowEvent event) {
    return [this, event](auto&&... eventArgs) {
      EventArgs args = argumentsOf(eventArgs...);
      raise(event, args);
    };
  }

  // The common dialog with the settings every lesson uses for it.
  vb::CommonDialog* commonDialog() const;
  void showFontDialog();
  void showColourDialog(int flags = 2); // 2: the custom colours open; 4: they cannot be opened
  void showIconDialog();
  void showPictureDialog();

  // What the window shows, for checks that hold it against the model: -1 when nothing is on.
  int categoryOptionOn() const;  // index of the first category option that is on
  int propertyOptionOn() const;  // 1-based slot of the first property option that is on

  // Helpers the rows and lessons use.
  void place(const Place& p);
  void fillChoiceBox(const ChoiceList& list);
  void readOnlyMessage(const vb::String& propertyName);
  vb::String notesPage() const;

private:
  // An event's arguments as a hook reads them (a Validate's cancel flag, a key's code and shift).
  static EventArgs argumentsOf(bool& cancel) { return {.cancel = &cancel}; }
  static EventArgs argumentsOf(int keyCode, int shift) { return {.keyCode = keyCode, .shift = shift}; }
  template <class... A> static EventArgs argumentsOf(A&&...) { return {}; }

  void buildWindow();
  void wireEvents();
  void runLoadStep(LoadStep step);
  void loadStartPictures();
  void captionCategories();
  void parkDemos();
  void setUpProperty(const Category& category, const PropertyRow& row);
  void applyRow(const PropertyRow& row);

  struct Choice {
    int listed = 0;
    int categoryOn = 0;
    int slot = 1;
  };
  Choice m_choice;
  CategoryId m_clickedCategory;
  FrameGeometry m_geometry;
  LessonContent m_content;
  std::unique_ptr<vb::Form> m_form;
  std::unique_ptr<LessonState> m_state;
  vb::Object* m_demo = nullptr; // a control, or the window
  // The frame's own controls, held as they are made; the keys as they are first asked for.
  struct Parts {
    std::array<vb::TextBox*, 4> entries{};
    std::array<vb::Label*, 4> captions{};
    vb::ComboBox* choice = nullptr;
    vb::TextBox* panel = nullptr;
    vb::Frame *categoryFrame = nullptr, *propertyFrame = nullptr;
    QList<vb::OptionButton*> categoryOptions, propertyOptions;
    vb::CommonDialog* dialog = nullptr;
    std::map<Key, vb::CommandButton*> keys;
  };
  mutable Parts m_parts;
};

// Runs a lesson program: builds its window with makeLesson, raises Load and shows it.
int runLesson(int argc, char** argv, std::unique_ptr<LessonFrame> (*makeLesson)());

// The texts the frame shows.
vb::String readOnlyText(const vb::String& propertyName);
vb::String notAtRunTimeText(const vb::String& propertyName);
vb::String rightToLeftText();
vb::String homePageAddress();

} // namespace lesson
