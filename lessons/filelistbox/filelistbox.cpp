/*
 * Describes the FileListBox lesson as rows and hooks for the shared lesson frame, with File10 as
 * the control the rows act on. Two further file lists exist for the MultiSelect row, which shows
 * the three selection modes side by side. createDemos makes the controls, Controls::bind then
 * finds them, and the rows reach them through that state, so nothing may use the helpers before
 * binding. Between rows parkDemos moves the companions away and puts File10 back to its home place
 * with its filters off.
 */
#include "lessons/filelistbox/filelistbox.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/combobox.h"
#include "platform/control.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/filelists.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/report.h"
#include "platform/textbox.h"

namespace filelistbox {

using namespace lesson;
using namespace lesson::rows;
using vb::String;

namespace {

constexpr ControlId<vb::FileListBox> Demo{"File10"};
// The MultiSelect row shows these two under the demo: MultiSelect 1 and 2.
constexpr ControlId<vb::FileListBox> StandardSelectList{"File20"};
constexpr ControlId<vb::FileListBox> ExtendedSelectList{"File30"};
constexpr ControlId<vb::TextBox> PathBox{"Text9"};
constexpr ControlId<vb::DriveListBox> DriveList{"Drive1"};
constexpr ControlId<vb::DirListBox> FolderList{"Dir1"};

// The controls the lesson's code works on, found when the lesson is built: the three file lists
// (File10 the demo), their captions Label1 to Label3, the folder box and the companions it parks.
struct Controls : LessonState {
  // The index ties things together: list[i] belongs to caption[i], and for the lists at 1 and 2 it
  // is also their MultiSelect value.
  vb::FileListBox* list[3] = {};
  vb::Label* caption[3] = {};
  vb::TextBox* path = nullptr;
  // The controls parkDemos moves away by their Top. File10 is not among them, because it goes home
  // instead.
  vb::Control* parked[5] = {};
  void bind(const LessonFrame& f) override {
    const ControlId<vb::FileListBox> lists[3] = {Demo, StandardSelectList, ExtendedSelectList};
    for (int i = 0; i < 3; ++i) {
      list[i] = f.need(lists[i]);
      // The captions count from 1 and the arrays from 0, so list[0] gets Label1.
      caption[i] = f.entryCaption(i + 1);
    }
    path = f.need(PathBox);
    parked[0] = f.need(DriveList);
    parked[1] = f.need(FolderList);
    // From here on the entries are second pointers to controls already held above, not further
    // controls.
    parked[2] = list[1];
    parked[3] = list[2];
    parked[4] = path;
  }
};

Controls& controls(LessonFrame& f) { return f.state<Controls>(); }
vb::FileListBox* files(LessonFrame& f) { return controls(f).list[0]; }
vb::TextBox* pathBox(LessonFrame& f) { return controls(f).path; }

// An attribute filter (Archive, Hidden, Normal, System): True/False, and the folder in Text9 that
// the Set key reads again with the new filter.
PropertyRow attributeRow(const char* name) {
  // Copied into a String that the Set function captures by value, because the row is used long
  // after this call has returned.
  const String property = QString::fromLatin1(name);
  return {.name = property, .kind = ValueKind::Boolean, .places = {at(PathBox, 100)},
          .setup = [](LessonFrame& f) { pathBox(f)->setText(files(f)->Path()); },
          .apply = [property](LessonFrame& f) {
            // Converted before anything is written, so a text that CBool refuses leaves both
            // folder and filter as they were.
            const bool on = vb::CBool(f.choiceBox()->Text());
            files(f)->setPath(pathBox(f)->Text()); // a folder that is not there changes nothing
            files(f)->writeProperty(property, on); // a misspelt name is the run time's 438
          }};
}

// Built on the first call and kept for the rest of the program, because the MultiSelect row stores
// its address.
const ChoiceList& selectionModeList() {
  static const ChoiceList l = numberedList({"0-なし", "1-標準", "2-拡張"});
  return l;
}

// Stacks the three lists with their captions. The tops are 100, 200 and 300 at a height of 80,
// which leaves 20 between them, and each caption starts 12 above its list, at 88, 188 and 288.
void setUpMultiSelect(LessonFrame& f) {
  static const char* captions[3] = {"0-なし", "1-標準", "2-拡張"};
  for (int i = 0; i < 3; ++i) {
    controls(f).list[i]->Move(380, 100 + 100 * i, 250, 80);
    vb::Label* label = controls(f).caption[i];
    label->setTop(88 + 100 * i);
    // The captions are plain char strings with Japanese text, so they need fromUtf8; fromLatin1,
    // used for property names, would garble them.
    label->setCaption(QString::fromUtf8(captions[i]));
  }
}

QList<Category> categories() {
  return {
      {QStringLiteral("その他"),
       {
           attributeRow("Archive"),
           helpNumberRow("HelpContextID"),
           attributeRow("Hidden"),
           indexRow(),
           mouseIconRow(),
           list("MousePointer", MousePointerList()),
           {.name = QStringLiteral("MultiSelect"), .kind = ValueKind::List, .list = &selectionModeList(),
            .readOnly = true, .setup = setUpMultiSelect},
           attributeRow("Normal"),
           {.name = QStringLiteral("Pattern"), .kind = ValueKind::Text},
           boolean("ReadOnly"),
           attributeRow("System"),
           tagRow(),
           toolTipRow(),
           helpNumberRow("WhatsThisHelpID"),
           nameRow(),
       }},
      fontCategory(),
      positionCategory(),
      listBehaviourCategory(100),
      colourCategory(),
      {QStringLiteral("実行時"),
       {
           containerRow(),
           boolean("FontBold"),
           boolean("FontItalic"),
           fontNameRow(150),
           {.name = QStringLiteral("FontSize"), .kind = ValueKind::Single},
           boolean("FontStrikethru"),
           boolean("FontUnderline"),
           hWndRow(250),
           {.name = QStringLiteral("List"), .places = {at(Box::Entry1, 50), at(Box::Entry2, 150)},
            .setup = [](LessonFrame& f) {
              // Index and entry are set together, so the two boxes agree before the first Set.
              f.text(1)->setText(QStringLiteral("0"));
              f.text(2)->setText(files(f)->List(0));
            },
            .apply = [](LessonFrame& f) { f.text(2)->setText(files(f)->List(vb::CInt(f.text(1)->Text()))); }},
           {.name = QStringLiteral("ListCount"), .kind = ValueKind::Integer,
            .apply = [](LessonFrame& f) {
              // The count cannot be set, so the user is told that first and then sees the current
              // number in Text1.
              f.readOnlyMessage(QStringLiteral("ListCount"));
              f.text(1)->setText(vb::CStr(files(f)->ListCount()));
            }},
           {.name = QStringLiteral("ListIndex"), .kind = ValueKind::Integer},
           visibilityParentRow(),
           pathRow(PathBox),
           {.name = QStringLiteral("Selected"), .places = {at(Box::Entry1, 50), at(Box::Choice, 100)},
            .setup = [](LessonFrame& f) {
              // Entries count from 0, so this is the third file; the selection and the choice box
              // below use the same index.
              f.text(1)->setText(QStringLiteral("2"));
              files(f)->setSelected(2, true);
              // The choices go in before the text, so that the text set next is one of them.
              f.fillChoiceBox(TrueFalseList());
              // Reads the state back from the list instead of assuming True, so the box shows what
              // the list really took.
              f.choiceBox()->setText(vb::CStr(files(f)->Selected(2)));
            },
            .apply = [](LessonFrame& f) {
              // Both texts are converted before setSelected runs, so one that does not convert
              // changes no selection.
              const vb::Integer index = vb::CInt(f.text(1)->Text());
              files(f)->setSelected(index, vb::CBool(f.choiceBox()->Text()));
            }},
           topIndexRow("5", 100, [](LessonFrame& f) { files(f)->setNormal(true); }),
       }},
  };
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  // slotCount fits the two longest categories written out above, the first and the run-time one,
  // with 15 rows each.
  const FrameGeometry g{.titleLeft = 210,
                        .propertyFrameLeft = 190,
                        .propertyFrameHeight = 280,
                        .slotCount = 15,
                        .maxButton = false};

  LessonContent content;
  content.controlName = QStringLiteral("FileListBox");
  content.categories = categories();
  // The same home place as in the Move of parkDemos; the two have to agree.
  content.demo = {Demo, 380, 200, 250, 150};
  content.demoTagFlag = QStringLiteral("1");
  content.demoToolTip = Demo.name();
  content.companionLine = QStringLiteral("   - 「FileListBoxMarovin」「FileListBoxQuelbrin」");
  captionCategoriesOnRebuild(content);
  // Takes out every occurrence of this step and leaves the other load steps in their order.
  content.loadSteps.removeAll(LoadStep::ClickFirstSlot);
  content.explanation = explanationsFrom(QStringLiteral(":/filelistbox/explanations.txt"));
  content.makeState = [] { return std::make_unique<Controls>(); };
  content.createDemos = [](LessonFrame& f) {
    auto* demo = f.create(Demo);
    // Both filters go off before the folder is set, so the first reading of the folder already
    // follows them.
    demo->setNormal(false);
    demo->setArchive(false);
    vb::guard([&] { demo->setPath(QStringLiteral("C:\\\\")); }); // drive C: may be unusable
    // The number is the list's MultiSelect. It is given at creation because the property is
    // read-only at run time, which is why the row needs three lists.
    f.create(StandardSelectList, 1);
    f.create(ExtendedSelectList, 2);
    auto* path = f.create(PathBox, true, 1);
    path->Move(380, ParkTop, 250, 35);
    f.create(DriveList);
    f.create(FolderList);
  };
  // The park puts File10 home with its four attribute filters off, and parks its companions.
  content.parkDemos = [](LessonFrame& f) {
    // Moves the Top only, so Text9 keeps its folder and the lists keep their contents.
    for (vb::Control* parked : controls(f).parked) parked->setTop(ParkTop);
    vb::FileListBox* demo = files(f);
    // ReadOnly is not reset here, unlike these four, so this hook leaves a choice made in its row
    // standing.
    demo->setArchive(false);
    demo->setHidden(false);
    demo->setNormal(false);
    demo->setSystem(false);
    // Has to come before the Move, whose coordinates count from the container.
    demo->setContainer(&f.form());
    demo->Move(380, 200, 250, 150);
  };
  // Takes the demo back onto the window and wipes the drawings; filters and position are the
  // park's work.
  content.resetDemo = [](LessonFrame& f) {
    f.demo()->setContainer(&f.form());
    f.form().Cls();
  };
  return std::make_unique<LessonFrame>(g, std::move(content));
}

} // namespace filelistbox
