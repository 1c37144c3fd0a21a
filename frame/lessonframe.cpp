/*
 * Builds a lesson's window from its geometry and content, then turns clicks into list changes,
 * explanations and property writes. The constructor creates and wires the controls, binds the
 * state and checks the content; start then loads the window, which runs the lesson's load steps.
 * Option clicks go to selectCategory, unless the category has its own Click, or to selectProperty,
 * which runs the lesson's steps for lists, explanation and input boxes. applyProperty carries the
 * entered value back to the demo. In m_choice, listed is the category whose rows are shown and
 * categoryOn the one whose option is on; the two can differ.
 */
#include "frame/lessonframe.h"
#include "frame/contentcheck.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/commondialog.h"
#include "platform/convert.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/olecontainer.h"
#include "platform/picturebox.h"
#include "platform/program.h"
#include "platform/report.h"
#include "platform/timer.h"
#include "platform/toolbox.h"
#include <cstdio>

namespace lesson {

vb::String homePageAddress() { return QStringLiteral("https://www.brevast-soft.example/"); }

namespace {

// The message box texts break lines with CR alone, the notes page in the panel with CR LF.
const vb::String CR = QStringLiteral("\r");
const vb::String CRLF = QStringLiteral("\r\n");

// The frame's own controls besides the keys, the input area, the list options and the texts.
constexpr ControlId<vb::Label> Title{"Label100"};
constexpr ControlId<vb::Frame> CategoryFrame{"Frame1"};
constexpr ControlId<vb::Frame> PropertyFrame{"Frame2"};
constexpr ControlId<vb::CommonDialog> Dialog{"CommonDialog1"};

// A property by its platform name; a name the control lacks is the run time's error 438.
void writeProperty(vb::Object* target, const vb::String& name, const QVariant& value) {
  target->writeProperty(name, value);
}

QVariant readProperty(const vb::Object* source, const vb::String& name) { return source->readProperty(name); }

} // namespace

vb::String readOnlyText(const vb::String& name) {
  return name + QStringLiteral("プロパティ") + CR + CR + QStringLiteral("動作中の書き込みはできません。") +
         CR + CR + QStringLiteral("読み取りのみ可能です。");
}

vb::String notAtRunTimeText(const vb::String& name) {
  return name + QStringLiteral("プロパティ") + CR + CR + QStringLiteral("動作中の読み取りおよび") + CR +
         CR + QStringLiteral("書き込みはできません。");
}

vb::String rightToLeftText() {
  return QStringLiteral("RightToLeftプロパティの左右文字方向機能は") + CR + CR +
         QStringLiteral("左右文字方向対応の32 ビット Microsoft Windows の") + CR + CR +
         QStringLiteral("環境で実行する場合のみ有効です。 ");
}

// makeLesson builds the window and so runs the content check; a ContentError from it ends here
// with exit code 1. Exceptions of other types are not caught here. Otherwise the result is that of
// vb::runProgram.
int runLesson(int argc, char** argv, std::unique_ptr<LessonFrame> (*makeLesson)()) {
  try {
    return vb::runProgram(argc, argv, [&] {
      std::shared_ptr<LessonFrame> window = makeLesson();
      window->start();
      return window;
    });
  } catch (const ContentError& e) {
    // A fault of the lesson's own content: the program does not open, and says which row.
    std::fprintf(stderr, "%s: lesson content: %s\n", argc > 0 ? argv[0] : "lesson", e.what());
    return 1;
  }
}

LessonFrame::LessonFrame(FrameGeometry geometry, LessonContent content)
    : m_geometry(std::move(geometry)), m_content(std::move(content)),
      m_form(std::make_unique<vb::Form>()),
      m_state(m_content.makeState ? m_content.makeState() : std::make_unique<LessonState>()) {
  // The order matters: bind gets a frame whose controls exist, and the check looks its names up
  // among the controls that buildWindow and the lesson's createDemos have made.
  buildWindow();
  m_state->bind(*this);
  checkContent(*this);
}

LessonFrame::~LessonFrame() = default;

// Gives null for a name the window lacks; buildWindow uses this to decide whether a key still has
// to be made, and the content check to find faults.
vb::Control* LessonFrame::control(const vb::String& name) const { return m_form->control(name); }

vb::CommandButton* LessonFrame::key(Key which) const {
  // A lesson makes some keys with its demos: each is found once, then held.
  vb::CommandButton*& held = m_parts.keys[which];
  // A null result is not kept, so a key asked for before it exists is looked up again on the next
  // call.
  if (!held) held = get<vb::CommandButton>(keyName(which));
  return held;
}

// Entries and their captions count from 1, so i must lie in 1 to 4.
vb::TextBox* LessonFrame::text(int i) const { return m_parts.entries[i - 1]; }
vb::Label* LessonFrame::entryCaption(int i) const { return m_parts.captions[i - 1]; }
vb::ComboBox* LessonFrame::choiceBox() const { return m_parts.choice; }
vb::TextBox* LessonFrame::panel() const { return m_parts.panel; }
vb::Frame* LessonFrame::categoryFrame() const { return m_parts.categoryFrame; }
vb::Frame* LessonFrame::propertyFrame() const { return m_parts.propertyFrame; }
// k counts from 1 while a CategoryId counts from 0: the category with index 2 belongs to
// categoryOption(3). Slots count from 1 as well, and row slot - 1 belongs to a slot.
vb::OptionButton* LessonFrame::categoryOption(int k) const { return m_parts.categoryOptions[k - 1]; }
vb::OptionButton* LessonFrame::propertyOption(int slot) const { return m_parts.propertyOptions[slot - 1]; }

// The window's controls with their design settings, in the order of their tab stops.
void LessonFrame::buildWindow() {
  vb::Form& f = *m_form;
  f.setBackColor(0x00C0FFC0);
  f.setMaxButton(m_geometry.maxButton);
  f.setMinButton(m_geometry.minButton);

  auto* title = create(Title);
  title->setBackColor(0x00C0FFC0);

  auto* frame1 = m_parts.categoryFrame = create(CategoryFrame);
  frame1->setBackColor(0x00FF8080);
  // The form owns the naming of each option, but setContainer puts it inside the frame, so its
  // position is relative to the frame and the options of one frame exclude each other.
  for (int k = 1; k <= m_geometry.categoryCount; ++k) {
    auto* o = new vb::OptionButton(&f, categoryOptionName(k));
    m_parts.categoryOptions.append(o);
    o->setContainer(frame1);
    o->setBackColor(frame1->BackColor());
  }
  auto* frame2 = m_parts.propertyFrame = create(PropertyFrame);
  frame2->setBackColor(0x0080FF80);
  // value(0) gives a default category when the lesson has none, so an empty list needs no test
  // here.
  frame2->setCaption(m_content.categories.value(0).frame2Literal());
  for (int k = 1; k <= m_geometry.slotCount; ++k) {
    auto* o = new vb::OptionButton(&f, propertyOptionName(k));
    m_parts.propertyOptions.append(o);
    o->setContainer(frame2);
    o->setBackColor(frame2->BackColor());
  }
  // The Click handlers are assigned further down, so turning these two on runs no selection code
  // yet.
  categoryOption(1)->setValue(true);
  propertyOption(1)->setValue(true);

  m_parts.choice = new vb::ComboBox(&f, boxName(Box::Choice));
  for (int i = 1; i <= 4; ++i) m_parts.entries[i - 1] = new vb::TextBox(&f, boxName(entryBox(i)), i == 1);
  for (int i = 1; i <= 4; ++i) {
    auto* l = m_parts.captions[i - 1] = new vb::Label(&f, boxName(captionBox(i)));
    l->setBackColor(0x00C0FFC0);
    l->setForeColor(i == 1 ? 0x00C00000 : 0x00FF0000);
  }
  const vb::Colour auxColours[4] = {0x0080FFFF, 0x00C0C0FF, 0x0080FF80, 0x00FFFF80};
  for (int i = 0; i < 4; ++i) {
    auto* key = new vb::CommandButton(&f, keyName(AuxiliaryKeys[i]));
    key->setStyle(1);
    key->setBackColor(auxColours[i]);
  }
  auto makeKey = [&](const vb::String& name, vb::Colour colour) {
    auto* key = new vb::CommandButton(&f, name);
    key->setStyle(1);
    key->setBackColor(colour);
    return key;
  };
  // A key row may name a key that already exists, such as an auxiliary one; it is then used as it
  // stands and not made a second time.
  for (const KeyRow& row : m_content.keyRows)
    if (!control(row.control)) makeKey(row.control, row.backColor);
  m_parts.panel = create(Panel, true, 3);
  auto* endKey = makeKey(keyName(Key::End), vb::vbButtonFace);
  create(AddressLine);
  create(VersionLine);
  m_parts.dialog = create(Dialog);

  // The lesson's own controls come before the demo is looked up, because the demo may be one of
  // them. They also come before wireEvents, which keeps the handlers set here, and before the tab
  // order, which may name them.
  if (m_content.createDemos) m_content.createDemos(*this);
  m_demo = m_content.demo.control.isEmpty() ? static_cast<vb::Object*>(m_form.get()) : control(m_content.demo.control);
  wireEvents();
  for (int i = 0; i < m_content.tabOrder.size(); ++i) control(m_content.tabOrder[i])->setTabIndex(i);
  // The help window and the spreadsheet leave the keys and the lists in sight where they can: every
  // key the lesson has, those of the input area and the lesson's own among them, where they show.
  QStringList keyNames;
  // Relies on the Key values from Set to End being consecutive. A name without a control on this
  // window is dropped below, and a key that also has a key row is counted once.
  for (int k = int(Key::Set); k <= int(Key::End); ++k) keyNames << keyName(Key(k));
  for (const KeyRow& row : m_content.keyRows) keyNames << row.control;
  keyNames.removeDuplicates();
  QList<vb::Control*> keys;
  for (const vb::String& name : std::as_const(keyNames))
    if (vb::Control* key = control(name)) keys << key;
  f.keepInSight(keys, {frame1, frame2});

  // Events.
  f.onLoad = [this] { load(); };
  // A Click on an option the user turned on tells the model what was chosen; a Click the frame
  // raises again on an option a refusal turned off changes nothing.
  for (int k = 1; k <= m_geometry.categoryCount; ++k)
    categoryOption(k)->onClick = [this, k] {
      // Set before the category's own click runs, since such a handler reads clickedCategory to
      // learn which category it serves.
      m_clickedCategory = CategoryId(k - 1);
      if (categoryOption(k)->Value()) m_choice.categoryOn = k - 1;
      // There may be more options than categories. With 6 options and 4 categories, options 5 and
      // 6 give null here and go to selectCategory, which then leaves the listed category alone.
      const Category* category = k <= m_content.categories.size() ? &m_content.categories[k - 1] : nullptr;
      if (category && category->click)
        category->click(*this);
      else
        selectCategory(CategoryId(k - 1));
    };
  for (int k = 1; k <= m_geometry.slotCount; ++k)
    propertyOption(k)->onClick = [this, k] {
      if (propertyOption(k)->Value()) m_choice.slot = k;
      selectProperty(k);
    };
  frame1->onClick = [this] { showNotesPage(); };
  for (Key aux : AuxiliaryKeys) key(aux)->onClick = [this, aux] { auxKeyClick(aux); };
  // Wired after the auxiliary keys, so a key row with a click replaces auxKeyClick on a key that
  // both name.
  for (const KeyRow& row : m_content.keyRows)
    if (vb::Control* key = control(row.control); key && row.click)
      key->onClick = [this, click = row.click] { click(*this); };
  endKey->onClick = [] { vb::End(); };
  if (m_content.windowDragDrop)
    f.onDragDrop = [this](vb::Control* s, vb::Single x, vb::Single y) { m_content.windowDragDrop(*this, s, x, y); };
}

// The window's Click and the demo's events go to the listed category and its chosen row, each wired
// here once. A lesson that answers a demo event itself (its handler made with the demo) keeps it.
void LessonFrame::wireEvents() {
  auto wire = [this](auto& handler, RowEvent event) {
    if (!handler) handler = hook(event);
  };
  vb::Form& w = *m_form;
  wire(w.onClick, RowEvent::WindowClick);
  // With the window as the demo, Paint and KeyDown are taken from the form, and the control events
  // below do not apply.
  if (m_demo == &w) {
    wire(w.onPaint, RowEvent::Paint);
    wire(w.onKeyDown, RowEvent::KeyDown);
    return;
  }
  vb::Control* d = demo();
  wire(d->onClick, RowEvent::DemoClick);
  wire(d->onValidate, RowEvent::Validate);
  // demo with a type gives null when the demo is of another kind, so each of these events is wired
  // just for the control that has it.
  if (auto* picture = demo<vb::PictureBox>()) wire(picture->onPaint, RowEvent::Paint);
  if (auto* object = demo<vb::OLE>()) {
    wire(object->onGotFocus, RowEvent::GotFocus);
    wire(object->onUpdated, RowEvent::DataUpdate);
  }
  if (auto* timer = demo<vb::Timer>()) wire(timer->onTimer, RowEvent::Tick);
}

void LessonFrame::start() {
  // The task bar and the window class name the lesson, not the program's file name.
  vb::nameProgram(m_content.controlName + QStringLiteral(" Tessalin"));
  // Load comes before Show so that the steps wired to onLoad can place and caption the controls
  // before the window appears.
  m_form->Load();
  m_form->Show();
  // The window opens with the focus on the first control of its tab order.
  if (!m_content.tabOrder.isEmpty()) control(m_content.tabOrder.first())->widget()->setFocus();
}

void LessonFrame::load() {
  // The lesson decides which steps run and in what order. Some depend on earlier ones, so a
  // changed order can change the result, as with the slot choice in CaptionFrames.
  for (LoadStep step : m_content.loadSteps) runLoadStep(step);
  if (m_content.finishLoad) m_content.finishLoad(*this);
}

void LessonFrame::runLoadStep(LoadStep step) {
  vb::Form& f = *m_form;
  const FrameGeometry& g = m_geometry;
  switch (step) {
  case LoadStep::SizeWindow: {
    // The window takes 90 percent of the screen's height and 95 percent of its width. Scale then
    // lays a grid of 655 by 510 over it, whatever its real size, and the positions of controls
    // placed directly on the window are in that grid: the End key at top 485 with height 20 ends
    // at 505, just inside.
    f.setHeight(vb::Screen::Height() * 18 / 20);
    f.setWidth(vb::Screen::Width() * 19 / 20);
    f.Scale(0, 0, 655, 510);
    const vb::String caption = m_content.controlName + QStringLiteral("Tessalin");
    f.setCaption(caption);
    vb::App::setTitle(caption);
    break;
  }
  case LoadStep::TitleLine: {
    auto* title = get<vb::Label>(Title);
    title->Move(g.titleLeft, 10, 350, 20);
    title->setCaption(m_content.titleText.value_or(m_content.controlName + QStringLiteral(" Tessalin")));
    title->setFontUnderline(true);
    title->setFontSize(16);
    title->setFontBold(true);
    title->setForeColor(vb::vbBlue);
    break;
  }
  case LoadStep::PlaceFrames:
    categoryFrame()->Move(g.categoryFrameLeft, 50, 100, g.categoryFrameHeight);
    propertyFrame()->Move(g.propertyFrameLeft, 50, g.propertyFrameWidth, g.propertyFrameHeight);
    control(keyName(Key::End))->Move(2, 485, 50, 20);
    control(AddressLine)->Move(60, 485, 280, 5);
    control(VersionLine)->Move(610, 485, 40, 5);
    panel()->Move(20, 350, 320, 120);
    get<vb::TextBox>(VersionLine)->setText(QStringLiteral("  V2.0"));
    get<vb::TextBox>(AddressLine)->setText(
        QStringLiteral(" 　Brevast-ソフト　ホームアドレス　=  ") + homePageAddress());
    break;
  case LoadStep::PlaceListOptions:
    // These positions are in the frame's own units, not in the window's grid. The third category
    // option stands at 500 + 400 * 2 = 1300. A width or height missing from the geometry's lists
    // falls back to the common width or to 180.
    for (int k = 1; k <= g.categoryCount; ++k) {
      categoryOption(k)->Move(200, 500 + 400 * (k - 1));
      categoryOption(k)->setWidth(g.categoryOptionWidths.value(k - 1, g.categoryOptionWidth));
      categoryOption(k)->setHeight(g.categoryOptionHeights.value(k - 1, 180));
      categoryOption(k)->setCaption({});
    }
    for (int k = 1; k <= g.slotCount; ++k) {
      propertyOption(k)->Move(200, 300 + g.slotStep * (k - 1));
      propertyOption(k)->setWidth(g.slotWidth);
      propertyOption(k)->setHeight(180);
      propertyOption(k)->setCaption({});
    }
    break;
  case LoadStep::SelectSecondSlot:
    // Moves the choice off the first slot, so that a later chooseSlot(1) is a real change and
    // raises the option's Click.
    chooseCategory(CategoryId(0));
    chooseSlot(2);
    break;
  case LoadStep::CaptionFrames: {
    auto* endKey = get<vb::CommandButton>(keyName(Key::End));
    endKey->setCaption(QStringLiteral("終了"));
    endKey->setAppearance(0);
    endKey->setBackColor(vb::vbWhite);
    control(AddressLine)->setAppearance(0);
    categoryFrame()->setCaption(QStringLiteral("プロパティの項目"));
    // Listed before the options are turned on, because a Click raised by them works with the
    // listed category.
    listCategory(CategoryId(0));
    chooseCategory(CategoryId(0));
    chooseSlot(1); // Option11's Click runs when an earlier step turned it off
    break;
  }
  case LoadStep::CaptionCategories: captionCategories(); break;
  case LoadStep::PlaceKeyRow:
    for (const KeyRow& row : m_content.keyRows) {
      auto* key = get<vb::CommandButton>(row.control);
      key->Move(row.left, row.top, row.width, row.height);
      key->setCaption(row.caption);
    }
    break;
  case LoadStep::PlaceInputArea:
    // The four keys stand at tops 150, 200, 250 and 300, while the boxes and captions go straight
    // to ParkTop and wait there until a row places them. ParkAuxKeys later sends the keys there
    // too.
    for (int i = 0; i < 4; ++i) key(AuxiliaryKeys[i])->Move(430, 150 + 50 * i, 140, 20);
    choiceBox()->Move(430, ParkTop);
    choiceBox()->setWidth(140);
    for (int i = 1; i <= 4; ++i) {
      text(i)->Move(400, ParkTop, 200, 20);
      entryCaption(i)->Move(g.entryCaptionLeft, ParkTop, 140, 20);
    }
    break;
  case LoadStep::DemosHome:
    if (m_content.demoPlaced)
      demo()->Move(m_content.demo.left, m_content.demo.top, m_content.demo.width, m_content.demo.height);
    for (const Home& h : m_content.secondDemos) control(h.control)->Move(h.left, h.top, h.width, h.height);
    break;
  case LoadStep::ParkAuxKeys:
    for (Key aux : AuxiliaryKeys) key(aux)->setTop(ParkTop);
    break;
  case LoadStep::StartDemos:
    if (m_content.startDemos) m_content.startDemos(*this);
    if (!m_content.demoTagFlag.isEmpty()) {
      demo()->setTag(m_content.demoTagFlag);
      demo()->setToolTipText(m_content.demoToolTip);
    }
    break;
  // Raised directly, because setting an option that is already on would not raise its Click.
  case LoadStep::SelectFirstCategory: categoryOption(1)->raiseClick(); break;
  case LoadStep::ClickFirstSlot: propertyOption(1)->raiseClick(); break;
  case LoadStep::StartPictures: loadStartPictures(); break;
  case LoadStep::ParkRebuildNotes:
    // The notes page must come last: parkInputs clears the panel, and a rebuild may park the
    // inputs once more.
    parkInputs();
    rebuildLists();
    showNotesPage();
    break;
  case LoadStep::HelpSettings:
    vb::App::setHelpFile(QStringLiteral("C:\\WINDOWS\\HELP\\Windows.hlp"));
    demo()->setHelpContextID(1024);
    demo()->setWhatsThisHelpID(1024);
    break;
  case LoadStep::ExplainSelected: showExplanation(); break;
  case LoadStep::OpenStartCategory:
    if (!m_content.startCategory) {
      // Nothing on: the notes page stays and the first click chooses.
      dropCategory(CategoryId(0));
      dropSlot(1);
      break;
    }
    // The caption is written only when it changes, so nothing is drawn twice.
    if (m_choice.listed != *m_content.startCategory) listCategory(CategoryId(*m_content.startCategory));
    chooseCategory(CategoryId(*m_content.startCategory));
    // The slot is chosen before its Click is raised, so the steps run by that Click find slot 1 in
    // m_choice.
    chooseSlot(1);
    propertyOption(1)->raiseClick();
    break;
  }
}

void LessonFrame::loadStartPictures() {
  // A missing picture is reported once and the window opens without it.
  std::optional<vb::RuntimeError> pictureError;
  for (const StartPicture& sp : m_content.startPictures) {
    // The try stands inside the loop, so one picture that fails does not keep the following ones
    // from loading. The first error is held and shown after the loop; later ones are dropped.
    try {
      auto* button = qobject_cast<vb::GraphicalStyle*>(control(sp.control));
      const vb::Picture pic = vb::LoadPicture(sp.path);
      if (sp.which == StartPicture::Picture) button->setPicture(pic);
      if (sp.which == StartPicture::DownPicture) button->setDownPicture(pic);
      if (sp.which == StartPicture::DisabledPicture) button->setDisabledPicture(pic);
    } catch (const vb::RuntimeError& e) {
      if (!pictureError) pictureError = e;
    }
  }
  if (pictureError) vb::showRuntimeError(*pictureError);
}

void LessonFrame::captionCategories() {
  // Both bounds count: options without a category keep their caption, and categories past the last
  // option are skipped.
  for (int k = 1; k <= m_content.categories.size() && k <= m_geometry.categoryCount; ++k)
    categoryOption(k)->setCaption(m_content.categories[k - 1].caption);
}

// Changes which category's rows are shown and served, but not which option is on. chosenRow,
// raise, showExplanation and applyProperty follow this index. An index outside the list gives the
// frame the caption of a default category.
void LessonFrame::listCategory(CategoryId category) {
  m_choice.listed = category.index;
  propertyFrame()->setCaption(m_content.categories.value(category.index).frame2Literal());
}

// The model is written before the option, because setValue can raise a Click whose handler reads
// m_choice. The listed category stays as it is; a caller that wants both calls listCategory as
// well.
void LessonFrame::chooseCategory(CategoryId category) {
  m_choice.categoryOn = category.index;
  categoryOption(category.index + 1)->setValue(true);
}

// Here too the model goes first, for the Click that setValue may raise. slot must lie in 1 to
// slotCount.
void LessonFrame::chooseSlot(int slot) {
  m_choice.slot = slot;
  propertyOption(slot)->setValue(true);
}

// The model is cleared to -1 only when it names this very category, so dropping category 2 while
// category 0 is on leaves the choice at 0.
void LessonFrame::dropCategory(CategoryId category) {
  if (m_choice.categoryOn == category.index) m_choice.categoryOn = -1;
  categoryOption(category.index + 1)->setValue(false);
}

void LessonFrame::dropCategories() {
  for (int k = 0; k < m_geometry.categoryCount; ++k) dropCategory(CategoryId(k));
}

// Slot 0 means that none is chosen; chosenRow then gives null and the Set key writes nothing.
void LessonFrame::dropSlot(int slot) {
  if (m_choice.slot == slot) m_choice.slot = 0;
  propertyOption(slot)->setValue(false);
}

// Both Clicks are raised by hand after the choice, so the category and its first property are set
// up again even when their options were on already.
void LessonFrame::reopenFirst() {
  chooseCategory(CategoryId(0));
  chooseSlot(1);
  categoryOption(1)->raiseClick();
  propertyOption(1)->raiseClick();
}

// Reads the options themselves and not m_choice. The result is an index from 0, or -1 when none is
// on: the third option gives 2.
int LessonFrame::categoryOptionOn() const {
  for (int k = 1; k <= m_geometry.categoryCount; ++k)
    if (categoryOption(k)->Value()) return k - 1;
  return -1;
}

// Unlike categoryOptionOn this gives a slot counted from 1, so the third option gives 3; -1 still
// means none.
int LessonFrame::propertyOptionOn() const {
  for (int k = 1; k <= m_geometry.slotCount; ++k)
    if (propertyOption(k)->Value()) return k;
  return -1;
}

// An index outside the list is allowed: the listed category then stays, and its first slot is
// chosen and its lists rebuilt as usual. With a valid index, listCategory must come before
// rebuildLists, since FillPropertyList fills the slots from the listed category.
void LessonFrame::selectCategory(CategoryId id) {
  const Category* category = id.index >= 0 && id.index < m_content.categories.size() ? &m_content.categories[id.index] : nullptr;
  if (category) listCategory(id);
  chooseSlot(1);
  rebuildLists();
  if (category && category->explainInsteadOfClick)
    showExplanation();
  else
    propertyOption(1)->raiseClick();
}

void LessonFrame::selectProperty(int slot) {
  // The order of the steps belongs to the lesson. A rebuild that parks the inputs empties the
  // panel and the boxes, so it has to stand before Explain and SetUp or their work is lost.
  for (PropertyClickStep step : m_content.propertyClickSteps) {
    switch (step) {
    case PropertyClickStep::RebuildLists: rebuildLists(); break;
    case PropertyClickStep::ParkForProperty:
      if (m_content.parkForProperty) m_content.parkForProperty(*this);
      break;
    case PropertyClickStep::Explain: showExplanation(); break;
    case PropertyClickStep::SetUp: {
      // Set-up follows the option that is on, not the listed category. It is skipped when no
      // category is on or the slot is empty: in a category with 3 rows, slot 4 sets nothing up.
      const int c = m_choice.categoryOn;
      if (c < 0 || c >= m_content.categories.size() || slot > m_content.categories[c].rows.size()) break;
      const Category& category = m_content.categories[c];
      // A set-up that fails is reported; the explanation is still written.
      vb::guard([&] { setUpProperty(category, category.rows[slot - 1]); });
      break;
    }
    }
  }
}

void LessonFrame::rebuildLists() {
  // Each caption and size is written once, with its final value, so nothing is drawn twice.
  for (RebuildStep step : m_content.rebuildSteps) {
    switch (step) {
    case RebuildStep::ClearDrawing: m_form->Cls(); break;
    case RebuildStep::ParkInputs: parkInputs(); break;
    case RebuildStep::CaptionCategoryFrame:
      categoryFrame()->setCaption(QStringLiteral("プロパティの項目"));
      // The height after a rebuild is optional in the geometry; without it the frame goes back to
      // its first height.
      categoryFrame()->setHeight(m_geometry.categoryFrameHeightAfterRebuild.value_or(m_geometry.categoryFrameHeight));
      break;
    case RebuildStep::CaptionCategories:
      captionCategories();
      if (m_geometry.propertyFrameHeightAfterRebuild)
        propertyFrame()->setHeight(*m_geometry.propertyFrameHeightAfterRebuild);
      break;
    case RebuildStep::FillPropertyList: fillPropertyList(listedCategory()); break;
    }
  }
}

void LessonFrame::parkInputs() {
  for (ParkStep step : m_content.parkSteps) {
    switch (step) {
    case ParkStep::DemosHome: parkDemos(); break;
    case ParkStep::InputArea: parkInputArea(); break;
    case ParkStep::EntrySizes:
      // parkInputArea changes just the tops; this step also restores left, width and height, which
      // a row's set-up may have changed.
      for (int i = 1; i <= 4; ++i) text(i)->Move(400, ParkTop, 200, 20);
      break;
    case ParkStep::PanelOleDrag:
      panel()->setOLEDragMode(1);
      panel()->setOLEDropMode(2);
      break;
    }
  }
  // The frame's caption and height and the property captions come with the rebuild that follows.
}

// Sends the boxes, captions and auxiliary keys to ParkTop and empties what was typed or listed, so
// that the next property starts without leftovers.
void LessonFrame::parkInputArea() {
  for (int i = 1; i <= 4; ++i) entryCaption(i)->setTop(ParkTop);
  for (int i = 1; i <= 4; ++i) {
    text(i)->setTop(ParkTop);
    text(i)->setText({});
  }
  // The explanation goes as well, so whoever parks the inputs has to write the panel afterwards.
  panel()->setText({});
  choiceBox()->setTop(ParkTop);
  choiceBox()->Clear();
  for (Key aux : AuxiliaryKeys) key(aux)->setTop(ParkTop);
}

void LessonFrame::parkDemos() {
  // A lesson's own parking replaces the whole default below, including the enabling of the demos.
  if (m_content.parkDemos) {
    m_content.parkDemos(*this);
    return;
  }
  if (!m_content.demoPlaced) return;
  vb::Control* d = demo();
  // Back onto the window before Move, because left and top are relative to the container. A demo
  // left inside a frame would land in the wrong place.
  d->setContainer(m_form.get());
  d->Move(m_content.demo.left, m_content.demo.top, m_content.demo.width, m_content.demo.height);
  // The second demos lose just their top here; their left and size stay as the DemosHome load step
  // or a later action left them.
  for (const Home& h : m_content.secondDemos) control(h.control)->setTop(ParkTop);
  d->setEnabled(true);
  for (const Home& h : m_content.secondDemos) control(h.control)->setEnabled(true);
}

void LessonFrame::fillPropertyList(CategoryId id) {
  // Slots beyond the category's last property, or all of them without a category, stay empty.
  const Category* category = id.index >= 0 ? &m_content.categories[id.index] : nullptr;
  for (int k = 1; k <= m_geometry.slotCount; ++k)
    propertyOption(k)->setCaption(category && k <= category->rows.size() ? category->rows[k - 1].name : vb::String());
  if (!category) return;
  const Preparation& prep = category->prepare;
  // The category's preparation runs after the captions: its places first, then its list, and extra
  // last, so that extra can adjust what the earlier steps set.
  for (const Place& p : prep.places) place(p);
  if (prep.list) {
    fillChoiceBox(*prep.list);
    // The entries can be picked from, but the box shows no text until something is chosen.
    choiceBox()->setText({});
  }
  if (prep.extra) prep.extra(*this);
}

// The top is written for each place, while height, caption and colour change only when given.
// Caption and colour apply to command buttons; for another kind of control they are ignored.
void LessonFrame::place(const Place& p) {
  vb::Control* c = control(p.control);
  if (auto* key = qobject_cast<vb::CommandButton*>(c)) {
    if (!p.caption.isEmpty()) key->setCaption(p.caption);
    if (p.backColor) key->setBackColor(*p.backColor);
  }
  if (p.height) c->setHeight(*p.height);
  c->setTop(p.top);
}

void LessonFrame::fillChoiceBox(const ChoiceList& list) {
  vb::ComboBox* box = choiceBox();
  // AddItem appends, so without Clear the entries of the previous property would stay in front.
  box->Clear();
  for (const ChoiceEntry& e : list.entries) box->AddItem(e.text);
}

namespace {
bool shows(const PropertyRow& row, Box box) {
  for (const Place& p : row.places)
    if (p.control == boxName(box)) return true;
  return false;
}
} // namespace

void LessonFrame::setUpProperty(const Category&, const PropertyRow& row) {
  // Runs before the places are applied and the value is read, whereas row.setup at the end sees
  // the finished input area and has the last word on it.
  if (row.beforeSetup) row.beforeSetup(*this);
  for (const Place& p : row.places) place(p);
  // The box a value crosses in stands at Top 50 unless the row places it.
  const bool usesText = row.kind == ValueKind::Single || row.kind == ValueKind::Integer ||
                        row.kind == ValueKind::Long || row.kind == ValueKind::Text ||
                        row.kind == ValueKind::Colour;
  // Colour appears in both groups: the number stands in the first entry and the name of a system
  // colour in the choice box.
  const bool usesChoice = row.kind == ValueKind::Boolean || row.kind == ValueKind::List ||
                          row.kind == ValueKind::Colour;
  if (usesText && !shows(row, Box::Entry1)) text(1)->setTop(50);
  if (usesChoice && !shows(row, Box::Choice)) choiceBox()->setTop(50);
  // The list is filled before the value is read back, since fillChoiceBox clears the box and would
  // wipe a text set earlier. A List row has its list here because checkRow refused the content
  // otherwise.
  if (row.kind == ValueKind::Boolean) fillChoiceBox(TrueFalseList());
  if (row.kind == ValueKind::List) fillChoiceBox(*row.list);
  if (row.kind == ValueKind::Colour) fillChoiceBox(SystemColorList());

  if (row.readBack && row.kind != ValueKind::None) {
    // The value is read from the demo alone; the controls in alsoWrite are written by Set but not
    // consulted here.
    const QVariant value = readProperty(m_demo, row.propertyName());
    switch (row.kind) {
    case ValueKind::Single: text(1)->setText(vb::CStr(value.toFloat())); break;
    case ValueKind::Integer:
    case ValueKind::Long: text(1)->setText(vb::CStr(value.toInt())); break;
    case ValueKind::Text: text(1)->setText(value.toString()); break;
    case ValueKind::Boolean: choiceBox()->setText(vb::CStr(value.toBool())); break;
    case ValueKind::List:
      // A value without an entry in the list leaves the choice box as the fill above left it.
      if (auto entry = row.list->entryFor(value.toInt())) choiceBox()->setText(*entry);
      break;
    case ValueKind::Colour:
      // The number is shown for any colour, the name only when the system colour list has that
      // value.
      text(1)->setText(vb::CStr(value.toInt()));
      if (auto entry = SystemColorList().entryFor(value.toInt())) choiceBox()->setText(*entry);
      break;
    case ValueKind::None: break;
    }
  }
  if (row.setup) row.setup(*this);
}

void LessonFrame::showExplanation() {
  // Cleared first, so that with no category listed, no slot chosen or no text found, the panel
  // stays empty instead of showing the previous property's explanation.
  panel()->setText({});
  const int c = m_choice.listed;
  const int slot = m_choice.slot;
  if (c < 0 || c >= m_content.categories.size() || slot < 1 || slot > m_content.categories[c].rows.size() || !m_content.explanation)
    return;
  const Category& category = m_content.categories[c];
  const vb::String text = m_content.explanation(category.caption, category.rows[slot - 1].name);
  if (!text.isEmpty()) panel()->setText(text);
}

vb::String LessonFrame::notesPage() const {
  const vb::String product = m_content.controlName + QStringLiteral("Tessalin");
  const QStringList lines = {
      QStringLiteral("[") + product + QStringLiteral("]について"),
      QStringLiteral("   - 本製品は、Microsoft社のVisual Basicの理解を深めることを目的としています。"),
      QStringLiteral("   - Visual BasicとMSDNライブラリの理解を目指しています。"),
      QStringLiteral("   - 本製品の開発にあたっては、MSDNライブラリを参照しました。"),
      QStringLiteral("   - 市販されている多くの解説書の補助としてご利用ください。"),
      QStringLiteral("   - 開発環境は、Visual Basic 6.0 Enterprise Editionです。"),
      QStringLiteral("   - 使用したオペレーティングシステムは、Windows 98です。"),
      QStringLiteral("[1.各プロパティの説明と主要ポイント]について"),
      QStringLiteral("   - プロパティの使用する状況について説明しています。"),
      QStringLiteral("[2.操作手順]について"),
      QStringLiteral("   - キーあるいはスイッチの操作順について説明しています。"),
      QStringLiteral("[3.確認方法]について"),
      QStringLiteral("   - 使用したプロパティの結果の確認方法について説明しています。"),
      m_content.notesRemarkLine.value_or(QStringLiteral("   - その他の重要ポイントを列挙します(有る時)。")),
      QStringLiteral("(注1)[動作の実行のスタート]について"),
      QStringLiteral("   - プロパティの項目のオプションを選択し、各動作を実行して機能を体感してください。"),
      QStringLiteral("(注2)「リセット」キーは必ずしも全てを初期設定するものでは有りません"),
      QStringLiteral("(注3)以下の製品を、ともに参照して下さい。"),
      m_content.companionLine,
      QStringLiteral("(注4)実行中にプロパティの項目の枠をクリックすると、このページを表示します。"),
      QStringLiteral("(注5)本製品は、Brevast-ソフトのホームページ(") + homePageAddress() +
          QStringLiteral(")から入手できます。"),
      QStringLiteral("(注6)本製品は、改良のため予告なく変更することがあります。"),
  };
  // Ends with a line break and three blanks, the same closing that an explanation text gets by
  // default.
  return lines.join(CRLF) + CRLF + QStringLiteral("   ");
}

void LessonFrame::showNotesPage() { panel()->setText(notesPage()); }

void LessonFrame::readOnlyMessage(const vb::String& propertyName) {
  vb::MsgBox(readOnlyText(propertyName), vb::vbInformation);
}

// Gives the row of the listed category at the chosen slot, or null when either is out of range;
// slot 0, meaning none, is caught by the same test. The pointer leads into m_content, so it holds
// only while the rows are not changed.
const PropertyRow* LessonFrame::chosenRow() const {
  const int c = m_choice.listed;
  const int slot = m_choice.slot;
  if (c < 0 || c >= m_content.categories.size() || slot < 1 || slot > m_content.categories[c].rows.size()) return nullptr;
  return &m_content.categories[c].rows[slot - 1];
}

bool LessonFrame::raise(RowEvent event) {
  // For callers with nothing to pass on; whatever a hook puts into these arguments is dropped.
  EventArgs none;
  return raise(event, none);
}

bool LessonFrame::raise(RowEvent event, EventArgs& args) {
  const int c = m_choice.listed;
  // True means that a hook ran. False covers both no listed category and no hook for the event, so
  // a caller cannot tell the two apart.
  if (c < 0 || c >= m_content.categories.size()) return false;
  auto run = [&](const RowHooks& hooks) {
    const auto hook = hooks.find(event);
    if (hook == hooks.end()) return false;
    hook->second(*this, args);
    return true;
  };
  // The category's own events first: they do not wait for a property to be chosen.
  if (run(m_content.categories[c].on)) return true;
  const PropertyRow* row = chosenRow();
  return row && run(row->on);
}

void LessonFrame::runExample() {
  // The row's own example wins; the category's serves rows without one, and also the case where no
  // property is chosen.
  if (const PropertyRow* row = chosenRow(); row && row->example) return row->example(*this);
  if (const int c = m_choice.listed; c >= 0 && c < m_content.categories.size() && m_content.categories[c].example)
    m_content.categories[c].example(*this);
}

void LessonFrame::applyProperty() {
  // The gate is asked before the row is looked up, so it can refuse with a message even when no
  // property is chosen.
  if (const int c = m_choice.listed; c >= 0 && c < m_content.categories.size()) {
    const auto& gate = m_content.categories[c].setGate;
    if (gate && !gate(*this)) return;
  }
  const PropertyRow* chosen = chosenRow();
  if (!chosen) return;
  const PropertyRow& row = *chosen;
  // A row's own apply replaces applyRow entirely, its read-only message and conversions included.
  if (row.apply) row.apply(*this);
  else applyRow(row);
  // Runs after applyRow also when nothing was written, as for a read-only row or a choice without
  // a match. An exception from a conversion skips it.
  if (row.afterApply) row.afterApply(*this);
}

void LessonFrame::applyRow(const PropertyRow& row) {
  vb::Object* d = m_demo;
  const vb::String name = row.propertyName();
  // Tested before the kind, so a read-only row answers with the message whatever stands in the
  // boxes.
  if (row.readOnly) {
    readOnlyMessage(name);
    return;
  }
  // Every conversion happens before anything is written: a failed one writes nothing.
  std::optional<QVariant> value;
  const vb::String entry = text(1)->Text();
  // Leaves before the conversions, so an empty entry does not reach one that may fail on it.
  if (row.emptyWritesNothing && entry.isEmpty()) return;
  const vb::String choice = choiceBox()->Text();
  switch (row.kind) {
  case ValueKind::None: return;
  case ValueKind::Single: value = QVariant::fromValue(vb::CSng(entry)); break;
  case ValueKind::Integer: value = QVariant::fromValue(int(vb::CInt(entry))); break;
  case ValueKind::Long: value = QVariant::fromValue(int(vb::CLng(entry))); break;
  case ValueKind::Text: value = entry; break;
  case ValueKind::Boolean: value = vb::CBool(choice); break;
  case ValueKind::List:
    // Text that matches no entry leaves value unset, and then neither the demo nor the companions
    // are written.
    if (auto v = row.list->valueFor(choice)) value = int(*v);
    break;
  case ValueKind::Colour:
    if (auto v = SystemColorList().valueFor(choice)) value = int(*v);
    break;
  }
  if (value) {
    writeProperty(d, name, *value);
    // Colour companions wait for the block below, which gives them the colour as the demo reports
    // it and not as it was chosen. For other kinds they get the same converted value as the demo.
    if (row.kind != ValueKind::Colour)
      for (const vb::String& other : row.alsoWrite) writeProperty(control(other), name, *value);
  }
  if (row.kind == ValueKind::Colour) {
    // Matched or not, the number shows and the companions take the demo's colour.
    const QVariant current = readProperty(d, name);
    // With a text that names no system colour, the demo keeps its colour, and the entry goes back
    // from whatever was typed to the demo's present number.
    text(1)->setText(vb::CStr(current.toInt()));
    for (const vb::String& other : row.alsoWrite) writeProperty(control(other), name, current);
  }
}

void LessonFrame::resetLesson() {
  // The demo is reset first, so that the set-up run by reopenFirst reads back the restored values
  // and not the old ones.
  if (m_content.resetDemo) m_content.resetDemo(*this);
  reopenFirst();
}

void LessonFrame::auxKeyClick(Key key) {
  // A key acts only for the property of the current category that it serves.
  const PropertyRow* row = chosenRow();
  // row->key is optional, and an empty one equals no key. So the same key can serve different
  // properties, and pressing it for a row that does not name it does nothing.
  if (row && row->key == key && row->keyAction) row->keyAction(*this);
}

vb::CommonDialog* LessonFrame::commonDialog() const {
  return m_parts.dialog;
}

// One dialog control serves fonts, colours and files. Its flags have to be set before each show,
// or those left by the last use would apply.
void LessonFrame::showFontDialog() {
  vb::CommonDialog* d = commonDialog();
  d->setFlags(257);
  d->setFontName(QStringLiteral("ＭＳ Ｐゴシック"));
  d->ShowFont();
}

void LessonFrame::showColourDialog(int flags) {
  commonDialog()->setFlags(flags);
  commonDialog()->ShowColor();
}

namespace {
// The open dialog as the picture and icon keys of every lesson set it up.
void showOpenDialog(vb::CommonDialog* d, const vb::String& title, const vb::String& filter) {
  d->setDialogTitle(title);
  d->setInitDir(QStringLiteral("c:\\Windows"));
  // The filter is a row of pairs, a description and its patterns, split by bars. The icon filter
  // holds two such pairs, and FilterIndex counts from 1, so the dialog opens on the icon patterns.
  d->setFilter(filter);
  d->setFilterIndex(1);
  d->setFlags(4); // no read-only box
  d->ShowOpen();
}
} // namespace

void LessonFrame::showIconDialog() {
  showOpenDialog(commonDialog(), QStringLiteral("アイコンの読み込み"),
                 QStringLiteral("アイコン(*.ico,*.cur)|*.ico;*.cur|すべてのファイル(*.*)|*.*"));
}

void LessonFrame::showPictureDialog() {
  showOpenDialog(commonDialog(), QStringLiteral("(ビットマップ、アイコン、メタファイルの読み込み"),
                 QStringLiteral("すべてのファイル(*.*)|*.*"));
}

vb::Integer LessonFrame::countValidateEvent() {
  // A reference into the state, so the new count is kept for the next event. It is assigned only
  // after CInt has accepted the sum: from 32766 it goes to 32767, and the next call throws with
  // 32767 still stored.
  vb::Integer& count = m_state->validateCount;
  // The run time's Integer sum: past 32767 it is the overflow error, and the count stays.
  if (m_content.validateCountOverflows) count = vb::CInt(count + 1.0);
  else vb::countUp(count);
  return count;
}

// The message replaces whatever stands in the first entry. If the count overflows, the exception
// leaves before the entry is written.
void LessonFrame::countValidate() {
  const vb::Integer count = countValidateEvent();
  text(1)->setText(QStringLiteral("Validateイベントが発生しました。N=") + vb::CStr(int(count)));
}

// Shows the tooltip while the demo's Tag equals the lesson's flag and clears it for any other Tag.
// StartDemos sets the same pair when the flag is not empty.
void LessonFrame::tagToToolTip() {
  // The window has no tooltip: the rule is a control's.
  if (vb::Control* d = demo()) d->setToolTipText(d->Tag() == m_content.demoTagFlag ? m_content.demoToolTip : vb::String());
}

void moveDroppedControl(LessonFrame& f, vb::Control* source, vb::Single x, vb::Single y) {
  // A control dropped from inside a frame comes back onto the window first, at the size it shows,
  // so that its centre lands under the pointer.
  if (source->Container() != &f.form()) f.form().takeOnto(source);
  // Move takes the top left corner, so half the demo's size is taken off: with a demo 100 wide and
  // 40 high, a drop at (300, 200) moves the corner to (250, 180). The demo must be a control here,
  // not the window.
  source->Move(x - f.demo()->Width() / 2, y - f.demo()->Height() / 2);
}

} // namespace lesson
