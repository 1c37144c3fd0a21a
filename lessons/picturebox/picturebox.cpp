/*
 * Builds the PictureBox lesson window from tables of property rows, one table for each category,
 * whose small lambdas show, set and demonstrate a property on live pictures. makeLesson gives the
 * frame these tables together with the hooks that create, start and park the controls. createDemos
 * makes the controls, State::bind looks them up, and from then on the row lambdas reach them
 * through state(f). Within a row, setup prepares the boxes and pictures, apply takes over what was
 * typed or chosen, and example draws. Rows leave moved and recoloured controls behind; parkDemos
 * puts them back.
 */
#include "lessons/picturebox/picturebox.h"
#include "frame/dde.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/combobox.h"
#include "platform/commandbutton.h"
#include "platform/commondialog.h"
#include "platform/convert.h"
#include "platform/datacontrol.h"
#include "platform/dde/conversation.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/frame.h"
#include "platform/optionbutton.h"
#include "platform/picturebox.h"
#include "platform/random.h"
#include "platform/report.h"
#include "platform/shell.h"
#include "platform/textbox.h"
#include "platform/timer.h"

namespace picturebox {

using namespace lesson;
using namespace lesson::rows;
using vb::Single;
using vb::String;

namespace {

const String CR = QStringLiteral("\r");
// The type in a ControlId is the type that need and create give back, so f.need(Demo) is already a
// vb::PictureBox pointer and no cast is needed.
constexpr ControlId<vb::PictureBox> Demo{"Picture10"};
constexpr ControlId<vb::PictureBox> Shown{"Picture20"}; // the picture the drawing examples show on
// The drawing-mode pair: the upper draws plainly, the lower in the chosen mode, which Note describes.
constexpr ControlId<vb::PictureBox> UpperPicture{"Picture30"};
constexpr ControlId<vb::PictureBox> LowerPicture{"Picture40"};
constexpr ControlId<vb::TextBox> Note{"Text60"};
// A picture inside another, shown by no property.
constexpr ControlId<vb::PictureBox> Holder{"Picture50"};
// Lies inside Holder with its place counted from Holder's corner, so parkDemos moves only the
// holder and this one goes along.
constexpr ControlId<vb::PictureBox> Held{"Picture1"};
constexpr ControlId<vb::Data> Records{"Data1"};
constexpr ControlId<vb::PictureBox> Bound{"Picture60"}; // bound to Records
constexpr ControlId<vb::CommandButton> Command105{"Command105"};
constexpr ControlId<vb::Timer> Timer10{"Timer10"};

// The lesson's form-level Integers and the controls its code uses (the Validate count is the frame's).
struct State : LessonState {
  // One counter for the Example key's lines and the ClipControls Paint steps: every line lies lower
  // than the one drawn before it, whichever advanced it. It stops at the Integer's maximum, where
  // the lines are long out of sight, so a repaint never ends in an overflow box.
  vb::Integer sharedM = 0;
  // Borrowed pointers: createDemos makes the controls, and State neither creates nor deletes them.
  // They are null until bind has run, so no handler may use them earlier.
  vb::PictureBox *demo = nullptr, *shown = nullptr, *upper = nullptr, *lower = nullptr;
  vb::TextBox* note = nullptr;
  vb::Data* records = nullptr;
  vb::Control *holder = nullptr, *bound = nullptr, *command105 = nullptr; // shown by no property

  // Looks the controls up once, so that handlers need not search on each event. They must exist by
  // now: a new control needs an id, a create call in createDemos and, if handlers use it, a line
  // here.
  void bind(const LessonFrame& f) override {
    demo = f.need(Demo);
    shown = f.need(Shown);
    upper = f.need(UpperPicture);
    lower = f.need(LowerPicture);
    note = f.need(Note);
    records = f.need(Records);
    holder = f.need(Holder);
    bound = f.need(Bound);
    command105 = f.need(Command105);
  }
};

// Gives the frame's stored state back as this lesson's own type. It relies on makeState in
// makeLesson having built a State.
State& state(LessonFrame& f) { return f.state<State>(); }
vb::PictureBox* picture(LessonFrame& f) { return state(f).demo; }
vb::PictureBox* shown(LessonFrame& f) { return state(f).shown; }

// 16777215 is 0xFFFFFF, so the result runs from black to white over all three colour bytes. Rnd
// 0.25 gives 4194303.75, which CLng rounds to 4194304.
vb::Colour randomColour() { return vb::Colour(vb::CLng(double(vb::Rnd()) * 16777215)); }
// The cast cuts the fraction off, so the numbers run from 0 to 14: Rnd 0.5 gives 7.5 and then 7,
// Rnd 0.99 gives 14.85 and then 14.
vb::Colour randomQBColour() { return vb::QBColor(int(vb::Rnd() * 15)); }

// ---- DDE --------------------------------------------------------------------------------------

Category ddeCategoryRows() {
  // The item and topic rows read entry box 1 and the mode row reads the choice box; LinkTimeout
  // names only its kind and has no apply of its own.
  return lesson::dde::category(
      {
          {.name = QStringLiteral("LinkItem"), .kind = ValueKind::Text,
           .apply = [](LessonFrame& f) { lesson::dde::setItemAndSelect(*picture(f), f.text(1)->Text()); }},
          {.name = QStringLiteral("LinkMode"), .kind = ValueKind::List, .list = &lesson::dde::linkModeList(),
           .apply = [](LessonFrame& f) { lesson::dde::setModeFromChoice(*picture(f), f.choiceBox()->Text()); }},
          {.name = QStringLiteral("LinkTimeout"), .kind = ValueKind::Integer},
          {.name = QStringLiteral("LinkTopic"), .kind = ValueKind::Text,
           .apply = [](LessonFrame& f) { lesson::dde::setTopicAndSelect(*picture(f), f.text(1)->Text()); }},
      },
      {.opened = [](LessonFrame& f) {
         // The DDE key waits at ParkTop like the other hidden controls. Opening this category
         // brings it into view, and parkDemos sends it away again.
         vb::CommandButton* dde = f.key(Key::Dde);
         dde->Move(455, 380, 80, 30);
         dde->setCaption(QStringLiteral("DDE"));
       },
       .rebuildOnEntry = true,
       .gatesSet = true});
}

// The Excel key's links: Picture10 manual, Picture20 notify; then the DDE category opens.
void linkPictures(LessonFrame& f, CategoryId dde) {
  // Both links are made before the category opens. Modes 2 and 3 are the two the DDE key answers,
  // but that key asks only Picture10 for data, so Picture20 depends on its notify link alone.
  lesson::dde::linkToSheet(*picture(f), 2);
  lesson::dde::linkToSheet(*shown(f), 3);
  f.chooseCategory(dde);
  f.chooseSlot(FirstSlot);
}

// ---- スケール, その他, データ, 位置 ---------------------------------------------------------------

Category scaleCategory() {
  Category c{QStringLiteral("スケール"),
             {{.name = QStringLiteral("ScaleHeight"), .kind = ValueKind::Single},
              {.name = QStringLiteral("ScaleLeft"), .kind = ValueKind::Single},
              list("ScaleMode", ScaleModeList()),
              {.name = QStringLiteral("ScaleTop"), .kind = ValueKind::Single},
              {.name = QStringLiteral("ScaleWidth"), .kind = ValueKind::Single}}};
  // A click on the picture marks its point (1, 1) of the scale being taught.
  c.on[RowEvent::DemoClick] = [](LessonFrame& f) { picture(f)->PSet(1, 1); };
  // c is filled in two steps because the click handler is set through the on table after the rows
  // are in place. The handler belongs to the category, so it holds for whichever scale row is
  // chosen.
  return c;
}

Category miscCategory() {
  return {QStringLiteral("その他"),
          {helpNumberRow("HelpContextID"), indexRow(), mouseIconRow(), list("MousePointer", MousePointerList()),
           tagRow(), toolTipRow(), helpNumberRow("WhatsThisHelpID"), nameRow()}};
}

Category dataCategory() {
  return {QStringLiteral("データ"),
          {{.name = QStringLiteral("DataField"), .kind = ValueKind::Text},
           {.name = QStringLiteral("DataFormat")},
           {.name = QStringLiteral("DataMember"), .kind = ValueKind::Text},
           {.name = QStringLiteral("DataSource"), .places = {at(Box::Entry1, 50)},
            .apply = notAtRunTime("DataSource")}}};
}

Category positionRows() {
  // Static because the row keeps only a pointer to the list. A plain local would be gone when this
  // function returns, long before the row is shown.
  static const ChoiceList aligns = numberedList({"0-なし", "1-上揃え", "2-下揃え", "3-左揃え", "4-右揃え"});
  Category c = positionCategory();
  // Prepended, so Align stands ahead of the rows that positionCategory supplies.
  c.rows.prepend({.name = QStringLiteral("Align"), .kind = ValueKind::List, .list = &aligns,
                  .beforeSetup = [](LessonFrame& f) {
                    vb::PictureBox* p = picture(f);
                    // The alignment must go off before the Move: an aligned picture takes its
                    // place and size from the form's edge, so a Move made first would not hold.
                    p->setAlign(0);
                    p->Move(400, 200, 220, 150);
                  }});
  return c;
}

// ---- 動作 ---------------------------------------------------------------------------------------

const Place Parked10 = parked(Demo);
// Used together with Parked10: the demo goes out of sight and Picture20 appears at top 200, the
// height at which the demo normally stands.
const Place Shown20 = at(Shown, 200);

void autoRedrawCircle(LessonFrame& f) {
  vb::PictureBox* p = shown(f);
  p->setForeColor(vb::vbBlack);
  // The fill colour shows only because style 0, solid, is set as well. With AutoRedraw on, the
  // circle is kept and survives being covered; with it off, a repaint loses it, which is the
  // difference this row teaches.
  p->setFillColor(vb::QBColor(9));
  p->setFillStyle(0);
  p->Circle(1500, 1100, 1000);
}

// The ClipControls click step: the picture grows down and narrows, the Set key creeps up; both
// stop at a least width and the key at the top edge.
void clipControlsClick(LessonFrame& f) {
  // Without the floor, repeated clicks would push the widths below zero. A picture 230 wide loses
  // 5 a click and reaches 10 after 44 clicks, then stays there while its height goes on growing.
  constexpr Single least = 10;
  vb::PictureBox* p = picture(f);
  p->Move(p->Left(), p->Top(), std::max(least, p->Width() - 5), p->Height() + 5);
  vb::Control* set = f.setKey();
  // Each click takes the key from top 430 to 425, width 60 to 58 and height 30 to 32. The top
  // stops at 0, the width at 10 and the height at 100. parkDemos does not undo this, so the key
  // keeps its new place in later rows.
  set->Move(set->Left(), std::max<Single>(0, set->Top() - 5), std::max(least, set->Width() - 2),
            std::min<Single>(100, set->Height() + 2));
}

void clipControlsPaint(LessonFrame& f) {
  State& s = state(f);
  // Paint steps move the same counter as the Example key. After one Paint from zero it stands at
  // 255, and the next DrawStyle line, 50 further on, is drawn at 305 + 10 = 315.
  vb::countUp(s.sharedM, 255);
  vb::PictureBox* p = picture(f);
  p->setBackColor(0xFFFFFF - s.sharedM);
  p->setBackColor(randomColour());
}

void applyDrawMode(LessonFrame& f) {
  State& s = state(f);
  // Everything is read and checked before the pictures change.
  const vb::Integer number = vb::CInt(f.text(1)->Text());
  // Colour numbers above 15 are outside QBColor's range, so the method leaves quietly here, with
  // both pictures still showing the last valid choice.
  if (number > 15) return;
  const vb::Colour colour = vb::QBColor(number);
  // Empty when the text is not an entry of the list. The lower picture then keeps its earlier mode
  // and the note its earlier text, but both dots are still drawn.
  const auto mode = DrawModeList().valueFor(f.choiceBox()->Text());
  vb::PictureBox *upper = s.upper, *lower = s.lower;
  // Cleared first because a drawing mode combines the pen with what is already there. On top of an
  // old dot, the new one would show the mix with that dot and not with the background.
  upper->Cls();
  lower->Cls();
  upper->setDrawWidth(30);
  // Mode 13 is the plain copy pen, so the upper dot shows the colour as it is and serves as the
  // yardstick for the lower one.
  upper->setDrawMode(13);
  upper->PSet(500, 250, colour);
  if (mode) {
    lower->setDrawMode(int(*mode));
    s.note->setText(drawModeNote(int(*mode)));
  }
  // Mode and width must be set before the PSet, since they act only on what is drawn afterwards.
  lower->setDrawWidth(30);
  lower->PSet(500, 250, colour);
}

void setUpDrawMode(LessonFrame& f) {
  State& s = state(f);
  // Tops 100 and 330 put the two pictures one above the other, in the room left by the parked
  // demo.
  s.upper->setTop(100);
  s.lower->setTop(330);
  // Fills the inputs from the lower picture's present mode. It has to come before applyDrawMode,
  // which reads its number and mode back from those same boxes.
  showDrawModeInputs(f, DrawModeList(), s.lower->DrawMode(), s.note);
  applyDrawMode(f);
}

// The DrawMode example: concentric circles in random colours on the lower picture, in pixels
// counted on its own scale.
void drawModeExample(LessonFrame& f) {
  vb::PictureBox* p = state(f).lower;
  const int mode = p->ScaleMode();
  // ScaleX and ScaleY convert from scale 3, pixels, to the picture's own scale. In twips at 15 to
  // the pixel, x(100) is 1500; if the scale is pixels already, it stays 100.
  auto x = [&](Single px) { return p->ScaleX(px, 3, mode); };
  auto y = [&](Single px) { return p->ScaleY(px, 3, mode); };
  // Draws 101 circles around pixel (100, 100), with radii from 0 to 100 in steps of one. Draw
  // width and mode are those applyDrawMode left, so with a mode other than 13 the overlapping
  // rings mix their colours.
  for (int r = 0; r <= 100; ++r) {
    const int red = vb::CInt(double(vb::Rnd()) * 255), green = vb::CInt(double(vb::Rnd()) * 255),
              blue = vb::CInt(double(vb::Rnd()) * 255);
    p->Circle(x(100), y(100), x(Single(r)), vb::RGB(red, green, blue));
  }
}

// The line step of the Example key: each line lower than the one before.
Action exampleLine(int step) {
  // The step is captured by value because the action is kept in the row and runs long after this
  // function has returned.
  return [step](LessonFrame& f) {
    State& s = state(f);
    // The counter moves before the line is drawn. With step 50 from zero, the first line lies at
    // 60 and the second at 110; with step 100 they lie at 110 and 210.
    vb::countUp(s.sharedM, step);
    s.shown->Line(500, s.sharedM + 10, 3000, s.sharedM + 10);
  };
}

void imeModePrint(LessonFrame& f) {
  vb::PictureBox* p = picture(f);
  // An entry not in the list gives no mode; the text is then printed under the mode already set.
  const auto mode = imeModeList().valueFor(f.choiceBox()->Text());
  const String text = f.text(1)->Text();
  // The centring is measured at size 5 before anything is written.
  const Single size = p->FontSize();
  vb::Integer halfHeight = 0, halfWidth = 0;
  p->setFontSize(5);
  try {
    halfHeight = vb::CInt(double(p->TextHeight(text)) / 2);
    halfWidth = vb::CInt(double(p->TextWidth(text)) / 2);
  } catch (const vb::RuntimeError&) {
    p->setFontSize(size);
    throw;
  }
  if (mode) p->setIMEMode(int(*mode));
  p->Cls();
  // Must follow Cls, which sends the current position back to the origin. Middle less half the
  // text centres it: on a width of 200, a text 60 wide starts at 100 - 30 = 70.
  p->setCurrentY(p->ScaleHeight() / 2 - halfHeight);
  p->setCurrentX(p->ScaleWidth() / 2 - halfWidth);
  p->Print(text);
}

Category behaviourCategory() {
  return {
      QStringLiteral("動作"),
      {
          {.name = QStringLiteral("AutoRedraw"), .places = {at(Box::Choice, 50), Shown20, Parked10},
           .setup = [](LessonFrame& f) {
             f.fillChoiceBox(TrueFalseList());
             // The box starts from the picture's present value, so pressing Set without a change
             // alters nothing.
             f.choiceBox()->setText(vb::CStr(shown(f)->AutoRedraw()));
             // For this row the Example key clears the picture, so it is labelled that way;
             // parkDemos gives it its usual caption back.
             f.exampleKey()->setCaption(QStringLiteral("Cls"));
           },
           .apply = [](LessonFrame& f) { shown(f)->setAutoRedraw(vb::CBool(f.choiceBox()->Text())); },
           .example = [](LessonFrame& f) { shown(f)->Cls(); },
           .on = {{RowEvent::WindowClick, autoRedrawCircle}, {RowEvent::SecondClick, autoRedrawCircle}}},
          causesValidationRow(),
          {.name = QStringLiteral("ClipControls"), .kind = ValueKind::Boolean,
           .setup = [](LessonFrame& f) { picture(f)->setBackColor(randomColour()); },
           .afterApply = [](LessonFrame& f) {
             vb::Form& w = f.form();
             // The window grows as far as the screen.
             w.setHeight(std::min(vb::Screen::Height(), w.Height() + 10));
             // Width and height are capped separately, so one can stop at the screen's edge while
             // the other still grows. The picture below has no such cap and gains 10 each time.
             w.setWidth(std::min(vb::Screen::Width(), w.Width() + 10));
             vb::PictureBox* p = picture(f);
             p->Move(p->Left(), p->Top(), p->Width() + 10, p->Height() + 10);
           },
           .on = {{RowEvent::WindowClick, clipControlsClick},
                  {RowEvent::DemoClick, clipControlsClick},
                  {RowEvent::Paint, clipControlsPaint}}},
          dragIconRow(),
          list("DragMode", ManualAutomaticList()),
          {.name = QStringLiteral("DrawMode"), .places = {Parked10}, .setup = setUpDrawMode, .apply = applyDrawMode,
           .example = drawModeExample},
          {.name = QStringLiteral("DrawStyle"), .places = {Parked10, Shown20, at(Box::Choice, 50)},
           .setup = [](LessonFrame& f) {
             // The style set here and the entry shown below must be the same number. The entry is
             // dereferenced unchecked, so LineStyleList has to contain a value 1.
             shown(f)->setDrawStyle(1);
             f.fillChoiceBox(LineStyleList());
             f.choiceBox()->setText(*LineStyleList().entryFor(1));
           },
           .apply = [](LessonFrame& f) {
             // Text that matches no entry leaves the style as it was.
             if (auto style = LineStyleList().valueFor(f.choiceBox()->Text())) shown(f)->setDrawStyle(int(*style));
           },
           .example = exampleLine(50)},
          {.name = QStringLiteral("DrawWidth"), .places = {Parked10, Shown20, at(Box::Entry1, 50)},
           .setup = [](LessonFrame& f) {
             // A dashed style shows as dashes only at draw width 1; wider lines come out solid.
             // Starting from style 1 makes that visible as soon as the width is raised.
             shown(f)->setDrawStyle(1);
             f.text(1)->setText(vb::CStr(shown(f)->DrawWidth()));
           },
           .apply = [](LessonFrame& f) { shown(f)->setDrawWidth(vb::CInt(f.text(1)->Text())); },
           .example = exampleLine(100)},
          boolean("Enabled"),
          {.name = QStringLiteral("HasDC"), .places = {Parked10, at(Box::Entry1, 50)},
           .apply = [](LessonFrame& f) { f.text(1)->setText(QStringLiteral("HasDC = ") + vb::CStr(picture(f)->HasDC())); }},
          {.name = QStringLiteral("IMEMode"), .kind = ValueKind::List, .places = {at(Box::Entry1, 150)},
           .list = &imeModeList(), .apply = imeModePrint},
          list("OLEDragMode", ManualAutomaticList()),
          list("OLEDropMode", OleDropModeList()),
          {.name = QStringLiteral("RightToLeft"), .kind = ValueKind::Boolean,
           .apply = [](LessonFrame& f) {
             vb::PictureBox* p = picture(f);
             p->setRightToLeft(vb::CBool(f.choiceBox()->Text()));
             // Read back from the picture, so the box shows the value the picture now reports and
             // not merely the one that was asked for.
             f.choiceBox()->setText(vb::CStr(p->RightToLeft()));
             vb::MsgBox(rightToLeftText(), vb::vbInformation);
           }},
          tabIndexRow(),
          boolean("TabStop"),
          boolean("Visible"),
      }};
}

// ---- 表示 ---------------------------------------------------------------------------------------

void drawFillCircle(LessonFrame& f) {
  vb::PictureBox* p = shown(f);
  // Fill settings touch only later drawing, so the old circle is wiped and a new one drawn each
  // time a colour or pattern changes.
  p->Cls();
  p->Circle(1500, 1100, 800);
}

void showFillColour(LessonFrame& f) {
  const vb::Colour c = shown(f)->FillColor();
  f.text(1)->setText(vb::CStr(int(c)));
  // A colour that is no system colour has no entry in the list, so the choice box goes empty while
  // entry box 1 still shows its number.
  f.choiceBox()->setText(SystemColorList().entryFor(c).value_or(String()));
}

// The fill example on the shown picture: a random QBColor fill (and for FillColor a random
// pattern), one circle in pixels counted on its scale.
void fillExample(LessonFrame& f, bool alsoStyle) {
  vb::PictureBox* p = shown(f);
  p->setFillColor(randomQBColour());
  // The cast gives 0 to 7, which covers the eight fill patterns: Rnd 0.4 gives 3.2 and then 3.
  if (alsoStyle) p->setFillStyle(int(vb::Rnd() * 8));
  const int mode = p->ScaleMode();
  // Centre and radius are converted from pixels to the picture's scale; at 15 twips to the pixel,
  // (50, 50) with radius 40 becomes (750, 750) with radius 600. There is no Cls, so the circle is
  // added to what is already drawn.
  p->Circle(p->ScaleX(50, 3, mode), p->ScaleY(50, 3, mode), p->ScaleX(40, 3, mode));
  if (alsoStyle) {
    showFillColour(f);
  } else {
    // Dereferenced unchecked, so FillStyleList needs an entry for each style the picture can hold.
    f.choiceBox()->setText(*FillStyleList().entryFor(p->FillStyle()));
  }
}

void loadPictureInto10(LessonFrame& f) {
  // The dialog must have been shown before its file name is read. The name stays in the dialog,
  // from where the Picture row copies it to the entry box afterwards.
  f.showPictureDialog();
  picture(f)->setPicture(vb::LoadPicture(f.commonDialog()->FileName()));
}

Category appearanceCategory() {
  return {
      QStringLiteral("表示"),
      {
          appearanceRow(),
          {.name = QStringLiteral("AutoSize"), .kind = ValueKind::Boolean,
           .apply = [](LessonFrame& f) {
             const bool on = vb::CBool(f.choiceBox()->Text()); // converted before anything changes
             vb::PictureBox* p = picture(f);
             // Starts from the fixed size 220 by 150, so an earlier fit to the picture does not
             // linger: switched on, the box fits itself to its picture; switched off, it keeps
             // this size.
             p->Move(400, p->Top(), 220, 150);
             p->setAutoSize(on);
           }},
          colourRow("BackColor", 150, 100),
          list("BorderStyle", NoneSolidList()),
          {.name = QStringLiteral("FillColor"),
           .places = {colourKey(), at(Box::Entry1, 100), at(Box::Choice, 150), Parked10, Shown20},
           .setup = [](LessonFrame& f) {
             f.fillChoiceBox(SystemColorList());
             // Both boxes are filled from the picture's present colour before the first circle is
             // drawn with it.
             showFillColour(f);
             drawFillCircle(f);
           },
           .apply = [](LessonFrame& f) {
             if (auto c = SystemColorList().valueFor(f.choiceBox()->Text())) shown(f)->setFillColor(vb::Colour(*c));
             f.text(1)->setText(vb::CStr(int(shown(f)->FillColor())));
             drawFillCircle(f);
           },
           .key = Key::Colour,
           .keyAction = [](LessonFrame& f) {
             // Leads to the same end as apply, but takes the colour from the dialog. The choice
             // box is not updated here; only the number in entry box 1 follows.
             f.showColourDialog();
             shown(f)->setFillColor(f.commonDialog()->Color());
             f.text(1)->setText(vb::CStr(int(shown(f)->FillColor())));
             drawFillCircle(f);
           },
           .example = [](LessonFrame& f) { fillExample(f, true); }},
          {.name = QStringLiteral("FillStyle"), .places = {Parked10, Shown20, at(Box::Choice, 50)},
           .setup = [](LessonFrame& f) {
             f.fillChoiceBox(FillStyleList());
             f.choiceBox()->setText(*FillStyleList().entryFor(shown(f)->FillStyle()));
             drawFillCircle(f);
           },
           .apply = [](LessonFrame& f) {
             if (auto style = FillStyleList().valueFor(f.choiceBox()->Text())) shown(f)->setFillStyle(int(*style));
             drawFillCircle(f);
           },
           .example = [](LessonFrame& f) { fillExample(f, false); }},
          [] {
            // A lambda called on the spot, because the row comes from a helper and still needs an
            // example added, which cannot be done inside the braced list.
            PropertyRow row = boolean("FontTransparent");
            row.example = [](LessonFrame& f) { picture(f)->Print(QStringLiteral("これは、FontTransparent プロパティのデモです。")); };
            return row;
          }(),
          colourRow("ForeColor", 150, 100),
          {.name = QStringLiteral("Picture"), .places = {pictureKey(), at(Box::Entry1, 170)}, .key = Key::Picture,
           .keyAction = [](LessonFrame& f) {
             loadPictureInto10(f);
             f.text(1)->setText(f.commonDialog()->FileName());
           }},
      }};
}

// ---- 実行時 -------------------------------------------------------------------------------------

// The example line of a property: Cls, the property's own step, then size 10 (unless the step set
// the size), the position and the line.
struct ExampleLine {
  // Holds only the pointer, so the name has to outlive the rows; the callers pass string literals.
  // It must also be Latin-1, since printExample converts it that way.
  const char* property;
  Single x, y;
  bool keepSize = false;
};

void printExample(LessonFrame& f, const ExampleLine& e, const std::function<void(vb::PictureBox*)>& step) {
  vb::PictureBox* p = picture(f);
  p->Cls();
  // The step runs before the size, position and text, since font settings act only on text printed
  // later. It is called at once and never stored, so callers may capture locals by reference.
  step(p);
  if (!e.keepSize) p->setFontSize(10);
  p->setCurrentX(e.x);
  p->setCurrentY(e.y);
  p->Print(QString::fromLatin1(e.property) + QStringLiteral(" プロパティの例です。"));
}

PropertyRow currentRow(const char* name, bool horizontal) {
  // The taught coordinate starts at 0 and the other has a fixed value: CurrentX prints at (0, 60),
  // CurrentY at (30, 0).
  const ExampleLine clicked{name, horizontal ? 0.f : 30.f, horizontal ? 60.f : 0.f};
  return {.name = QString::fromLatin1(name), .places = {at(Box::Entry1, 50)},
          .setup = [clicked](LessonFrame& f) {
            // The box shows the 0 the Click set, before the example line moved the position.
            printExample(f, clicked, [](vb::PictureBox*) {});
            f.text(1)->setText(vb::CStr(0.f));
          },
          .apply = [name, horizontal](LessonFrame& f) {
            // Converted before printExample clears the picture, so text that is no number leaves
            // the old example standing. Typing 80 in the CurrentX row prints at (80, 60), in the
            // CurrentY row at (30, 80).
            const Single v = vb::CSng(f.text(1)->Text());
            const ExampleLine set{name, horizontal ? v : 30.f, horizontal ? 60.f : v};
            printExample(f, set, [](vb::PictureBox*) {});
          },
          .example = [](LessonFrame& f) {
            vb::PictureBox* p = picture(f);
            // Starts from wherever the last drawing left the position, so the circle follows the
            // printed line and shows that Print moves CurrentX and CurrentY.
            p->Circle(p->CurrentX() + 50, p->CurrentY() + 50, 40);
          }};
}

PropertyRow fontFlagRow(const char* name, Single x, bool (vb::Control::*get)() const,
                        void (vb::Control::*set)(bool)) {
  // One row serves bold, italic, strikethrough and underline: the getter and setter come in as
  // member pointers of vb::Control and are called on the demo picture.
  const ExampleLine line{name, x, 60};
  return {.name = QString::fromLatin1(name), .places = {at(Box::Choice, 50)},
          .setup = [line, get](LessonFrame& f) {
            f.fillChoiceBox(TrueFalseList());
            f.choiceBox()->setText(vb::CStr((picture(f)->*get)()));
            printExample(f, line, [](vb::PictureBox*) {});
          },
          .apply = [line, set](LessonFrame& f) {
            // Converted first, so a text that is not a Boolean raises its error before the example
            // is cleared.
            const bool on = vb::CBool(f.choiceBox()->Text());
            printExample(f, line, [&](vb::PictureBox* p) { (p->*set)(on); });
          }};
}

PropertyRow fontNameRow() {
  const ExampleLine line{"FontName", 30, 60};
  return {.name = QStringLiteral("FontName"), .places = {at(Box::Entry1, 50), at(Box::Entry3, 170)},
          .setup = [line](LessonFrame& f) {
            // Screen font 13 when there is one; with fewer fonts the current one stays.
            constexpr int wanted = 13;
            // Fonts are counted from 0, so number 13 needs at least 14 of them. With fewer, entry
            // box 1 is left untouched.
            const bool exists = vb::Screen::FontCount() > wanted;
            printExample(f, line, [&](vb::PictureBox* p) {
              if (exists) p->setFontName(vb::Screen::Fonts(wanted));
            });
            if (exists) f.text(1)->setText(vb::CStr(wanted));
            f.text(3)->setText(picture(f)->FontName());
          },
          .apply = [line](LessonFrame& f) {
            const vb::Integer index = vb::CInt(f.text(1)->Text());
            // The name is fetched before anything is drawn, so an index that raises an error
            // leaves picture and font unchanged.
            const String name = vb::Screen::Fonts(index);
            printExample(f, line, [&](vb::PictureBox* p) { p->setFontName(name); });
            f.text(3)->setText(picture(f)->FontName());
          }};
}

PropertyRow fontSizeRow() {
  return {.name = QStringLiteral("FontSize"), .places = {at(Box::Entry1, 50)},
          .setup = [](LessonFrame& f) {
            // Read before the example line is printed, because printExample sets the size to 10
            // and would hide the size the picture had.
            f.text(1)->setText(vb::CStr(picture(f)->FontSize()));
            printExample(f, {"FontSize", 30, 60}, [](vb::PictureBox*) {});
          },
          .apply = [](LessonFrame& f) {
            const Single size = vb::CSng(f.text(1)->Text());
            // Refuses a bad size before Cls. keepSize below then stops printExample from replacing
            // the chosen size with 10.
            vb::Control::checkFontSize(size);
            printExample(f, {"FontSize", 30, 60, true}, [&](vb::PictureBox* p) { p->setFontSize(size); });
            f.text(1)->setText(vb::CStr(picture(f)->FontSize()));
          }};
}

void hDCExample(LessonFrame& f) {
  vb::PictureBox* p = picture(f);
  p->setScaleMode(3);
  p->setForeColor(0);
  p->Line(100, 50, 200, 50);
  // Each Line leaves the current position at its end, so the three calls join up into a triangle:
  // (100, 50) to (200, 50), on to (120, 120) and back to (100, 50).
  p->Line(p->CurrentX(), p->CurrentY(), 120, 120);
  p->Line(p->CurrentX(), p->CurrentY(), 100, 50);
  p->setFillStyle(0);
  p->setFillColor(vb::RGB(128, 128, 255));
}

void copyImage(LessonFrame& f) { shown(f)->setPicture(picture(f)->Image()); }

void showDataChanged(LessonFrame& f) {
  f.text(1)->setText(QStringLiteral("DataChanged = ") + vb::CStr(picture(f)->DataChanged()));
}

Category runTimeCategory() {
  return {
      QStringLiteral("実行時"),
      {
          containerRow(),
          currentRow("CurrentX", true),
          currentRow("CurrentY", false),
          fontFlagRow("FontBold", 30, &vb::Control::FontBold, &vb::Control::setFontBold),
          fontFlagRow("FontItalic", 30, &vb::Control::FontItalic, &vb::Control::setFontItalic),
          fontNameRow(),
          fontSizeRow(),
          fontFlagRow("FontStrikethru", 20, &vb::Control::FontStrikethru, &vb::Control::setFontStrikethru),
          fontFlagRow("FontUnderline", 20, &vb::Control::FontUnderline, &vb::Control::setFontUnderline),
          {.name = QStringLiteral("hDC"), .places = {at(Box::Entry1, 50)},
           .setup = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(picture(f)->hDC())); },
           .apply = [](LessonFrame& f) { f.readOnlyMessage(QStringLiteral("hDC")); },
           .example = hDCExample},
          hWndRow(250),
          {.name = QStringLiteral("Image"), .places = {at(Box::Entry1, 50), at(Demo, 100), at(Shown, 270)},
           .setup = [](LessonFrame& f) {
             vb::PictureBox* p = picture(f);
             f.text(1)->setText(vb::CStr(p->ImageHandle()));
             // Must be on before the circle is drawn: Image hands out the kept bitmap, and only
             // drawing done with AutoRedraw on goes into it for copyImage to pick up.
             p->setAutoRedraw(true);
             p->setFillStyle(0);
             p->setFillColor(randomQBColour());
             p->Circle(100, 30, 20);
           },
           .apply = copyImage,
           .example = copyImage},
          visibilityParentRow(),
          {.name = QStringLiteral("DataChanged"), .places = {pictureKey(), at(Demo, 180), at(Box::Entry1, 380)},
           .setup = [](LessonFrame& f) {
             // Cleared first, so the box starts at the False state and a picture loaded with the
             // Picture key can be seen to change it.
             picture(f)->setDataChanged(false);
             showDataChanged(f);
           },
           .apply = [](LessonFrame& f) {
             picture(f)->setDataChanged(false);
             showDataChanged(f);
           },
           .key = Key::Picture,
           .keyAction = [](LessonFrame& f) {
             loadPictureInto10(f);
             showDataChanged(f);
           }},
      }};
}

// ---- keys, events, the window ------------------------------------------------------------------

// The window's first screen: the DDE texts, LinkItem chosen, no category on.
void openFirstScreen(LessonFrame& f, CategoryId dde) {
  // The rows have to be listed before a slot among them can be chosen; dropCategories then takes
  // the category choice off again.
  f.listCategory(dde);
  f.dropCategories();
  f.chooseSlot(FirstSlot);
  f.selectProperty(FirstSlot);
}

// Reset: the demo back on the window, the window cleared, then the first category's Click twice
// (once raised as its option comes on, once run) and the first property's Click. Before the
// spreadsheet is started the category refuses both times and no option stays on.
void resetKey(LessonFrame& f) {
  vb::PictureBox* p = picture(f);
  // Back to the form before anything else, so that the demo's place is counted from the window
  // again.
  p->setContainer(&f.form());
  f.form().Cls();
  p->setBackColor(vb::systemColour(4));
  p->Cls();
  f.reopenFirst();
}

void createDemos(LessonFrame& f) {
  vb::Form& w = f.form();
  w.setForeColor(vb::systemColour(6));
  w.setFillStyle(0);
  w.setFillColor(vb::systemColour(1));
  auto makePicture = [&](ControlId<vb::PictureBox> id) {
    auto* p = f.create(id);
    p->setBackColor(vb::vbWhite);
    // Made at ParkTop, out of sight, and given its real place later by parkDemos or by a row's
    // places.
    p->Move(400, ParkTop, 200, 50);
    return p;
  };
  vb::PictureBox* demo = makePicture(Demo);
  vb::PictureBox* second = makePicture(Shown);
  makePicture(UpperPicture);
  makePicture(LowerPicture);
  auto* notes = f.create(Note, true);
  notes->setText(QStringLiteral("Text60"));
  notes->Move(400, ParkTop, 200, 50);
  auto* holder = f.create(Holder);
  holder->Move(400, ParkTop, 200, 50);
  auto* inner = f.create(Held);
  inner->MoveInto(holder, 240, 120, 1215, 255);

  auto* data = f.create(Records);
  data->setCaption(QStringLiteral("Data1"));
  data->setRecordSource(QStringLiteral("table1"));
  // This is only the first value: finishLoad gives the control another database name once the
  // window is loaded.
  data->setDatabaseName(QStringLiteral("C:\\OLEfile10\\DB-Picture10o.mdb"));
  data->setTop(ParkTop);
  vb::PictureBox* bound = makePicture(Bound);
  bound->setBackColor(0x00C0FFFF);
  // The data control must exist and have its record source before the picture is bound to it; the
  // field is named last.
  bound->binding().setDataSource(data);
  vb::guard([&] { bound->setDataField(QStringLiteral("f1")); });

  // The DDE key and Command105, captioned with their names.
  auto styleKey = [](vb::CommandButton* b) {
    b->setCaption(b->Name());
    b->setBackColor(0x0080FF80);
    b->setStyle(1);
    b->setTop(ParkTop);
    return b;
  };
  // Made directly on the form under the name that keyName gives. The other lesson code reaches
  // this button through f.key(Key::Dde), not through State.
  vb::CommandButton* ddeKey = styleKey(new vb::CommandButton(&w, keyName(Key::Dde)));
  styleKey(f.create(Command105));
  f.create(Timer10);
  demo->setTabIndex(59); // the demo comes last in the window's tab order

  // Events: the chosen property decides what they do.
  second->onClick = f.hook(RowEvent::SecondClick);
  // Answers a notify link, mode 3: it only tells the user that new data is there. The data itself
  // is fetched when the DDE key is pressed.
  demo->link().onNotify = [] {
    vb::MsgBox(QStringLiteral("LinkMode = 3 :Picture10 にLinkNotifyイベントが発生しました。") + CR + CR +
                   QStringLiteral("[DDE]スイッチを押すと LinkRequest メソッド が実行されます。"),
               vb::vbInformation);
  };
  ddeKey->onClick = [demo] {
    // Manual and notify links bring data only on request. In the other modes the key does nothing,
    // since there is no link or the data comes by itself.
    if (demo->LinkMode() == 2 || demo->LinkMode() == 3) demo->LinkRequest();
  };
}

// The park: the demo home on the window in cyan, the companions and the hidden controls away, and
// the Example key's caption back. The Set key stays wherever the ClipControls clicks moved it.
void parkDemos(LessonFrame& f) {
  const State& s = state(f);
  vb::PictureBox* demo = s.demo;
  // The container comes before the Move, because Left and Top are counted from whatever holds the
  // picture.
  demo->setContainer(&f.form());
  // The same place and size as content.demo in makeLesson; change the two together.
  demo->Move(400, 200, 230, 150);
  demo->setBackColor(vb::vbCyan);
  demo->setDragMode(0);
  s.shown->Move(400, ParkTop, 230, 150);
  // These get a full Move because rows may have changed more than their height on the window. For
  // the controls in the next loop a new top is enough to take them out of sight.
  for (vb::Control* c : std::initializer_list<vb::Control*>{s.upper, s.lower, s.holder}) c->Move(400, ParkTop, 200, 50);
  for (vb::Control* c : std::initializer_list<vb::Control*>{s.note, f.key(Key::Dde), s.command105, s.records, s.bound})
    c->setTop(ParkTop);
  f.exampleKey()->setCaption(QStringLiteral("実施例"));
}

void startDemos(LessonFrame& f) {
  vb::PictureBox* demo = picture(f);
  // Set before the picture is loaded, so a bitmap that cannot be read still leaves the draw width
  // in place.
  demo->setDrawWidth(6);
  demo->setPicture(vb::LoadPicture(QStringLiteral("C:\\Quibbet_file12\\OLEF10.bmp")));
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  // categoryCount 9 is DDE plus the eight added in the loop below, and slotCount 17 matches the 17
  // rows of behaviourCategory. Keep both in step when adding a category or lengthening a table.
  const FrameGeometry g{.titleLeft = 230,
                        .categoryFrameHeightAfterRebuild = 270,
                        .propertyFrameLeft = 190,
                        .propertyFrameHeight = 290,
                        .categoryCount = 9,
                        .slotCount = 17,
                        .slotStep = 230,
                        .entryCaptionLeft = 400,
                        .maxButton = false};

  LessonContent content;
  content.controlName = QStringLiteral("Picture");
  // DDE is added first, which makes it the category that the Reset key reopens. Its id is kept for
  // the Excel key and finishLoad, which capture it by value.
  const CategoryId dde = content.addCategory(ddeCategoryRows());
  // The elements of an initializer list are const, so each is copied into c and that copy is moved
  // on. The order here is the order of the categories.
  for (Category c : {scaleCategory(), miscCategory(), dataCategory(), fontCategory(), positionRows(), behaviourCategory(),
                     appearanceCategory(), runTimeCategory()})
    content.addCategory(std::move(c));
  // A new State for each window, so the line counter starts at 0 and no pointers are shared
  // between two lessons.
  content.makeState = [] { return std::make_unique<State>(); };
  content.demo = {Demo, 400, 200, 230, 150};
  content.demoTagFlag = QStringLiteral("1");
  content.demoToolTip = Demo.name();
  content.companionLine = QStringLiteral("   - 「PictureBoxMarovin」「PictureBoxQuelbrin」");
  captionCategoriesOnRebuild(content);
  content.parkSteps.removeAll(ParkStep::EntrySizes); // Text1 keeps the DrawMode set-up's place
  content.keyRows = {
      {Key::Example, QStringLiteral("実施例"), 0x00FFFFC0, 370, 430, 60, 30},
      {Key::Set, QStringLiteral("セット"), 0x00C0E0FF, 435, 430, 60, 30},
      lesson::dde::excelKey(500, 430, 60, 30, [dde](LessonFrame& f) { linkPictures(f, dde); }),
      {Key::Reset, QStringLiteral("リセット"), 0x00C0FFFF, 565, 430, 60, 30, resetKey},
  };
  // Load: the window opens on the DDE texts with no category chosen (finishLoad).
  content.startCategory.reset();
  content.loadSteps.removeAll(LoadStep::SelectFirstCategory);
  content.loadSteps.removeAll(LoadStep::ClickFirstSlot);
  content.loadSteps.removeAll(LoadStep::OpenStartCategory);
  content.loadSteps.removeAll(LoadStep::StartPictures);
  const auto explanation = explanationsFrom(QStringLiteral(":/picturebox/explanations.txt"));
  // Captures the lookup by value, so the loaded texts live as long as this function does. chop(2)
  // cuts without looking at what it removes, so these two texts must go on ending in at least two
  // blanks.
  content.explanation = [explanation](const String& category, const String& property) {
    String text = explanation(category, property);
    // Two of the DDE texts end with one blank instead of three.
    if (category == QStringLiteral("DDE") && (property == QStringLiteral("LinkMode") || property == QStringLiteral("LinkTimeout")))
      text.chop(2);
    return text;
  };
  content.createDemos = createDemos;
  content.startDemos = [](LessonFrame& f) { vb::guard([&] { startDemos(f); }); };
  content.parkDemos = parkDemos;
  // Runs when the controls exist and are bound, since it uses state(f). The first screen is opened
  // last, after the keys and the data control have their final settings.
  content.finishLoad = [dde](LessonFrame& f) {
    f.exampleKey()->setCausesValidation(false);
    f.exampleKey()->setMaskColor(0xFFFFFF);
    f.key(Key::Excel)->setTag(QStringLiteral("0"));
    state(f).records->setDatabaseName(QStringLiteral("C:\\Quibbet_file12\\DB-Picture10o.mdb"));
    state(f).records->setRecordSource(QStringLiteral("table1"));
    openFirstScreen(f, dde);
  };
  // content is moved, not copied, so nothing may be read from it after this point.
  return std::make_unique<LessonFrame>(g, std::move(content));
}

} // namespace picturebox
