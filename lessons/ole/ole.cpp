#include "lessons/ole/ole.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/clipboard.h"
#include "platform/convert.h"
#include "platform/datacontrol.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/filenumbers.h"
#include "platform/report.h"
#include <map>

namespace ole {

using namespace lesson;
using namespace lesson::rows;
using vb::String;

namespace {

const String SamplePicture = QStringLiteral("C:\\Quibbet_file12\\OLEF10.bmp");
const String SecondPicture = QStringLiteral("C:\\Quibbet_file12\\OLEF20.bmp");
const String ObjectFile = QStringLiteral("C:\\Quibbet_file12\\OLEF10.ole");
const String PaintClass = QStringLiteral("Paint.Picture");
const String GraphClass = QStringLiteral("MSGRAPH");
const String TextFormat = QStringLiteral("CF_TEXT");
const String TAB = QStringLiteral("\t");
const String LF = QStringLiteral("\n");
const String CR2 = QStringLiteral("\r\r");

// The window's own texts: the chart's data sheets handed to Microsoft Graph.
struct GraphTexts {
  String grid;     // the four-by-four sheet of the Data set-up, sent and emptied by DataText's Set
  String dataText; // the one row a new chart gets
};
using Graph = std::shared_ptr<GraphTexts>;

vb::OLE* container(LessonFrame& f, const char* name) { return f.get<vb::OLE>(QString::fromLatin1(name)); }
vb::OLE* ole10(LessonFrame& f) { return container(f, "OLE10"); }
vb::ListBox* list1(LessonFrame& f) { return f.get<vb::ListBox>(QStringLiteral("List1")); }
vb::TextBox* text9(LessonFrame& f) { return f.get<vb::TextBox>(QStringLiteral("Text9")); }
void park(LessonFrame& f, const char* name) { f.control(QString::fromLatin1(name))->setTop(ParkTop); }

bool chosen(LessonFrame& f, const char* literal, int slot) {
  return f.propertyFrame()->Caption() == QString::fromUtf8(literal) && f.propertyOption(slot)->Value();
}

String dataChangedLine(vb::OLE* o) { return QStringLiteral("DataChanged = ") + vb::CStr(o->DataChanged()); }

// The lesson's messages: information boxes whose parts stand two carriage returns apart, and a few
// plain ones.
void information(const QStringList& parts) { vb::MsgBox(parts.join(CR2), vb::vbInformation); }
void plain(const String& text) { vb::MsgBox(text, vb::vbOKOnly); }

void objectGuardMessage(const String& property) {
  information({property + QStringLiteral("プロパティ"), QStringLiteral("オブジェクトが無いか、開かれていません。"),
               QStringLiteral("オブジェクトを挿入するか、開いてください。")});
}

// A row that needs the object's application running: without it the guard message, nothing else.
Action whenRunning(const char* property, std::function<void(LessonFrame&, vb::OLE*)> act) {
  return [property = QString::fromLatin1(property), act](LessonFrame& f) {
    vb::OLE* o = ole10(f);
    if (!o->AppIsRunning()) {
      objectGuardMessage(property);
      return;
    }
    act(f, o);
  };
}

// A property written for one method: given back when the method is refused, so the step is whole.
void withProperty(vb::OLE* o, const char* property, const QVariant& value, const std::function<void()>& method) {
  const QVariant before = o->readProperty(QString::fromLatin1(property));
  o->writeProperty(QString::fromLatin1(property), value);
  try {
    method();
  } catch (...) {
    o->writeProperty(QString::fromLatin1(property), before);
    throw;
  }
}

// Class, then an embedding of SourceDoc's picture (or a new one) by that class.
void embedPicture(vb::OLE* o) {
  withProperty(o, "Class", PaintClass, [o] { o->CreateEmbed(o->SourceDoc(), o->Class()); });
}

// SourceDoc, then a link to it.
void linkSamplePicture(vb::OLE* o) {
  withProperty(o, "SourceDoc", SamplePicture, [o] { o->CreateLink(o->SourceDoc(), o->SourceItem()); });
}

// A new chart in OLE10 at its own size, its data handed over as CF_TEXT.
void embedChart(vb::OLE* o) {
  o->setFormat(TextFormat);
  o->setSizeMode(vb::vbOLESizeAutoSize);
  o->CreateEmbed({}, GraphClass);
}

// Hides the chart's window and hands it a data sheet while its application runs.
void feedChart(vb::OLE* o, const String& sheet) {
  o->DoVerb(vb::vbOLEHide);
  if (!o->AppIsRunning()) {
    plain(QStringLiteral("Graph がアクティブではありません。"));
    return;
  }
  o->setDataText(sheet);
  o->Update();
}

void embedGraph(LessonFrame& f, const Graph& graph) {
  embedChart(ole10(f));
  feedChart(ole10(f), graph->dataText);
}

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

// A numbered list row whose Set writes the container's property of the entry's number. The lists
// are made once and kept for the run, as the rows point at them.
PropertyRow numbered(const char* name, std::initializer_list<const char*> entries) {
  static std::map<String, ChoiceList> lists;
  auto it = lists.try_emplace(QString::fromLatin1(name), numberedList(entries)).first;
  return list(name, it->second);
}

// A list property read by index into List1, 0 to count - 1, while the application runs.
PropertyRow objectList(const char* name, int (vb::OLE::*count)() const, std::function<String(vb::OLE*, int)> entry) {
  return {.name = QString::fromLatin1(name), .places = {at("List1", 50)},
          .setup = [](LessonFrame& f) { list1(f)->Clear(); },
          .apply = whenRunning(name, [count, entry](LessonFrame& f, vb::OLE* o) {
            const int n = (o->*count)();
            for (int i = 0; i < n; ++i) list1(f)->AddItem(entry(o, i));
          })};
}

// A count shown in Text1 while the application runs.
PropertyRow objectCount(const char* name, int (vb::OLE::*count)() const) {
  return {.name = QString::fromLatin1(name), .places = {at("Text1", 50)},
          .apply = whenRunning(name, [count](LessonFrame& f, vb::OLE* o) { f.text(1)->setText(vb::CStr((o->*count)())); })};
}

// A value read back into Text1 by the Set key.
PropertyRow shown(const char* name, std::function<String(vb::OLE*)> value, vb::Single top = 50) {
  return {.name = QString::fromLatin1(name), .places = {at("Text1", top)},
          .apply = [value](LessonFrame& f) { f.text(1)->setText(value(ole10(f))); }};
}

String visibilitySentence(LessonFrame& f) {
  return QStringLiteral("OLE10 ") +
         (ole10(f)->Visible() ? QStringLiteral("はVisibleです。") : QStringLiteral("はVisibleではありません。"));
}

QList<Category> categories(const Graph& graph) {
  const Action embedFromSourceDoc = [](LessonFrame& f) { embedPicture(ole10(f)); };
  const Action relink = [](LessonFrame& f) { linkSamplePicture(ole10(f)); };

  PropertyRow autoActivate = numbered("AutoActivate", {"0-手動", "1-フォーカス", "2-ダブルクリック", "3-自動"});
  autoActivate.places = {at("Combo1", 50), at("Text1", 100)};
  autoActivate.afterApply = [](LessonFrame& f) {
    f.text(1)->setText(QStringLiteral("OLE10.OLEType = ") + vb::CStr(ole10(f)->OLEType()));
  };
  autoActivate.example = [](LessonFrame& f) {
    if (f.choiceBox()->Text() == QStringLiteral("0-手動")) ole10(f)->DoVerb(vb::vbOLEOpen);
  };

  PropertyRow oleTypeAllowed = numbered("OLETypeAllowed", {"0-リンク", "1-埋め込み", "2-両方"});
  oleTypeAllowed.apply = [list = oleTypeAllowed.list](LessonFrame& f) {
    const std::optional<vb::Long> allowed = list->valueFor(f.choiceBox()->Text());
    if (!allowed) return;
    vb::OLE* o = ole10(f);
    // The object first: a refused link or embedding leaves OLETypeAllowed as it was.
    if (*allowed == vb::vbOLELinked) linkSamplePicture(o);
    else embedPicture(o);
    o->setOLETypeAllowed(int(*allowed));
  };

  PropertyRow sizeMode = numbered("SizeMode", {"0-クリップ", "1-ストレッチ", "2-自動サイズ", "3-ズーム"});
  sizeMode.setup = embedFromSourceDoc;

  PropertyRow updateOptions = numbered("UpdateOptions", {"0-自動", "1-固定", "2-手動"});
  updateOptions.setup = relink;
  updateOptions.example = [](LessonFrame& f) {
    if (f.choiceBox()->Text() == QStringLiteral("2-手動")) ole10(f)->Update();
  };

  PropertyRow displayType = numbered("DisplayType", {"0-データ", "1-アイコン"});
  displayType.beforeSetup = [](LessonFrame& f) { park(f, "OLE20"); };
  displayType.apply = [list = displayType.list](LessonFrame& f) {
    vb::OLE* o = ole10(f);
    if (o->AppIsRunning()) {
      information({QStringLiteral("DisplayTypeプロパティ"),
                   QStringLiteral("オブジェクトを作成されています,表示形式は変更できません｡ \"")});
      return;
    }
    if (auto v = list->valueFor(f.choiceBox()->Text())) o->setDisplayType(int(*v));
  };

  PropertyRow backStyle = numbered("BackStyle", {"0-透明", "1-不透明"});
  backStyle.beforeSetup = [](LessonFrame& f) { park(f, "OLE20"); };

  PropertyRow oleDropAllowed = boolean("OLEDropAllowed");
  oleDropAllowed.beforeSetup = [](LessonFrame& f) {
    vb::OLE* o10 = ole10(f);
    vb::OLE* o20 = container(f, "OLE20");
    o10->setTop(150);
    o20->setTop(280);
    o10->setOLEDropAllowed(true);
    o10->setDragMode(1);
    o20->setDragMode(1);
  };
  oleDropAllowed.example = [](LessonFrame& f) { container(f, "OLE20")->Copy(); };

  return {
      {QStringLiteral("その他-1"),
       {
           autoActivate,
           boolean("AutoVerbMenu"),
           numbered("BorderStyle", {"0-なし", "1-実線"}),
           shown("Class", [](vb::OLE* o) { return o->Class(); }),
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
              withProperty(o, "SourceDoc", f.text(1)->Text(), [o] { o->setAction(vb::vbOLECreateEmbed); });
            }},
           {.name = QStringLiteral("SourceItem"), .places = {at("Text1", 50)},
            .setup = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              const String item = QStringLiteral("ビットマップ10");
              o->setOLETypeAllowed(vb::vbOLEEither);
              o->setSourceDoc(SamplePicture);
              o->setSourceItem(item);
              o->CreateLink(o->SourceDoc(), item); // SourceItem reads "" while running
            },
            .apply = [](LessonFrame& f) { f.text(1)->setText(ole10(f)->SourceItem()); },
            .example = [](LessonFrame& f) { ole10(f)->CreateLink(ole10(f)->SourceDoc(), ole10(f)->SourceItem()); }},
           {.name = QStringLiteral("Tag"), .kind = ValueKind::Text, .readBack = false,
            .setup = [](LessonFrame& f) {
              f.text(1)->setText(QStringLiteral("C:\\WINDOWS\\Winupd.ico"));
              ole10(f)->setTag(f.text(1)->Text());
              f.propertyFrame()->setDragMode(1);
            }},
       }},
      {QStringLiteral("その他-2"),
       {
           updateOptions,
           {.name = QStringLiteral("Verb"), .kind = ValueKind::Integer, .places = {at("Text9", 250), at("Text1", 50)},
            .setup = [](LessonFrame& f) {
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
           {.name = QStringLiteral("DataField"), .places = {at("Text1", 50)},
            .setup = [](LessonFrame& f) {
              f.text(1)->setText(container(f, "OLE50")->DataField());
              park(f, "OLE10");
              f.control(QStringLiteral("OLE50"))->setTop(120);
              f.control(QStringLiteral("Text5"))->setTop(90);
              f.control(QStringLiteral("Data1"))->setTop(340);
              f.text(2)->setTop(380);
            },
            .apply = [](LessonFrame& f) { container(f, "OLE50")->setDataField(f.text(1)->Text()); }},
           {.name = QStringLiteral("DataSource"), .places = {at("Text1", 50)},
            .setup = [](LessonFrame& f) { f.text(1)->setText(QStringLiteral("Data1")); },
            .apply = [](LessonFrame&) { vb::MsgBox(notAtRunTimeText(QStringLiteral("DataSource")), vb::vbInformation); }},
       }},
      positionCategory(),
      {QStringLiteral("動作"),
       {
           {.name = QStringLiteral("CausesValidation"), .places = {at("Combo1", 50), at("Text1", 100)},
            .beforeSetup = [](LessonFrame& f) {
              park(f, "OLE10");
              park(f, "OLE20");
              f.control(QStringLiteral("OLE30"))->setTop(200);
            },
            .setup = [](LessonFrame& f) {
              f.fillChoiceBox(TrueFalseList());
              f.choiceBox()->setText(vb::CStr(container(f, "OLE30")->CausesValidation()));
            },
            .apply = [](LessonFrame& f) { container(f, "OLE30")->setCausesValidation(vb::CBool(f.choiceBox()->Text())); }},
           {.name = QStringLiteral("DragIcon"), .places = {iconKey()}, .key = iconKey().control,
            .keyAction = iconKeyAction(&vb::Control::setDragIcon)},
           list("DragMode", twoState("0-手動", "1-自動")),
           boolean("Enabled"),
           tabIndexRow(),
           boolean("TabStop"),
           boolean("Visible"),
       }},
      {QStringLiteral("表示"),
       {appearanceRow(), colourRow("BackColor", 150, 100), backStyle, displayType}},
      {QStringLiteral("実行時-1"),
       {
           {.name = QStringLiteral("Action"), .places = {at("Text9", 50), at("Text1", 125)},
            .setup = [](LessonFrame& f) {
              text9(f)->setText(MethodTable);
              f.text(1)->setText(vb::CStr(ole10(f)->Verb()));
            },
            .apply = [](LessonFrame& f) {
              const vb::Integer action = vb::CInt(f.text(1)->Text());
              vb::OLE* o = ole10(f);
              withProperty(o, "SourceDoc", SamplePicture, [o, action] { o->setAction(action); });
            },
            .example = [](LessonFrame& f) { ole10(f)->setAction(vb::CInt(f.text(1)->Text())); }},
           {.name = QStringLiteral("AppIsRunning"), .places = {at("Text1", 50)},
            .beforeSetup = [](LessonFrame& f) { park(f, "OLE20"); },
            .apply = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(ole10(f)->AppIsRunning())); },
            .example = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(ole10(f)->AppIsRunning())); }},
           [] {
             PropertyRow row = containerRow();
             const Action boxes = row.setup;
             row.setup = [boxes](LessonFrame& f) {
               boxes(f);
               park(f, "OLE20");
             };
             return row;
           }(),
           {.name = QStringLiteral("Data"), .places = {at("Text1", 50), at("Text3", 170)},
            .setup = [graph](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              o->Move(350, 200);
              park(f, "OLE20");
              embedChart(o);
              f.text(3)->setText(o->Class());
              // The sheet afresh: series in the head row, one row per category.
              graph->grid = TAB + QStringLiteral("A10") + TAB + QStringLiteral("B10") + TAB + QStringLiteral("C10") +
                            LF + QStringLiteral("A10") + TAB + QStringLiteral("1") + TAB + QStringLiteral("2") + TAB + QStringLiteral("3") +
                            LF + QStringLiteral("B10") + TAB + QStringLiteral("4") + TAB + QStringLiteral("5") + TAB + QStringLiteral("6") +
                            LF + QStringLiteral("C10") + TAB + QStringLiteral("7") + TAB + QStringLiteral("8") + TAB + QStringLiteral("9");
              feedChart(o, graph->grid);
            },
            .apply = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              vb::Long handle = 0;
              withProperty(o, "Format", QStringLiteral("CF_METAFILEPICT"), [&] { handle = o->Data(); });
              f.text(1)->setText(vb::CStr(handle));
            }},
           {.name = QStringLiteral("DataChanged"), .places = {at("Text2", 50)},
            .beforeSetup = [](LessonFrame& f) {
              f.get<vb::CommandButton>(QStringLiteral("Command101"))->setCaption(QStringLiteral("ﾌﾗｸﾞ ｸﾘｱｰ"));
            },
            .apply = [](LessonFrame& f) {
              ole10(f)->setDataChanged(false);
              f.text(2)->setText(dataChangedLine(ole10(f)));
            }},
           {.name = QStringLiteral("DataText"), .places = {at("Text1", 50)},
            .setup = [graph](LessonFrame& f) {
              ole10(f)->Move(350, 200);
              park(f, "OLE20");
              f.text(1)->setText(vb::CStr(vb::Integer(20)));
              graph->dataText = dataRow(f.text(1)->Text());
              embedGraph(f, graph);
            },
            .apply = [graph](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              o->setDataText(graph->grid + dataRow(f.text(1)->Text()));
              graph->grid.clear(); // sent once, ahead of the new row
              o->Update();
            }},
           {.name = QStringLiteral("FileNumber"), .places = {at("Text1", 50)},
            .setup = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              embedChart(o);
              o->setFileNumber(1);
              const int number = o->FileNumber();
              vb::OpenForBinary(ObjectFile, number);
              try {
                o->SaveToFile(number);
              } catch (...) {
                vb::CloseFile(number);
                throw;
              }
              vb::CloseFile(number);
            },
            .apply = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(ole10(f)->FileNumber())); },
            .example = [](LessonFrame& f) { ole10(f)->setFileNumber(vb::CInt(f.text(1)->Text())); }},
           {.name = QStringLiteral("Format"), .places = {at("Text1", 50)},
            .setup = [](LessonFrame& f) { embedChart(ole10(f)); },
            .apply = [](LessonFrame& f) { f.text(1)->setText(ole10(f)->Format()); },
            .example = [graph](LessonFrame& f) {
              graph->dataText = dataRow(vb::CStr(vb::Integer(20)));
              embedGraph(f, graph);
            }},
           shown("hWnd", [](vb::OLE* o) { return vb::CStr(o->hWnd()); }),
           {.name = QStringLiteral("LpOleObject"), .places = {at("Text1", 50)},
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
           {.name = QStringLiteral("OLEType"), .places = {at("Text1", 50)},
            .apply = [](LessonFrame& f) {
              static const ChoiceList types = numberedList({"0-リンク", "1-埋め込み", "3-なし"});
              f.text(1)->setText(types.entryFor(ole10(f)->OLEType()).value_or(String()));
            },
            .example = relink},
           {.name = QStringLiteral("Parent"), .places = {parentKey()},
            .apply = [](LessonFrame& f) { printOnDemoParent(f, 20, visibilitySentence(f)); },
            .key = parentKey().control,
            .keyAction = [](LessonFrame& f) { printOnDemoParent(f, 15, visibilitySentence(f), QPointF(400, 100)); }},
           {.name = QStringLiteral("PasteOK"), .places = {at("Text1", 50)},
            .beforeSetup = [](LessonFrame& f) {
              f.get<vb::CommandButton>(QStringLiteral("Command104"))->setCaption(QStringLiteral("Copy"));
              ole10(f)->setTop(150);
              vb::OLE* lower = container(f, "OLE20");
              lower->setTop(280);
              lower->setOLETypeAllowed(vb::vbOLEEither);
              lower->setSourceDoc(SecondPicture);
              embedPicture(lower);
            },
            .setup = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(ole10(f)->PasteOK())); },
            .apply = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              const bool pasteOK = o->PasteOK();
              if (pasteOK) o->Paste();
              else plain(QStringLiteral("Pasteはできません。実施例のキーを押し下段のピクチャーをクリップボードにコピーしてください"));
              f.text(1)->setText(vb::CStr(pasteOK));
              o->setHeight(100);
              o->setWidth(240);
              o->setLeft(380);
            },
            .example = [](LessonFrame& f) {
              vb::OLE* lower = container(f, "OLE20");
              if (!lower->AppIsRunning()) {
                information({QStringLiteral("Copy"), QStringLiteral("アプリケーションは実行中ではありません。"),
                             QStringLiteral("下段の OLE のアプリケーションを実行して下さい。")});
                return;
              }
              lower->Copy();
              f.text(1)->setText(vb::CStr(ole10(f)->PasteOK()));
            }},
           {.name = QStringLiteral("Picture"), .places = {at("Text1", 150), pictureKey()},
            .setup = [](LessonFrame& f) {
              ole10(f)->setSourceDoc(SamplePicture);
              ole10(f)->setClass(PaintClass);
            },
            .apply = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              if (!o->AppIsRunning()) {
                plain(QStringLiteral("オブジェクトが実行されていません。"));
                return;
              }
              f.text(1)->setText(vb::CStr(o->PictureHandle()));
            },
            .key = pictureKey().control,
            .keyAction = [](LessonFrame& f) {
              f.showPictureDialog();
              const String file = f.commonDialog()->FileName();
              vb::Clipboard::SetData(vb::LoadPicture(file)); // a file that is no picture stops here
              vb::OLE* o = ole10(f);
              withProperty(o, "SourceDoc", file, [o] { embedPicture(o); });
            },
            .example = [](LessonFrame& f) {
              vb::OLE* o = ole10(f);
              withProperty(o, "SourceDoc", SamplePicture, [o] { embedPicture(o); });
            }},
       }},
  };
}

// The Example key: the demonstration of the property chosen, when it has one.
void example(LessonFrame& f) {
  const int c = f.categoryByCaption();
  const int slot = f.propertyOptionOn();
  if (c < 0 || slot < 0 || slot > f.content().categories[c].rows.size()) return;
  const PropertyRow& row = f.content().categories[c].rows[slot - 1];
  if (row.example) row.example(f);
}

// Command9: the insert-object dialog for OLE10; under Class the allowed types show after it.
void insertObject(LessonFrame& f) {
  f.text(1)->setText({});
  container(f, "OLE20")->setOLETypeAllowed(vb::vbOLEEither);
  ole10(f)->InsertObjDlg();
  if (chosen(f, "その他-1の項目", 4)) {
    f.text(1)->setTop(150);
    f.text(1)->setText(vb::CStr(ole10(f)->OLETypeAllowed()));
  }
}

// A property Click's park: the input area and the demos, not the lists; OLE10 back into the
// window at its home, the property list back in its place.
void parkForProperty(LessonFrame& f) {
  vb::OLE* o = ole10(f);
  o->setTag({});
  vb::Frame* frame2 = f.propertyFrame();
  frame2->setDragMode(0);
  frame2->Move(140, 50);
  f.get<vb::CommandButton>(QStringLiteral("Command101"))->setCaption(QStringLiteral("ﾘｾｯﾄ"));
  f.get<vb::CommandButton>(QStringLiteral("Command104"))->setCaption(QStringLiteral("実施例"));
  o->setContainer(&f.form());
  o->Move(380, 200, 240, 100);
  for (const char* name : {"OLE20", "OLE30", "OLE50", "Text5", "Text9", "List1", "Check10"}) park(f, name);
  f.parkInputArea();
  list1(f)->setText({});
}

// ParkInputs' part for the demos (a category change), with what RebuildLists parks besides.
void parkDemos(LessonFrame& f) {
  vb::OLE* o = ole10(f);
  o->setContainer(&f.form());
  park(f, "Data1");
  o->Move(380, 200, 240, 100);
  for (const char* name : {"OLE20", "OLE30", "Text5", "Text9", "List1", "Check10"}) park(f, name);
  for (const char* name : {"OLE10", "OLE20", "OLE30"}) f.control(QString::fromLatin1(name))->setDragMode(0);
  list1(f)->setText({});
  f.control(QStringLiteral("Command8"))->setHeight(20);
}

void createDemos(LessonFrame& f) {
  vb::Form& form = f.form();
  form.setForeColor(0x8000000C);
  form.setFillColor(0x80000001);
  f.control(QStringLiteral("Command5"))->setBackColor(0x0000C0C0);
  f.get<vb::CommandButton>(QStringLiteral("Command106"))->setCancel(true);
  f.control(QStringLiteral("Command104"))->setCausesValidation(false);

  // The design's objects: a new picture in each of OLE10 and OLE20, a worksheet in OLE50.
  auto* o10 = new vb::OLE(&form, QStringLiteral("OLE10"));
  o10->setBackColor(0x00FFFF80);
  auto* o20 = new vb::OLE(&form, QStringLiteral("OLE20"));
  o20->setBackColor(0x0080FFFF);
  auto* o30 = new vb::OLE(&form, QStringLiteral("OLE30"));
  o30->setBackColor(0x008080FF);
  auto* o50 = new vb::OLE(&form, QStringLiteral("OLE50"));
  vb::guard([&] {
    o10->CreateEmbed({}, PaintClass);
    o20->CreateEmbed({}, PaintClass);
    o50->CreateEmbed({}, QStringLiteral("Excel.Sheet.8"));
  });
  o20->setOLETypeAllowed(vb::vbOLELinked);

  auto* data = new vb::Data(&form, QStringLiteral("Data1"));
  data->setCaption(QStringLiteral("Data1"));
  data->setConnect(QStringLiteral("Access"));
  data->setDatabaseName(QStringLiteral("C:\\Quibbet_file12\\DB-OLE10o.mdb"));
  data->setRecordSource(QStringLiteral("oletable300"));
  o50->binding().setDataSource(data);
  o50->setDataField(QStringLiteral("f1"));
  auto* text5 = new vb::TextBox(&form, QStringLiteral("Text5"));
  text5->setText(QStringLiteral("Text5"));
  text5->binding().setDataSource(data);
  text5->setDataField(QStringLiteral("ID"));

  new vb::ListBox(&form, QStringLiteral("List1"));
  new vb::TextBox(&form, QStringLiteral("Text9"), true, 2);
  text9(f)->setText(QStringLiteral("Text9\r\n"));
  // Never shown: reached only by Tab, and each time the focus leaves it the count shows.
  auto* check = new vb::CheckBox(&form, QStringLiteral("Check10"));
  check->setBackColor(0x80000016);
  check->setForeColor(0x0000FF00);
  const vb::Picture icon = vb::designPicture(QStringLiteral("Check10.ico"));
  check->setDragIcon(icon);
  check->setMouseIcon(icon);
  check->setDragMode(1);
  check->onValidate = [&f](vb::Boolean&) {
    vb::countUp(f.validateCount);
    f.text(1)->setText(vb::CStr(int(f.validateCount)));
  };

  // The demos' own events.
  o10->onGotFocus = [&f] {
    if (chosen(f, "その他-1の項目", 1) && f.choiceBox()->Text() == QStringLiteral("1-フォーカス"))
      ole10(f)->DoVerb(vb::vbOLEOpen);
  };
  o10->onUpdated = [&f](vb::Integer) {
    if (chosen(f, "実行時-1の項目", 5)) f.text(2)->setText(dataChangedLine(ole10(f)));
  };
  o10->onValidate = [&f](vb::Boolean&) { f.text(2)->setText(dataChangedLine(ole10(f))); };
  o10->onDragDrop = [](vb::Control*, vb::Single, vb::Single) {}; // a control dropped on OLE10 stays
  // Over OLE10 a dragged control shows the icon its Tag names (read once per Tag; a Tag that names
  // no picture leaves the default outline); over Frame2 and the window the outline again.
  o10->onDragOver = [o10, tagIcon = std::make_shared<std::pair<String, vb::Picture>>()](
                        vb::Control* source, vb::Single, vb::Single, vb::Integer) {
    if (tagIcon->first != o10->Tag()) {
      vb::Picture icon;
      try {
        icon = vb::LoadPicture(o10->Tag());
      } catch (const vb::RuntimeError&) {
      }
      *tagIcon = {o10->Tag(), icon};
    }
    source->setDragIcon(tagIcon->second);
  };
  auto defaultOutline = [](vb::Control* source, vb::Single, vb::Single, vb::Integer) { source->setDragIcon({}); };
  f.propertyFrame()->onDragOver = defaultOutline;
  form.onDragOver = defaultOutline;
  o20->onClick = [o20] { o20->DoVerb(vb::vbOLEOpen); };
  o20->onMouseDown = [&f, o20](vb::Integer, vb::Integer, vb::Single, vb::Single) {
    if (chosen(f, "その他-1の項目", 11)) o20->Copy();
  };
  o30->onValidate = [&f](vb::Boolean&) { f.countValidate(1); };
  o50->onResize = [&f, o50](vb::Single, vb::Single) { f.text(2)->setText(dataChangedLine(o50)); };
  o50->onValidate = [&f, o50](vb::Boolean&) { f.text(2)->setText(dataChangedLine(o50)); };
  data->onValidate = [&f, o50](vb::Integer&, vb::Integer&) {
    if (chosen(f, "実行時-1の項目", 5)) f.text(2)->setText(dataChangedLine(o50));
  };
}

// Load's own steps after the lists: OLE10 linked to the sample picture, OLE30 without a
// session. Without the picture OLE10 opens empty, with one error box.
void startDemos(LessonFrame& f) {
  f.categoryOption(7)->setWidth(1100);
  f.categoryOption(8)->setWidth(1100);
  vb::OLE* o = ole10(f);
  o->setMiscFlags(vb::vbOLEMiscFlagMemStorage);
  o->Close();
  container(f, "OLE30")->Close();
  f.control(QStringLiteral("Check10"))->setDragMode(0);
  o->setSourceDoc(SamplePicture);
  if (!vb::guard([o] { o->CreateLink(o->SourceDoc(), o->SourceItem()); })) o->Delete();
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  const FrameGeometry g{.titleLeft = 250,
                        .categoryFrameLeft = 30,
                        .categoryFrameHeight = 250,
                        .propertyFrameLeft = 140,
                        .propertyFrameWidth = 195,
                        .propertyFrameHeight = 290,
                        .categoryCount = 8,
                        .slotCount = 16,
                        .slotWidth = 2500,
                        .entryCaptionLeft = 400,
                        .maxButton = false,
                        .minButton = false};

  const Graph graph = std::make_shared<GraphTexts>();
  LessonContent content;
  content.controlName = QStringLiteral("OLE");
  content.categories = categories(graph);
  content.demo = {QStringLiteral("OLE10"), 380, 200, 240, 100};
  content.secondDemos = {{QStringLiteral("OLE20"), 380, 280, 240, 100}, {QStringLiteral("OLE30"), 380, 380, 240, 100},
                         {QStringLiteral("OLE50"), 380, 380, 240, 200}, {QStringLiteral("Data1"), 400, 320, 200, 30},
                         {QStringLiteral("Text5"), 400, ParkTop, 200, 20},  {QStringLiteral("List1"), 380, 50, 240, 80},
                         {QStringLiteral("Text9"), 380, 50, 240, 60},       {QStringLiteral("Check10"), 380, 370, 240, 40}};
  content.companionLine = QStringLiteral("   - 「OLEMarovin」「OLEQuelbrin」");
  content.notesRemarkLine = QStringLiteral("   - また、その他の重要ポイントを列挙します(有る時)。");
  captionCategoriesOnRebuild(content);
  {
    using enum LoadStep;
    content.loadSteps = {SizeWindow,  TitleLine,        PlaceFrames,      PlaceListOptions,
                         DemosHome,   CaptionFrames,    PlaceKeyRow,      PlaceInputArea,
                         ParkAuxKeys, SelectFirstCategory, ParkRebuildNotes, StartDemos,
                         HelpSettings, OpenStartCategory};
  }
  {
    using enum PropertyClickStep;
    content.propertyClickSteps = {ParkForProperty, Explain, SetUp};
  }
  content.parkForProperty = parkForProperty;
  content.parkDemos = parkDemos;
  content.createDemos = createDemos;
  content.startDemos = startDemos;
  content.resetDemo = [](LessonFrame& f) {
    ole10(f)->setContainer(&f.form());
    f.form().Cls();
  };
  content.keyRows = {
      {QStringLiteral("Command106"), QStringLiteral("リセット"), 0x0080FFFF, 425, 430, 50, 30,
       [](LessonFrame& f) { ole10(f)->Close(); }},
      {QStringLiteral("Command104"), QStringLiteral("実施例"), 0x00FFFFC0, 480, 430, 50, 30, example},
      {QStringLiteral("Command102"), QStringLiteral("セット"), 0x00C0E0FF, 535, 430, 50, 30,
       [](LessonFrame& f) { f.applyProperty(); }},
      {QStringLiteral("Command101"), QStringLiteral("ﾘｾｯﾄ"), 0x00C0FFFF, 590, 430, 50, 30,
       [](LessonFrame& f) { f.resetLesson(); }},
      {QStringLiteral("Command9"), QStringLiteral("オブジェクトの挿入"), 0x0080FF80, 350, 430, 70, 30, insertObject},
  };
  const auto texts = explanationsFrom(QStringLiteral(":/ole/explanations.txt"));
  content.explanation = [texts](const String& category, const String& property) {
    String text = texts(category, property);
    // This one text ends with two blanks, not three.
    if (category == QStringLiteral("その他-2") && property == QStringLiteral("WhatsThisHelpID")) text.chop(1);
    return text;
  };
  return std::make_unique<LessonFrame>(g, std::move(content));
}

} // namespace ole
