/*
 * Assembles the CommandButton lesson: six categories of property rows, two buttons made alike, and
 * the hooks that create, start and reset them, all handed to a LessonFrame as one LessonContent.
 * Many rows are just a name and a kind; the others bring lambdas or come from the shared row
 * builders. Counters is the state the lambdas share, holding the click counts and pointers to both
 * buttons. A click on the demo raises the counts first and then the DemoClick event, so the chosen
 * row's handler sees a count that includes that click.
 */
#include "lessons/commandbutton/commandbutton.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/combobox.h"
#include "platform/commandbutton.h"
#include "platform/control.h"
#include "platform/convert.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/form.h"
#include "platform/graphicalstyle.h"
#include "platform/optionbutton.h"
#include "platform/textbox.h"
#include <map>

namespace commandbutton {

using namespace lesson;
using namespace lesson::rows;
using vb::String;

namespace {

// One id serves for creating the button, finding it again, and naming it in places and in
// alsoWrite, so the name is written once.
constexpr ControlId<vb::CommandButton> Demo{"Command10"};
constexpr ControlId<vb::CommandButton> Second{"Command20"};

// The Integers of the window that the demo's Click counts with, and the two buttons.
struct Counters : LessonState {
  // Both counts go up on every demo click, whichever row is chosen; the set-up of the Cancel or
  // Default row puts its own count back to zero.
  vb::Integer cancelCount = 0;
  vb::Integer defaultCount = 0;
  // Plain pointers that own nothing. They are null until bind has run, so counters(f).demo and
  // second may not be used before that.
  vb::CommandButton* demo = nullptr;
  vb::CommandButton* second = nullptr;
  void bind(const LessonFrame& f) override {
    demo = f.need(Demo);
    second = f.need(Second);
  }
};

// The type asked for here must be the one makeState creates.
Counters& counters(LessonFrame& f) { return f.state<Counters>(); }
// Gives the demo as a CommandButton, for Cancel, Default, Value and Caption; f.demo() serves where
// any control will do.
vb::CommandButton* demoButton(LessonFrame& f) { return counters(f).demo; }

// The two help numbers are written out here and not taken from helpNumberRow, so they lack its
// emptyWritesNothing.
Category other() {
  return {QStringLiteral("その他"),
          {
              {.name = QStringLiteral("HelpContextID"), .kind = ValueKind::Long},
              indexRow(),
              mouseIconRow(),
              {.name = QStringLiteral("MousePointer"), .kind = ValueKind::List, .list = &MousePointerList()},
              tagRow(),
              toolTipRow(),
              {.name = QStringLiteral("WhatsThisHelpID"), .kind = ValueKind::Long},
              nameRow(),
          }};
}

Category font() {
  // Here Text1 is at 50 and the key at 100, the reverse of the shared fontCategory, and the places
  // belong to the category. The key leaves the colour out because a Visual Basic CommandButton has
  // no ForeColor.
  return {QStringLiteral("フォント"),
          {{.name = QStringLiteral("Font"), .key = Key::Font, .keyAction = fontKeyAction(false)}},
          {.places = {at(Box::Entry1, 50), fontKey(100)},
           .extra = [](LessonFrame& f) { f.text(1)->setText(f.demo()->FontName()); }}};
}

Category position() {
  return {QStringLiteral("位置"),
          {
              {.name = QStringLiteral("Height"), .kind = ValueKind::Single},
              {.name = QStringLiteral("Left"), .kind = ValueKind::Single},
              {.name = QStringLiteral("Top"), .kind = ValueKind::Single},
              {.name = QStringLiteral("Width"), .kind = ValueKind::Single},
          },
          {.places = {at(Box::Entry1, 50)}}};
}

// DragIcon, parking the boxes and keys that another row may have left out.
PropertyRow dragIcon() {
  PropertyRow row = dragIconRow();
  row.places << parked(Box::Entry1) << parked(Box::Choice) << parked(Key::Font) << parked(Key::Colour) << parked(Key::Parent);
  return row;
}

// The category's own places suit the True/False rows: Text1 parked and the choice box at 50. Rows
// that differ say so themselves; TabIndex, for one, parks the choice box and brings Text1 to 50.
Category behaviour() {
  return {QStringLiteral("動作"),
          {
              {.name = QStringLiteral("Cancel"), .kind = ValueKind::Boolean,
               .places = {at(Box::Entry1, 100), at(Box::Entry2, 150)},
               .setup = [](LessonFrame& f) {
                 // The click handler answers only when Text1 holds something, so the box starts
                 // empty and waits for typing.
                 f.text(1)->setText({});
                 counters(f).cancelCount = 0;
               },
               .on = {{RowEvent::DemoClick,
                       [](LessonFrame& f) {
                         // Esc clicks a button whose Cancel is True, so the typed text is cleared
                         // as if withdrawn. Clicks with an empty box show nothing but still count:
                         // two such clicks, then some text and a third click, give N=3.
                         if (demoButton(f)->Cancel() && !f.text(1)->Text().isEmpty()) {
                           f.text(1)->setText({});
                           f.text(2)->setText(QStringLiteral("入力データをCancelしました。 N=") +
                                              vb::CStr(counters(f).cancelCount));
                         }
                       }}}},
              {.name = QStringLiteral("CausesValidation"), .kind = ValueKind::Boolean, .places = {at(Box::Entry1, 100)}},
              {.name = QStringLiteral("Default"), .kind = ValueKind::Boolean, .places = {at(Box::Entry1, 100)},
               .setup = [](LessonFrame& f) { counters(f).defaultCount = 0; },
               .on = {{RowEvent::DemoClick,
                       [](LessonFrame& f) {
                         // The handler looks at the property, not at what caused the click. Clicks
                         // made while Default is False count too, so two of those and one after
                         // setting it to True show M=3.
                         if (demoButton(f)->Default())
                           f.text(1)->setText(QStringLiteral("Enterキーにより選択されます。 M=") +
                                              vb::CStr(counters(f).defaultCount));
                       }}}},
              dragIcon(),
              {.name = QStringLiteral("DragMode"), .kind = ValueKind::List, .list = &ManualAutomaticList()},
              {.name = QStringLiteral("Enabled"), .kind = ValueKind::Boolean, .places = {at(Second, 300)},
               .alsoWrite = {Second}},
              {.name = QStringLiteral("OLEDropMode"), .kind = ValueKind::List, .list = &NoneManualList()},
              {.name = QStringLiteral("RightToLeft"), .kind = ValueKind::Boolean,
               .apply = [](LessonFrame&) { vb::MsgBox(rightToLeftText(), vb::vbInformation); }},
              {.name = QStringLiteral("TabIndex"), .kind = ValueKind::Integer, .places = {parked(Box::Choice), at(Box::Entry1, 50)}},
              {.name = QStringLiteral("TabStop"), .kind = ValueKind::Boolean},
              {.name = QStringLiteral("Visible"), .kind = ValueKind::Boolean},
          },
          {.places = {parked(Box::Entry1), at(Box::Choice, 50)}, .list = &TrueFalseList()}};
}

// MaskColor has its number box at 100 and choice box at 150, the other way round from BackColor.
// Rows that name Second change both buttons together.
Category display() {
  return {QStringLiteral("表示"),
          {
              appearanceRow(),
              colourRow("BackColor", 150, 100, Second),
              {.name = QStringLiteral("Caption"), .kind = ValueKind::Text, .places = {parked(Box::Choice), at(Box::Entry1, 50)}},
              pictureRow("DisabledPicture", &vb::GraphicalStyle::setDisabledPicture, Second,
                         [](LessonFrame& f) {
                           // Visual Basic draws DisabledPicture only on a disabled button, so both
                           // are disabled as soon as the row is chosen.
                           f.demo()->setEnabled(false);
                           counters(f).second->setEnabled(false);
                         }),
              pictureRow("DownPicture", &vb::GraphicalStyle::setDownPicture, Second),
              colourRow("MaskColor", 100, 150, Second),
              pictureRow("Picture", &vb::GraphicalStyle::setPicture, Second),
              {.name = QStringLiteral("Style"), .kind = ValueKind::List,
               .places = {at(Box::Entry1, 120), at(Box::Entry2, 270), at(Demo, 150), at(Second, 300)},
               .list = &StandardGraphicalList(),
               .readOnly = true,
               .setup = [](LessonFrame& f) {
                 // Style cannot be set at run time, so the row just displays it. Text1 at 120 and
                 // Text2 at 270 each stand 30 above a button, the demo at 150 and Command20 at
                 // 300.
                 f.text(1)->setText(QStringLiteral("0-標準"));
                 f.text(2)->setText(QStringLiteral("1-グラフィック"));
               }},
              {.name = QStringLiteral("UseMaskColor"), .kind = ValueKind::Boolean, .alsoWrite = {Second}},
          },
          {.places = {parked(Box::Entry1), at(Box::Choice, 50)}, .list = &TrueFalseList()}};
}

// Set and the Parent key differ in what they say of a visible demo and share the sentence for a
// hidden one. The caller builds whenVisible in either case.
String visibility(LessonFrame& f, const String& whenVisible) {
  return f.demo()->Visible() ? whenVisible : QStringLiteral("Command10 はVisibleではありません。");
}

Category runTime() {
  return {QStringLiteral("実行時"),
          {
              containerRow(),
              {.name = QStringLiteral("FontBold"), .kind = ValueKind::Boolean},
              {.name = QStringLiteral("FontItalic"), .kind = ValueKind::Boolean},
              fontNameRow(),
              {.name = QStringLiteral("FontSize"), .kind = ValueKind::Single},
              {.name = QStringLiteral("FontStrikethru"), .kind = ValueKind::Boolean},
              {.name = QStringLiteral("FontUnderline"), .kind = ValueKind::Boolean},
              hWndRow(),
              {.name = QStringLiteral("Parent"), .places = {parentKey()},
               .apply = [](LessonFrame& f) {
                 // Cls leaves the print position at the window's top-left.
                 printOnDemoParent(f, 20, visibility(f, QStringLiteral("Command10 はVisibleです。")));
               },
               .key = Key::Parent,
               .keyAction = [](LessonFrame& f) {
                 // Small print at (400, 150), which is the demo's starting Left and 50 above its
                 // starting Top of 200.
                 printOnDemoParent(f, 7,
                                   visibility(f, QStringLiteral("Command10のCaptionの内容は ") +
                                                     demoButton(f)->Caption() + QStringLiteral(" です。")),
                                   QPointF(400, 150));
               }},
              {.name = QStringLiteral("Value"), .kind = ValueKind::Boolean, .places = {at(Box::Entry1, 100)},
               .setup = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(demoButton(f)->Value())); },
               .on = {{RowEvent::DemoClick,
                       [](LessonFrame& f) {
                         // Setting Value to True raises Click in Visual Basic, so this handler
                         // answers Set as well as the mouse. The box takes the Value the button
                         // has during the click.
                         f.choiceBox()->setText(vb::CStr(demoButton(f)->Value()));
                         f.text(1)->setText(QStringLiteral("Click イベントが発生しました。"));
                       }}}},
          }};
}

vb::CommandButton* makeDemoButton(LessonFrame& f, ControlId<vb::CommandButton> id) {
  auto* b = f.create(id);
  b->setCaption(id.name());
  // Style 1 is graphical. Visual Basic shows BackColor and the pictures on graphical buttons only,
  // so the display rows depend on this, and it has to be set at creation.
  b->setStyle(1);
  b->setBackColor(0x0000FF00);
  // Colours are laid out as blue, green, red from the high byte down, so 0xFF is red and the
  // 0xFF00 above is green. Red parts of the pictures show as transparent while UseMaskColor is
  // True.
  b->setMaskColor(0x000000FF);
  b->setUseMaskColor(true);
  return b;
}

// The demo's Click: counts, and the chosen property answers (Cancel, Default, Value).
void demoClick(LessonFrame& f) {
  // The counts must rise before the event: raised the other way round, the first click after a
  // row's set-up would report 0 instead of 1.
  vb::countUp(counters(f).cancelCount);
  vb::countUp(counters(f).defaultCount);
  f.raise(RowEvent::DemoClick);
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  LessonContent content;
  content.controlName = QStringLiteral("CommandButton");
  content.categories = {other(), font(), position(), behaviour(), display(), runTime()};
  content.demo = {Demo, 400, 200, 200, 60};
  content.secondDemos = {{Second, 400, 300, 200, 60}};
  content.demoTagFlag = QStringLiteral("1");
  content.demoToolTip = Demo.name();
  // Ends in a backslash so that the file names can be appended directly. All three start pictures
  // go to Command20; the demo gets none from this list.
  const String folder = QStringLiteral("C:\\Quibbet_file12\\");
  content.startPictures = {{Second, StartPicture::Picture, folder + QStringLiteral("OLEFL10.bmp")},
                           {Second, StartPicture::DownPicture, folder + QStringLiteral("OLEFL20.bmp")},
                           {Second, StartPicture::DisabledPicture, folder + QStringLiteral("OLEFL30.bmp")}};
  content.explanation = explanationsFrom(QStringLiteral(":/commandbutton/explanations.txt"));
  content.companionLine = QStringLiteral("   - 「CommandButtonMarovin」「CommandButtonQuelbrin」");
  content.makeState = [] { return std::make_unique<Counters>(); };
  content.createDemos = [](LessonFrame& f) {
    // Both buttons have to be created in this hook, because Counters::bind looks up the two of
    // them.
    auto* demo = makeDemoButton(f, Demo);
    demo->setMouseIcon(vb::designPicture(QStringLiteral("Command10.cur")));
    makeDemoButton(f, Second);
    // The closure holds a reference to the frame, so the frame must live as long as the button can
    // be clicked.
    demo->onClick = [&f] { demoClick(f); };
  };
  content.startDemos = [](LessonFrame& f) {
    demoButton(f)->setUseMaskColor(true);
    counters(f).second->setUseMaskColor(true);
  };
  content.resetDemo = [](LessonFrame& f) {
    // Undoes what rows may have left on the demo. The Container row can have put it into a frame,
    // so it goes back to the form first; Cls then erases what the Parent row printed.
    f.demo()->setContainer(&f.form());
    f.demo()->Parent()->Cls();
    f.demo()->setMousePointer(0);
    // LoadPicture without a name gives an empty picture, which removes any icon, the one set in
    // createDemos included.
    f.demo()->setMouseIcon(vb::LoadPicture());
  };
  return std::make_unique<LessonFrame>(FrameGeometry{}, std::move(content));
}

} // namespace commandbutton
