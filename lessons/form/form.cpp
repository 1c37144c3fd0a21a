/*
 * Demonstrates a form's properties on the lesson's own window, so the rows read, change and draw
 * on the very form that carries the frame's controls. createControls makes the extra controls and
 * their event handlers, State::bind finds them, startWindow finishes the loading, and parkWindow
 * undoes much of what a row leaves behind. The State object is what rows and events share: control
 * pointers, the waiting times, and counters that place each new printed or drawn line below the
 * last. Several rows depend on the order of drawing calls, because the window's drawing settings
 * and print position persist between calls.
 */
#include "lessons/form/form.h"
#include "frame/dde.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/combobox.h"
#include "platform/commandbutton.h"
#include "platform/commondialog.h"
#include "platform/convert.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/image.h"
#include "platform/picturebox.h"
#include "platform/random.h"
#include "platform/report.h"
#include "platform/shell.h"
#include "platform/textbox.h"
#include "platform/timer.h"
#include <cmath>

namespace form {

using namespace lesson;
using namespace lesson::rows;
using vb::String;

namespace {

const String Title = QStringLiteral("FormTessalin");

// The window's own controls besides the frame's.
constexpr ControlId<vb::TextBox> LinkBox{"Text50"};   // the DDE source's text
constexpr ControlId<vb::TextBox> Note{"Text60"};      // what the chosen property reports
constexpr ControlId<vb::PictureBox> ImageShown{"Picture20"}; // the window's Image, and the palette's picture
constexpr ControlId<vb::Image> Picture{"Image1"};     // the ClipControls demonstration's picture
constexpr ControlId<vb::Timer> GiveBack{"Timer10"};   // gives the window back after a hold

// The window's form-level values, and the controls the lesson's code uses.
struct State : LessonState {
  // Read at the moment of each hold or lockout, so a change made through timing() counts from the
  // next one.
  Timing timing;
  vb::Integer keyCount = 0;     // the keys KeyDown has reported
  vb::Integer lineOffset = 0;   // how far below the first the DrawStyle and DrawWidth lines go
  vb::Integer foreColorSetLine = 0, foreColorKeyLine = 0; // the ForeColor lines' offsets, Set and key
  // How far the last FontTransparent line lies below the first. That row's set-up zeroes it, not
  // parkWindow.
  vb::Integer printOffset = 0;
  TagIcon dragIcon; // the icon the window's Tag names, shown on a control dragged over it
  // These pointers are null until bind runs, and the code below uses them unchecked.
  vb::TextBox *text50 = nullptr, *text60 = nullptr;
  vb::PictureBox* picture20 = nullptr;
  vb::Image* image1 = nullptr;
  vb::Timer* timer10 = nullptr;

  // Works only after createControls has made the controls under the same ids.
  void bind(const LessonFrame& f) override {
    text50 = f.need(LinkBox);
    text60 = f.need(Note);
    picture20 = f.need(ImageShown);
    image1 = f.need(Picture);
    timer10 = f.need(GiveBack);
  }
};

State& state(LessonFrame& f) { return f.state<State>(); }
vb::Form& win(LessonFrame& f) { return f.form(); }

// Like the lists below, built on the first call and kept for good: rows such as LinkMode store the
// address, so a temporary would leave them dangling.
const ChoiceList& linkModeList() {
  static const ChoiceList l = numberedList({"0-なし", "1-ソース"});
  return l;
}
const ChoiceList& windowStateList() {
  static const ChoiceList l = numberedList({"0-ノーマル", "1-最小化", "2-最大化"});
  return l;
}
const ChoiceList& startUpList() {
  static const ChoiceList l = numberedList({"0-手動", "1-オーナーフォームの中央", "2-画面の中央", "3-Windowsの既定値"});
  return l;
}
// The drawing modes as this lesson words them: mode 11 with its long name.
const ChoiceList& drawModeList() {
  // Works on a copy, so the shared list keeps its own wording. The modes count from 1 and the
  // entries from 0, which puts mode 11 at index 10.
  static const ChoiceList l = [] {
    ChoiceList list = DrawModeList();
    list.entries[10].text = QStringLiteral("11-Nop (No operation)");
    return list;
  }();
  return l;
}
const ChoiceList& drawStyleList() {
  static const ChoiceList l = numberedList({"0-実線", "1-鎖線", "2-点線", "3-一点鎖線", "4-二点鎖線", "5-透明", "6-塗りつぶし"});
  return l;
}
const ChoiceList& paletteModeList() {
  static const ChoiceList l = numberedList({"0-ハーフトーン", "1-Zオーダー", "2-ユーザー定義"});
  return l;
}
const ChoiceList& borderStyleList() {
  static const ChoiceList l = numberedList({"0-なし", "1-固定(実線)", "2-可変(既定値)", "3-固定ダイアログボックス",
                                            "4-固定ツールウィンドウ", "5-可変ツールウィンドウ"});
  return l;
}

// A row that only shows Text1 at Top 50 and answers the Set key with a text of its own.
PropertyRow echo(const char* name, std::function<String(LessonFrame&)> text) {
  // The text function is copied into the row and runs at every Set, so the answer shows the value
  // of that moment.
  return {.name = QString::fromLatin1(name), .places = {at(Box::Entry1, 50)},
          .apply = [text](LessonFrame& f) { f.text(1)->setText(text(f)); }};
}
// "Name = True" or "Name = False" of the window's Boolean property.
PropertyRow booleanEcho(const char* name) {
  // Captures the bare pointer, not a copy of the text, so name has to be a string literal or
  // something else that outlives the row.
  return echo(name, [name](LessonFrame& f) {
    return QString::fromLatin1(name) + QStringLiteral(" = ") + vb::CStr(f.form().readProperty(QString::fromLatin1(name)).toBool());
  });
}
Action explainFirst() {
  return [](LessonFrame& f) { f.showExplanation(); };
}

// ---- DDE

void applyLinkTopic(LessonFrame& f) {
  // The window and the box change together or not at all: a topic nobody answers leaves both as
  // they were, without trying the old link again.
  vb::Form& w = win(f);
  vb::TextBox* t = state(f).text50;
  const String topic = f.text(1)->Text();
  // Mode and topic are remembered before the first change, because the catch block needs both to
  // put the window back.
  const int oldMode = w.LinkMode();
  const String oldTopic = w.LinkTopic();
  try {
    t->changeLink([&] {
      // The window stops being a source while its topic changes, and becomes one again only after
      // the box has its link.
      w.setLinkMode(0);
      w.setLinkTopic(topic);
      // Topic and item come before the mode, since setting LinkMode is what opens the
      // conversation, here a manual one.
      t->setLinkTopic(topic);
      t->setLinkItem(lesson::dde::firstCell());
      t->setLinkMode(2);
    });
    w.setLinkMode(1);
  } catch (...) {
    // Topic first and mode last, for the same reason as above: the mode starts the link on
    // whatever topic is set.
    w.setLinkTopic(oldTopic);
    w.setLinkMode(oldMode);
    // Passed on after the restore, so the caller still learns that the topic was refused.
    throw;
  }
}

void showDdeBox(LessonFrame& f) {
  vb::Control* t = state(f).text50;
  t->setTop(200);
  // Text50 at 200 puts the key at 270. Only the Top changes; left, size and caption come from
  // placeDdeKey.
  f.key(Key::Dde)->setTop(t->Top() + 70);
}

// The DDE key under Text50.
void placeDdeKey(LessonFrame& f) {
  vb::Control* t = state(f).text50;
  // With Text50 at 400, 200 the key lands at 460, 270. Its width of 80 centres it under the box,
  // which is 200 wide: 60 + 80 + 60.
  f.key(Key::Dde)->Move(t->Left() + 60, t->Top() + 70, 80, 30);
  f.key(Key::Dde)->setCaption(QStringLiteral("DDE"));
}

Category ddeCategory() {
  // The shared DDE category gets this lesson's two rows and the functions that show or park Text50
  // and its key, depending on whether the link opens.
  Category c = lesson::dde::category(
      {{.name = QStringLiteral("LinkMode"), .kind = ValueKind::List, .list = &linkModeList()},
       {.name = QStringLiteral("LinkTopic"), .kind = ValueKind::Text, .setup = showDdeBox, .apply = applyLinkTopic}},
      {.refused = [](LessonFrame& f) {
         // Box and key are parked together, because the key acts on the box.
         state(f).text50->setTop(ParkTop);
         f.key(Key::Dde)->setTop(ParkTop);
       },
       .opened = [](LessonFrame& f) {
         vb::TextBox* t = state(f).text50;
         // Sets the full place before placeDdeKey runs, which works out the key's position from
         // the box.
         t->Move(400, 200, 200, 20);
         t->setText(QStringLiteral("Text"));
         placeDdeKey(f);
       },
       .rebuildOnEntry = true});
  c.example = [](LessonFrame& f) { f.fillPropertyList(f.listedCategory()); }; // re-captions the list only
  return c;
}

// The Excel key's links: the window a source on the sheet's topic, Text50 a manual destination.
void linkWindow(LessonFrame& f) {
  // The topic is in place before the window becomes a source, and the window is a source before
  // Text50 is linked.
  win(f).setLinkTopic(lesson::dde::sheetTopic());
  win(f).setLinkMode(1);
  lesson::dde::linkToSheet(*state(f).text50, 2);
}

// ---- スケール

Category scaleCategory() {
  // As in booleanEcho, the bare pointer is captured, so the names passed in have to be literals.
  auto number = [](const char* name) {
    return echo(name, [name](LessonFrame& f) {
      return QString::fromLatin1(name) + QStringLiteral(" = ") +
             vb::CStr(f.form().readProperty(QString::fromLatin1(name)).toFloat());
    });
  };
  PropertyRow mode = echo("ScaleMode", [](LessonFrame& f) {
    // The list goes in before the text. The answer is then read back from the box, so box and
    // message show the same wording; a mode that is not listed gives an empty text.
    f.fillChoiceBox(ScaleModeList());
    f.choiceBox()->setText(ScaleModeList().entryFor(f.form().ScaleMode()).value_or(String()));
    return QStringLiteral("ScaleMode = ") + f.choiceBox()->Text();
  });
  return {QStringLiteral("スケール"),
          {number("ScaleHeight"), number("ScaleLeft"), mode, number("ScaleTop"), number("ScaleWidth")}};
}

// ---- その他

void keyDown(LessonFrame& f) {
  State& s = state(f);
  // Counts before the text is built, so the first key is reported as 1. parkWindow sets the count
  // back to 0.
  vb::countUp(s.keyCount);
  f.text(1)->setText(QStringLiteral("フォームでKeyDownされました。 ") + vb::CStr(int(s.keyCount)));
  // The window is held for a fixed time, so the key reaches its control visibly later.
  f.form().hold(s.timing.keyDownHold);
}

Category miscCategory() {
  // The window's Tag names the icon a control dragged over it shows: the set-up proposes one.
  PropertyRow tag = tagRow();
  // Replaces the set-up that tagRow brought along; the rest of that row stays.
  tag.setup = [](LessonFrame& f) {
    f.text(1)->setText(QStringLiteral("C:\\WINDOWS\\Winupd.ico"));
    // The Tag is written during set-up already, so dragging shows the icon before Set is pressed.
    win(f).setTag(f.text(1)->Text());
    // Automatic dragging: pressing the mouse on the panel starts a drag without further code.
    // parkWindow switches it back to 0.
    f.panel()->setDragMode(1);
  };
  return {QStringLiteral("その他"),
          {booleanEcho("ControlBox"),
           helpNumberRow("HelpContextID"),
           {.name = QStringLiteral("Icon"), .places = {iconKey()}, .key = Key::Picture, .keyAction = iconKeyAction([](LessonFrame& f, const vb::Picture& p) { win(f).setIcon(p); })},
           {.name = QStringLiteral("KeyPreview"), .kind = ValueKind::Boolean, .places = {at(Box::Entry1, 150), at(Box::Entry2, 200)},
            .afterApply = [](LessonFrame& f) { f.text(1)->setText({}); },
            .on = {{RowEvent::KeyDown, keyDown}}},
           booleanEcho("MaxButton"),
           booleanEcho("MDIChild"),
           booleanEcho("MinButton"),
           mouseIconRow(),
           rows::list("MousePointer", MousePointerList()),
           {.name = QStringLiteral("NegotiateMenus"), .places = {at(Box::Entry1, 50)}, .beforeSetup = explainFirst(),
            .apply = notAtRunTime("NegotiateMenus")},
           booleanEcho("ShowInTaskbar"),
           tag,
           booleanEcho("WhatsThisButton"),
           booleanEcho("WhatsThisHelp"),
           {.name = QStringLiteral("WindowState"), .kind = ValueKind::List, .list = &windowStateList()},
           nameRow()}};
}

// ---- フォント and 位置

String startUpEntry(LessonFrame& f) {
  // Leaves the choice box filled and set as a side effect, and returns what it then shows, or an
  // empty text for a position that is not listed.
  f.fillChoiceBox(startUpList());
  f.choiceBox()->setText(startUpList().entryFor(win(f).StartUpPosition()).value_or(String()));
  return f.choiceBox()->Text();
}

Category positionCategory() {
  auto single = [](const char* name) { return PropertyRow{.name = QString::fromLatin1(name), .kind = ValueKind::Single}; };
  return {QStringLiteral("位置"),
          {single("Height"), single("Left"), booleanEcho("Moveable"),
           echo("StartUpPosition", [](LessonFrame& f) { return QStringLiteral("StartUpPosition = ") + startUpEntry(f); }),
           single("Top"), single("Width")}};
}

// ---- 動作

void drawModeDemo(LessonFrame& f) {
  // Draws two dots in the same colour, the upper in the plain copying mode for comparison and the
  // lower in the chosen mode. The width of 50 and the chosen mode stay set until parkWindow puts
  // back 1 and 13.
  const vb::Integer n = vb::CInt(f.text(1)->Text());
  if (n < 0 || n > 15) return; // no colour of the sixteen: the window is neither cleared nor drawn on
  vb::Form& w = win(f);
  w.Cls();
  w.setDrawWidth(50);
  // Mode 13 simply copies the pen colour, so the upper dot does not depend on the mode left by the
  // previous run.
  w.setDrawMode(13);
  w.setForeColor(vb::QBColor(n));
  w.PSet(500, 140);
  // A text that is not in the list leaves mode 13 in force, and the lower dot then looks like the
  // upper one.
  if (auto k = drawModeList().valueFor(f.choiceBox()->Text())) {
    w.setDrawMode(int(*k));
    state(f).text60->setText(drawModeNote(int(*k)));
  }
  w.setForeColor(vb::QBColor(n));
  w.PSet(500, 350);
}

void setUpDrawMode(LessonFrame& f) {
  // Fills the boxes first, because drawModeDemo reads colour number and mode from them.
  showDrawModeInputs(f, drawModeList(), win(f).DrawMode(), state(f).text60);
  drawModeDemo(f);
}

// Moves the Set key by the given steps; a step that would leave it without size is not taken.
void nudgeSetKey(LessonFrame& f, vb::Single left, vb::Single top, vb::Single width, vb::Single height) {
  vb::Control* key = f.setKey();
  // The test is on the result: width 50 with step -2 becomes 48, while width 1 with step -2 stays
  // 1. A result of exactly 0 is still taken, and the move in left and top happens in either case.
  const vb::Single w = key->Width() + width >= 0 ? key->Width() + width : key->Width();
  const vb::Single h = key->Height() + height >= 0 ? key->Height() + height : key->Height();
  key->Move(key->Left() + left, key->Top() + top, w, h);
}

// Resizes the window by twips; a size the window does not take leaves it as it was.
void growWindow(LessonFrame& f, vb::Single height, vb::Single width) {
  vb::Form& w = win(f);
  // Height and width are guarded separately, so a refused height does not keep the width from
  // changing.
  vb::guard([&] { w.setHeight(w.Height() + height); });
  vb::guard([&] { w.setWidth(w.Width() + width); });
}

// Enabled and Visible False lock the user out: the window is given back after a fixed time, and
// a line says so.
void lockOut(LessonFrame& f) {
  // Serves both properties, so it looks at both; setting True to either while the other is True
  // starts no countdown.
  if (win(f).Enabled() && win(f).Visible()) return;
  // The Enabled and Visible rows name no place for Text1, so it is brought into view here.
  f.text(1)->setTop(100);
  const std::chrono::milliseconds time = state(f).timing.lockOutTime;
  // Whole seconds by integer division: 3000 ms reads 3, and 2500 ms reads 2.
  f.text(1)->setText(QStringLiteral("%1秒後に元に戻ります。").arg(time.count() / 1000));
  vb::Timer* timer = state(f).timer10;
  // The interval is set before the timer starts, so the whole waiting time counts from here.
  timer->setInterval(int(time.count()));
  timer->setEnabled(true);
}

void giveBack(LessonFrame& f) {
  // A timer keeps firing until it is disabled; stopping it first makes this a single event.
  state(f).timer10->setEnabled(false);
  // Restores both properties whichever was set, so the handler need not know which row started the
  // countdown.
  win(f).setEnabled(true);
  win(f).setVisible(true);
  // The choice box still shows False from the Set and has to match the window again.
  f.choiceBox()->setText(vb::CStr(true));
  f.text(1)->setText({}); // the window is back: the countdown line goes
}

// A click on the window under DrawStyle or DrawWidth: a line lower than the last.
void drawLowerLine(LessonFrame& f) {
  // Counts first, so the first click draws at 160 and the second at 170. DrawStyle and DrawWidth
  // share the counter, which parkWindow zeroes.
  vb::countUp(state(f).lineOffset, 10);
  const vb::Single y = state(f).lineOffset + 150;
  win(f).Line(380, y, 600, y);
}

Category behaviourCategory() {
  // Built apart from the list below, because the ready-made list row still needs its click event
  // added.
  PropertyRow drawStyle = rows::list("DrawStyle", drawStyleList());
  drawStyle.on[RowEvent::WindowClick] = drawLowerLine;
  return {QStringLiteral("動作"),
          {{.name = QStringLiteral("AutoRedraw"), .kind = ValueKind::Boolean,
            .setup = [](LessonFrame& f) { f.exampleKey()->setCaption(QStringLiteral("Cls")); },
            .example = [](LessonFrame& f) { win(f).Cls(); },
            .on = {{RowEvent::WindowClick,
                    [](LessonFrame& f) {
                      vb::Form& w = win(f);
                      // Colours and fill style go in before Circle, which draws with whatever is
                      // set at that moment.
                      w.setForeColor(0);
                      w.setFillColor(vb::QBColor(9));
                      w.setFillStyle(0);
                      w.Circle(500, 250, 80);
                    }}}},
           {.name = QStringLiteral("ClipControls"), .kind = ValueKind::Boolean, .places = {at(Picture, 200)},
            .afterApply = [](LessonFrame& f) {
              // After every Set the window shrinks by 40 twips in height and 80 in width, and the
              // Set key shifts along.
              growWindow(f, -40, -80);
              nudgeSetKey(f, 10, 1, 5, -1);
            },
            .on = {{RowEvent::WindowClick,
                    [](LessonFrame& f) {
                      // Growing uncovers new area; the Paint that follows gives the window a
                      // random back colour through the handler below.
                      growWindow(f, 50, 50);
                      nudgeSetKey(f, 0, -10, -2, 2);
                    }},
                   {RowEvent::Paint, [](LessonFrame& f) { win(f).setBackColor(vb::CLng(double(vb::Rnd()) * 16777215)); }}}},
           {.name = QStringLiteral("DrawMode"), .setup = setUpDrawMode, .apply = drawModeDemo},
           drawStyle,
           {.name = QStringLiteral("DrawWidth"), .kind = ValueKind::Integer, .on = {{RowEvent::WindowClick, drawLowerLine}}},
           {.name = QStringLiteral("Enabled"), .kind = ValueKind::Boolean, .afterApply = lockOut},
           echo("HasDC", [](LessonFrame& f) { return QStringLiteral("HasDC = ") + vb::CStr(win(f).HasDC()); }),
           rows::list("OLEDropMode", NoneManualList()),
           {.name = QStringLiteral("PaletteMode"), .kind = ValueKind::List, .places = {at(ImageShown, 250)},
            .list = &paletteModeList()},
           {.name = QStringLiteral("RightToLeft"),
            .beforeSetup = [](LessonFrame& f) {
              // The explanation comes first, since the message box waits for the user.
              f.showExplanation();
              vb::MsgBox(rightToLeftText(), vb::vbInformation);
            },
            .apply = [](LessonFrame& f) {
              // Its box is always empty: nothing to write, and nothing to say.
              if (!f.choiceBox()->Text().isEmpty()) win(f).setRightToLeft(vb::CBool(f.choiceBox()->Text()));
            }},
           {.name = QStringLiteral("Visible"), .kind = ValueKind::Boolean, .afterApply = lockOut}}};
}

// ---- 表示

void printTitle(LessonFrame& f, vb::Single size, vb::Single x, vb::Single y) {
  // Size and AutoRedraw are not put back here: parkWindow returns the size to 13, while AutoRedraw
  // stays on.
  vb::Form& w = win(f);
  w.setFontSize(size);
  // Has to be on before Print, so the text goes into the window's lasting image and survives a
  // repaint.
  w.setAutoRedraw(true);
  // Set directly before Print, which starts at this point and then moves it on.
  w.setCurrentX(x);
  w.setCurrentY(y);
  w.Print(Title);
}

void fillCircle(LessonFrame& f, vb::Single y) {
  // Fills solidly, because under a transparent style the fill colour would not be seen.
  win(f).setFillStyle(0);
  win(f).Circle(500, y, 80);
}

void redrawFill(LessonFrame& f) {
  // Clears first, so the circle in the new colour does not stand on leftovers. The colour key and
  // a click on the window both end here.
  win(f).Cls();
  win(f).setFillColor(win(f).FillColor());
  fillCircle(f, 300);
}

const QList<Place> colourPlaces = {colourKey(), at(Box::Choice, 100), at(Box::Entry1, 150)};

Category appearanceCategory() {
  PropertyRow appearance = appearanceRow();
  appearance.beforeSetup = [](LessonFrame& f) { win(f).Cls(); };
  appearance.afterApply = [](LessonFrame& f) {
    // Applies to the choice with value 0 alone: a text not in the list gives an empty optional,
    // which never equals 0. The colour is the one parkWindow sets as well.
    if (FlatThreeDList().valueFor(f.choiceBox()->Text()) == 0) win(f).setBackColor(0xC0FFC0);
  };
  PropertyRow border = rows::list("BorderStyle", borderStyleList());
  border.beforeSetup = [](LessonFrame& f) { win(f).Cls(); };
  PropertyRow backColor = colourRow("BackColor", 150, 100);
  backColor.setup = [](LessonFrame& f) {
    printTitle(f, 18, 365, 250);
    win(f).setDrawWidth(100);
    // Rnd stays below 1, so the rounded product runs from 0 to 15 and reaches all sixteen colours.
    // The colour is passed to PSet directly, which leaves the window's ForeColor alone.
    win(f).PSet(500, 350, vb::QBColor(vb::CInt(double(vb::Rnd() * 15))));
  };
  // ForeColor prints a line in the new colour after each Set and each colour from the key.
  PropertyRow foreColor = colourRow("ForeColor", 150, 100);
  foreColor.beforeSetup = [](LessonFrame& f) { win(f).Cls(); };
  foreColor.setup = [](LessonFrame& f) { printTitle(f, 15, 365, 250); };
  foreColor.apply = [](LessonFrame& f) {
    // A text that is not in the list changes nothing; the line below is then printed in the old
    // colour.
    if (auto c = SystemColorList().valueFor(f.choiceBox()->Text())) win(f).setForeColor(vb::Colour(*c));
    // Shows the colour the window now has, not the one asked for.
    f.text(1)->setText(vb::CStr(int(win(f).ForeColor())));
    // Counted before printing, so the first Set prints at 260 and the second at 270, in a column
    // of its own at 515.
    vb::countUp(state(f).foreColorSetLine, 10);
    printTitle(f, 10, 515, 250 + state(f).foreColorSetLine);
  };
  // The row's original key action is copied into the capture before the new one replaces it, so
  // the call inside runs the original and not itself.
  foreColor.keyAction = [colourKey = foreColor.keyAction](LessonFrame& f) {
    colourKey(f);
    // Printed before counting and from 260, so the first line is level with the first of the Set
    // column. The separate counter lets both columns grow independently.
    printTitle(f, 10, 365, 260 + state(f).foreColorKeyLine);
    vb::countUp(state(f).foreColorKeyLine, 10);
  };
  return {
      QStringLiteral("表示"),
      {appearance,
       backColor,
       border,
       {.name = QStringLiteral("Caption"), .kind = ValueKind::Text, .beforeSetup = [](LessonFrame& f) { win(f).Cls(); }},
       {.name = QStringLiteral("FillColor"), .kind = ValueKind::Colour, .places = colourPlaces,
        .setup = [](LessonFrame& f) { fillCircle(f, 300); },
        .apply = [](LessonFrame& f) {
          // Wipes the old circle before the new colour is set and the circle drawn again.
          win(f).Cls();
          if (auto c = SystemColorList().valueFor(f.choiceBox()->Text())) win(f).setFillColor(vb::Colour(*c));
          f.text(1)->setText(vb::CStr(int(win(f).FillColor())));
          fillCircle(f, 300);
        },
        .key = Key::Colour,
        .keyAction = [](LessonFrame& f) {
          f.showColourDialog();
          // The fill colour comes straight from the dialog, so Text1 and the choice box keep what
          // they showed.
          win(f).setFillColor(f.commonDialog()->Color());
          redrawFill(f);
        },
        .on = {{RowEvent::WindowClick, redrawFill}}},
       {.name = QStringLiteral("FillStyle"), .kind = ValueKind::List, .list = &FillStyleList(),
        .beforeSetup = [](LessonFrame& f) { win(f).Cls(); },
        .setup = [](LessonFrame& f) { win(f).Circle(500, 260, 80); },
        .apply = [](LessonFrame& f) {
          // Clear, set, draw: the circle takes the style in force when it is drawn. fillCircle
          // would not do here, as it forces the solid style.
          win(f).Cls();
          if (auto v = FillStyleList().valueFor(f.choiceBox()->Text())) win(f).setFillStyle(int(*v));
          win(f).Circle(500, 260, 80);
        }},
       {.name = QStringLiteral("FontTransparent"), .kind = ValueKind::Boolean,
        .beforeSetup = [](LessonFrame& f) { win(f).Cls(); },
        .setup = [](LessonFrame& f) {
          // The circle lies behind the sentence, so the difference between transparent and opaque
          // text can be seen on it.
          win(f).Circle(500, 300, 80);
          win(f).setCurrentX(400);
          win(f).setCurrentY(200);
          win(f).Print(QStringLiteral("FontTransparent プロパティの例です。"));
          state(f).printOffset = 0; // each choice starts its lines just below the first
        },
        .apply = [](LessonFrame& f) {
          // Affects only text printed from now on; lines already on the window stay as they are.
          win(f).setFontTransparent(vb::CBool(f.choiceBox()->Text()));
          vb::countUp(state(f).printOffset, 10);
          win(f).setCurrentX(400);
          // The first Set after the set-up prints at 210, the next at 220.
          win(f).setCurrentY(200 + state(f).printOffset);
          win(f).Print(QStringLiteral("FontTransparent プロパティの例です。"));
        }},
       foreColor,
       {.name = QStringLiteral("Palette"), .places = {at(Box::Entry1, 50)},
        .setup = [](LessonFrame& f) { win(f).setPaletteMode(2); },
        .apply = [](LessonFrame& f) { f.text(1)->setText(QStringLiteral("Form1.Palette = ") + vb::CStr(win(f).Palette())); }},
       {.name = QStringLiteral("Picture"), .places = {pictureKey(), at(Box::Entry1, 150)}, .beforeSetup = explainFirst(),
        .setup = [](LessonFrame& f) { f.text(1)->setText(QStringLiteral("C:\\WINDOWS\\セットアップ.bmp")); },
        .apply = [](LessonFrame& f) { win(f).setPicture(vb::LoadPicture(f.text(1)->Text())); },
        .key = Key::Picture,
        .keyAction = [](LessonFrame& f) {
          // The chosen file goes straight to LoadPicture, without passing through Text1.
          f.showPictureDialog();
          win(f).setPicture(vb::LoadPicture(f.commonDialog()->FileName()));
        }}}};
}

// ---- 実行時

String activeControlText() {
  vb::Control* c = vb::Screen::ActiveControl();
  // Without a focused control the result is empty, and the callers then empty Text1.
  if (!c) return {};
  // A control without a caption is named instead.
  const String caption = c->hasProperty(QStringLiteral("Caption")) ? c->readProperty(QStringLiteral("Caption")).toString() : c->Name();
  return QStringLiteral("ActiveControlは ") + caption;
}

void printSample(LessonFrame& f, const String& property) {
  win(f).Cls();
  // The position is set after Cls, because Cls sends it back to the origin.
  win(f).setCurrentX(400);
  win(f).setCurrentY(250);
  win(f).Print(property + QStringLiteral(" プロパティの例です。"));
}

// The coordinate a CurrentX or CurrentY row sets: its box shows the bare number, the other box
// says which coordinate it holds.
enum class Axis { X, Y };

// Text1 belongs to X and Text2 to Y. For Axis::X they read "400" and "CurrentY = 250", for Axis::Y
// "CurrentX = 400" and "250"; Set later converts the box with the bare number.
void setUpPosition(LessonFrame& f, const char* property, Axis axis) {
  vb::Form& w = win(f);
  w.Cls();
  w.setDrawWidth(5);
  f.text(1)->setTop(50);
  f.text(2)->setTop(100);
  w.setCurrentX(400);
  w.setCurrentY(250);
  const bool x = axis == Axis::X;
  // Both coordinates are read before the sample is printed, since Print moves them.
  f.text(1)->setText(x ? vb::CStr(w.CurrentX()) : QStringLiteral("CurrentX = ") + vb::CStr(w.CurrentX()));
  f.text(2)->setText(x ? QStringLiteral("CurrentY = ") + vb::CStr(w.CurrentY()) : vb::CStr(w.CurrentY()));
  w.Print(QString::fromLatin1(property) + QStringLiteral(" プロパティの例です。"));
}

void drawAt(LessonFrame& f, const char* property, vb::Single x, vb::Single y) {
  vb::Form& w = win(f);
  // A point far off the window cannot be drawn at: the print position stays where it was.
  const QPointF pixel = w.unitsToPixels(QRectF(x + 200, y + 100, 0, 0)).topLeft();
  // Written as a negated comparison so that a NaN, which fails every comparison, also ends in the
  // overflow error. It is raised before anything is set or drawn.
  if (!(std::fabs(pixel.x()) < 1e6 && std::fabs(pixel.y()) < 1e6)) throw vb::RuntimeError::overflow();
  w.setCurrentX(x);
  w.setCurrentY(y);
  w.Print(QString::fromLatin1(property) + QStringLiteral(" プロパティの例です。"));
  // The dot and the shapes below use x and y themselves, because Print has already moved the
  // window's current position.
  w.PSet(x, y, vb::RGB(255, 0, 0));
  w.Circle(x, y, 80, vb::RGB(255, 0, 0));
  w.Line(x, y, x + 120, y + 100, vb::RGB(0, 0, 255), true); // the box between the two corners
}

// A font row whose Set prints the sample line in the window's new font.
PropertyRow sampled(PropertyRow row) {
  // Replaces any afterApply the row already had. The name is copied into the function, since the
  // row itself is passed on.
  row.afterApply = [name = row.name](LessonFrame& f) { printSample(f, name); };
  return row;
}

PropertyRow fontStyleRow(const char* name, bool explanationFirst = false) {
  PropertyRow row = sampled(boolean(name));
  if (explanationFirst) row.beforeSetup = explainFirst();
  return row;
}

void moveControl(LessonFrame& f) {
  const vb::Integer n = vb::CInt(f.text(1)->Text());
  // The timer and the common dialog have no place that shows: they are not moved.
  auto* c = qobject_cast<vb::Control*>(win(f).Controls(n));
  // A failed cast gives null, which covers entries that are not controls. The timer does count as
  // a control here, so it needs its own test.
  if (!c || qobject_cast<vb::Timer*>(c)) return;
  // Adds to the present position, so repeated Sets walk the control to the right in steps of 10.
  c->setLeft(c->Left() + 10);
}

void setUpImage(LessonFrame& f) {
  vb::Form& w = win(f);
  // Has to be on before the circle is drawn: the Image property returns the lasting picture, and
  // without AutoRedraw the circle would not be part of it.
  w.setAutoRedraw(true);
  w.setFillStyle(0);
  w.setFillColor(vb::RGB(255, 0, 0));
  w.Circle(40, 50, 30, vb::RGB(255, 0, 0));
  f.text(1)->setText(vb::CStr(w.ImageHandle()));
}

Category runTimeCategory() {
  return {QStringLiteral("実行時"),
          {{.name = QStringLiteral("ActiveControl"), .places = {at(Box::Entry1, 50)},
            .setup = [](LessonFrame& f) {
              vb::Control* c = vb::Screen::ActiveControl();
              // With nothing focused, or a control that has neither property, Text1 keeps its
              // text.
              if (!c) return;
              // Value goes before Text, so a check box or option shows its state.
              const String property = c->hasProperty(QStringLiteral("Value")) ? QStringLiteral("Value") : QStringLiteral("Text");
              if (!c->hasProperty(property)) return;
              const QVariant v = c->readProperty(property);
              // A Boolean goes through CStr to read "True" or "False"; Qt's own toString would
              // write it in lower case.
              f.text(1)->setText(v.typeId() == QMetaType::Bool ? vb::CStr(v.toBool()) : v.toString());
            },
            .apply = [](LessonFrame& f) { f.text(1)->setText(activeControlText()); },
            .example = [](LessonFrame& f) { f.text(1)->setText(activeControlText()); },
            .on = {{RowEvent::WindowClick, [](LessonFrame& f) { f.text(1)->setText(activeControlText()); }}}},
           {.name = QStringLiteral("Controls"), .places = {at(Box::Entry1, 50)},
            .setup = [](LessonFrame& f) { f.text(1)->setText(QStringLiteral("0")); },
            .apply = moveControl},
           echo("Count", [](LessonFrame& f) { return vb::CStr(win(f).Count()); }),
           {.name = QStringLiteral("CurrentX"),
            .setup = [](LessonFrame& f) { setUpPosition(f, "CurrentX", Axis::X); },
            .apply = [](LessonFrame& f) { drawAt(f, "CurrentX", vb::CSng(f.text(1)->Text()), 250); }},
           {.name = QStringLiteral("CurrentY"),
            .setup = [](LessonFrame& f) { setUpPosition(f, "CurrentY", Axis::Y); },
            .apply = [](LessonFrame& f) { drawAt(f, "CurrentY", 400, vb::CSng(f.text(2)->Text())); }},
           fontStyleRow("FontBold"),
           fontStyleRow("FontItalic"),
           sampled(fontNameRow(80)),
           sampled({.name = QStringLiteral("FontSize"), .kind = ValueKind::Single}),
           fontStyleRow("FontStrikethru", true),
           fontStyleRow("FontUnderline"),
           echo("hDC", [](LessonFrame& f) { return QStringLiteral("hDC = ") + vb::CStr(win(f).hDC()); }),
           hWndRow(50),
           {.name = QStringLiteral("Image"), .places = {at(Box::Entry1, 50), at(ImageShown, 200)}, .setup = setUpImage,
            .apply = [](LessonFrame& f) { state(f).picture20->setPicture(win(f).image()); }},
           echo("StartUpPosition", [](LessonFrame& f) {
             // Gives the bare list entry and leaves the choice box alone, unlike the row of the
             // same name in the position category.
             return startUpList().entryFor(win(f).StartUpPosition()).value_or(String());
           })}};
}

// ---- The window's events and keys

// What every rebuild and park also puts back, besides the frame's input area. The Set key stays
// wherever the ClipControls demonstration moved it.
void parkWindow(LessonFrame& f) {
  vb::Form& w = win(f);
  State& s = state(f);
  // Clears the icon path the Tag row put there; the next line ends the dragging it switched on.
  w.setTag({});
  f.panel()->setDragMode(0);
  // The pointers have different types, so the list has to name their common base. Only the Top
  // changes, which lets rows bring a control back by its Top alone.
  for (vb::Control* c : std::initializer_list<vb::Control*>{s.text50, s.text60, s.picture20, f.key(Key::Dde), s.image1})
    c->setTop(ParkTop);
  // Undoes the thick pen and the special modes of the drawing rows, which would otherwise spoil
  // the next row's output.
  w.setDrawMode(13);
  w.setDrawWidth(1);
  // Lines start again at their first position with the next row. printOffset is left out because
  // its own row resets it.
  s.keyCount = s.lineOffset = s.foreColorSetLine = s.foreColorKeyLine = 0;
  // Takes back the sizes printTitle sets.
  w.setFontSize(13);
  // The AutoRedraw row renames this key to Cls, so the usual caption has to come back.
  f.exampleKey()->setCaption(QStringLiteral("実施例"));
  w.setBackColor(0xC0FFC0);
}

void createControls(LessonFrame& f) {
  vb::Form& w = f.form();
  w.setLinkTopic(QStringLiteral("Form1")); // the window's design: a DDE source from the start
  w.setLinkMode(1);
  w.setForeColor(0x80000006);
  w.setFillColor(0x80000001);
  // Pressing this key does not make the control losing the focus validate its contents.
  f.exampleKey()->setCausesValidation(false);
  f.exampleKey()->setMaskColor(0xFFFFFF);
  f.panel()->setBackColor(vb::vbWhite);
  f.key(Key::Parent)->setBackColor(0xFFC0C0);
  auto* text50 = f.create(LinkBox);
  text50->Move(400, 200, 200, 20);
  // Made by hand instead of with create, under the name keyName gives for Key::Dde, so that f.key
  // can find it.
  auto* dde = new vb::CommandButton(&w, keyName(Key::Dde));
  // A button shows its BackColor only in the graphical style, so this goes with the next line.
  dde->setStyle(1);
  dde->setBackColor(0x80FF80);
  dde->Move(460, ParkTop, 80, 30);
  auto* text60 = f.create(Note, true);
  text60->Move(400, ParkTop, 200, 50);
  auto* picture = f.create(ImageShown);
  picture->Move(400, ParkTop, 200, 100);
  picture->setBackColor(0xFFFFC0);
  auto* image = f.create(Picture);
  image->Move(400, 200, 230, 150);
  // A picture that cannot be loaded leaves Image1 empty and does not stop the window from opening.
  vb::guard([&] { image->setPicture(vb::designPicture(QStringLiteral("Image1.bmp"))); });
  // Gets no interval here: lockOut sets the time and starts it.
  auto* timer = f.create(GiveBack);

  // Events: the chosen property decides what the window's do.
  w.onDragOver = [&f, &w](vb::Control* source, vb::Single, vb::Single, int) { state(f).dragIcon.showOn(source, w.Tag()); };
  // At most the first 1024 characters of a dropped text become the caption; a shorter text is
  // taken whole.
  w.onOLEDragDrop = [&w](const String& text, vb::Single, vb::Single) { w.setCaption(text.left(1024)); };
  // Text50 sends its contents only while the window is a DDE source; in other modes a click does
  // nothing.
  dde->onClick = [&w, text50] {
    if (w.LinkMode() == 1) text50->LinkPoke();
  };
  // Like the other handlers, holds the frame by reference, so the frame has to live as long as its
  // controls.
  picture->onClick = [&f, picture] {
    f.showPictureDialog();
    picture->setPicture(vb::LoadPicture(f.commonDialog()->FileName()));
  };
  timer->onTimer = [&f] { giveBack(f); };
}

// Load's steps after the key row: the DDE key and Image1 placed, the window's design picture
// gone, the Excel flag, KeyPreview and help.
void startWindow(LessonFrame& f) {
  vb::Form& w = f.form();
  state(f).text50->setText(QStringLiteral("Text"));
  // Sets the key's left, size and caption once; the next line parks it, so later rows only have to
  // change its Top.
  placeDdeKey(f);
  f.key(Key::Dde)->setTop(ParkTop);
  state(f).image1->Move(400, 200, 230, 150);
  w.setPicture({});
  f.key(Key::Excel)->setTag(vb::CStr(0));
  // The window sees keys before the focused control does, which the KeyDown handler of the
  // KeyPreview row relies on.
  w.setKeyPreview(true);
  vb::App::setHelpFile(QStringLiteral("C:\\WINDOWS\\HELP\\Windows.hlp"));
  w.setHelpContextID(1024);
}

} // namespace

// Refers into the frame's state: valid only while the frame lives, and only once that state
// exists.
Timing& timing(LessonFrame& f) { return state(f).timing; }

std::unique_ptr<LessonFrame> makeLesson() {
  // The counts follow the content below: eight categories, and 16 slots for the longest one
  // written out here, その他, with its 16 rows.
  const FrameGeometry g{.titleLeft = 240,
                        .categoryFrameHeight = 250,
                        .propertyFrameLeft = 190,
                        .propertyFrameWidth = 140,
                        .propertyFrameHeight = 295,
                        .categoryCount = 8,
                        .slotCount = 16};
  LessonContent content;
  content.controlName = QStringLiteral("Form");
  content.categories = {ddeCategory(),      scaleCategory(),     miscCategory(),       fontCategory(),
                        positionCategory(), behaviourCategory(), appearanceCategory(), runTimeCategory()};
  content.demo = {}; // the window itself
  content.demoPlaced = false;
  content.companionLine = QStringLiteral("   - 「FormMarovin」「FormQuelbrin」");
  content.startCategory = std::nullopt;
  content.windowDragDrop = nullptr;
  captionCategoriesOnRebuild(content);
  // Comes after the call above, so the step is gone whether or not that call put it in.
  content.rebuildSteps.removeAll(RebuildStep::CaptionCategoryFrame);
  using enum LoadStep;
  // The list order is the order of work: keys are placed and parked before StartDemos runs
  // startWindow, and a category opens last.
  content.loadSteps = {SizeWindow,     TitleLine,   PlaceFrames, PlaceListOptions, SelectSecondSlot,
                       CaptionFrames,  PlaceKeyRow, PlaceInputArea, ParkAuxKeys,   StartDemos,
                       ParkRebuildNotes, ExplainSelected, OpenStartCategory};
  content.makeState = [] { return std::make_unique<State>(); };
  // The numbers after the colour are left, top, width and height. Keys 50 wide at 370, 435, 500
  // and 565 leave gaps of 15, though the list is not in that order.
  content.keyRows = {
      {Key::Reset, QStringLiteral("リセット"), 0xC0FFFF, 565, 430, 50, 30,
       [](LessonFrame& f) {
         // Cls removes drawings and printed text but not the background picture, so the next line
         // empties that separately.
         win(f).Cls();
         win(f).setPicture({});
       }},
      {Key::Set, QStringLiteral("セット"), 0xC0E0FF, 435, 430, 50, 30},
      lesson::dde::excelKey(500, 430, 50, 30, linkWindow),
      {Key::Example, QStringLiteral("実施例"), 0xFFFFC0, 370, 430, 50, 30},
  };
  content.explanation = explanationsFrom(QStringLiteral(":/form/explanations.txt"));
  content.createDemos = createControls;
  content.startDemos = startWindow;
  content.parkDemos = parkWindow;
  return std::make_unique<LessonFrame>(g, std::move(content));
}

} // namespace form
