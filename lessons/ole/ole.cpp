/*
 * Builds the window that teaches the OLE container control, mostly through OLE10, with three more
 * containers and some helper controls for single properties. makeLesson packs the geometry, the
 * property table and the callbacks into a LessonContent for the frame. Choosing a property first
 * runs parkForProperty and then the row's set-up; apply serves the Set key and example the Example
 * key. Rows share the texts in State, so the sheet left by the Data row is sent later by the
 * DataText row. Where a property is written for the sake of one method, withProperty restores it
 * if the method is refused.
 */
#include "lessons/ole/ole.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/checkbox.h"
#include "platform/clipboard.h"
#include "platform/combobox.h"
#include "platform/commandbutton.h"
#include "platform/commondialog.h"
#include "platform/convert.h"
#include "platform/datacontrol.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/filenumbers.h"
#include "platform/form.h"
#include "platform/frame.h"
#include "platform/listbox.h"
#include "platform/olecontainer.h"
#include "platform/optionbutton.h"
#include "platform/report.h"
#include "platform/textbox.h"

namespace ole {

using namespace lesson;
using namespace lesson::rows;
using vb::String;

namespace {

// The window's controls, in the order they are made (the tab order). OLE10 is the demo.
constexpr ControlId<vb::OLE> Demo{"OLE10"};
// Stands below OLE10 in the drag and paste rows, as the source of the copy.
constexpr ControlId<vb::OLE> OLE20{"OLE20"};
// Serves the CausesValidation row, which counts its Validate events.
constexpr ControlId<vb::OLE> OLE30{"OLE30"};
// The data-bound container: it shows field f1 of Data1.
constexpr ControlId<vb::OLE> OLE50{"OLE50"};
constexpr ControlId<vb::Data> Data1{"Data1"};
// Bound to the ID field of the same Data1, so it names the record OLE50 is showing.
constexpr ControlId<vb::TextBox> Text5{"Text5"};
constexpr ControlId<vb::ListBox> List1{"List1"};
// Holds MethodTable for the Verb and Action rows.
constexpr ControlId<vb::TextBox> Text9{"Text9"};
constexpr ControlId<vb::CheckBox> Check10{"Check10"};

// OLE10 is linked to this picture at load, and several rows go back to it.
const String SamplePicture = QStringLiteral("C:\\Quibbet_file12\\OLEF10.bmp");
// Goes into OLE20, so that a paste into OLE10 visibly changes the picture.
const String SecondPicture = QStringLiteral("C:\\Quibbet_file12\\OLEF20.bmp");
// Written by the FileNumber row's set-up.
const String ObjectFile = QStringLiteral("C:\\Quibbet_file12\\OLEF10.ole");
const String PaintClass = QStringLiteral("Paint.Picture");
const String GraphClass = QStringLiteral("MSGRAPH");
// The Format in which the chart takes its sheet: rows parted by LF, cells by TAB.
const String TextFormat = QStringLiteral("CF_TEXT");
const String TAB = QStringLiteral("\t");
const String LF = QStringLiteral("\n");
// Stands between the parts of an information box.
const String CR2 = QStringLiteral("\r\r");

// The window's own texts (the chart's data sheets handed to Microsoft Graph) and the controls the
// lesson's code uses.
struct State : LessonState {
  String grid;     // the four-by-four sheet of the Data set-up, sent and emptied by DataText's Set
  // Filled by DataText's set-up and by Format's Example key, each time just before embedGraph
  // reads it.
  String dataText; // the one row a new chart gets
  TagIcon dragIcon; // the icon OLE10's Tag names, shown on a control dragged over it
  // These pointers are null until bind has run, so code that runs while the controls are being
  // created must use its own variables.
  vb::OLE *ole10 = nullptr, *ole20 = nullptr, *ole30 = nullptr, *ole50 = nullptr;
  vb::ListBox* list1 = nullptr;
  vb::TextBox *text5 = nullptr, *text9 = nullptr;
  vb::Data* data1 = nullptr;
  vb::CheckBox* check10 = nullptr;

  // Looks the controls up by name, so createDemos has to have made them before.
  void bind(const LessonFrame& f) override {
    ole10 = f.need(Demo);
    ole20 = f.need(OLE20);
    ole30 = f.need(OLE30);
    ole50 = f.need(OLE50);
    list1 = f.need(List1);
    text5 = f.need(Text5);
    text9 = f.need(Text9);
    data1 = f.need(Data1);
    check10 = f.need(Check10);
  }
};

// The accessors below read the bound pointers through this one, so they share its need for a
// finished bind.
State& state(LessonFrame& f) { return f.state<State>(); }
vb::OLE* ole10(LessonFrame& f) { return state(f).ole10; }
vb::OLE* ole20(LessonFrame& f) { return state(f).ole20; }
vb::OLE* ole30(LessonFrame& f) { return state(f).ole30; }
vb::OLE* ole50(LessonFrame& f) { return state(f).ole50; }
vb::ListBox* list1(LessonFrame& f) { return state(f).list1; }
vb::TextBox* text9(LessonFrame& f) { return state(f).text9; }
// Changes Top alone. Left and size survive, which is why a row can bring a control back with a
// single setTop.
void park(vb::Control* c) { c->setTop(ParkTop); }

// Gives, for example, "DataChanged = True". The label is the same for OLE10 and OLE50, so the
// caller decides whose flag is shown.
String dataChangedLine(vb::OLE* o) { return QStringLiteral("DataChanged = ") + vb::CStr(o->DataChanged()); }

// The lesson's messages: information boxes whose parts stand two carriage returns apart, and a few
// plain ones.
void information(const QStringList& parts) { vb::MsgBox(parts.join(CR2), vb::vbInformation); }
void plain(const String& text) { vb::MsgBox(text, vb::vbOKOnly); }

// The property's name heads the box: for ObjectVerbs the first part reads "ObjectVerbsプロパティ".
void objectGuardMessage(const String& property) {
  information({property + QStringLiteral("プロパティ"), QStringLiteral("オブジェクトが無いか、開かれていません。"),
               QStringLiteral("オブジェクトを挿入するか、開いてください。")});
}

// A row that needs the object's application running: without it the guard message, nothing else.
Action whenRunning(const char* property, std::function<void(LessonFrame&, vb::OLE*)> act) {
  // The name and the action are copied into the closure, because the row keeps it long after this
  // call has returned.
  return [property = QString::fromLatin1(property), act](LessonFrame& f) {
    vb::OLE* o = ole10(f);
    // Asked at each press and not when the table is built, since the user can start or close the
    // application in between.
    if (!o->AppIsRunning()) {
      objectGuardMessage(property);
      return;
    }
    act(f, o);
  };
}

// A property written for one method: given back when the method is refused, so the step is whole.
void withProperty(vb::OLE* o, const char* property, const QVariant& value, const std::function<void()>& method) {
  // Read before the write, as it is the value to go back to. When the method succeeds, the new
  // value stays in the property.
  const QVariant before = o->readProperty(QString::fromLatin1(property));
  o->writeProperty(QString::fromLatin1(property), value);
  try {
    method();
  } catch (...) {
    // The old value is written back first and the same error then goes on to the caller, so the
    // user still learns of the refusal.
    o->writeProperty(QString::fromLatin1(property), before);
    throw;
  }
}

// Class, then an embedding of SourceDoc's picture (or a new one) by that class.
void embedPicture(vb::OLE* o) {
  // The arguments are read inside the lambda, after Class has been written, so Class() gives the
  // class just set and SourceDoc() whatever the container holds now.
  withProperty(o, "Class", PaintClass, [o] { o->CreateEmbed(o->SourceDoc(), o->Class()); });
}

// SourceDoc, then a link to it.
void linkSamplePicture(vb::OLE* o) {
  // SourceDoc is read back after the write. SourceItem is taken as it stands, so an item set
  // earlier takes part in the link.
  withProperty(o, "SourceDoc", SamplePicture, [o] { o->CreateLink(o->SourceDoc(), o->SourceItem()); });
}

// A new chart in OLE10 at its own size, its data handed over as CF_TEXT.
void embedChart(vb::OLE* o) {
  // Format comes first, so that the sheet handed over later is taken as text.
  o->setFormat(TextFormat);
  o->setSizeMode(vb::vbOLESizeAutoSize);
  o->CreateEmbed({}, GraphClass);
}

// Hides the chart's window and hands it a data sheet while its application runs.
void feedChart(vb::OLE* o, const String& sheet) {
  // The verb goes before the test because it is what brings the application up; the test then
  // tells whether that worked.
  o->DoVerb(vb::vbOLEHide);
  if (!o->AppIsRunning()) {
    plain(QStringLiteral("Graph がアクティブではありません。"));
    return;
  }
  // Update follows the new data so that the container's picture shows it.
  o->setDataText(sheet);
  o->Update();
}

// Sends State's dataText, so a caller fills that before calling.
void embedGraph(LessonFrame& f) {
  embedChart(ole10(f));
  feedChart(ole10(f), state(f).dataText);
}

// The row begins with its line feed, so it can be appended to a sheet that has none at its end:
// "20" gives LF, データ, TAB, 20.
String dataRow(const String& value) { return LF + QStringLiteral("データ") + TAB + value; }

// The numbers of the Action property and the methods they run.
const String MethodTable = QStringList{
    QStringLiteral("Actionプロパティの番号とメソッドの対応表"), QStringLiteral("0-CreateEmbed メソッド"),
    QStringLiteral("1-CreateLink メソッド"),        QStringLiteral("4-Copy メソッド"),
    QStringLiteral("5-Paste メソッド"),             QStringLiteral("6-Update メソッド"),
    QStringLiteral("7-DoVerb メソッド"),            QStringLiteral("9-Close メソッド"),
    QStringLiteral("10-Delete メソッド"),           QStringLiteral("11-SaveToFile メソッド"),
    QStringLiteral("12-ReadFromFile メソッド"),     QStringLiteral("14-InsertObjDlg メソッド"),
    QStringLiteral("15-PasteSpecialDlg メソッド"),  QStringLiteral("17-FetchVerbs メソッド"),
    QStringLiteral("18-SaveToOle1File メソッド")}.join(QStringLiteral("\r\n"));

// The container's numbered lists, each made once and kept for the run, as the rows point at them.
const ChoiceList& autoActivateList() {
  // Static like the lists below: the rows keep a pointer to the list, which has to stay valid
  // after this call.
  static const ChoiceList l = numberedList({"0-手動", "1-フォーカス", "2-ダブルクリック", "3-自動"});
  return l;
}
const ChoiceList& oleTypeAllowedList() {
  // The OLETypeAllowed row tells these apart when applied: 0 makes a link, 1 and 2 an embedding.
  static const ChoiceList l = numberedList({"0-リンク", "1-埋め込み", "2-両方"});
  return l;
}
const ChoiceList& sizeModeList() {
  static const ChoiceList l = numberedList({"0-クリップ", "1-ストレッチ", "2-自動サイズ", "3-ズーム"});
  return l;
}
const ChoiceList& updateOptionsList() {
  static const ChoiceList l = numberedList({"0-自動", "1-固定", "2-手動"});
  return l;
}
const ChoiceList& displayTypeList() {
  static const ChoiceList l = numberedList({"0-データ", "1-アイコン"});
  return l;
}
const ChoiceList& backStyleList() {
  static const ChoiceList l = numberedList({"0-透明", "1-不透明"});
  return l;
}

// Whether the choice box names the entry of this value.
bool chosen(LessonFrame& f, const ChoiceList& choices, vb::Long value) { return choices.valueFor(f.choiceBox()->Text()) == value; }

// A list property read by index into List1, 0 to count - 1, while the application runs.
PropertyRow objectList(const char* name, int (vb::OLE::*count)() const, std::function<String(vb::OLE*, int)> entry) {
  // The count is a member pointer called at each Set, so it belongs to the object OLE10 holds at
  // that moment. Choosing the row empties the list, and whenRunning keeps apply from asking an
  // object that is not running.
  return {.name = QString::fromLatin1(name), .places = {at(List1, 50)},
          .setup = [](LessonFrame& f) { list1(f)->Clear(); },
          .apply = whenRunning(name, [count, entry](LessonFrame& f, vb::OLE* o) {
            const int n = (o->*count)();
            // Entries are numbered from 0: a count of 3 adds 0, 1 and 2, and a count of 0 adds
            // nothing.
            for (int i = 0; i < n; ++i) list1(f)->AddItem(entry(o, i));
          })};
}

// A count shown in Text1 while the application runs.
PropertyRow objectCount(const char* name, int (vb::OLE::*count)() const) {
  // Takes the same count functions as objectList, so the number shown here agrees with the length
  // of that list.
  return {.name = QString::fromLatin1(name), .places = {at(Box::Entry1, 50)},
          .apply = whenRunning(name, [count](LessonFrame& f, vb::OLE* o) { f.text(1)->setText(vb::CStr((o->*count)())); })};
}

// A value read back into Text1 by the Set key.
PropertyRow shown(const char* name, std::function<String(vb::OLE*)> value, vb::Single top = 50) {
  // The value is a function and not a string, so each press of Set reads OLE10 anew.
  return {.name = QString::fromLatin1(name), .places = {at(Box::Entry1, top)},
          .apply = [value](LessonFrame& f) { f.text(1)->setText(value(ole10(f))); }};
}

// Makes the whole property table. Rows that start from a ready-made one and need extra steps are
// built first as locals and then copied into the list; the rest are written in place. The position
// in the list decides which option button a row gets.
QList<Category> categories() {
  // Used by the SizeMode and HostName set-ups, which need an embedded object to work on.
  const Action embedFromSourceDoc = [](LessonFrame& f) { embedPicture(ole10(f)); };
  // Used by the UpdateOptions set-up and by OLEType's Example key, which need a link.
  const Action relink = [](LessonFrame& f) { linkSamplePicture(ole10(f)); };

  PropertyRow autoActivate = list("AutoActivate", autoActivateList());
  autoActivate.places = {at(Box::Choice, 50)}; // its OLEType line goes into the parked Text1
  autoActivate.afterApply = [](LessonFrame& f) {
    f.text(1)->setText(QStringLiteral("OLE10.OLEType = ") + vb::CStr(ole10(f)->OLEType()));
  };
  // The choice box decides here and not the property: the Example key opens the object while the
  // box names manual activation.
  autoActivate.example = [](LessonFrame& f) {
    if (chosen(f, autoActivateList(), vb::vbOLEActivateManual)) ole10(f)->DoVerb(vb::vbOLEOpen);
  };
  // The counterpart for activation by focus, so each of the two ways to open the object answers to
  // its own list entry.
  autoActivate.on[RowEvent::GotFocus] = [](LessonFrame& f) {
    if (chosen(f, autoActivateList(), vb::vbOLEActivateGetFocus)) ole10(f)->DoVerb(vb::vbOLEOpen);
  };

  PropertyRow oleTypeAllowed = list("OLETypeAllowed", oleTypeAllowedList());
  // The list pointer is copied into the closure, because the local row it comes from is gone when
  // Set is pressed.
  oleTypeAllowed.apply = [list = oleTypeAllowed.list](LessonFrame& f) {
    const std::optional<vb::Long> allowed = list->valueFor(f.choiceBox()->Text());
    // Text that names no entry changes neither the object nor the property.
    if (!allowed) return;
    vb::OLE* o = ole10(f);
    // The object first: a refused link or embedding leaves OLETypeAllowed as it was.
    if (*allowed == vb::vbOLELinked) linkSamplePicture(o);
    else embedPicture(o);
    // Reached when the link or embedding has succeeded: "0-リンク" has linked and writes 0, "2-両方"
    // has embedded and writes 2.
    o->setOLETypeAllowed(int(*allowed));
  };

  PropertyRow sizeMode = list("SizeMode", sizeModeList());
  // Gives OLE10 an embedded picture, so that clipping, stretching and zooming have something to
  // show.
  sizeMode.setup = embedFromSourceDoc;

  PropertyRow updateOptions = list("UpdateOptions", updateOptionsList());
  // Update options concern linked objects, so the link is made before the choice is offered.
  updateOptions.setup = relink;
  // A manual link waits for an Update call, which the Example key supplies; under the other two
  // choices the key does nothing.
  updateOptions.example = [](LessonFrame& f) {
    if (chosen(f, updateOptionsList(), vb::vbOLEManual)) ole10(f)->Update();
  };

  PropertyRow displayType = list("DisplayType", displayTypeList());
  displayType.beforeSetup = [](LessonFrame& f) { park(ole20(f)); };
  displayType.apply = [list = displayType.list](LessonFrame& f) {
    vb::OLE* o = ole10(f);
    // A running object keeps its display type, so the row explains this and writes nothing.
    if (o->AppIsRunning()) {
      information({QStringLiteral("DisplayTypeプロパティ"),
                   QStringLiteral("オブジェクトを作成されています,表示形式は変更できません｡ \"")});
      return;
    }
    if (auto v = list->valueFor(f.choiceBox()->Text())) o->setDisplayType(int(*v));
  };

  PropertyRow backStyle = list("BackStyle", backStyleList());
  backStyle.beforeSetup = [](LessonFrame& f) { park(ole20(f)); };

  PropertyRow oleDropAllowed = boolean("OLEDropAllowed");
  oleDropAllowed.beforeSetup = [](LessonFrame& f) {
    vb::OLE* o10 = ole10(f);
    vb::OLE* o20 = ole20(f);
    // OLE10 is 100 high and ends at 250, which leaves 30 free above OLE20 at 280.
    o10->setTop(150);
    o20->setTop(280);
    o10->setOLEDropAllowed(true);
    // Both containers can now be dragged; parkDemos sets the mode back to 0 at a change of
    // category.
    o10->setDragMode(1);
    o20->setDragMode(1);
  };
  oleDropAllowed.example = [](LessonFrame& f) { ole20(f)->Copy(); };
  // Pressing the mouse on OLE20 copies its object just as the Example key does; createDemos hooks
  // that press to this event.
  oleDropAllowed.on[RowEvent::SecondDown] = [](LessonFrame& f) { ole20(f)->Copy(); };

  return {
      {QStringLiteral("その他-1"),
       {
           autoActivate,
           boolean("AutoVerbMenu"),
           list("BorderStyle", NoneSolidList()),
           [] {
             // Built in a lambda that runs at once, because an event has to be added to the row
             // that shown() returns.
             PropertyRow row = shown("Class", [](vb::OLE* o) { return o->Class(); });
             // After the insert-object key the allowed types show.
             row.on[RowEvent::ObjectInserted] = [](LessonFrame& f) {
               // insertObject has emptied Text1 before raising this event, so the box is free to
               // show the allowed types, lower down than the class.
               f.text(1)->setTop(150);
               f.text(1)->setText(vb::CStr(ole10(f)->OLETypeAllowed()));
             };
             return row;
           }(),
           helpNumberRow("HelpContextID"),
           {.name = QStringLiteral("HostName"), .kind = ValueKind::Text, .readBack = false,
            .setup = embedFromSourceDoc},
           indexRow(),
           {.name = QStringLiteral("MiscFlags"), .kind = ValueKind::Integer},
           mouseIconRow(),
           list("MousePointer", MousePointerList()),
           oleDropAllowed,
           oleTypeAllowed,
           sizeMode,
           {.name = QStringLiteral("SourceDoc"), .kind = ValueKind::Text,
            .beforeSetup = [](LessonFrame& f) {
              // The sample picture stays in SourceDoc, ready for the Example key.
              ole10(f)->setOLETypeAllowed(vb::vbOLELinked);
              ole10(f)->setSourceDoc(SamplePicture);
            },
            .example = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              // The typed file becomes SourceDoc for this one action; if the embedding is refused,
              // the previous SourceDoc is back.
              withProperty(o, "SourceDoc", f.text(1)->Text(), [o] { o->setAction(vb::vbOLECreateEmbed); });
            }},
           {.name = QStringLiteral("SourceItem"), .places = {at(Box::Entry1, 50)},
            .setup = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              const String item = QStringLiteral("ビットマップ10");
              // The OLETypeAllowed row may have left embedding alone permitted, so both kinds are
              // allowed again before the link is made.
              o->setOLETypeAllowed(vb::vbOLEEither);
              o->setSourceDoc(SamplePicture);
              o->setSourceItem(item);
              o->CreateLink(o->SourceDoc(), item); // SourceItem reads "" while running
            },
            .apply = [](LessonFrame& f) { f.text(1)->setText(ole10(f)->SourceItem()); },
            .example = [](LessonFrame& f) { ole10(f)->CreateLink(ole10(f)->SourceDoc(), ole10(f)->SourceItem()); }},
           {.name = QStringLiteral("Tag"), .kind = ValueKind::Text, .readBack = false,
            .setup = [](LessonFrame& f) {
              // The Tag holds the path of an icon, which OLE10's drag-over handler shows on the
              // dragged control.
              f.text(1)->setText(QStringLiteral("C:\\WINDOWS\\Winupd.ico"));
              ole10(f)->setTag(f.text(1)->Text());
              // Makes the property frame the thing to drag over OLE10. parkForProperty ends this
              // and empties the Tag.
              f.propertyFrame()->setDragMode(1);
            }},
       }},
      {QStringLiteral("その他-2"),
       {
           updateOptions,
           {.name = QStringLiteral("Verb"), .kind = ValueKind::Integer, .places = {at(Text9, 250), at(Box::Entry1, 50)},
            .setup = [](LessonFrame& f) {
              // The table is shown because the Example key uses Verb as an Action number: a Verb
              // of 7 runs DoVerb.
              text9(f)->setText(MethodTable);
              ole10(f)->setTop(100);
              ole10(f)->setSourceDoc(SamplePicture);
            },
            .example = [](LessonFrame& f) { ole10(f)->setAction(ole10(f)->Verb()); }},
           helpNumberRow("WhatsThisHelpID"),
           nameRow(),
       }},
      {QStringLiteral("データ"),
       {
           {.name = QStringLiteral("DataField"), .places = {at(Box::Entry1, 50)},
            .setup = [](LessonFrame& f) {
              f.text(1)->setText(ole50(f)->DataField());
              park(ole10(f));
              // The bound controls are stacked without overlap: Text5 runs from 90 to 110, OLE50
              // from 120 to 320, and Data1 starts at 340. Text2 below them takes the DataChanged
              // line from OLE50's events.
              ole50(f)->setTop(120);
              state(f).text5->setTop(90);
              state(f).data1->setTop(340);
              f.text(2)->setTop(380);
            },
            .apply = [](LessonFrame& f) { ole50(f)->setDataField(f.text(1)->Text()); }},
           {.name = QStringLiteral("DataSource"), .places = {at(Box::Entry1, 50)},
            .setup = [](LessonFrame& f) { f.text(1)->setText(QStringLiteral("Data1")); },
            .apply = notAtRunTime("DataSource")},
       }},
      positionCategory(),
      {QStringLiteral("動作"),
       {
           {.name = QStringLiteral("CausesValidation"), .places = {at(Box::Choice, 50), at(Box::Entry1, 100)},
            .beforeSetup = [](LessonFrame& f) {
              // OLE10 and OLE20 make way, since this row works on OLE30 alone.
              park(ole10(f));
              park(ole20(f));
              ole30(f)->setTop(200);
            },
            .setup = [](LessonFrame& f) {
              f.fillChoiceBox(TrueFalseList());
              // The Boolean as text is the same wording as the entries of the True/False list, so
              // the box starts on the present value.
              f.choiceBox()->setText(vb::CStr(ole30(f)->CausesValidation()));
            },
            .apply = [](LessonFrame& f) { ole30(f)->setCausesValidation(vb::CBool(f.choiceBox()->Text())); },
            .on = {{RowEvent::Validate, [](LessonFrame& f) { f.countValidate(); }}}},
           dragIconRow(),
           list("DragMode", ManualAutomaticList()),
           boolean("Enabled"),
           tabIndexRow(),
           boolean("TabStop"),
           boolean("Visible"),
       }},
      {QStringLiteral("表示"),
       {appearanceRow(), colourRow("BackColor", 150, 100), backStyle, displayType}},
      {QStringLiteral("実行時-1"),
       {
           {.name = QStringLiteral("Action"), .places = {at(Text9, 50), at(Box::Entry1, 125)},
            .setup = [](LessonFrame& f) {
              // The table tells the user which number to type: 4, for example, runs Copy.
              text9(f)->setText(MethodTable);
              f.text(1)->setText(vb::CStr(ole10(f)->Verb()));
            },
            .apply = [](LessonFrame& f) {
              // Converted before OLE10 is touched, so text that is no number changes nothing.
              const vb::Integer action = vb::CInt(f.text(1)->Text());
              vb::OLE* o = ole10(f);
              // Actions that create an object need a document, so the sample picture is set for
              // the call. The Example key runs the same number with SourceDoc as it stands.
              withProperty(o, "SourceDoc", SamplePicture, [o, action] { o->setAction(action); });
            },
            .example = [](LessonFrame& f) { ole10(f)->setAction(vb::CInt(f.text(1)->Text())); }},
           {.name = QStringLiteral("AppIsRunning"), .places = {at(Box::Entry1, 50)},
            .beforeSetup = [](LessonFrame& f) { park(ole20(f)); },
            .apply = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(ole10(f)->AppIsRunning())); },
            .example = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(ole10(f)->AppIsRunning())); }},
           [] {
             PropertyRow row = containerRow();
             // The ready-made set-up is kept in a copy, because the next statement replaces
             // row.setup and the new function still has to call the old one.
             const Action boxes = row.setup;
             row.setup = [boxes](LessonFrame& f) {
               boxes(f);
               park(ole20(f));
             };
             return row;
           }(),
           {.name = QStringLiteral("Data"), .places = {at(Box::Entry1, 50), at(Box::Entry3, 170)},
            .setup = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              o->Move(350, 200);
              park(ole20(f));
              // The chart must exist before feedChart below can hand it the sheet; the lines
              // between read its class and write the sheet.
              embedChart(o);
              f.text(3)->setText(o->Class());
              // The sheet afresh: series in the head row, one row per category.
              state(f).grid = TAB + QStringLiteral("A10") + TAB + QStringLiteral("B10") + TAB + QStringLiteral("C10") +
                            LF + QStringLiteral("A10") + TAB + QStringLiteral("1") + TAB + QStringLiteral("2") + TAB + QStringLiteral("3") +
                            LF + QStringLiteral("B10") + TAB + QStringLiteral("4") + TAB + QStringLiteral("5") + TAB + QStringLiteral("6") +
                            LF + QStringLiteral("C10") + TAB + QStringLiteral("7") + TAB + QStringLiteral("8") + TAB + QStringLiteral("9");
              // Four rows of four cells, of which the head row's first is empty because that row
              // begins with a TAB. The text stays in State afterwards for DataText's first Set.
              feedChart(o, state(f).grid);
            },
            .apply = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              vb::Long handle = 0;
              // Data gives its handle in the current Format, so that is switched for the reading.
              // If the reading fails, the former Format returns; otherwise CF_METAFILEPICT stays.
              // The lambda may write to handle by reference because it runs before withProperty
              // returns.
              withProperty(o, "Format", QStringLiteral("CF_METAFILEPICT"), [&] { handle = o->Data(); });
              f.text(1)->setText(vb::CStr(handle));
            }},
           {.name = QStringLiteral("DataChanged"), .places = {at(Box::Entry2, 50)},
            .beforeSetup = [](LessonFrame& f) {
              // The caption lasts until the next property click, when parkForProperty puts the
              // usual one back.
              f.key(Key::Reset)->setCaption(QStringLiteral("ﾌﾗｸﾞ ｸﾘｱｰ"));
            },
            .apply = [](LessonFrame& f) {
              // Cleared first and then read back, so Text2 shows the container's own answer. The
              // row's two events refresh the same line when data changes later.
              ole10(f)->setDataChanged(false);
              f.text(2)->setText(dataChangedLine(ole10(f)));
            },
            .on = {{RowEvent::DataUpdate, [](LessonFrame& f) { f.text(2)->setText(dataChangedLine(ole10(f))); }},
                   {RowEvent::DataValidate, [](LessonFrame& f) { f.text(2)->setText(dataChangedLine(ole50(f))); }}}},
           {.name = QStringLiteral("DataText"), .places = {at(Box::Entry1, 50)},
            .setup = [](LessonFrame& f) {
              ole10(f)->Move(350, 200);
              park(ole20(f));
              f.text(1)->setText(vb::CStr(vb::Integer(20)));
              // Filled before embedGraph, which sends it. The first chart thus shows the 20 that
              // stands in Text1.
              state(f).dataText = dataRow(f.text(1)->Text());
              embedGraph(f);
            },
            .apply = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              // After the Data row's set-up the first Set sends its four rows with the new one as
              // the fifth; the next Set sends the single new row. The grid is emptied after the
              // write, so a refused write keeps it for another try.
              o->setDataText(state(f).grid + dataRow(f.text(1)->Text()));
              state(f).grid.clear(); // sent once, ahead of the new row
              o->Update();
            }},
           {.name = QStringLiteral("FileNumber"), .places = {at(Box::Entry1, 50)},
            .setup = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              // Gives OLE10 an object, without which there would be nothing to save.
              embedChart(o);
              o->setFileNumber(1);
              // The number is read back from the property and serves for opening, saving and
              // closing alike.
              const int number = o->FileNumber();
              vb::OpenForBinary(ObjectFile, number);
              try {
                o->SaveToFile(number);
              } catch (...) {
                // Closed on the failing path too. Otherwise number 1 would still be in use when
                // this row is chosen again.
                vb::CloseFile(number);
                throw;
              }
              vb::CloseFile(number);
            },
            .apply = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(ole10(f)->FileNumber())); },
            .example = [](LessonFrame& f) { ole10(f)->setFileNumber(vb::CInt(f.text(1)->Text())); }},
           {.name = QStringLiteral("Format"), .places = {at(Box::Entry1, 50)},
            .setup = [](LessonFrame& f) { embedChart(ole10(f)); },
            .apply = [](LessonFrame& f) { f.text(1)->setText(ole10(f)->Format()); },
            .example = [](LessonFrame& f) {
              // Set here as well, because the DataText row that normally fills it may not have
              // been chosen yet.
              state(f).dataText = dataRow(vb::CStr(vb::Integer(20)));
              embedGraph(f);
            }},
           shown("hWnd", [](vb::OLE* o) { return vb::CStr(o->hWnd()); }),
           {.name = QStringLiteral("LpOleObject"), .places = {at(Box::Entry1, 50)},
            .apply = whenRunning("LpOleObject", [](LessonFrame& f, vb::OLE* o) { f.text(1)->setText(vb::CStr(o->lpOLEObject())); })},
           {.name = QStringLiteral("Object")},
           objectList("ObjectAcceptFormats", &vb::OLE::ObjectAcceptFormatsCount,
                      [](vb::OLE* o, int i) { return o->ObjectAcceptFormats(i); }),
           objectCount("ObjectAcceptFormatsCount", &vb::OLE::ObjectAcceptFormatsCount),
           objectList("ObjectGetFormats", &vb::OLE::ObjectGetFormatsCount,
                      [](vb::OLE* o, int i) { return o->ObjectGetFormats(i); }),
           objectCount("ObjectGetFormatsCount", &vb::OLE::ObjectGetFormatsCount),
           objectList("ObjectVerbFlags", &vb::OLE::ObjectVerbsCount,
                      [](vb::OLE* o, int i) { return vb::CStr(o->ObjectVerbFlags(i)); }),
       }},
      {QStringLiteral("実行時-2"),
       {
           objectList("ObjectVerbs", &vb::OLE::ObjectVerbsCount, [](vb::OLE* o, int i) { return o->ObjectVerbs(i); }),
           objectCount("ObjectVerbsCount", &vb::OLE::ObjectVerbsCount),
           {.name = QStringLiteral("OLEType"), .places = {at(Box::Entry1, 50)},
            .apply = [](LessonFrame& f) {
              // The numbers jump from 1 to 3, so entries are found by value and not by position. A
              // type without an entry shows as empty text.
              static const ChoiceList types = numberedList({"0-リンク", "1-埋め込み", "3-なし"});
              f.text(1)->setText(types.entryFor(ole10(f)->OLEType()).value_or(String()));
            },
            .example = relink},
           visibilityParentRow({400, 100}),
           {.name = QStringLiteral("PasteOK"), .places = {at(Box::Entry1, 50)},
            .beforeSetup = [](LessonFrame& f) {
              // The Example key copies in this row and says so, until parkForProperty restores its
              // caption.
              f.exampleKey()->setCaption(QStringLiteral("Copy"));
              ole10(f)->setTop(150);
              vb::OLE* lower = ole20(f);
              lower->setTop(280);
              // createDemos left OLE20 with links only, so embedding is allowed again before the
              // second picture goes in.
              lower->setOLETypeAllowed(vb::vbOLEEither);
              lower->setSourceDoc(SecondPicture);
              embedPicture(lower);
            },
            .setup = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(ole10(f)->PasteOK())); },
            .apply = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              // Read once before pasting, so the message, the paste and the value in Text1 rest on
              // the same answer.
              const bool pasteOK = o->PasteOK();
              if (pasteOK) o->Paste();
              else plain(QStringLiteral("Pasteはできません。実施例のキーを押し下段のピクチャーをクリップボードにコピーしてください"));
              f.text(1)->setText(vb::CStr(pasteOK));
              // Height, width and left edge return to their home values, since a pasted object may
              // bring its own size. Top stays at this row's 150.
              o->setHeight(100);
              o->setWidth(240);
              o->setLeft(380);
            },
            .example = [](LessonFrame& f) {
              vb::OLE* lower = ole20(f);
              // The copy needs OLE20's application running. A click on OLE20 starts it, through
              // the handler set in createDemos.
              if (!lower->AppIsRunning()) {
                information({QStringLiteral("Copy"), QStringLiteral("アプリケーションは実行中ではありません。"),
                             QStringLiteral("下段の OLE のアプリケーションを実行して下さい。")});
                return;
              }
              lower->Copy();
              // Asked again after the copy, so the user sees at once whether OLE10 can take what
              // is now on the clipboard.
              f.text(1)->setText(vb::CStr(ole10(f)->PasteOK()));
            }},
           {.name = QStringLiteral("Picture"), .places = {at(Box::Entry1, 150), pictureKey()},
            .setup = [](LessonFrame& f) {
              // SourceDoc and Class are prepared here and nothing is embedded yet; the Picture key
              // and the Example key do that.
              ole10(f)->setSourceDoc(SamplePicture);
              ole10(f)->setClass(PaintClass);
            },
            .apply = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              // Without a running object there is no picture handle to show, so the row says so
              // and leaves Text1 alone.
              if (!o->AppIsRunning()) {
                plain(QStringLiteral("オブジェクトが実行されていません。"));
                return;
              }
              f.text(1)->setText(vb::CStr(o->PictureHandle()));
            },
            .key = Key::Picture,
            .keyAction = [](LessonFrame& f) {
              f.showPictureDialog();
              const String file = f.commonDialog()->FileName();
              vb::Clipboard::SetData(vb::LoadPicture(file)); // a file that is no picture stops here
              vb::OLE* o = ole10(f);
              // Two restorers are nested: if the embedding is refused, embedPicture gives Class
              // back first, then this call gives SourceDoc back, and the error goes on.
              withProperty(o, "SourceDoc", file, [o] { embedPicture(o); });
            },
            .example = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              // The same path as the Picture key, with the sample in place of a chosen file.
              withProperty(o, "SourceDoc", SamplePicture, [o] { embedPicture(o); });
            }},
       }},
  };
}

// Command9: the insert-object dialog for OLE10; the chosen property may show what it did.
void insertObject(LessonFrame& f) {
  f.text(1)->setText({});
  ole20(f)->setOLETypeAllowed(vb::vbOLEEither);
  ole10(f)->InsertObjDlg();
  // Raised after the dialog has returned. In this lesson the Class row is the one that listens;
  // under other rows Text1 stays empty.
  f.raise(RowEvent::ObjectInserted);
}

// A property Click's park: the input area and the demos, not the lists; OLE10 back into the
// window at its home, the property list back in its place.
void parkForProperty(LessonFrame& f) {
  const State& s = state(f);
  vb::OLE* o = s.ole10;
  // An icon path left by the Tag row would otherwise still change the dragged control's icon.
  o->setTag({});
  vb::Frame* frame2 = f.propertyFrame();
  // The Tag row made this frame draggable. It stops being so and goes back to 140, the left edge
  // given in the geometry.
  frame2->setDragMode(0);
  frame2->Move(140, 50);
  // The DataChanged and PasteOK rows rename these two keys, so each property click starts from the
  // standard captions.
  f.key(Key::Reset)->setCaption(QStringLiteral("ﾘｾｯﾄ"));
  f.exampleKey()->setCaption(QStringLiteral("実施例"));
  // Before the Move, because the Container row may have put OLE10 in a frame, where 380 and 200
  // would count from that frame's corner.
  o->setContainer(&f.form());
  o->Move(380, 200, 240, 100);
  for (vb::Control* c : std::initializer_list<vb::Control*>{s.ole20, s.ole30, s.ole50, s.text5, s.text9, s.list1, s.check10})
    park(c);
  // The input boxes leave as well; the row's set-up, which runs after this, brings back those it
  // needs.
  f.parkInputArea();
  s.list1->setText({});
}

// ParkInputs' part for the demos (a category change), with what RebuildLists parks besides.
void parkDemos(LessonFrame& f) {
  const State& s = state(f);
  vb::OLE* o = s.ole10;
  // Container before position here too, for the same reason as in parkForProperty.
  o->setContainer(&f.form());
  park(s.data1);
  o->Move(380, 200, 240, 100);
  for (vb::Control* c : std::initializer_list<vb::Control*>{s.ole20, s.ole30, s.text5, s.text9, s.list1, s.check10})
    park(c);
  // Ends the dragging that the OLEDropAllowed row switched on for OLE10 and OLE20.
  for (vb::OLE* c : {s.ole10, s.ole20, s.ole30}) c->setDragMode(0);
  s.list1->setText({});
  f.key(Key::Picture)->setHeight(20);
}

// Makes the controls with their design values and wires their events. State is read inside the
// handlers and not while this runs, because the controls cannot be bound before they exist.
void createDemos(LessonFrame& f) {
  vb::Form& form = f.form();
  form.setForeColor(0x8000000C);
  form.setFillColor(0x80000001);
  f.key(Key::Font)->setBackColor(0x0000C0C0);
  // Cancel makes Esc press this key, which closes OLE10's object.
  f.key(Key::Close)->setCancel(true);
  // Moving to the Example key therefore does not fire the Validate event of the control being
  // left.
  f.exampleKey()->setCausesValidation(false);

  // The design's objects: a new picture in each of OLE10 and OLE20, a worksheet in OLE50.
  auto* o10 = f.create(Demo);
  o10->setBackColor(0x00FFFF80);
  auto* o20 = f.create(OLE20);
  o20->setBackColor(0x0080FFFF);
  auto* o30 = f.create(OLE30);
  o30->setBackColor(0x008080FF);
  auto* o50 = f.create(OLE50);
  // One guard holds the three embeddings: the first refusal skips those after it, and the window
  // is still built.
  vb::guard([&] {
    o10->CreateEmbed({}, PaintClass);
    o20->CreateEmbed({}, PaintClass);
    o50->CreateEmbed({}, QStringLiteral("Excel.Sheet.8"));
  });
  // Set after the embedding above, because from here on OLE20 is limited to links until a row
  // allows both kinds again.
  o20->setOLETypeAllowed(vb::vbOLELinked);

  auto* data = f.create(Data1);
  data->setCaption(QStringLiteral("Data1"));
  data->setConnect(QStringLiteral("Access"));
  data->setDatabaseName(QStringLiteral("C:\\Quibbet_file12\\DB-OLE10o.mdb"));
  data->setRecordSource(QStringLiteral("oletable300"));
  // OLE50 and Text5 share this source, so both move with Data1 to the same record.
  o50->binding().setDataSource(data);
  o50->setDataField(QStringLiteral("f1"));
  auto* text5 = f.create(Text5);
  text5->setText(QStringLiteral("Text5"));
  text5->binding().setDataSource(data);
  text5->setDataField(QStringLiteral("ID"));

  f.create(List1);
  auto* text9 = f.create(Text9, true, 2);
  text9->setText(QStringLiteral("Text9\r\n"));
  // Never shown: reached only by Tab, and each time the focus leaves it the count shows.
  auto* check = f.create(Check10);
  check->setBackColor(0x80000016);
  check->setForeColor(0x0000FF00);
  const vb::Picture icon = vb::designPicture(QStringLiteral("Check10.ico"));
  check->setDragIcon(icon);
  check->setMouseIcon(icon);
  check->setDragMode(1);
  // The answer parameter is left untouched, so the handler counts and never holds the focus back.
  check->onValidate = [&f](vb::Boolean&) {
    f.text(1)->setText(vb::CStr(int(f.countValidateEvent())));
  };

  // The demos' own events.
  o10->onValidate = [&f](vb::Boolean&) { f.text(2)->setText(dataChangedLine(ole10(f))); };
  o10->onDragDrop = [](vb::Control*, vb::Single, vb::Single) {}; // a control dropped on OLE10 stays
  // Over OLE10 a dragged control shows the icon its Tag names; over Frame2 and the window the
  // outline again.
  o10->onDragOver = [&f, o10](vb::Control* source, vb::Single, vb::Single, vb::Integer) {
    // The Tag is read at each drag-over, so a path written later takes effect without wiring this
    // again.
    state(f).dragIcon.showOn(source, o10->Tag());
  };
  auto defaultOutline = [](vb::Control* source, vb::Single, vb::Single, vb::Integer) { source->setDragIcon({}); };
  f.propertyFrame()->onDragOver = defaultOutline;
  form.onDragOver = defaultOutline;
  // Opening OLE20 also gets its application running, which the PasteOK row's Copy asks for.
  o20->onClick = [o20] { o20->DoVerb(vb::vbOLEOpen); };
  // The hooks pass an event on to the chosen row. SecondDown is answered by the OLEDropAllowed
  // row, and other rows leave it alone.
  o20->onMouseDown = f.hook(RowEvent::SecondDown);
  o30->onValidate = f.hook(RowEvent::Validate);
  o50->onResize = [&f, o50](vb::Single, vb::Single) { f.text(2)->setText(dataChangedLine(o50)); };
  // The handler keeps the pointer to OLE50 itself, so Text2 reports the bound container whichever
  // row is chosen.
  o50->onValidate = [&f, o50](vb::Boolean&) { f.text(2)->setText(dataChangedLine(o50)); };
  // Lets the DataChanged row show OLE50's flag when Data1 validates.
  data->onValidate = f.hook(RowEvent::DataValidate);
}

// Load's own steps after the lists: OLE10 linked to the sample picture, OLE30 without a
// session. Without the picture OLE10 opens empty, with one error box.
void startDemos(LessonFrame& f) {
  vb::OLE* o = ole10(f);
  o->setMiscFlags(vb::vbOLEMiscFlagMemStorage);
  // createDemos has embedded a new picture here; its session ends before the link takes its place.
  o->Close();
  ole30(f)->Close();
  state(f).check10->setDragMode(0);
  o->setSourceDoc(SamplePicture);
  // guard answers false when the link is refused, for instance because the file is absent. Delete
  // then empties the container, so no half-made object stays.
  if (!vb::guard([o] { o->CreateLink(o->SourceDoc(), o->SourceItem()); })) o->Delete();
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  // The counts follow categories(): eight categories with a width each, and sixteen slots for the
  // longest ones, such as その他-1. A seventeenth row needs slotCount raised.
  const FrameGeometry g{.titleLeft = 250,
                        .categoryFrameLeft = 30,
                        .categoryFrameHeight = 250,
                        .propertyFrameLeft = 140,
                        .propertyFrameWidth = 195,
                        .propertyFrameHeight = 290,
                        .categoryCount = 8,
                        .categoryOptionWidths = {1000, 1000, 1000, 1000, 1000, 1000, 1100, 1100}, // the two longest captions
                        .slotCount = 16,
                        .slotWidth = 2500,
                        .entryCaptionLeft = 400,
                        .maxButton = false,
                        .minButton = false};

  LessonContent content;
  content.controlName = QStringLiteral("OLE");
  content.categories = categories();
  // The same home stands in parkForProperty and parkDemos, so a change has to be made in all three
  // places.
  content.demo = {Demo, 380, 200, 240, 100};
  // Left edge and size matter most here, because parking and most rows change Top alone.
  content.secondDemos = {{OLE20, 380, 280, 240, 100}, {OLE30, 380, 380, 240, 100},  {OLE50, 380, 380, 240, 200},
                         {Data1, 400, 320, 200, 30},  {Text5, 400, ParkTop, 200, 20}, {List1, 380, 50, 240, 80},
                         {Text9, 380, 50, 240, 60},   {Check10, 380, 370, 240, 40}};
  content.companionLine = QStringLiteral("   - 「OLEMarovin」「OLEQuelbrin」");
  content.notesRemarkLine = QStringLiteral("   - また、その他の重要ポイントを列挙します(有る時)。");
  captionCategoriesOnRebuild(content);
  {
    using enum LoadStep;
    // Replaces the whole list, and the order counts: the demos are started before the start
    // category opens, so its first set-up finds OLE10 ready.
    content.loadSteps = {SizeWindow,  TitleLine,        PlaceFrames,      PlaceListOptions,
                         DemosHome,   CaptionFrames,    PlaceKeyRow,      PlaceInputArea,
                         ParkAuxKeys, SelectFirstCategory, ParkRebuildNotes, StartDemos,
                         HelpSettings, OpenStartCategory};
  }
  {
    using enum PropertyClickStep;
    // Parking has to come before the set-up, or it would push away what the new row has just
    // placed.
    content.propertyClickSteps = {ParkForProperty, Explain, SetUp};
  }
  content.parkForProperty = parkForProperty;
  content.parkDemos = parkDemos;
  content.createDemos = createDemos;
  content.startDemos = startDemos;
  // Takes OLE10 out of whatever frame it was put in and clears the window's drawing. The object
  // itself stays.
  content.resetDemo = [](LessonFrame& f) {
    ole10(f)->setContainer(&f.form());
    f.form().Cls();
  };
  content.makeState = [] { return std::make_unique<State>(); };
  content.validateCountOverflows = true;
  // The keys stand 5 apart: the Close key runs from 425 to 475 and the next begins at 480. Two of
  // them bring their own action; Example, Set and Reset are given none here.
  content.keyRows = {
      {Key::Close, QStringLiteral("リセット"), 0x0080FFFF, 425, 430, 50, 30, [](LessonFrame& f) { ole10(f)->Close(); }},
      {Key::Example, QStringLiteral("実施例"), 0x00FFFFC0, 480, 430, 50, 30},
      {Key::Set, QStringLiteral("セット"), 0x00C0E0FF, 535, 430, 50, 30},
      {Key::Reset, QStringLiteral("ﾘｾｯﾄ"), 0x00C0FFFF, 590, 430, 50, 30},
      {Key::InsertObject, QStringLiteral("オブジェクトの挿入"), 0x0080FF80, 350, 430, 70, 30, insertObject},
  };

  // Loaded once and kept by copy in the function below, which outlives this call.
  const auto texts = explanationsFrom(QStringLiteral(":/ole/explanations.txt"));
  content.explanation = [texts](const String& category, const String& property) {
    // A copy of the text, so the shortening below does not reach the stored one.
    String text = texts(category, property);
    // This one text ends with two blanks, not three.
    if (category == QStringLiteral("その他-2") && property == QStringLiteral("WhatsThisHelpID")) text.chop(1);
    return text;
  };
  return std::make_unique<LessonFrame>(g, std::move(content));
}

} // namespace ole
