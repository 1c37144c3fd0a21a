/*
 * Builds the window that teaches the Line control, where eight lines wait out of view until the
 * chosen property needs them. makeLesson fills a LessonContent with the property table and
 * callbacks and gives it to the frame together with the geometry. Set-up functions place lines and
 * fill the input boxes; apply functions read those boxes back, convert the text and write the
 * properties. They share the Lines state, which must be bound first and whose lines they number
 * from 1. parkLines takes back what the set-ups moved.
 */
#include "lessons/line/line.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/colors.h"
#include "platform/combobox.h"
#include "platform/commondialog.h"
#include "platform/control.h"
#include "platform/convert.h"
#include "platform/form.h"
#include "platform/frame.h"
#include "platform/line.h"
#include "platform/textbox.h"
#include <iterator>

namespace line {

using namespace lesson;
using namespace lesson::rows;
using vb::String;

namespace {

using LineId = ControlId<vb::Line>;
// Line10 is also number 1 in sample() and the line that the table's own code writes to for most
// properties.
constexpr LineId Demo{"Line10"};
// The demo, the border-style samples and the drawing-mode pair, in the order they are made.
constexpr LineId AllLines[] = {Demo, LineId{"Line20"}, LineId{"Line30"}, LineId{"Line40"},
                               LineId{"Line50"}, LineId{"Line60"}, LineId{"Line70"}, LineId{"Line80"}};
constexpr ControlId<vb::TextBox> Note{"Text60"}; // describes the chosen drawing mode

// The lines and the drawing-mode note, found when the lesson is built.
struct Lines : LessonState {
  // Entry k - 1 holds the line that the functions below call number k. The pointers are null until
  // bind has run.
  vb::Line* line[std::size(AllLines)] = {};
  vb::TextBox* note = nullptr;
  void bind(const LessonFrame& f) override {
    // The order of AllLines fixes the numbering, so reordering it changes which line each set-up
    // moves.
    for (std::size_t k = 0; k < std::size(AllLines); ++k) line[k] = f.need(AllLines[k]);
    note = f.need(Note);
  }
};

Lines& lines(LessonFrame& f) { return f.state<Lines>(); }
// k runs from 1 to 8: sample(f, 7) reads line[6], which is Line70.
vb::Line* sample(LessonFrame& f, int k) { return lines(f).line[k - 1]; }
vb::Line* demoLine(LessonFrame& f) { return sample(f, 1); }

// The numbers count in the unit of the line's present container, so a caller that also changes the
// container does that first, as parkLines does.
void setEnds(vb::Line* l, vb::Single x1, vb::Single y1, vb::Single x2, vb::Single y2) {
  l->setX1(x1);
  l->setY1(y1);
  l->setX2(x2);
  l->setY2(y2);
}

const ChoiceList& borderWidthStyleList() {
  // Static, because callers get a reference that must outlive the call. The labels carry the
  // BorderStyle numbers 0 to 6.
  static const ChoiceList list = numberedList({"0-透明", "1-実線 (中心線)", "2-鎖線", "3-点線", "4-一点鎖線",
                                               "5-二点鎖線", "6-塗りつぶし"});
  return list;
}

// The lines' homes: Line10 in the window, the samples and the drawing-mode pair below it.
void parkLines(LessonFrame& f) {
  // The Container row may have left Line10 inside a frame. It returns to the window before its
  // ends are written, so that 400 and 250 count from the window again.
  vb::Line* demo = demoLine(f);
  demo->setContainer(&f.form());
  setEnds(demo, 400, 250, 600, 280);
  for (int k = 2; k <= 6; ++k) {
    sample(f, k)->setX1(400);
    sample(f, k)->setX2(600);
  }
  // The drawing-mode pair is 140 wide against the samples' 200, and thick enough for its colours
  // to be compared.
  for (int k = 7; k <= 8; ++k) {
    sample(f, k)->setX1(430);
    sample(f, k)->setX2(570);
    sample(f, k)->setBorderWidth(10);
  }
  // Both ends get the same height, so the seven lines stay horizontal while they wait.
  for (int k = 2; k <= 8; ++k) {
    sample(f, k)->setY1(ParkTop);
    sample(f, k)->setY2(ParkTop);
  }
  // The BorderStyle row thins Line10 to 1 and the BorderWidth row gives it the typed width; 5 is
  // what it goes home with.
  demo->setBorderWidth(5);
  lines(f).note->setTop(ParkTop);
}

void setUpDrawMode(LessonFrame& f) {
  // Line10 and the five samples leave first, so that the pair stands alone at 120 and 350.
  demoLine(f)->setY1(ParkTop);
  demoLine(f)->setY2(ParkTop);
  for (int k = 2; k <= 6; ++k) {
    sample(f, k)->setY1(ParkTop);
    sample(f, k)->setY2(ParkTop);
  }
  setEnds(sample(f, 7), 430, 120, 570, 120);
  setEnds(sample(f, 8), 430, 350, 570, 350);
  sample(f, 7)->setBorderWidth(10);
  sample(f, 8)->setBorderWidth(10);
  // The lower line's mode is the one shown, because applyDrawMode writes the chosen mode to that
  // line.
  showDrawModeInputs(f, DrawModeList(), sample(f, 8)->DrawMode(), lines(f).note);
  f.applyProperty(); // the pair shows the current mode at once
}

// Writes the chosen mode to the lower line and keeps the upper one at 13 for comparison, both in
// the same colour and width. The number is converted and checked before Cls, so a refused one
// leaves the drawing as it was: 15 goes on, 16 returns at once.
void applyDrawMode(LessonFrame& f) {
  const vb::Integer n = vb::CInt(f.text(1)->Text());
  if (n > 15) return; // beyond the sixteen colours nothing changes
  const vb::Colour colour = vb::QBColor(n); // below 0: the run-time error, nothing changes
  f.form().Cls();
  vb::Line* upper = sample(f, 7);
  vb::Line* lower = sample(f, 8);
  upper->setDrawMode(13);
  upper->setBorderWidth(10);
  upper->setBorderColor(colour);
  // Text that matches no list entry leaves the lower line's mode and the note alone; its width and
  // colour are still written.
  if (auto mode = DrawModeList().valueFor(f.choiceBox()->Text())) {
    lower->setDrawMode(*mode);
    lines(f).note->setText(drawModeNote(int(*mode)));
  }
  lower->setBorderWidth(10);
  lower->setBorderColor(colour);
}

void setUpBorderStyle(LessonFrame& f) {
  vb::Line* demo = demoLine(f);
  // A line wider than 1 does not show dashes and dots, so the styles can be compared at this width
  // alone.
  demo->setBorderWidth(1);
  setEnds(demo, 400, 150, 600, 150);
  // The samples stand 40 apart below Line10 at 150: k = 2 gives 190 and k = 6 gives 190 + 160 =
  // 350. Their styles were set when they were created.
  for (int k = 2; k <= 6; ++k) setEnds(sample(f, k), 400, 190 + 40 * (k - 2), 600, 190 + 40 * (k - 2));
}

void setUpBorderWidth(LessonFrame& f) {
  f.text(1)->Move(430, 50, 140, 20);
  // The inputs start from Line10's present width and style, so pressing Set unchanged writes the
  // same values back.
  f.text(1)->setText(vb::CStr(demoLine(f)->BorderWidth()));
  f.choiceBox()->setTop(120);
  f.fillChoiceBox(borderWidthStyleList());
  if (auto entry = borderWidthStyleList().entryFor(demoLine(f)->BorderStyle())) f.choiceBox()->setText(*entry);
}

void applyBorderWidth(LessonFrame& f) {
  // The width goes first: a width the line refuses leaves the style as it was too.
  demoLine(f)->setBorderWidth(vb::CInt(f.text(1)->Text()));
  // Text outside the list changes the width and leaves the style.
  if (auto style = borderWidthStyleList().valueFor(f.choiceBox()->Text())) demoLine(f)->setBorderStyle(*style);
}

void setUpContainer(LessonFrame& f) {
  showContainerBoxes(f, 400);
  // Frame1 is preselected and both start coordinates are 0, so an unchanged Set puts the start
  // point at that frame's origin.
  f.choiceBox()->setText(QStringLiteral("Frame1"));
  setEnds(demoLine(f), 400, 320, 600, 360);
  f.text(1)->setText(QStringLiteral("0"));
  f.text(2)->setText(QStringLiteral("0"));
}

void applyContainer(LessonFrame& f) {
  // Only the start point moves, in the new container's unit; both numbers are checked first.
  const vb::Single y1 = vb::CSng(f.text(1)->Text());
  // Text1 holds Y1 and Text2 holds X1, in that order.
  const vb::Single x1 = vb::CSng(f.text(2)->Text());
  // Checked before setContainer, because a refusal after it would leave the line in the new
  // container with its old ends.
  vb::Line::checkEnd(x1);
  vb::Line::checkEnd(y1);
  const String choice = f.choiceBox()->Text();
  // With any other choice the line stays in its container and the start point still moves.
  if (choice == QLatin1String("Frame1")) demoLine(f)->setContainer(f.categoryFrame());
  if (choice == QLatin1String("Frame2")) demoLine(f)->setContainer(f.propertyFrame());
  demoLine(f)->setX1(x1);
  demoLine(f)->setY1(y1);
}

// The table behind the option buttons. Rows with a kind and no functions leave reading and writing
// to the frame; the others bring their own setup and apply.
QList<Category> categories() {
  QList<PropertyRow> ends;
  for (const char* name : {"X1", "X2", "Y1", "Y2"})
    ends.append({.name = QString::fromLatin1(name), .kind = ValueKind::Single});
  return {
      {QStringLiteral("その他"),
       {indexRow(),
        {.name = QStringLiteral("Tag"), .kind = ValueKind::Text},
        nameRow()}},
      {QStringLiteral("位置"), ends},
      {QStringLiteral("動作"),
       {{.name = QStringLiteral("DrawMode"), .setup = setUpDrawMode, .apply = applyDrawMode},
        {.name = QStringLiteral("Visible"), .kind = ValueKind::Boolean}}},
      {QStringLiteral("表示"),
       {{.name = QStringLiteral("BorderColor"), .kind = ValueKind::Colour,
         .places = {colourKey(), at(Box::Entry1, 100), at(Box::Choice, 150)},
         .setup = [](LessonFrame& f) { demoLine(f)->setBorderWidth(5); },
         .key = Key::Colour,
         .keyAction = [](LessonFrame& f) {
           // The key writes the colour only; Text1 keeps its number.
           f.showColourDialog();
           // Line10 was set to width 5 by this row's setup, so the chosen colour is easy to see.
           demoLine(f)->setBorderColor(f.commonDialog()->Color());
         }},
        {.name = QStringLiteral("BorderStyle"), .kind = ValueKind::List, .list = &LineStyleList(),
         .readOnly = true, .setup = setUpBorderStyle},
        {.name = QStringLiteral("BorderWidth"), .setup = setUpBorderWidth, .apply = applyBorderWidth}}},
      {QStringLiteral("実行時"),
       {{.name = QStringLiteral("Container"), .setup = setUpContainer, .apply = applyContainer},
        visibilityParentRow()}},
  };
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  // The counts follow categories(): five categories, of which the longest has four rows. A new
  // category or a fifth row needs them raised.
  const FrameGeometry g{.titleLeft = 240,
                        .categoryFrameHeightAfterRebuild = 170,
                        .propertyFrameLeft = 195,
                        .propertyFrameWidth = 115,
                        .propertyFrameHeight = 240,
                        .propertyFrameHeightAfterRebuild = 100,
                        .categoryCount = 5,
                        .categoryOptionHeights = {195},
                        .slotCount = 4,
                        .slotWidth = 1300,
                        .maxButton = false};

  LessonContent content;
  content.controlName = QStringLiteral("Line");
  content.titleText = QStringLiteral("LineTessalin");
  content.categories = categories();
  // A line has ends and no rectangle, so its box is left at 0 and parkLines gives it its place.
  content.demo = {Demo, 0, 0, 0, 0};
  content.demoPlaced = false;
  content.companionLine = QStringLiteral("    - 「LineイPollumar」");
  captionCategoriesOnRebuild(content);
  // The lists arrive filled, and this lesson takes out the steps it does not use.
  content.loadSteps.removeAll(LoadStep::ClickFirstSlot);
  content.loadSteps.removeAll(LoadStep::HelpSettings);
  content.parkSteps.removeAll(ParkStep::PanelOleDrag);
  content.windowDragDrop = nullptr;
  keyRow(content.keyRows, Key::Set).backColor = 0x00C0E0FF;
  content.explanation = explanationsFrom(QStringLiteral(":/line/explanations.txt"));
  content.makeState = [] { return std::make_unique<Lines>(); };
  content.createDemos = [](LessonFrame& f) {
    // Line20 to Line60 take the style equal to their number, 2 to 6; Line10 and the pair keep the
    // style they are created with.
    for (int k = 1; k <= 8; ++k) {
      auto* l = f.create(AllLines[k - 1]);
      l->setBorderColor(vb::vbDesktop);
      if (k >= 2 && k <= 6) l->setBorderStyle(k);
    }
    auto* note = f.create(Note, true);
    note->Move(400, ParkTop, 200, 50);
  };
  content.tabOrder = {boxName(Box::Entry1), boxName(Box::Choice), boxName(Box::Entry2), boxName(Box::Entry3)};
  // Options are added by number up to the geometry's counts, so the tab order follows when those
  // change.
  for (int k = 1; k <= g.categoryCount; ++k) content.tabOrder << categoryOptionName(k);
  for (int slot = 1; slot <= g.slotCount; ++slot) content.tabOrder << propertyOptionName(slot);
  for (Key key : {Key::Font, Key::Colour, Key::Parent, Key::Picture, Key::End}) content.tabOrder << keyName(key);
  content.tabOrder << boxName(Box::Entry4);
  for (Key key : {Key::Reset, Key::Set, Key::Notes}) content.tabOrder << keyName(key);
  content.tabOrder << QStringList{Panel, VersionLine, AddressLine, Note};
  content.parkDemos = parkLines;
  // Brings Line10 back to the window and clears what was drawn there; its ends and width are left
  // to parkLines.
  content.resetDemo = [](LessonFrame& f) {
    f.demo()->setContainer(&f.form());
    f.form().Cls();
  };
  return std::make_unique<LessonFrame>(g, std::move(content));
}

} // namespace line
