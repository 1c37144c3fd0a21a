/*
 * Builds the TextBox lesson: tables of property rows, grouped in categories, that makeLesson packs
 * with step lists and geometry into a LessonFrame. The rows' functions get the frame when they run
 * and reach the lesson's controls through State. createControls makes those controls and connects
 * their events, and State::bind looks them up again by the same ids, so the two must agree. Rows
 * move, lock and relabel things as they are chosen; parkDemos is the common way back, so a row
 * that changes something new usually needs its undo there.
 */
#include "lessons/textbox/textbox.h"
#include "frame/dde.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/application.h"
#include "platform/combobox.h"
#include "platform/commandbutton.h"
#include "platform/control.h"
#include "platform/convert.h"
#include "platform/datacontrol.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/frame.h"
#include "platform/label.h"
#include "platform/report.h"
#include "platform/shell.h"
#include "platform/textbox.h"
#include "platform/timer.h"

namespace textbox {

using namespace lesson;
using namespace lesson::rows;
using vb::String;

namespace {

// An id couples a control's name with its type, so create and need hand back the right pointer
// without a cast.
constexpr ControlId<vb::TextBox> Demo{"Text10"};
constexpr ControlId<vb::TextBox> Second{"Text20"};           // the demo's partner in the links and OLE modes
constexpr ControlId<vb::TextBox> IdBox{"Text5"};             // bound to the ID field
constexpr ControlId<vb::TextBox> MultiLineBox{"Text30"};
// Made with HideSelection off, to stand beside the demo when that property is chosen.
constexpr ControlId<vb::TextBox> HideSelectionBox{"Text40"};
constexpr ControlId<vb::Data> DataControl{"Data1"};
constexpr ControlId<vb::Label> DemoModeCaption{"Label8"};    // over Combo1 in the OLE mode rows
constexpr ControlId<vb::Label> SecondModeCaption{"Label9"};  // over SecondChoice
constexpr ControlId<vb::ComboBox> SecondChoice{"Combo2"};    // Second's OLE mode
constexpr ControlId<vb::Timer> Timer10{"Timer10"};           // no part in the lesson
const String CR = QStringLiteral("\r");

// The controls the lesson's code uses.
struct State : LessonState {
  // Null until bind has run; the accessors below hand them out unchecked.
  vb::TextBox *demo = nullptr, *second = nullptr, *multiLine = nullptr;
  vb::ComboBox* secondChoice = nullptr;
  // The demo itself is left out, because parkDemos sends it home instead of parking it.
  QList<vb::Control*> parkedByEveryPark; // the companions, the data control, the DDE key, the OLE mode captions

  // Each control is looked up by name once, here, so later use is a plain pointer read. The DDE
  // key is found under the name createControls gave it.
  void bind(const LessonFrame& f) override {
    demo = f.need(Demo);
    second = f.need(Second);
    multiLine = f.need(MultiLineBox);
    secondChoice = f.need(SecondChoice);
    parkedByEveryPark = {f.need(IdBox),           second,
                         multiLine,               f.need(HideSelectionBox),
                         f.need(DataControl),     f.key(Key::Dde),
                         f.need(DemoModeCaption), f.need(SecondModeCaption),
                         secondChoice};
  }
};

// The typed pointer gives the text box's own members; the frame's demo() is used where a plain
// Control will do.
vb::TextBox* demoBox(LessonFrame& f) { return f.state<State>().demo; }
vb::TextBox* secondBox(LessonFrame& f) { return f.state<State>().second; }
vb::ComboBox* secondChoiceBox(LessonFrame& f) { return f.state<State>().secondChoice; }

// Lasts until parkDemos unlocks the panel again.
void lockPanel(LessonFrame& f) { f.panel()->setLocked(true); }

void info(const String& text) { vb::MsgBox(text, vb::vbInformation); }

// The answer of a property that is fixed as the window is designed.
void designOnlyMessage(const char* property) {
  // The property's name comes in as a narrow ASCII literal, so Latin-1 decoding is enough for it;
  // the Japanese text around it is already UTF-16.
  info(QString::fromLatin1(property) + QStringLiteral("プロパティ") + CR + CR +
       QStringLiteral("動作中の書き込みはできません。") + CR + CR + QStringLiteral("実行時には値の取得のみ可能です。"));
}

// The DataChangedLine: Text2 reports the demo's DataChanged, shown or parked.
void showDataChanged(LessonFrame& f) {
  // Called from the demo's Change, from the data control's Validate and after the flag is cleared,
  // so the line follows each of these.
  f.text(2)->setText(QStringLiteral("DataChanged = ") + vb::CStr(demoBox(f)->DataChanged()));
}

// ---- DDE ----

const ChoiceList& alignments() {
  // Static because the rows keep only a pointer to the list: it must stay at one address for as
  // long as a row can be used.
  static const ChoiceList l = numberedList({"0-左揃え", "1-右揃え", "2-中央揃え"});
  return l;
}

// Held in a static for the same reason as alignments().
const ChoiceList& scrollBarChoices() {
  static const ChoiceList l = numberedList({"0-なし", "1-水平", "2-垂直", "3-両方"});
  return l;
}

// The top here and the one in the opened handler of dde() are both 380; change them together.
const Place DdeKey{keyName(Key::Dde), 380};

// The item and the topic are taken from Text1 as typed, while the mode is taken from the text
// chosen in the list.
void applyLinkItem(LessonFrame& f) { lesson::dde::setItemAndSelect(*demoBox(f), f.text(1)->Text()); }
void applyLinkTopic(LessonFrame& f) { lesson::dde::setTopicAndSelect(*demoBox(f), f.text(1)->Text()); }
void applyLinkMode(LessonFrame& f) { lesson::dde::setModeFromChoice(*demoBox(f), f.choiceBox()->Text()); }

Category dde() {
  // LinkTimeout is the one row here without an apply of its own. The two handlers after the rows
  // look after the DDE key: refused parks it, and opened puts it back at full size with its
  // caption.
  return lesson::dde::category(
      {
          {.name = QStringLiteral("LinkItem"), .kind = ValueKind::Text, .places = {DdeKey},
           .setup = lockPanel, .apply = applyLinkItem},
          {.name = QStringLiteral("LinkMode"), .kind = ValueKind::List, .places = {DdeKey},
           .list = &lesson::dde::linkModeList(), .apply = applyLinkMode},
          {.name = QStringLiteral("LinkTimeout"), .kind = ValueKind::Integer, .places = {DdeKey}},
          {.name = QStringLiteral("LinkTopic"), .kind = ValueKind::Text, .places = {DdeKey}, .apply = applyLinkTopic},
      },
      {.refused = [](LessonFrame& f) { f.key(Key::Dde)->setTop(ParkTop); },
       .opened = [](LessonFrame& f) {
         f.key(Key::Dde)->Move(460, 380, 80, 30);
         f.key(Key::Dde)->setCaption(QStringLiteral("DDE"));
       }});
}

// The Excel key's links: both boxes at once, the demo manual and Second notify; a failed step is
// reported and ends the key.
void linkBoxes(LessonFrame& f) {
  // The texts below are written after both links, so a link that fails leaves the boxes' texts as
  // they were.
  lesson::dde::linkToSheet(*demoBox(f), 2);
  lesson::dde::linkToSheet(*secondBox(f), 3);
  demoBox(f)->setText(Demo.name());
  secondBox(f)->setText(Second.name());
}

void ddeKeyClick(LessonFrame& f) {
  // Modes 2 (manual) and 3 (notify) bring new data when asked for it. Mode 0 has no link to ask,
  // and mode 1 updates by itself, so the key does nothing for them.
  const int mode = demoBox(f)->LinkMode();
  if (mode == 2 || mode == 3) demoBox(f)->LinkRequest();
}

void linkNotify(LessonFrame& f) {
  // This handler only tells the user that the source has changed; the data comes when the DDE key
  // runs ddeKeyClick. The message box is modal, so the second Show waits until it is closed.
  f.form().Show();
  info(QStringLiteral("LinkMode = 3 :Text10 に[LinkNotifyイベント]が発生しました。") + CR + CR +
       QStringLiteral("[DDE]スイッチを押すと LinkRequest メソッド が実行されます。"));
  f.form().Show();
}

// ---- その他 ----

Category other() {
  // The PasswordChar row limits Text1 to one character and lifts the limit (0 means none) once the
  // value is applied. A user who leaves the row without applying it is covered by parkDemos, which
  // lifts the limit too.
  return {QStringLiteral("その他"),
          {
              {.name = QStringLiteral("Alignment"), .kind = ValueKind::List,
               .list = &alignments(), .setup = lockPanel},
              helpNumberRow("HelpContextID"),
              indexRow(),
              mouseIconRow(),
              {.name = QStringLiteral("MousePointer"), .kind = ValueKind::List, .list = &MousePointerList()},
              {.name = QStringLiteral("PasswordChar"), .kind = ValueKind::Text,
               .setup = [](LessonFrame& f) { f.text(1)->setMaxLength(1); },
               .afterApply = [](LessonFrame& f) { f.text(1)->setMaxLength(0); }},
              tagRow(),
              {.name = QStringLiteral("Text"), .kind = ValueKind::Text},
              toolTipRow(),
              helpNumberRow("WhatsThisHelpID"),
              nameRow(),
          }};
}

// ---- データ ----

Category data() {
  // These places are plain values shared by several rows; the DataField setup captures copies,
  // since it runs long after this function has returned.
  const Place id = at(IdBox, 200), control = at(DataControl, 360), line = at(Box::Entry2, 400);
  // Makes a setup that only shows a message. The inner function keeps the bare pointer to the
  // name, so pass a string literal, which lives as long as the program.
  auto notShown = [](const char* property) {
    return [property](LessonFrame&) {
      info(QString::fromLatin1(property) + QStringLiteral("の値は") + CR + CR +
           QStringLiteral("この例では設定されません。 "));
    };
  };
  Category c{QStringLiteral("データ"),
             {
                 {.name = QStringLiteral("DataField"), .kind = ValueKind::Text, .places = {at(Box::Entry1, 50), id},
                  .setup = [control, line](LessonFrame& f) {
                    // Writing the text raises the demo's Change, which fills Text2; the data
                    // control and that line are then placed by hand, as the row's own places do
                    // not list them.
                    demoBox(f)->setText(QStringLiteral("a1"));
                    f.place(control);
                    f.place(line);
                  }},
                 {.name = QStringLiteral("DataFormat"), .places = {id, control, line}, .setup = notShown("DataFormat")},
                 {.name = QStringLiteral("DataMember"), .kind = ValueKind::Text, .places = {parked(Box::Entry1), id, control},
                  .readBack = false, .setup = notShown("DataMember")},
                 {.name = QStringLiteral("DataSource"), .places = {at(Box::Entry1, 50), id, control, line},
                  .setup = [](LessonFrame& f) { f.text(1)->setText(DataControl.name()); },
                  .apply = notAtRunTime("DataSource")},
             }};
  // createControls connects the data control's onValidate to this event.
  c.on[RowEvent::DataValidate] = showDataChanged;
  // This handler stands in for the category's click, so it has to select the category itself. The
  // caption follows the selection, because parkDemos writes リセット on the same key and would
  // otherwise have the last word.
  c.click = [](LessonFrame& f) {
    f.selectCategory(f.clickedCategory());
    f.key(Key::Reset)->setCaption(QStringLiteral("ﾌﾗｸﾞ ｸﾘｱｰ"));
  };
  return c;
}

// ---- 動作 ----

// OLEDragMode and OLEDropMode: Combo1 for the demo, SecondChoice for Second, each written on its own.
PropertyRow oleModeRow(const char* name, const ChoiceList& modes, vb::Single secondTop, bool makeSources) {
  // The functions below hold the mode list by reference and the row holds its address, so the list
  // must outlive the row. The property name is copied into each of them.
  const String property = QString::fromLatin1(name);
  return {.name = property, .kind = ValueKind::List,
          .places = {at(Second, secondTop), at(DemoModeCaption, 35), at(Box::Choice, 50), at(SecondModeCaption, 115),
                     at(SecondChoice, 130)},
          .list = &modes,
          .setup = [&modes, property, makeSources](LessonFrame& f) {
            vb::TextBox* second = secondBox(f);
            // For the drop mode both boxes are made automatic drag sources, so that there is text
            // to drag from one to the other while drop settings are tried.
            if (makeSources) {
              demoBox(f)->setOLEDragMode(1);
              second->setOLEDragMode(1);
            }
            vb::ComboBox* choice = secondChoiceBox(f);
            // The setup runs each time the row is chosen; without Clear the entries would pile up.
            choice->Clear();
            for (const ChoiceEntry& e : modes.entries) choice->AddItem(e.text);
            // Shows Second's present mode. A value that is not in the list leaves the choice
            // without a text.
            if (auto entry = modes.entryFor(second->readProperty(property).toInt())) choice->setText(*entry);
          },
          .apply = [&modes, property](LessonFrame& f) {
            // Each lookup may come back empty. A text that matches no entry skips its own box
            // only, and the other box is still written.
            const auto first = modes.valueFor(f.choiceBox()->Text());
            const auto second = modes.valueFor(secondChoiceBox(f)->Text());
            if (first) demoBox(f)->writeProperty(property, int(*first));
            if (second) secondBox(f)->writeProperty(property, int(*second));
          }};
}

PropertyRow designOnlyRow(const char* name, ValueKind kind, QList<Place> places = {},
                          const ChoiceList* choices = nullptr) {
  // Applying such a row writes nothing and shows the message. The name is captured as a pointer,
  // so it must be a literal; choices stays null for a property without a list.
  return {.name = QString::fromLatin1(name), .kind = kind, .places = std::move(places), .list = choices,
          .apply = [name](LessonFrame&) { designOnlyMessage(name); }};
}

Category behaviour() {
  // MaxLength empties the demo first, so the new limit can be tried by typing. MultiLine cannot be
  // switched while the program runs, so its row shows a second box, at 250, below the demo at 150.
  return {QStringLiteral("動作"),
          {
              causesValidationRow(),
              dragIconRow(),
              list("DragMode", ManualAutomaticList()),
              boolean("Enabled"),
              list("IMEMode", imeModeList()),
              boolean("Locked"),
              {.name = QStringLiteral("MaxLength"), .kind = ValueKind::Long, .emptyWritesNothing = true,
               .setup = [](LessonFrame& f) { demoBox(f)->setText({}); }},
              designOnlyRow("MultiLine", ValueKind::Boolean, {at(Demo, 150), at(MultiLineBox, 250)}),
              oleModeRow("OLEDragMode", ManualAutomaticList(), 330, false),
              oleModeRow("OLEDropMode", OleDropModeList(), 350, true),
              {.name = QStringLiteral("RightToLeft"), .kind = ValueKind::Boolean,
               .apply = [](LessonFrame&) { info(rightToLeftText()); }},
              designOnlyRow("ScrollBars", ValueKind::List, {}, &scrollBarChoices()),
              tabIndexRow(),
              boolean("TabStop"),
              boolean("Visible"),
          }};
}

// ---- 表示 ----

Category display() {
  // HideSelection is fixed at run time, so its row brings up the box that createControls made with
  // the other setting.
  return {QStringLiteral("表示"),
          {
              appearanceRow(),
              colourRow("BackColor", 150, 100, {}, 4),
              list("BorderStyle", NoneSolidList()),
              colourRow("ForeColor", 150, 100),
              designOnlyRow("HideSelection", ValueKind::Boolean, {at(HideSelectionBox, 320)}),
          }};
}

// ---- 実行時 ----

String visibility(LessonFrame& f, const String& whenVisible) {
  // The caller builds the whole sentence before the check, so whenVisible is ready even when it is
  // not used.
  return f.demo()->Visible() ? whenVisible : QStringLiteral("Text10 はVisibleではありません。");
}

// The first place of the search text in the demo, counted from 1; 0 when it is not there.
int searchPosition(const String& text, const String& search) {
  // indexOf gives -1 for no match, and adding 1 turns that into 0: "ca" in "abcabc" is at index 2,
  // so the answer is 3. An empty demo answers 0 at once, even for an empty search, which would
  // otherwise count as found at 1.
  if (text.isEmpty()) return 0;
  return int(text.indexOf(search, 0, Qt::CaseSensitive)) + 1;
}

using ResultLine = String (*)(vb::TextBox*);

void searchAndSelect(LessonFrame& f, const String& search, ResultLine result) {
  vb::TextBox* d = demoBox(f);
  // When nothing is found, the old selection and Text2 stay as they are.
  const int position = searchPosition(d->Text(), search);
  if (position == 0) {
    vb::MsgBox(QStringLiteral("検索文字列は見つかりませんでした。"), vb::vbOKOnly);
    return;
  }
  // A hidden or disabled demo is selected without the focus.
  if (d->Visible() && d->Enabled()) d->SetFocus();
  // SelStart counts from 0, so position 3 becomes 2. It is written before SelLength because in
  // Visual Basic moving the start drops the selection's length to 0.
  d->setSelStart(position - 1);
  d->setSelLength(int(search.size()));
  // The result function reads the selection back from the box, so it must run after both writes.
  f.text(2)->setText(result(d));
}

PropertyRow selectionRow(const char* name, const char* prompt, ResultLine result) {
  // The prompt is Japanese and is decoded as UTF-8 when used; the property name is plain ASCII.
  const String property = QString::fromLatin1(name);
  const Place runKey{keyName(Key::Parent), 50, property + QStringLiteral("の実行")};
  return {.name = property, .places = {runKey, at(Box::Entry1, 100), at(Box::Entry2, 150)},
          .apply = [prompt, result](LessonFrame& f) {
            // Applying the row asks for the search text and leaves it in Text1. The row's key
            // searches with whatever Text1 holds, so the user can edit it and search again without
            // the dialog.
            const String answer = vb::InputBox(QString::fromUtf8(prompt));
            f.text(1)->setText(answer);
            searchAndSelect(f, answer, result);
          },
          .key = Key::Parent,
          .keyAction = [result](LessonFrame& f) { searchAndSelect(f, f.text(1)->Text(), result); }};
}

Category runTime() {
  return {QStringLiteral("実行時"),
          {
              containerRow(),
              {.name = QStringLiteral("DataChanged"), .places = {at(Box::Entry2, 50)},
               .setup = [](LessonFrame& f) { f.key(Key::Reset)->setCaption(QStringLiteral("ﾌﾗｸﾞ ｸﾘｱｰ")); },
               .apply = [](LessonFrame& f) {
                 // Clearing the flag does not change the text, so no Change comes to refresh the
                 // line; showDataChanged is called directly.
                 demoBox(f)->setDataChanged(false);
                 showDataChanged(f);
               }},
              boolean("FontBold"),
              boolean("FontItalic"),
              fontNameRow(80),
              {.name = QStringLiteral("FontSize"), .kind = ValueKind::Single},
              boolean("FontStrikethru"),
              boolean("FontUnderline"),
              {.name = QStringLiteral("hWnd"), .places = {at(Box::Entry1, 200)},
               .setup = [](LessonFrame& f) { f.demo()->setTop(50); },
               .apply = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(demoBox(f)->hWnd())); }},
              {.name = QStringLiteral("Parent"), .places = {parentKey()},
               .apply = [](LessonFrame& f) {
                 printOnDemoParent(f, 20, visibility(f, QStringLiteral("Text10 はVisibleです。")));
               },
               .key = Key::Parent,
               .keyAction = [](LessonFrame& f) {
                 printOnDemoParent(f, 10,
                                   visibility(f, QStringLiteral("Text10の内容は ") + demoBox(f)->Text() +
                                                     QStringLiteral(" です。")),
                                   QPointF(400, 200));
               }},
              selectionRow("SelLength", "検索文字数を入力してください。",
                           [](vb::TextBox* d) {
                             return QStringLiteral("検索文字の長さは") + vb::CStr(d->SelLength()) + QStringLiteral("です。");
                           }),
              selectionRow("SelStart", "検索文字列を入力してください。",
                           [](vb::TextBox* d) {
                             // The number shown counts from 0: a match at the very first letter
                             // reports 0.
                             return QStringLiteral("検索文字の先頭は") + vb::CStr(d->SelStart()) +
                                    QStringLiteral("番地です。");
                           }),
              selectionRow("SelText", "検索文字列を入力してください。",
                           [](vb::TextBox* d) { return QStringLiteral("検索文字は") + d->SelText() + QStringLiteral("です。"); }),
          }};
}

// ---- the window ----

// The lesson's own part of ParkInputs: the key's caption, the companions, the data control and
// the DDE key parked, the demo home and empty (its Change reports the flag), Text1 without a limit.
void parkDemos(LessonFrame& f) {
  f.key(Key::Reset)->setCaption(QStringLiteral("リセット"));
  vb::Control* d = f.demo();
  // Move counts from the container's corner, so the demo must be back on the form before it is
  // sent home, in case the Container row had put it elsewhere.
  d->setContainer(&f.form());
  const State& s = f.state<State>();
  // Only Top changes, so a parked control keeps its left edge and size for the next time it is
  // placed.
  for (vb::Control* c : s.parkedByEveryPark) c->setTop(ParkTop);
  // The same home as content.demo in makeLesson; keep the two alike.
  d->Move(400, 250, 200, 50);
  // These two also get back their left edge and size, which a row may have changed.
  for (vb::Control* c : {s.second, s.multiLine}) c->Move(400, ParkTop, 200, 50);
  secondChoiceBox(f)->Clear();
  // This raises Change, so Text2 is rewritten on every park.
  demoBox(f)->setText({});
  f.text(1)->setMaxLength(0); // the PasswordChar slot's limit ends with the slot
  // Undoes lockPanel.
  f.panel()->setLocked(false);
}

// Frame2 names the その他 category as the window is made.
void createControls(LessonFrame& f, CategoryId otherItems) {
  f.listCategory(otherItems);

  // Made before the text boxes are bound, since each binding below needs this pointer.
  auto* data = f.create(DataControl);
  data->setConnect(QStringLiteral("Access"));
  data->setDatabaseName(QStringLiteral("C:\\Quibbet_file12\\DB-Text10o.mdb"));
  data->setRecordSource(QStringLiteral("table1"));

  auto* demo = f.create(Demo, false, 3);
  demo->setText(Demo.name());
  demo->setIMEMode(3);
  auto* second = f.create(Second, true);
  second->setText(Second.name());
  auto* id = f.create(IdBox, false);
  f.create(MultiLineBox, true)->setText(MultiLineBox.name());
  auto* hiding = f.create(HideSelectionBox, false);
  hiding->setText(HideSelectionBox.name());
  // Set while the window is made; the lesson's HideSelection row offers no way to write it later.
  hiding->setHideSelection(false);
  // One entry per bound box. The field names are partly Japanese and are decoded as UTF-8 in the
  // loop.
  const struct {
    vb::TextBox* box;
    const char* field;
  } bound[] = {{id, "ID"}, {demo, "フィールド1"}, {second, "フィールド2"}};
  for (const auto& b : bound) {
    b.box->binding().setDataSource(data);
    b.box->setDataField(QString::fromUtf8(b.field));
  }
  demo->setTabIndex(4);

  // Each OLE mode caption names the box its choice is for.
  for (const auto& [captionId, box] : {std::pair{DemoModeCaption, Demo}, std::pair{SecondModeCaption, Second}}) {
    auto* label = f.create(captionId);
    label->setCaption(box.name());
    label->setBackColor(0x00C0FFC0);
    label->setForeColor(0x00FF0000);
    // The captions are 15 high and oleModeRow places them at 35 and 115, so they end exactly where
    // the lists begin, at 50 and 130. They span 380 to 420, left of Second's list at 430.
    label->Move(380, ParkTop, 40, 15);
  }
  auto* choice = f.create(SecondChoice);
  choice->Move(430, ParkTop);
  choice->setWidth(140);
  // The form becomes the key's parent, and the name is what f.key(Key::Dde) and the DdeKey place
  // go by.
  auto* ddeKey = new vb::CommandButton(&f.form(), keyName(Key::Dde));
  ddeKey->setStyle(1);
  ddeKey->setBackColor(0x0080FF80);
  ddeKey->Move(460, ParkTop, 80, 30);
  f.create(Timer10);

  // Connected after the starting texts are written, so those writes do not reach showDataChanged,
  // which needs State to be bound. The handlers hold the frame by reference, so it must outlive
  // the controls' events.
  demo->onChange = [&f] { showDataChanged(f); };
  demo->link().onNotify = [&f] { linkNotify(f); };
  data->onValidate = f.hook(RowEvent::DataValidate);
  ddeKey->onClick = [&f] { ddeKeyClick(f); };
}

// Load's settings of the demos, run again at its end (the rebuild empties the demo).
void startDemos(LessonFrame& f) {
  // Takes off a mask left by the PasswordChar row, so the names written below can be read.
  demoBox(f)->setPasswordChar({});
  secondBox(f)->setPasswordChar({});
  demoBox(f)->setText(Demo.name());
  secondBox(f)->setText(Second.name());
  f.key(Key::Excel)->setTag(QStringLiteral("0"));
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  LessonContent content;
  content.controlName = QStringLiteral("TextBox");
  content.addCategory(dde());
  // The id is kept because createControls needs it once the window is made.
  const CategoryId otherItems = content.addCategory(other());
  // The braces hand out const elements, so each category is copied into c and that copy is then
  // moved into the content.
  for (Category c : {data(), fontCategory(), positionCategory(), behaviour(), display(), runTime()})
    content.addCategory(std::move(c));
  content.demo = {Demo, 400, 250, 200, 50};
  content.secondDemos = {{Second, 400, 260, 200, 50},
                         {MultiLineBox, 400, 360, 200, 50},
                         {HideSelectionBox, 400, 360, 200, 50},
                         {IdBox, 400, ParkTop, 200, 20},
                         {DataControl, 400, 360, 200, 30}};
  content.demoTagFlag = QStringLiteral("1");
  content.demoToolTip = Demo.name();
  content.startCategory.reset();
  content.companionLine = QStringLiteral("   - 「TextBox Marovin」「TextBox Quelbrin」");
  content.explanation = explanationsFrom(QStringLiteral(":/textbox/explanations.txt"));
  // The id is captured by value: makeLesson has returned by the time the frame calls this.
  content.createDemos = [otherItems](LessonFrame& f) { createControls(f, otherItems); };
  content.startDemos = startDemos;
  content.parkDemos = parkDemos;
  // Puts the demo back on the form and wipes what the Parent row printed there.
  content.resetDemo = [](LessonFrame& f) {
    f.demo()->setContainer(&f.form());
    f.demo()->Parent()->Cls();
  };
  captionCategoriesOnRebuild(content);
  {
    using enum LoadStep;
    content.loadSteps = {SizeWindow,    TitleLine,   PlaceFrames, PlaceListOptions, DemosHome,
                         SelectSecondSlot, CaptionFrames, PlaceKeyRow, PlaceInputArea, ParkAuxKeys,
                         StartDemos,    ParkRebuildNotes, OpenStartCategory, HelpSettings, StartDemos};
  }
  // Explain comes before SetUp, so the message box of a setup such as DataFormat's opens with the
  // explanation already on view.
  content.propertyClickSteps = {PropertyClickStep::RebuildLists, PropertyClickStep::Explain,
                                PropertyClickStep::SetUp};
  // Each frame gets a State of its own, so two lesson windows do not share pointers.
  content.makeState = [] { return std::make_unique<State>(); };
  // Three keys 80 wide with gaps of 10: 370 to 450, 460 to 540, and 550 to 630. The DDE key uses
  // the same left edge as the Excel key, higher up at 380.
  content.keyRows = {
      {Key::Set, QStringLiteral("セット"), 0x00C0E0FF, 370, 440, 80, 30},
      lesson::dde::excelKey(460, 440, 80, 30, linkBoxes),
      {Key::Reset, QStringLiteral("リセット"), 0x00C0FFFF, 550, 440, 80, 30},
  };


  FrameGeometry g;
  g.titleLeft = 220;
  g.propertyFrameLeft = 190;
  g.propertyFrameHeight = 280;
  g.categoryFrameHeightAfterRebuild = 250;
  // Two categories are added by name and six in the loop; adding another means raising this.
  g.categoryCount = 8;
  // The 動作 category fills all 15 slots, so one more row there needs a larger count.
  g.slotCount = 15;
  g.entryCaptionLeft = 400;
  g.maxButton = false;
  g.minButton = false;
  // The content is moved into the frame and must not be used after this.
  return std::make_unique<LessonFrame>(g, std::move(content));
}

} // namespace textbox
