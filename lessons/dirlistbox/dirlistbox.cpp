/*
 * Describes the DirListBox lesson as data and hooks: categories of property rows, a window
 * geometry and the functions the frame calls to create, park and reset the controls. makeLesson
 * gathers these into one LessonContent and moves it into the LessonFrame. The row and park
 * functions hold no pointers of their own but reach Dir10, Drive1 and Text9 through the shared
 * Controls state. So the controls have to be created first and bound next, before a row or the
 * park can use them.
 */
#include "lessons/dirlistbox/dirlistbox.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/colors.h"
#include "platform/control.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/filelists.h"
#include "platform/form.h"
#include "platform/report.h"
#include "platform/textbox.h"

namespace dirlistbox {

using namespace lesson;
using namespace lesson::rows;
using vb::String;

namespace {

constexpr ControlId<vb::DirListBox> Demo{"Dir10"};
constexpr ControlId<vb::DriveListBox> DriveList{"Drive1"};
constexpr ControlId<vb::TextBox> PathBox{"Text9"};

// The controls the lesson's code works on, found when the lesson is built.
struct Controls : LessonState {
  // Null until bind has run, like the two below; the helpers dir and output hand these pointers
  // out unchecked.
  vb::DirListBox* dir = nullptr;
  vb::DriveListBox* drive = nullptr;
  vb::TextBox* output = nullptr;
  // Looks the controls up under the same typed ids that createDemos uses, so a renamed id stays in
  // step on both sides.
  void bind(const LessonFrame& f) override {
    dir = f.need(Demo);
    drive = f.need(DriveList);
    output = f.need(PathBox);
  }
};

// The type asked for here has to be the one makeState creates.
Controls& controls(LessonFrame& f) { return f.state<Controls>(); }
vb::DirListBox* dir(LessonFrame& f) { return controls(f).dir; }
vb::TextBox* output(LessonFrame& f) { return controls(f).output; }

// Passes the index on as given, so List alone decides what an index outside the list yields.
void showListEntry(LessonFrame& f, vb::Integer index) {
  output(f)->setText(dir(f)->List(index));
}

QList<Category> categories() {
  return {
      {QStringLiteral("その他"),
       {
           helpNumberRow("HelpContextID"),
           indexRow(),
           mouseIconRow(),
           list("MousePointer", MousePointerList()),
           tagRow(),
           toolTipRow(),
           helpNumberRow("WhatsThisHelpID"),
           nameRow(),
       }},
      fontCategory(),
      positionCategory(),
      listBehaviourCategory(150),
      colourCategory(),
      {QStringLiteral("実行時"),
       {
           containerRow(),
           boolean("FontBold"),
           boolean("FontItalic"),
           fontNameRow(),
           {.name = QStringLiteral("FontSize"), .kind = ValueKind::Single},
           boolean("FontStrikethru"),
           boolean("FontUnderline"),
           hWndRow(),
           {.name = QStringLiteral("List"), .places = {at(Box::Entry1, 200), at(PathBox, 250)},
            .setup = [](LessonFrame& f) {
              // Box and output start in agreement: index 0 in Text1 and entry 0 in Text9.
              f.text(1)->setText(QStringLiteral("0"));
              showListEntry(f, 0);
              // Makes room below: from Top 50, at its home height of 120, the demo ends at 170,
              // above Text1 at 200 and Text9 at 250.
              f.demo()->setTop(50);
            },
            .apply = [](LessonFrame& f) { showListEntry(f, vb::CInt(f.text(1)->Text())); }},
           {.name = QStringLiteral("ListCount"), .kind = ValueKind::Integer, .places = {at(Box::Entry1, 250)},
            .setup = [](LessonFrame& f) { f.demo()->setTop(50); },
            .apply = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(dir(f)->ListCount())); }},
           {.name = QStringLiteral("ListIndex"), .kind = ValueKind::Integer},
           visibilityParentRow(),
           pathRow(PathBox),
           topIndexRow("0", 150),
       }},
  };
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  // slotCount equals the length of the longest category written out above, the run-time one with
  // 14 rows, so a row added there affects this number too.
  const FrameGeometry g{.titleLeft = 210,
                        .propertyFrameLeft = 190,
                        .propertyFrameWidth = 135,
                        .propertyFrameHeight = 265,
                        .categoryOptionHeights = {225, 255},
                        .slotCount = 14,
                        .slotWidth = 1650,
                        .maxButton = false};

  LessonContent content;
  content.controlName = QStringLiteral("DirListBox");
  content.categories = categories();
  // Left, top, width and height of the demo's home; parkDemos repeats them in its Move, so change
  // both together.
  content.demo = {Demo, 400, 200, 200, 120};
  content.demoTagFlag = QStringLiteral("1");
  content.demoToolTip = Demo.name();
  content.companionLine = QStringLiteral("   - 「DirListBoxMarovin」「DirListBoxQuelbrin」");
  captionCategoriesOnRebuild(content);
  {
    // Its own start-up: no Option12 on the way; the first category's Click and Option11's run
    // before the demo is placed, Option11's once more after, and last the first screen's.
    using enum LoadStep;
    // The order of the list is the order of the work, and ClickFirstSlot stands in it twice on
    // purpose.
    content.loadSteps = {SizeWindow,    TitleLine,     PlaceFrames,      PlaceListOptions, CaptionFrames,
                         PlaceKeyRow,   PlaceInputArea, ParkAuxKeys,     SelectFirstCategory, ClickFirstSlot,
                         DemosHome,     StartDemos,    ClickFirstSlot,   ParkRebuildNotes, HelpSettings,
                         OpenStartCategory};
  }
  content.explanation = explanationsFrom(QStringLiteral(":/dirlistbox/explanations.txt"));
  content.makeState = [] { return std::make_unique<Controls>(); };
  content.validateCountOverflows = true;
  content.createDemos = [](LessonFrame& f) {
    // Drive1 comes before Dir10 because the folder list takes its first path from it.
    auto* drive = f.create(DriveList);
    drive->Move(400, ParkTop, 200, 20);
    auto* demo = f.create(Demo);
    // The drive's current folder: its root here (drive C: may be unusable).
    vb::guard([&] { demo->setPath(drive->Drive()); });
    auto* out = f.create(PathBox, true, 1);
    out->Move(400, ParkTop, 200, 35);
  };
  // The park puts Dir10 home (its Enabled stays as set) and parks Drive1 and Text9 unemptied.
  content.parkDemos = [](LessonFrame& f) {
    // The container goes back before the Move, since Left and Top count from the container and a
    // row may have changed it.
    f.demo()->setContainer(&f.form());
    f.demo()->Move(400, 200, 200, 120);
    controls(f).drive->setTop(ParkTop);
    output(f)->setTop(ParkTop);
  };
  // Clears what was drawn on the window but leaves the demo's position and size alone.
  content.resetDemo = [](LessonFrame& f) {
    f.demo()->setContainer(&f.form());
    f.form().Cls();
  };
  return std::make_unique<LessonFrame>(g, std::move(content));
}

} // namespace dirlistbox
