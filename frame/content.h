#pragma once
// What a lesson hands to the lesson frame: its numbers (FrameGeometry) and its content
// (LessonContent): categories with their property rows, demo controls, texts and its own code.
#include "frame/choicelists.h"
#include "platform/picture.h"
#include "platform/types.h"
#include <QList>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vb {
class Control;
class TextBox;
} // namespace vb

namespace lesson {

class LessonFrame;

// A fault in a lesson's content (a place, property or key that does not exist), found when the
// lesson is built; the message names the row.
class ContentError : public std::logic_error {
public:
  explicit ContentError(const vb::String& what) : std::logic_error(what.toStdString()) {}
};

using Action = std::function<void(LessonFrame&)>;

// A control of the lesson's window: the name it is made with and its kind. A lesson declares each of
// its controls once as a ControlId; the frame makes it from that (LessonFrame::create), finds it by
// it (need) and places, homes and companions name it by it. It stands for its name wherever a
// name is asked for.
template <class T> class ControlId {
public:
  explicit constexpr ControlId(const char* name) : m_name(name) {}
  vb::String name() const { return QString::fromLatin1(m_name); }
  operator vb::String() const { return name(); }

private:
  const char* m_name;
};

// The events the frame sends to the category Frame2 names and to its property row that is chosen
// (the property option that is on): each says what it does with an event in its `on` table.
enum class RowEvent {
  WindowClick, // a click on the window's own area, or on a companion that passes its clicks on
  DemoClick,   // a click on the demo control
  Paint,       // the demo's Paint
  KeyDown,     // a key pressed while the window sees keys first (KeyPreview)
  Validate,    // the demo's Validate
  GotFocus,    // the demo receives the focus
  DataUpdate,  // the demo's object was updated
  DataValidate, // the data control's Validate (it moves off its record)
  SecondClick, // a click on the second demo
  SecondDown,  // a mouse button pressed on the second demo
  ObjectInserted, // the insert-object key has put an object into the demo
  Tick,        // the demo timer's Timer event
};
// What an event brings along, for the hook that wants it: the key and shift state of a key event,
// and a Validate's cancel flag (set it to keep the focus where it is).
struct EventArgs {
  int keyCode = 0;
  int shift = 0;
  bool* cancel = nullptr;
};
// What a row does on an event: a step of the frame alone, or one that reads the event's arguments.
class RowHook {
public:
  RowHook() = default;
  template <class Step>
    requires std::invocable<Step&, LessonFrame&>
  RowHook(Step step) : m_run([step = std::move(step)](LessonFrame& f, EventArgs&) { step(f); }) {}
  template <class Run>
    requires std::invocable<Run&, LessonFrame&, EventArgs&>
  RowHook(Run run) : m_run(std::move(run)) {}
  void operator()(LessonFrame& f, EventArgs& args) const { m_run(f, args); }

private:
  std::function<void(LessonFrame&, EventArgs&)> m_run;
};
using RowHooks = std::map<RowEvent, RowHook>;

// The frame's keys by what they do; each is a button of the window (keyName gives its name). Set
// stands first and End last: the keys are walked from one to the other.
enum class Key {
  Set,          // Command102 "セット"
  Notes,        // Command103 "説明"
  Excel,        // Command103 "Excelの起動", in the lessons that start the spreadsheet
  Reset,        // Command101 "リセット"
  Example,      // Command104 "実施例"
  Close,        // Command106, the OLE lesson's second reset key
  InsertObject, // Command9 "オブジェクトの挿入"
  Dde,          // Command31 "DDE"
  Font,         // Command5 "フォントを開く"
  Colour,       // Command6 "カラーパレット"
  Parent,       // Command7 "Parentの実行"
  Picture,      // Command8, the picture and icon key
  End,          // Command100 "終了"
};
vb::String keyName(Key key);
// The input area's boxes by what they hold; each is a control of the window (boxName gives its name).
enum class Box {
  Entry1, Entry2, Entry3, Entry4,         // Text1..Text4, the entry boxes (a value crosses in Entry1)
  Choice,                                 // Combo1, the choice box
  Caption1, Caption2, Caption3, Caption4, // Label1..Label4, the entries' captions
};
vb::String boxName(Box box);
Box entryBox(int i);   // Entry1..Entry4 by number
Box captionBox(int i); // Caption1..Caption4 by number

// The list options: category option k (1-based) and the property option of a slot.
vb::String categoryOptionName(int k);
vb::String propertyOptionName(int slot);
// The frame's own texts: the explanation panel and the bottom lines.
constexpr ControlId<vb::TextBox> Panel{"Text200"};
constexpr ControlId<vb::TextBox> AddressLine{"Text100"};
constexpr ControlId<vb::TextBox> VersionLine{"Text110"};

// The auxiliary keys of the input area, in the order they stand (Command5..Command8).
constexpr Key AuxiliaryKeys[] = {Key::Font, Key::Colour, Key::Parent, Key::Picture};

// A lesson's own values kept for the run (counters, a loaded icon, its controls found once), owned
// by its frame. A lesson derives its own and finds its controls in bind(), which runs whenever the
// lesson is built: a control name that the window lacks stops the build there (need()).
class LessonState {
public:
  virtual ~LessonState() = default;
  virtual void bind(const LessonFrame&) {}
  vb::Integer validateCount = 0; // the demo's Validate events
};

// The window's DragDrop: the dropped control lands centred under the pointer, at the demo's size.
void moveDroppedControl(LessonFrame& f, vb::Control* source, vb::Single x, vb::Single y);

// A control given a Top by a set-up (a visible Top shows it; 700 parks it), with the caption,
// colour and height that an auxiliary key takes along.
struct Place {
  vb::String control;
  vb::Single top;
  vb::String caption = {};
  std::optional<vb::Colour> backColor = {};
  std::optional<vb::Single> height = {};
};

constexpr vb::Single ParkTop = 700;
// The slot of a category's first property (its option stands first in Frame2).
constexpr int FirstSlot = 1;

// How a property's value crosses the input area.
enum class ValueKind {
  None,    // nothing read back, nothing written (a key does the work, or nothing does)
  Single,  // Text1 <-> number
  Integer, //
  Long,    //
  Text,    // Text1 <-> text, unchanged
  Boolean, // Combo1 with True/False
  List,    // Combo1 with a numbered list; no matching entry writes nothing
  Colour,  // Combo1 with the system colours, Text1 with the colour's number
};

// One property of a category: what its option's Click shows and what the Set key does.
struct PropertyRow {
  vb::String name;                  // the slot's caption
  ValueKind kind = ValueKind::None;
  QList<Place> places = {};         // shown or moved by the set-up, in this order
  const ChoiceList* list = nullptr; // the list of a List row
  vb::String property = {};         // the demo's property (default: name)
  QStringList alsoWrite = {};       // companions that take the written value too
  bool readBack = true;             // show the current value in the box
  bool readOnly = false;            // Set answers with the read-only message
  bool emptyWritesNothing = false;  // an empty entry leaves the property as it is
  Action beforeSetup = {};          // runs before the standard set-up (a message first)
  Action setup = {};                // more set-up, after the standard one
  Action apply = {};                // a Set action of its own, in place of the standard one
  Action afterApply = {};           // runs after the Set (the standard one or apply) has written
  std::optional<Key> key = {};      // the auxiliary key that acts for this property
  Action keyAction = {};            // what that key does
  Action example = {};              // the Example key's demonstration of the property
  RowHooks on = {};                 // what the window's and the demos' events do while it is chosen
                                    // (an event its category answers is never the row's)
  vb::String propertyName() const { return property.isEmpty() ? name : property; }
};

// What a category's list fill also prepares for every property of it.
struct Preparation {
  QList<Place> places = {};
  const ChoiceList* list = nullptr; // filled into Combo1 (text emptied)
  Action extra = {};
};

struct Category {
  vb::String caption;
  QList<PropertyRow> rows;
  Preparation prepare = {};
  // Choosing the category writes slot 1's explanation instead of running slot 1's Click (whose
  // set-up then runs only when slot 1 was off).
  bool explainInsteadOfClick = false;
  // The category option's Click of its own (an entry gate, a caption more), in place of the frame's
  // SelectCategory; it may run that itself.
  Action click = {};
  // The category's own check before the Set key's action, whichever property is chosen, or none:
  // false when it has answered in the action's place.
  std::function<bool(LessonFrame&)> setGate = {};
  // The Example key while the category is shown and the chosen row has no example of its own.
  Action example = {};
  // What the window's and the demos' events do while Frame2 names the category, whichever
  // property is chosen, or none.
  RowHooks on = {};
  vb::String frame2Literal() const { return caption + QStringLiteral("の項目"); }
};

// The handle of a category: what LessonContent::addCategory gives back, and how a lesson and the
// frame name the category (never by its caption or the place of its option). A handle made by the
// frame for an option without a category, or none, names no category.
class CategoryId {
public:
  CategoryId() = default; // none
  bool operator==(const CategoryId&) const = default;

private:
  friend struct LessonContent;
  friend class LessonFrame;
  explicit CategoryId(int index) : index(index) {}
  int index = -1;
};

struct Home {
  vb::String control;
  vb::Single left, top, width, height;
};

struct StartPicture {
  vb::String control;
  enum Which { Picture, DownPicture, DisabledPicture } which;
  vb::String path;
};

struct FrameGeometry {
  vb::Single titleLeft = 190;
  vb::Single categoryFrameLeft = 50;
  vb::Single categoryFrameHeight = 200;
  std::optional<vb::Single> categoryFrameHeightAfterRebuild = {}; // when the rebuild sets another
  vb::Single propertyFrameLeft = 180;
  vb::Single propertyFrameWidth = 140;
  vb::Single propertyFrameHeight = 215;
  std::optional<vb::Single> propertyFrameHeightAfterRebuild = {}; // when the rebuild sets another
  int categoryCount = 6;
  vb::Single categoryOptionWidth = 1000;
  QList<vb::Single> categoryOptionWidths = {}; // twips, from Option1 on; the rest are categoryOptionWidth
  QList<vb::Single> categoryOptionHeights = {}; // twips, from Option1 on; the rest are 180
  int slotCount = 11;
  vb::Single slotStep = 250;
  vb::Single slotWidth = 1700;
  vb::Single entryCaptionLeft = 380;
  bool maxButton = true;
  bool minButton = true;
};

// The steps of the window's Load, in the order a lesson's start-up runs them. The frame's default
// list is the reference lesson's; a lesson takes it and edits it (leaves steps out, moves or repeats
// them).
enum class LoadStep {
  SizeWindow,          // size, user scale, caption
  TitleLine,           // Label100
  PlaceFrames,         // Frame1, Frame2, the bottom lines and the panel, with their texts
  PlaceListOptions,    // both lists' options placed, captions emptied
  SelectSecondSlot,    // Option12 on: turns Option11 off (Option12's Click runs once)
  CaptionFrames,       // the End key flat and white, the frames' captions, Option1 and Option11 on
  CaptionCategories,   // the category captions, once (a lesson that captions them on every rebuild leaves it out)
  PlaceKeyRow,         // the key-row table
  PlaceInputArea,      // auxiliary keys, Combo1, Text1..Text4, Label1..Label4
  DemosHome,           // the demos at their homes
  ParkAuxKeys,         // Command5..Command8 parked
  StartDemos,          // the demos' own start settings, Tag and ToolTipText
  SelectFirstCategory, // Option1's Click
  ClickFirstSlot,      // Option11's Click
  StartPictures,       // the start pictures; a missing one is reported once
  ParkRebuildNotes,    // ParkInputs, RebuildLists, ShowNotesPage
  HelpSettings,        // the help file and the demo's help numbers
  ExplainSelected,     // the explanation of the property that is on, in place of the notes page
  OpenStartCategory,   // the first screen: the start category and its first property, or nothing on
};
QList<LoadStep> defaultLoadSteps();

// The steps of RebuildLists, run by every property Click, category Click and Load.
enum class RebuildStep {
  ClearDrawing,         // the window's Cls
  ParkInputs,           // ParkInputs, as its own steps say
  CaptionCategoryFrame, // Frame1's caption and height
  CaptionCategories,    // the category captions and the property frame's height after a rebuild
  FillPropertyList,     // the captions of the category named by Frame2
};
QList<RebuildStep> defaultRebuildSteps();

// The steps of a property option's Click (ParkForProperty runs the lesson's parkForProperty).
enum class PropertyClickStep { RebuildLists, ParkForProperty, SetUp, Explain };
QList<PropertyClickStep> defaultPropertyClickSteps();

// The steps of ParkInputs.
enum class ParkStep {
  DemosHome,    // the demos home (the lesson's parkDemos when it has one)
  InputArea,    // captions, entry boxes, panel text, choice box and auxiliary keys parked
  EntrySizes,   // the entry boxes back at Left 400, 200 x 20 (a set-up may have narrowed one)
  PanelOleDrag, // the panel's OLEDragMode 1 and OLEDropMode 2
};
QList<ParkStep> defaultParkSteps();

// A key of the key row: its caption, colour and place, and what its Click does. The frame makes a
// key that the window does not have yet (a graphical button), in the order of the table.
struct KeyRow {
  // A frame key; without a click of its own, the key does its standard work (Set, 説明, Reset,
  // Example).
  KeyRow(Key key, vb::String caption, vb::Colour backColor, vb::Single left, vb::Single top, vb::Single width,
         vb::Single height, Action click = {});
  KeyRow(vb::String control, vb::String caption, vb::Colour backColor, vb::Single left, vb::Single top,
         vb::Single width, vb::Single height, Action click);
  vb::String control;
  vb::String caption;
  vb::Colour backColor;
  vb::Single left, top, width, height;
  Action click;
};
// Set "セット", notes "説明" and Reset "リセット", in that order.
QList<KeyRow> defaultKeyRows();
KeyRow& keyRow(QList<KeyRow>& rows, const vb::String& control);
KeyRow& keyRow(QList<KeyRow>& rows, Key key);

struct LessonContent {
  vb::String controlName;            // "CommandButton"
  std::optional<vb::String> titleText; // the title label, when it is not "<control> Tessalin"
  QList<Category> categories;
  Home demo;                         // the control the Set key writes to, and its home (no control: the window itself)
  bool demoPlaced = true;            // false: the demo has no place on the window (a timer)
  QList<Home> secondDemos;           // companions, parked by every park
  vb::String demoTagFlag, demoToolTip;
  QList<StartPicture> startPictures;
  vb::String companionLine;          // line 19 of the notes page
  std::optional<vb::String> notesRemarkLine; // line 14 of the notes page, when the lesson words it otherwise

  // The frame's procedures as steps, and what the window opens on.
  QList<LoadStep> loadSteps = defaultLoadSteps();
  QList<RebuildStep> rebuildSteps = defaultRebuildSteps();
  QList<PropertyClickStep> propertyClickSteps = defaultPropertyClickSteps();
  QList<ParkStep> parkSteps = defaultParkSteps();
  QList<KeyRow> keyRows = defaultKeyRows();
  std::optional<int> startCategory = 0; // index into categories; none: no option on, the notes page
  // A control dropped on the window (empty: the window takes no drops).
  std::function<void(LessonFrame&, vb::Control* source, vb::Single x, vb::Single y)> windowDragDrop =
      moveDroppedControl;

  QStringList tabOrder; // the window's tab order from TabIndex 0, when the lesson gives one
  Action createDemos;  // builds the demo controls with their design settings and events
  Action startDemos;   // Load steps of the demos after their homes (mask colours, tag, tooltip)
  Action finishLoad;   // the lesson's own last steps of Load, after the frame's
  Action resetDemo;    // the Reset key's own first steps
  Action parkDemos;    // puts demos home that have no Left/Top home (lines), in place of the usual
  Action parkForProperty; // a property Click's own park, without the lists (PropertyClickStep::ParkForProperty)
  // A Validate count past 32767 is the run time's overflow error; otherwise the count stays at 32767.
  bool validateCountOverflows = false;
  // The lesson's own state, made when the frame is built (default: the frame's counters alone).
  std::function<std::unique_ptr<LessonState>()> makeState;
  // The explanation of a property (empty: none yet).
  std::function<vb::String(const vb::String& category, const vb::String& property)> explanation;

  // Adds a category after the others; its handle.
  CategoryId addCategory(Category category);
  const Category& category(CategoryId id) const { return categories[id.index]; }
};

// The category captions written by every rebuild instead of once by Load.
void captionCategoriesOnRebuild(LessonContent& content);

} // namespace lesson
