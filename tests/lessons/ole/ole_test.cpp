// The OLE container lesson through its real window, on a drive C: of the test's own.
#include "frame/lessonframe.h"
#include "platform/colors.h"
#include "platform/datacontrol.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/ole/storage.h"
#include "platform/toolbox.h"
#include "tests/support/driver.h"
#include "tests/support/fifowatchdog.h"
#include "tests/support/hostile.h"
#include "tests/support/otherprogram.h"
#include "tests/support/qtmessages.h"
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Q = QStringLiteral("quorvane");
const QString CR2 = QStringLiteral("\r\r");

vb::OLE* ole(LessonDriver& d, const char* name = "OLE10") { return d.form().find<vb::OLE>(QString::fromLatin1(name)); }
float top(LessonDriver& d, const QString& name) { return d.prop(name, "Top").toFloat(); }
QString sample(const QString& name) { return vb::drives::driveC() + QStringLiteral("/Quibbet_file12/") + name; }

// Chooses a property by its category and slot (1 for Option11).
void choose(LessonDriver& d, int category, int slot) { d.choose(category, slot); }
// Chooses the slot again from another property of the same category, so its set-up reads back.
void reselect(LessonDriver& d, int slot) {
  d.click(QStringLiteral("Option%1").arg(slot == 1 ? 12 : 11));
  d.click(QStringLiteral("Option%1").arg(10 + slot));
}

QStringList listItems(LessonDriver& d) { return d.form().find<vb::ListBox>("List1")->items(); }

} // namespace

TEST(OLELesson, OpensOnAutoActivateWithTheLinkedSamplePicture) {
  LessonDriver d(Q);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.form().Caption(), QStringLiteral("OLETessalin"));
  EXPECT_EQ(d.text("Label100"), QStringLiteral("OLE Tessalin"));
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("その他-1の項目"));
  EXPECT_TRUE(d.prop("Option1", "Value").toBool());
  EXPECT_TRUE(d.prop("Option11", "Value").toBool());
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[AutoActivate の説明と主要ポイント]\r\n")));
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("2-ダブルクリック"));

  vb::OLE* o = ole(d);
  EXPECT_EQ(o->OLEType(), vb::vbOLELinked);
  EXPECT_EQ(o->Class(), QStringLiteral("Paint.Picture"));
  EXPECT_EQ(o->SourceDoc(), QStringLiteral("C:\\Quibbet_file12\\OLEF10.bmp"));
  EXPECT_EQ(o->MiscFlags(), 1);
  EXPECT_EQ(o->HelpContextID(), 1024);
  EXPECT_EQ(o->Tag(), QString());
  EXPECT_EQ(QRectF(o->Left(), o->Top(), o->Width(), o->Height()), QRectF(380, 200, 240, 100));
  EXPECT_EQ(ole(d, "OLE20")->OLEType(), vb::vbOLEEmbedded);
  EXPECT_EQ(ole(d, "OLE20")->OLETypeAllowed(), vb::vbOLELinked);
  EXPECT_EQ(ole(d, "OLE30")->OLEType(), vb::vbOLENone);
  EXPECT_EQ(ole(d, "OLE50")->Class(), QStringLiteral("Excel.Sheet.8"));
  for (const char* parked : {"OLE20", "OLE30", "OLE50", "Data1", "Text5", "Text9", "List1", "Command5", "Command8"})
    EXPECT_EQ(top(d, parked), lesson::ParkTop) << parked;

  const QStringList captions = {"その他-1", "その他-2", "データ", "位置", "動作", "表示", "実行時-1", "実行時-2"};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(d.text(QStringLiteral("Option%1").arg(k)), captions[k - 1]);
  EXPECT_EQ(d.text("Command101"), QStringLiteral("ﾘｾｯﾄ"));
  EXPECT_EQ(d.text("Command106"), QStringLiteral("リセット"));
  EXPECT_EQ(d.text("Command9"), QStringLiteral("オブジェクトの挿入"));
  EXPECT_TRUE(d.prop("Command106", "Cancel").toBool());
  EXPECT_FALSE(d.prop("Command104", "CausesValidation").toBool());
  EXPECT_FLOAT_EQ(d.prop("Option7", "Width").toFloat(), 1100);
}

TEST(OLELesson, WithoutTheSamplePictureOLE10OpensEmptyWithOneErrorBox) {
  LessonDriver d(Q, [] { QFile::remove(sample("OLEF10.bmp")); });
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_TRUE(d.dialogs.boxes[0].prompt.startsWith(QStringLiteral("実行時エラー")));
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLENone);
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[AutoActivate")));
}

TEST(OLELesson, EightCategoriesOfFiftyNineProperties) {
  LessonDriver d(Q);
  const int counts[8] = {16, 4, 2, 4, 7, 4, 16, 6};
  int total = 0;
  for (int k = 1; k <= 8; ++k) {
    d.click(QStringLiteral("Option%1").arg(k));
    int captioned = 0;
    for (int s = 11; s <= 26; ++s) captioned += d.text(QStringLiteral("Option%1").arg(s)).isEmpty() ? 0 : 1;
    EXPECT_EQ(captioned, counts[k - 1]) << k;
    total += captioned;
  }
  EXPECT_EQ(total, 59);
  d.click("Option7");
  EXPECT_EQ(d.text("Option20"), QStringLiteral("LpOleObject"));
  d.click("Frame1"); // the notes page, with the lesson's own lines
  const QStringList notes = d.text("Text200").split("\r\n");
  EXPECT_EQ(notes[0], QStringLiteral("[OLETessalin]について"));
  EXPECT_EQ(notes[13], QStringLiteral("   - また、その他の重要ポイントを列挙します(有る時)。"));
  EXPECT_EQ(notes[18], QStringLiteral("   - 「OLEMarovin」「OLEQuelbrin」"));
}

TEST(OLELesson, ChoiceListsPresetAndSetTheDemo) {
  LessonDriver d(Q);
  const struct {
    int category, slot;
    const char* property;
    const char* entry;
    int value;
  } rows[] = {
      {1, 1, "AutoActivate", "3-自動", 3},      {1, 3, "BorderStyle", "0-なし", 0},
      {1, 10, "MousePointer", "99-ユーザー定義", 99}, {1, 13, "SizeMode", "1-ストレッチ", 1},
      {2, 1, "UpdateOptions", "1-固定", 1},     {5, 3, "DragMode", "1-自動", 1},
      {6, 1, "Appearance", "0-フラット", 0},     {6, 3, "BackStyle", "0-透明", 0},
  };
  for (const auto& r : rows) {
    choose(d, r.category, r.slot);
    d.selectEntry("Combo1", QString::fromUtf8(r.entry));
    d.click("Command102");
    EXPECT_EQ(d.prop("OLE10", r.property).toInt(), r.value) << r.property;
    reselect(d, r.slot); // read back into the box
    EXPECT_EQ(d.text("Combo1"), QString::fromUtf8(r.entry)) << r.property;
  }
  EXPECT_TRUE(d.dialogs.boxes.empty());
  // A typed text that is no entry changes nothing; AutoActivate still shows the OLEType.
  choose(d, 1, 1);
  d.type("Combo1", "9-どれでもない");
  d.click("Command102");
  EXPECT_EQ(ole(d)->AutoActivate(), 3);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("OLE10.OLEType = 0")); // UpdateOptions' set-up linked the picture
}

TEST(OLELesson, NumbersTextsAndReadOnlyAnswers) {
  LessonDriver d(Q);
  choose(d, 1, 5); // HelpContextID
  EXPECT_EQ(d.text("Text1"), QStringLiteral("1024"));
  d.type("Text1", "1010");
  d.click("Command102");
  EXPECT_EQ(ole(d)->HelpContextID(), 1010);
  d.type("Text1", "");
  d.click("Command102"); // an empty entry writes nothing
  EXPECT_EQ(ole(d)->HelpContextID(), 1010);
  choose(d, 1, 8); // MiscFlags
  EXPECT_EQ(d.text("Text1"), QStringLiteral("1"));
  d.type("Text1", "2");
  d.click("Command102");
  EXPECT_EQ(ole(d)->MiscFlags(), 2);
  choose(d, 1, 6); // HostName
  d.type("Text1", "Tessalinの絵");
  d.click("Command102");
  EXPECT_EQ(ole(d)->HostName(), QStringLiteral("Tessalinの絵"));
  choose(d, 1, 4); // Class
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Paint.Picture"));
  choose(d, 2, 4); // Name
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("OLE10"));
  ASSERT_TRUE(d.dialogs.boxes.empty());

  choose(d, 1, 7); // Index
  d.click("Command102");
  choose(d, 3, 2); // DataSource
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Data1"));
  d.click("Command102");
  ASSERT_EQ(d.dialogs.boxes.size(), 2u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, lesson::readOnlyText("Index"));
  EXPECT_EQ(d.dialogs.boxes[1].prompt, QStringLiteral("DataSourceプロパティ") + CR2 + QStringLiteral("動作中の読み取りおよび") +
                                           CR2 + QStringLiteral("書き込みはできません。"));
  EXPECT_EQ(d.dialogs.boxes[1].style, vb::vbInformation);

  choose(d, 4, 2); // Left
  EXPECT_EQ(d.text("Text1"), QStringLiteral("380"));
  d.type("Text1", "300");
  d.click("Command102");
  EXPECT_FLOAT_EQ(ole(d)->Left(), 300);
  d.type("Text1", "abc"); // refused: the error box, the place unchanged
  d.click("Command102");
  EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(13));
  EXPECT_FLOAT_EQ(ole(d)->Left(), 300);
}

TEST(OLELesson, LinkEmbedAndTheSourceDocument) {
  LessonDriver d(Q);
  choose(d, 1, 14); // SourceDoc: linked only, the sample named
  EXPECT_EQ(ole(d)->OLETypeAllowed(), vb::vbOLELinked);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("C:\\Quibbet_file12\\OLEF10.bmp"));
  d.type("Text1", "C:\\Quibbet_file12\\OLEF20.bmp");
  d.click("Command104"); // Example: Action 0 embeds from that document
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLEEmbedded);
  EXPECT_EQ(ole(d)->SourceDoc(), QStringLiteral("C:\\Quibbet_file12\\OLEF20.bmp"));
  d.type("Text1", "C:\\Quibbet_file12\\nothing.bmp"); // refused whole: SourceDoc stays
  d.click("Command104");
  EXPECT_TRUE(d.dialogs.boxes.back().prompt.startsWith(QStringLiteral("実行時エラー")));
  EXPECT_EQ(ole(d)->SourceDoc(), QStringLiteral("C:\\Quibbet_file12\\OLEF20.bmp"));
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLEEmbedded);

  choose(d, 1, 15); // SourceItem: linked to the sample with its item; read back as ""
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLELinked);
  EXPECT_EQ(ole(d)->OLETypeAllowed(), vb::vbOLEEither);
  EXPECT_EQ(ole(d)->linkedItem(), QStringLiteral("ビットマップ10"));
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QString());

  choose(d, 1, 12); // OLETypeAllowed
  d.selectEntry("Combo1", QStringLiteral("2-両方"));
  d.click("Command102");
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLEEmbedded);
  EXPECT_EQ(ole(d)->OLETypeAllowed(), vb::vbOLEEither);
  d.selectEntry("Combo1", QStringLiteral("0-リンク"));
  d.click("Command102");
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLELinked);
  EXPECT_EQ(ole(d)->OLETypeAllowed(), vb::vbOLELinked);

  choose(d, 2, 1); // UpdateOptions relinks the sample picture
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLELinked);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("0-自動"));
}

TEST(OLELesson, TheActionTableAndVerbs) {
  LessonDriver d(Q);
  choose(d, 7, 1); // Action
  const QStringList table = d.text("Text9").split("\r\n");
  ASSERT_EQ(table.size(), 15);
  EXPECT_EQ(table[0], QStringLiteral("Actionプロパティの番号とメソッドの対応表"));
  EXPECT_EQ(table[14], QStringLiteral("18-SaveToOle1File メソッド"));
  EXPECT_EQ(top(d, "Text9"), 50);
  EXPECT_EQ(top(d, "Text1"), 125);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("0"));
  d.type("Text1", "10"); // Delete
  d.click("Command104");
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLENone);
  d.type("Text1", "1"); // Set: the sample's SourceDoc, then a link
  d.click("Command102");
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLELinked);
  d.type("Text1", "3"); // no such action: refused, nothing changes
  d.click("Command102");
  EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(380));
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLELinked);

  choose(d, 2, 2); // Verb: the same table lower, OLE10 higher
  EXPECT_EQ(top(d, "Text9"), 250);
  EXPECT_EQ(top(d, "OLE10"), 100);
  d.type("Text1", "0");
  d.click("Command102");
  d.click("Command104"); // Verb 0 carried out as Action 0: an embedding of the sample
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLEEmbedded);
}

TEST(OLELesson, GraphDataSheetsAndTheirTexts) {
  LessonDriver d(Q);
  choose(d, 7, 4); // Data: a chart fed the four-by-four sheet
  vb::OLE* o = ole(d);
  EXPECT_EQ(d.text("Text3"), o->Class());
  EXPECT_EQ(o->Class(), QStringLiteral("MSGraph.Chart.8"));
  EXPECT_TRUE(o->AppIsRunning());
  EXPECT_FLOAT_EQ(o->Left(), 350);
  EXPECT_EQ(o->SizeMode(), vb::vbOLESizeAutoSize);
  const QString grid = "\tA10\tB10\tC10\nA10\t1\t2\t3\nB10\t4\t5\t6\nC10\t7\t8\t9";
  EXPECT_EQ(o->DataText().remove('\r').trimmed(), grid.trimmed());
  d.click("Command102"); // Data in CF_METAFILEPICT: a handle
  EXPECT_NE(d.text("Text1").toInt(), 0);
  EXPECT_EQ(o->Format(), QStringLiteral("CF_METAFILEPICT"));
  EXPECT_TRUE(d.dialogs.boxes.empty());

  choose(d, 7, 6); // DataText: a new chart with the row "データ" 20
  EXPECT_EQ(d.text("Text1"), QStringLiteral("20"));
  EXPECT_TRUE(o->DataText().contains(QStringLiteral("データ\t20")));
  d.type("Text1", "35");
  d.click("Command102");
  EXPECT_TRUE(o->DataText().contains(QStringLiteral("データ\t35")));
  EXPECT_TRUE(d.dialogs.boxes.empty());

  choose(d, 7, 8); // Format
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("CF_TEXT"));
  d.click("Command104"); // Example: EmbedGraph with the row of 20
  EXPECT_TRUE(o->DataText().contains(QStringLiteral("データ\t20")));

}

TEST(OLELesson, RunningObjectRowsListAndGuard) {
  LessonDriver d(Q);
  choose(d, 7, 12); // ObjectAcceptFormats, with the linked picture's session running
  ASSERT_TRUE(ole(d)->AppIsRunning());
  d.click("Command102");
  EXPECT_EQ(listItems(d).size(), ole(d)->ObjectAcceptFormatsCount());
  EXPECT_GT(listItems(d).size(), 0);
  choose(d, 8, 1); // ObjectVerbs
  EXPECT_TRUE(listItems(d).isEmpty());
  d.click("Command102");
  d.click("Command102"); // appended again
  EXPECT_EQ(listItems(d).size(), 2 * ole(d)->ObjectVerbsCount());
  EXPECT_EQ(listItems(d).first(), ole(d)->ObjectVerbs(0));
  choose(d, 8, 2);
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QString::number(ole(d)->ObjectVerbsCount()));

  d.click("Command106"); // the object's application ends; the object stays
  EXPECT_FALSE(ole(d)->AppIsRunning());
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLELinked);
  choose(d, 8, 1);
  d.click("Command102");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, QStringLiteral("ObjectVerbsプロパティ") + CR2 +
                                           QStringLiteral("オブジェクトが無いか、開かれていません。") + CR2 +
                                           QStringLiteral("オブジェクトを挿入するか、開いてください。"));
  EXPECT_TRUE(listItems(d).isEmpty());
  choose(d, 8, 6); // Picture has its own plain message
  d.click("Command102");
  EXPECT_EQ(d.dialogs.boxes.back().prompt, QStringLiteral("オブジェクトが実行されていません。"));
  EXPECT_EQ(d.dialogs.boxes.back().style, vb::vbOKOnly);
  choose(d, 7, 2); // AppIsRunning, then Esc presses the object-reset key too
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("False"));
  d.click("Command104");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("False"));
  choose(d, 8, 3); // OLEType of the linked picture
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("0-リンク"));
}

TEST(OLELesson, DisplayTypeRefusedWhileTheApplicationRuns) {
  LessonDriver d(Q);
  choose(d, 6, 4);
  EXPECT_EQ(top(d, "OLE20"), lesson::ParkTop);
  d.selectEntry("Combo1", QStringLiteral("1-アイコン"));
  d.click("Command102");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, QStringLiteral("DisplayTypeプロパティ") + CR2 +
                                           QStringLiteral("オブジェクトを作成されています,表示形式は変更できません｡ \""));
  EXPECT_EQ(ole(d)->DisplayType(), 0);
  d.click("Command106");
  d.click("Command102");
  EXPECT_EQ(ole(d)->DisplayType(), 1);
}

TEST(OLELesson, PasteOKCopiesTheLowerPicture) {
  LessonDriver d(Q);
  choose(d, 8, 5);
  EXPECT_EQ(d.text("Command104"), QStringLiteral("Copy"));
  EXPECT_EQ(top(d, "OLE20"), 280);
  EXPECT_EQ(ole(d, "OLE20")->SourceDoc(), QStringLiteral("C:\\Quibbet_file12\\OLEF20.bmp"));
  EXPECT_EQ(ole(d, "OLE20")->OLEType(), vb::vbOLEEmbedded);
  d.click("Command104"); // Copy: the lower object onto the clipboard
  EXPECT_EQ(d.text("Text1"), QStringLiteral("True"));
  d.click("Command102"); // Paste into OLE10, then OLE10 at its width again
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLEEmbedded);
  EXPECT_FLOAT_EQ(ole(d)->Width(), 240);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  choose(d, 8, 6); // the next Click gives the Example key its caption back
  EXPECT_EQ(d.text("Command104"), QStringLiteral("実施例"));
}

TEST(OLELesson, TheObjectFileIsWrittenWhole) {
  LessonDriver d(Q);
  // An older, longer file in its place: none of its bytes may stay.
  const QString path = sample("OLEF10.ole");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4 << 20, 'x'));
  }
  choose(d, 7, 7); // FileNumber
  EXPECT_TRUE(d.dialogs.boxes.empty());
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  EXPECT_LT(bytes.size(), 4 << 20);
  EXPECT_FALSE(bytes.contains("xxxx"));
  const vb::ole::StoredObject object = vb::ole::decode(bytes); // exactly one object, nothing after it
  EXPECT_EQ(object.cls->name(), QStringLiteral("MSGraph.Chart.8"));
  EXPECT_EQ(object.oleType, vb::vbOLEEmbedded);
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("1"));
  d.type("Text1", "abc"); // Example: a number that is none
  d.click("Command104");
  EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(13));
  EXPECT_EQ(ole(d)->FileNumber(), 1);
}

TEST(OLELesson, TheDataControlsWorksheetPerRecord) {
  LessonDriver d(Q);
  choose(d, 3, 1); // DataField
  EXPECT_EQ(d.text("Text1"), QStringLiteral("f1"));
  EXPECT_EQ(top(d, "OLE10"), lesson::ParkTop);
  EXPECT_EQ(top(d, "OLE50"), 120);
  EXPECT_EQ(top(d, "Text5"), 90);
  EXPECT_EQ(top(d, "Data1"), 340);
  auto* data = d.form().find<vb::Data>("Data1");
  EXPECT_EQ(d.text("Text5"), QStringLiteral("1"));
  const QString first = ole(d, "OLE50")->DataText();
  EXPECT_TRUE(first.contains(QStringLiteral("りんご"))) << first.toStdString();
  data->MoveNext();
  EXPECT_EQ(d.text("Text5"), QStringLiteral("2"));
  EXPECT_TRUE(ole(d, "OLE50")->DataText().contains(QStringLiteral("売上")));
  data->MoveLast();
  EXPECT_TRUE(ole(d, "OLE50")->DataText().contains(QStringLiteral("那覇")));
  d.type("Text1", "nofield"); // a field the table lacks: refused, the binding unchanged
  d.click("Command102");
  EXPECT_TRUE(d.dialogs.boxes.back().prompt.startsWith(QStringLiteral("実行時エラー")));
  EXPECT_EQ(ole(d, "OLE50")->DataField(), QStringLiteral("f1"));
  choose(d, 3, 2); // DataSource parks OLE50 and Text5, Data1 stays
  EXPECT_EQ(top(d, "OLE50"), lesson::ParkTop);
  EXPECT_EQ(top(d, "Data1"), 340);
  d.click("Option1"); // a category change parks it
  EXPECT_EQ(top(d, "Data1"), lesson::ParkTop);
}

TEST(OLELesson, ContainerSetThenTheNextPropertyPutsOLE10BackIntoTheWindow) {
  LessonDriver d(Q);
  choose(d, 7, 3); // Container
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("Frame1"));
  EXPECT_EQ(d.text("Text3"), QStringLiteral("1000"));
  EXPECT_EQ(d.text("Text4"), QStringLiteral("2400"));
  EXPECT_FLOAT_EQ(ole(d)->Top(), 250);
  d.selectEntry("Combo1", QStringLiteral("Frame2"));
  for (auto [box, value] : {std::pair{"Text1", "100"}, {"Text2", "200"}, {"Text3", "300"}, {"Text4", "400"}})
    d.type(box, value);
  d.click("Command102");
  EXPECT_EQ(ole(d)->Container(), d.control("Frame2"));
  EXPECT_FLOAT_EQ(ole(d)->Width(), 400);
  choose(d, 7, 2); // same category: the park brings it home into the window
  EXPECT_EQ(ole(d)->Container(), &d.form());
  EXPECT_EQ(QRectF(ole(d)->Left(), ole(d)->Top(), ole(d)->Width(), ole(d)->Height()), QRectF(380, 200, 240, 100));
}

// A Tag that names no picture: the first drag over OLE10 reports the run time's error once, the
// plain outline shows, and the program goes on.
TEST(OLELesson, ATagThatIsNoPictureIsReportedOnceOnDragOver) {
  LessonDriver d(Q);
  choose(d, 1, 16); // Tag
  d.type("Text1", "C:\\Quibbet_file12\\DB-OLE10o.mdb");
  d.click("Command102");
  ASSERT_TRUE(d.dialogs.boxes.empty());
  auto* frame2 = d.form().find<vb::Frame>("Frame2");
  QTest::mousePress(d.widget("Frame2"), Qt::LeftButton, {}, QPoint(3, 3));
  for (int step = 0; step < 3; ++step)
    QTest::mouseMove(d.widget("OLE10"), d.widget("OLE10")->rect().center() + QPoint(step, step));
  EXPECT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_TRUE(d.dialogs.boxes.at(0).prompt.startsWith(QStringLiteral("実行時エラー")));
  EXPECT_TRUE(frame2->DragIcon().isEmpty());
  QTest::mouseRelease(d.form().window(), Qt::LeftButton, {}, QPoint(5, 5));
}

// AutoActivate shows the choice box alone: its OLEType line goes into the parked entry box.
TEST(OLELesson, AutoActivateLeavesTheEntryBoxParked) {
  LessonDriver d(Q);
  choose(d, 1, 1);
  d.selectEntry("Combo1", "0-手動");
  d.click("Command102");
  EXPECT_FLOAT_EQ(d.prop("Text1", "Top").toFloat(), 700.0f);
  EXPECT_TRUE(d.text("Text1").startsWith(QStringLiteral("OLE10.OLEType = ")));
}

TEST(OLELesson, TagMakesThePropertyListDraggableAndResetPutsItBack) {
  LessonDriver d(Q);
  choose(d, 1, 16); // Tag
  EXPECT_EQ(d.text("Text1"), QStringLiteral("C:\\WINDOWS\\Winupd.ico"));
  EXPECT_EQ(ole(d)->Tag(), QStringLiteral("C:\\WINDOWS\\Winupd.ico"));
  EXPECT_EQ(d.prop("Frame2", "DragMode").toInt(), 1);
  // Dragged over OLE10 the property list shows the Tag's icon, over the window the outline again;
  // dropped on the window it lands there, centred as the demo would be.
  auto* frame2 = d.form().find<vb::Frame>("Frame2");
  QWidget* window = d.form().window();
  QTest::mousePress(d.widget("Frame2"), Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseMove(d.widget("OLE10"), d.widget("OLE10")->rect().center());
  EXPECT_FALSE(frame2->DragIcon().isEmpty());
  const QPoint free = d.widget("Text200")->mapTo(window, QPoint(0, 0)) - QPoint(5, 5);
  QTest::mouseMove(window, free);
  EXPECT_TRUE(frame2->DragIcon().isEmpty());
  QTest::mouseRelease(window, Qt::LeftButton, {}, free);
  EXPECT_NE(frame2->Left(), 140.0f);
  d.click("Command101");
  EXPECT_FLOAT_EQ(d.prop("Frame2", "Left").toFloat(), 140);
  EXPECT_FLOAT_EQ(d.prop("Frame2", "Top").toFloat(), 50);
  EXPECT_EQ(d.prop("Frame2", "DragMode").toInt(), 0);
  EXPECT_EQ(ole(d)->Tag(), QString());
}

TEST(OLELesson, ValidateCountIsACounterOfItsOwn) {
  LessonDriver d(Q);
  QApplication::setActiveWindow(d.form().window());
  choose(d, 8, 1); // the verbs list loop runs; it must not feed the count
  d.click("Command102");
  choose(d, 5, 1); // CausesValidation: OLE30 in the demo's place
  EXPECT_EQ(top(d, "OLE30"), 200);
  EXPECT_EQ(top(d, "OLE10"), lesson::ParkTop);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("True"));
  for (int i = 0; i < 2; ++i) {
    d.click("OLE30");
    d.click("Text200");
  }
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Validateイベントが発生しました。N=2"));
  d.selectEntry("Combo1", QStringLiteral("False"));
  d.click("Command102");
  EXPECT_FALSE(ole(d, "OLE30")->CausesValidation());
}

TEST(OLELesson, InsertObjectAndTheKeysOfTheirProperties) {
  LessonDriver d(Q);
  choose(d, 1, 4); // Class
  d.dialogs.insertObject = vb::InsertObjectChoice{};
  d.dialogs.insertObject->classIndex = 0;
  d.click("Command9");
  EXPECT_EQ(top(d, "Text1"), 150);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("2"));
  EXPECT_EQ(ole(d, "OLE20")->OLETypeAllowed(), vb::vbOLEEither);

  choose(d, 6, 2); // BackColor: the colour key
  d.dialogs.colour = vb::vbRed;
  d.click("Command6");
  EXPECT_EQ(ole(d)->BackColor(), 255);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("255"));
  d.selectEntry("Combo1", QStringLiteral("ボタンの表面"));
  d.click("Command102");
  EXPECT_EQ(ole(d)->BackColor(), int(0x8000000F));

  choose(d, 8, 4); // Parent
  d.click("Command7");
  EXPECT_FLOAT_EQ(d.form().FontSize(), 15);
  d.click("Command102");
  EXPECT_FLOAT_EQ(d.form().FontSize(), 20);
}

TEST(OLELesson, EveryPropertyHasItsTextWithItsSections) {
  LessonDriver d(Q);
  // Body lines per section (points, steps, check; -1: no such section), from the lesson's texts.
  const QMap<QString, std::array<int, 3>> sections = {
      {"AutoActivate", {1, 1, 6}},    {"AutoVerbMenu", {1, 1, 2}},  {"BorderStyle", {1, 1, 2}},
      {"Class", {3, 1, 1}},           {"HelpContextID", {1, 1, 1}}, {"HostName", {2, 4, 1}},
      {"Index", {3, -1, 1}},          {"MiscFlags", {3, 3, 2}},     {"MouseIcon", {1, 2, 1}},
      {"MousePointer", {1, 1, 1}},    {"OLEDropAllowed", {3, 2, 2}}, {"OLETypeAllowed", {4, 1, 1}},
      {"SizeMode", {5, 3, 1}},        {"SourceDoc", {2, 2, 2}},     {"SourceItem", {3, 1, -1}},
      {"Tag", {2, 3, 2}},             {"UpdateOptions", {1, 1, 4}}, {"Verb", {2, 2, 2}},
      {"WhatsThisHelpID", {3, 5, 3}}, {"Name", {4, 1, 1}},          {"DataField", {1, 2, 1}},
      {"DataSource", {1, 1, -1}},     {"Height", {2, 1, 2}},        {"Left", {3, 1, 2}},
      {"Top", {3, 1, 2}},             {"Width", {2, 1, 2}},         {"CausesValidation", {3, 2, 2}},
      {"DragIcon", {3, 1, 2}},        {"DragMode", {2, 1, 2}},      {"Enabled", {2, 1, 2}},
      {"TabIndex", {3, 1, 2}},        {"TabStop", {4, 1, 1}},       {"Visible", {3, 1, 1}},
      {"Appearance", {3, 1, 2}},      {"BackColor", {4, 3, 1}},     {"BackStyle", {2, 1, 2}},
      {"DisplayType", {2, 2, 2}},     {"Action", {2, 1, 2}},        {"AppIsRunning", {3, 3, 1}},
      {"Container", {1, 2, 1}},       {"Data", {4, 1, 1}},          {"DataChanged", {1, 2, 3}},
      {"DataText", {1, 1, 1}},        {"FileNumber", {6, 1, 2}},    {"Format", {2, 1, 1}},
      {"hWnd", {3, 1, -1}},           {"LpOleObject", {3, 1, 1}},   {"Object", {2, 1, -1}},
      {"ObjectAcceptFormats", {1, 2, 2}}, {"ObjectAcceptFormatsCount", {1, 2, 2}},
      {"ObjectGetFormats", {1, 2, 2}}, {"ObjectGetFormatsCount", {1, 2, 2}}, {"ObjectVerbFlags", {6, 2, 2}},
      {"ObjectVerbs", {1, 2, 3}},     {"ObjectVerbsCount", {1, 2, 2}}, {"OLEType", {5, 2, 1}},
      {"Parent", {3, 1, 1}},          {"PasteOK", {3, 3, 1}},       {"Picture", {2, 2, 1}},
  };
  ASSERT_EQ(sections.size(), 59);
  const auto& categories = d.frame().content().categories;
  for (int c = 0; c < categories.size(); ++c)
    for (int s = 1; s <= categories[c].rows.size(); ++s) {
      choose(d, c + 1, s);
      const QString name = categories[c].rows[s - 1].name;
      const bool position = categories[c].caption == QStringLiteral("位置");
      const QString text = d.text("Text200");
      const bool twoBlanks = name == QStringLiteral("WhatsThisHelpID");
      EXPECT_TRUE(text.endsWith(twoBlanks ? "\r\n  " : "\r\n   ")) << name.toStdString();
      EXPECT_FALSE(twoBlanks && text.endsWith("\r\n   "));
      QStringList lines = text.split("\r\n");
      lines.removeLast(); // the end mark
      const QString heading = position ? "[1." + name + " の説明と主要ポイント]" : "1.[" + name + " の説明と主要ポイント]";
      ASSERT_EQ(lines.first(), heading) << name.toStdString();
      // Count the body lines under each heading, by the heading's title.
      std::array<int, 3> counted{-1, -1, -1};
      int section = -1;
      for (const QString& line : lines) {
        if (line.startsWith(heading)) section = 0;
        else if (line.endsWith(QStringLiteral("操作手順]"))) section = 1;
        else if (line.endsWith(QStringLiteral("確認方法]"))) section = 2;
        else {
          const QString body = position ? "   - " : "    - ";
          EXPECT_TRUE(line.startsWith(body) || line.startsWith("    - ") || line.startsWith("      ") ||
                      line.startsWith("  (1) ") || line.startsWith("  (2) "))
              << name.toStdString() << ": " << line.toStdString();
          ++counted[section];
          continue;
        }
        counted[section] = 0;
      }
      EXPECT_EQ(counted, sections.value(name)) << name.toStdString();
    }
  // A slot beyond the category's last property leaves the panel empty.
  choose(d, 4, 5);
  EXPECT_EQ(d.text("Text200"), QString());
}
TEST(OLELesson, TheExampleKeysRows) {
  LessonDriver d(Q);
  vb::OLE* o = ole(d);
  // AutoActivate: only "0-手動" opens the object in its own window.
  d.selectEntry("Combo1", QStringLiteral("3-自動"));
  d.click("Command104");
  EXPECT_EQ(o->objectWindow(), nullptr);
  d.selectEntry("Combo1", QStringLiteral("0-手動"));
  d.click("Command104");
  ASSERT_NE(o->objectWindow(), nullptr);
  o->objectWindow()->close();
  // "1-フォーカス": the focus opens it.
  d.selectEntry("Combo1", QStringLiteral("1-フォーカス"));
  QApplication::setActiveWindow(d.form().window());
  d.widget("Text200")->setFocus();
  d.widget("OLE10")->setFocus();
  EXPECT_NE(o->objectWindow(), nullptr);

  choose(d, 1, 11); // OLEDropAllowed: both containers draggable, the lower object copied
  EXPECT_TRUE(o->OLEDropAllowed());
  EXPECT_EQ(d.prop("OLE20", "DragMode").toInt(), 1);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("True"));
  d.click("Command104");
  EXPECT_TRUE(o->PasteOK());
  choose(d, 1, 1); // a category change: manual drag again
  EXPECT_EQ(d.prop("OLE10", "DragMode").toInt(), 0);

  choose(d, 8, 6); // Picture: the sample picture embedded
  EXPECT_EQ(top(d, "Command8"), 50);
  EXPECT_EQ(d.text("Command8"), QStringLiteral("(ビットマップ、アイコン、メタファイルの読み込み"));
  d.click("Command104");
  EXPECT_EQ(o->OLEType(), vb::vbOLEEmbedded);
  EXPECT_EQ(o->Class(), QStringLiteral("Paint.Picture"));
  d.click("Command102");
  EXPECT_NE(d.text("Text1").toInt(), 0); // the picture's handle
  d.dialogs.file = QStringLiteral("C:\\Quibbet_file12\\OLEF20.bmp"); // the picture key embeds the chosen file
  d.click("Command8");
  EXPECT_EQ(o->SourceDoc(), QStringLiteral("C:\\Quibbet_file12\\OLEF20.bmp"));
  EXPECT_FALSE(QApplication::clipboard()->image().isNull()); // the picture went to the clipboard too
  d.dialogs.file = QStringLiteral("C:\\WINDOWS"); // a folder: refused whole
  d.click("Command8");
  EXPECT_TRUE(d.dialogs.boxes.back().prompt.startsWith(QStringLiteral("実行時エラー")));
  EXPECT_EQ(o->SourceDoc(), QStringLiteral("C:\\Quibbet_file12\\OLEF20.bmp"));

  choose(d, 8, 3); // OLEType: the Example key links the sample picture
  d.click("Command104");
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("0-リンク"));
  d.click("Command106");
  choose(d, 7, 10); // LpOleObject without a running object
  d.click("Command102");
  EXPECT_TRUE(d.dialogs.boxes.back().prompt.startsWith(QStringLiteral("LpOleObjectプロパティ\r\r")));
  choose(d, 2, 1); // UpdateOptions "2-手動": Update runs
  d.selectEntry("Combo1", QStringLiteral("2-手動"));
  d.click("Command102");
  EXPECT_EQ(o->UpdateOptions(), vb::vbOLEManual);
  const size_t boxes = d.dialogs.boxes.size();
  d.click("Command104");
  EXPECT_EQ(d.dialogs.boxes.size(), boxes);
  choose(d, 4, 1); // a category without demonstrations: the key does nothing
  const float height = o->Height();
  d.click("Command104");
  EXPECT_FLOAT_EQ(o->Height(), height);
  EXPECT_EQ(d.dialogs.boxes.size(), boxes);
}

TEST(OLELesson, ResetKeepsTheObjectAndTheEscKeyEndsItsSession) {
  LessonDriver d(Q);
  choose(d, 7, 4); // a chart in OLE10, moved
  d.click("Command101");
  EXPECT_EQ(ole(d)->Class(), QStringLiteral("MSGraph.Chart.8"));
  EXPECT_EQ(QRectF(ole(d)->Left(), ole(d)->Top(), ole(d)->Width(), ole(d)->Height()), QRectF(380, 200, 240, 100));
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[AutoActivate")));
  choose(d, 7, 5); // DataChanged: the Reset key reads "ﾌﾗｸﾞ ｸﾘｱｰ" and still resets
  EXPECT_EQ(d.text("Command101"), QStringLiteral("ﾌﾗｸﾞ ｸﾘｱｰ"));
  d.click("Command102");
  EXPECT_EQ(d.text("Text2"), QStringLiteral("DataChanged = False"));
  EXPECT_TRUE(ole(d)->AppIsRunning());
  d.key("Text2", Qt::Key_Escape);
  EXPECT_FALSE(ole(d)->AppIsRunning());
  d.click("Command101");
  EXPECT_EQ(d.text("Command101"), QStringLiteral("ﾘｾｯﾄ"));
  EXPECT_TRUE(d.prop("Option11", "Value").toBool());
}

namespace {

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList unfinishedWrites() {
  return QDir(sample("")).entryList({".tessalin-unsaved-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

// Saves OLE10's picture into its linked file from the object's own window.
void saveFromTheObjectWindow(LessonDriver& d, const char* name = "OLE10") {
  ole(d, name)->DoVerb(vb::vbOLEOpen);
  auto* window = qApp->findChild<QWidget*>(QString::fromLatin1(name) + "_object");
  if (!window) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QString::fromLatin1(name) + "_object") window = w;
  }
  ASSERT_NE(window, nullptr);
  auto* save = window->findChild<QPushButton*>("save");
  ASSERT_NE(save, nullptr);
  QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
}

struct WriteFault {
  WriteFault(vb::WriteStep step, int error) { vb::failWritesAt(step, error); }
  ~WriteFault() { vb::failWritesAt(vb::WriteStep::None, 0); }
};

} // namespace

// A failed save keeps the linked picture and the object file as they were, with the run time's box.
TEST(OLELesson, AFailedSaveKeepsTheOldFile) {
  const struct {
    int error;
    int box;
  } cases[] = {{ENOSPC, 61}, {EIO, 75}};
  for (const auto& c : cases) {
    LessonDriver d(Q);
    const QByteArray picture = fileBytes(sample("OLEF10.bmp"));
    ASSERT_FALSE(picture.isEmpty());
    {
      WriteFault fault(vb::WriteStep::Write, c.error);
      saveFromTheObjectWindow(d); // OLE10's linked picture into OLEF10.bmp
    }
    ASSERT_EQ(d.dialogs.boxes.size(), 1u);
    EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(c.box));
    EXPECT_EQ(fileBytes(sample("OLEF10.bmp")), picture);
    choose(d, 7, 7); // FileNumber saves OLE10's object into OLEF10.ole
    const QByteArray objectFile = fileBytes(sample("OLEF10.ole"));
    ASSERT_FALSE(objectFile.isEmpty());
    choose(d, 7, 8);
    {
      WriteFault fault(vb::WriteStep::Write, c.error);
      choose(d, 7, 7); // and again
    }
    ASSERT_EQ(d.dialogs.boxes.size(), 2u);
    EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(c.box));
    EXPECT_EQ(fileBytes(sample("OLEF10.ole")), objectFile);
    EXPECT_TRUE(unfinishedWrites().isEmpty());
  }
}

// The same on a real full disk: drive C: on a 1 MiB tmpfs, filled to the brim.
TEST(OLELesson, AFullDiskKeepsTheOldFile) {
  SmallDisk disk;
  if (!disk.mounted) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  LessonDriver d(Q, {}, disk.path());
  const QByteArray picture = fileBytes(sample("OLEF10.bmp"));
  ASSERT_FALSE(picture.isEmpty());
  disk.fill();
  saveFromTheObjectWindow(d);
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(61));
  EXPECT_EQ(fileBytes(sample("OLEF10.bmp")), picture);
  QFile::remove(disk.path() + "/filler");
  choose(d, 7, 7); // FileNumber saves OLE10's object into OLEF10.ole
  const QByteArray objectFile = fileBytes(sample("OLEF10.ole"));
  ASSERT_FALSE(objectFile.isEmpty());
  choose(d, 7, 8);
  disk.fill();
  choose(d, 7, 7);
  ASSERT_EQ(d.dialogs.boxes.size(), 2u);
  EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(61));
  EXPECT_EQ(fileBytes(sample("OLEF10.ole")), objectFile);
  EXPECT_TRUE(unfinishedWrites().isEmpty());
  QFile::remove(disk.path() + "/filler");
}

// A record's linked picture whose file lies outside drive C: is never written: the run time's box.
TEST(OLELesson, ALinkedFileOutsideDriveCIsNeverWritten) {
  QTemporaryDir outside;
  const QString outsideFile = outside.path() + "/outside.bmp";
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(Qt::yellow);
  ASSERT_TRUE(img.save(outsideFile, "BMP"));
  const QByteArray before = fileBytes(outsideFile);
  LessonDriver d(Q, [&] {
    vb::ole::StoredObject linked;
    linked.cls = &vb::ole::bitmapClass();
    linked.oleType = vb::vbOLELinked;
    linked.sourceDoc = "Z:" + QString(outsideFile).replace('/', '\\');
    linked.data = vb::ole::Document::encodeImage(img);
    OtherProgram other(sample("DB-OLE10o.mdb"));
    const QByteArray record = vb::ole::encode(linked).toHex();
    EXPECT_TRUE(other.exec(QString::fromLatin1("UPDATE oletable300 SET f1 = X'" + record + "' WHERE ID = 1")));
  });
  choose(d, 3, 1); // DataField: OLE50 shows the first record
  ASSERT_EQ(ole(d, "OLE50")->OLEType(), vb::vbOLELinked);
  QWidget* box = d.widget("OLE50");
  QTest::mouseDClick(box, Qt::LeftButton, {}, box->rect().center());
  saveFromTheObjectWindow(d, "OLE50");
  ASSERT_FALSE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(75));
  EXPECT_EQ(fileBytes(outsideFile), before);
  EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"outside.bmp"});
}

// Pasting a table answers within a second: one as large as a worksheet object takes is pasted,
// one far larger is not offered.
TEST(OLELesson, PastingATableAnswersAtOnce) {
  const struct {
    qsizetype bytes;
    bool pasted;
  } cases[] = {{256 << 10, true}, {(256 << 10) + 16, false}, {10 << 20, false}};
  for (const auto& c : cases) {
    LessonDriver d(Q);
    choose(d, 8, 5); // PasteOK
    const QByteArray row = "1\t2\t3\t4\t5\t6\t7\t8\n";
    const QByteArray table = row.repeated(c.bytes / row.size());
    auto* mime = new QMimeData;
    mime->setData("text/tab-separated-values", table);
    QGuiApplication::clipboard()->setMimeData(mime);
    QElapsedTimer clock;
    clock.start();
    d.click("Command102"); // Paste when PasteOK
    // A refusal is immediate; how long the largest accepted table takes is a figure for the benchmark
    // machine, not for a loaded or sanitized test run.
    if (!c.pasted) {
      EXPECT_LT(clock.elapsed(), 1000) << c.bytes;
    }
    EXPECT_EQ(d.text("Text1"), c.pasted ? QStringLiteral("True") : QStringLiteral("False"));
    EXPECT_EQ(ole(d)->Class(), c.pasted ? QStringLiteral("Excel.Sheet.8") : QStringLiteral("Paint.Picture"));
  }
}

// A picture another program offers comes as bytes: a bitmap pastes, an SVG naming a file does not.
TEST(OLELesson, PicturesFromAnotherProgramAreDecodedAsFilesAre) {
  LessonDriver d(Q);
  choose(d, 8, 5); // PasteOK
  QImage img(30, 20, QImage::Format_RGB32);
  img.fill(Qt::magenta);
  auto* png = new QMimeData;
  png->setData("image/png", vb::ole::Document::encodeImage(img));
  QGuiApplication::clipboard()->setMimeData(png);
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("True"));
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLEEmbedded);
  EXPECT_EQ(ole(d)->Picture().image.size(), QSize(30, 20));

  auto* svg = new QMimeData;
  svg->setData("image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                "width='20' height='20'><image xlink:href='" +
                                    QFile::encodeName(sample("OLEF10.bmp")) + "' width='9' height='9'/></svg>");
  QGuiApplication::clipboard()->setMimeData(svg);
  EXPECT_FALSE(ole(d)->PasteOK());
}

// A picture on the clipboard naming a FIFO nobody writes to, as a style sheet before the drawing
// or inside an embedded picture whose address reads two ways, is refused at once. Should the paste
// wait on the FIFO, a writer sets it free after half a minute so that the test ends, failing.
TEST(OLELesson, AClipboardPictureNamingAFifoIsRefusedAtOnce) {
  LessonDriver d(Q);
  choose(d, 8, 5); // PasteOK
  HostileFiles h;
  const QByteArray fifo = QFile::encodeName(h.fifo);
  const QByteArray start = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                           "width='20' height='20'>";
  const QByteArray namingFifo = start + "<image xlink:href='" + fifo + "' width='9' height='9'/></svg>";
  const QByteArray pictures[] = {
      "<?xml-stylesheet type=\"text/css\" href=\"" + fifo + "\"?>" + start + "<rect width='9' height='9'/></svg>",
      start + "<image xlink:href='data:image/png;base64,iVBORw0KGgo;base64," + namingFifo.toBase64() +
          "' width='9' height='9'/></svg>",
  };
  for (const QByteArray& svg : pictures) {
    auto* data = new QMimeData;
    data->setData("image/svg+xml", svg);
    QGuiApplication::clipboard()->setMimeData(data);
    FifoWatchdog watchdog(fifo);
    const bool pasteOk = ole(d)->PasteOK();
    EXPECT_FALSE(watchdog.finished()) << "the paste waited on the FIFO: " << svg.left(120).toStdString();
    EXPECT_FALSE(pasteOk);
  }
}

// An object file that is a link out of drive C: carries no write out of it.
TEST(OLELesson, AnObjectFileLinkedOutOfDriveCIsNeverWritten) {
  QTemporaryDir outside;
  const QString outsideFile = outside.path() + "/passwd";
  {
    QFile f(outsideFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("root:x:0:0\n");
  }
  LessonDriver d(Q, [&] {
    QFile::remove(sample("OLEF10.ole"));
    QFile::link(outsideFile, sample("OLEF10.ole"));
  });
  choose(d, 7, 7); // FileNumber saves into OLEF10.ole
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(75));
  EXPECT_EQ(fileBytes(outsideFile), QByteArray("root:x:0:0\n"));
  EXPECT_TRUE(QFileInfo(sample("OLEF10.ole")).isSymLink());
}

// No minimise and no maximise button, the window's colours, the keys and the demo objects as designed,
// Check10 among them.
TEST(OLELesson, DesignValues) {
  LessonDriver d(Q);
  std::vector<DesignValue> table = frameDesignValues();
  table.insert(table.end(), {{"Form1", "MaxButton", false},             {"Form1", "MinButton", false},
                             {"Form1", "ForeColor", design(0x8000000C)},  {"Form1", "FillColor", design(0x80000001)},
                             {"Command102", "BackColor", 0xC0E0FF},       {"Command104", "BackColor", 0xFFFFC0},
                             {"Command104", "CausesValidation", false},   {"Command106", "BackColor", 0x80FFFF},
                             {"Command106", "Cancel", true},              {"Command9", "BackColor", 0x80FF80},
                             {"Command5", "BackColor", 0x00C0C0},         {"Command6", "BackColor", 0xC0C0FF},
                             {"Command7", "BackColor", 0x80FF80},         {"Command8", "BackColor", 0xFFFF80},
                             {"OLE10", "BackColor", 0xFFFF80},            {"OLE20", "BackColor", 0x80FFFF},
                             {"OLE20", "OLETypeAllowed", 0},              {"OLE30", "BackColor", 0x8080FF},
                             {"OLE50", "DataField", "f1"},                {"Data1", "Connect", "Access"},
                             {"Data1", "DatabaseName", "C:\\Quibbet_file12\\DB-OLE10o.mdb"},
                             {"Data1", "RecordSource", "oletable300"},    {"Data1", "Exclusive", false},
                             {"Data1", "ReadOnly", false},                {"Data1", "Caption", "Data1"},
                             {"Text5", "DataField", "ID"},                {"Text9", "MultiLine", true},
                             {"Text9", "ScrollBars", 2},                  {"Check10", "Caption", "Check10"},
                             {"Check10", "BackColor", design(0x80000016)}, {"Check10", "ForeColor", 0x00FF00},
                             {"Check10", "DragMode", 0},                  {"Check10", "Top", 700.0f}});
  expectDesignValues(d, table);
}

// Check10 is never seen, yet the Tab key reaches it: each time the focus leaves it the count of
// its Validate events shows in Text1, a bare number.
TEST(OLELesson, HiddenCheckBoxCountsItsValidateEvents) {
  LessonDriver d(Q);
  d.widget("Check10")->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  ASSERT_TRUE(d.widget("Check10")->hasFocus());
  d.key("Check10", Qt::Key_Tab);
  QCoreApplication::processEvents();
  EXPECT_EQ(d.text("Text1"), QStringLiteral("1"));
}

// Esc in the in-place edit view is the リセット key's shortcut: the session ends once, the edit
// view goes, and nothing is left half torn down.
TEST(OLELesson, EscInThePlaceEditViewEndsTheSessionOnce) {
  LessonDriver d(Q);
  d.dialogs.insertObject = vb::InsertObjectChoice{};
  d.dialogs.insertObject->classIndex = 0; // a new picture, embedded
  d.click("Command9");
  ASSERT_EQ(ole(d)->OLEType(), vb::vbOLEEmbedded);
  QTest::mouseDClick(d.widget("OLE10"), Qt::LeftButton, {}, d.widget("OLE10")->rect().center());
  ASSERT_TRUE(ole(d)->inPlaceActive());
  QWidget* editor = QApplication::focusWidget();
  ASSERT_TRUE(editor && d.widget("OLE10")->isAncestorOf(editor));
  std::vector<int> updates;
  ole(d)->onUpdated = [&](vb::Integer code) { updates.push_back(code); };

  QtWarnings warnings;
  QTest::keyClick(editor, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(warnings.texts().isEmpty()) << warnings.texts().join('\n').toStdString();
  EXPECT_FALSE(ole(d)->inPlaceActive());
  EXPECT_FALSE(ole(d)->AppIsRunning());
  EXPECT_EQ(ole(d)->OLEType(), vb::vbOLEEmbedded);
  EXPECT_EQ(updates, std::vector<int>{vb::vbOLEClosed});
  EXPECT_TRUE(d.widget("OLE10")->findChildren<QWidget*>().isEmpty());
  EXPECT_TRUE(d.dialogs.boxes.empty());
  // In place again, and Esc again.
  QTest::mouseDClick(d.widget("OLE10"), Qt::LeftButton, {}, d.widget("OLE10")->rect().center());
  ASSERT_TRUE(ole(d)->inPlaceActive());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(ole(d)->inPlaceActive());
  EXPECT_TRUE(warnings.texts().isEmpty()) << warnings.texts().join('\n').toStdString();
}

TEST(OLELesson, AChartEditedInPlaceShowsItsWholeDataSheetAndWholeBars) {
  LessonDriver d(Q);
  choose(d, 7, 8); // Format: a new chart in OLE10 with its own four-quarter sheet
  vb::OLE* o = ole(d);
  ASSERT_EQ(o->Class(), QStringLiteral("MSGraph.Chart.8"));
  QTest::mouseDClick(d.widget("OLE10"), Qt::LeftButton, {}, d.widget("OLE10")->rect().center());
  ASSERT_TRUE(o->inPlaceActive());
  auto* view = d.form().window()->findChild<QWidget*>(QStringLiteral("OLE10_inplace"));
  ASSERT_NE(view, nullptr);
  const QRect window = d.form().window()->rect();
  EXPECT_TRUE(window.contains(QRect(view->mapTo(d.form().window(), QPoint()), view->size())));

  // Every row and column of the sheet, each text whole within its cell and the cell on view.
  auto* sheet = view->findChild<QTableWidget*>(QStringLiteral("datasheet"));
  ASSERT_NE(sheet, nullptr);
  const QStringList rows = o->DataText().remove('\r').split('\n');
  ASSERT_EQ(rows.size(), 4);
  ASSERT_GE(sheet->rowCount(), 4);
  for (int r = 0; r < rows.size(); ++r) {
    const QStringList cells = rows[r].split('\t');
    for (int c = 0; c < cells.size(); ++c) {
      QTableWidgetItem* item = sheet->item(r, c);
      ASSERT_NE(item, nullptr) << r << "," << c;
      EXPECT_EQ(item->text(), cells[c]);
      const QRect cell = sheet->visualItemRect(item);
      EXPECT_TRUE(sheet->viewport()->rect().contains(cell)) << cells[c].toStdString();
      EXPECT_LE(sheet->fontMetrics().horizontalAdvance(cells[c]), cell.width() - 4) << cells[c].toStdString();
    }
  }
  EXPECT_EQ(sheet->item(0, 1)->text(), QStringLiteral("第1四半期"));

  // The chart below it at no less than its natural size, the bars of all three series drawn on the
  // window down to the axis.
  QWidget* chart = nullptr;
  for (QWidget* w : view->findChildren<QWidget*>())
    if (w != sheet && !sheet->isAncestorOf(w) && w->parentWidget() == view && w->inherits("QWidget") &&
        !w->inherits("QSplitterHandle"))
      chart = w;
  ASSERT_NE(chart, nullptr);
  EXPECT_GE(chart->height(), 150);
  EXPECT_GE(chart->width(), 240);
  const QImage shot = d.grab();
  const QRect chartArea(chart->mapTo(d.form().window(), QPoint()), chart->size());
  for (QColor series : {QColor(153, 153, 255), QColor(153, 51, 102), QColor(255, 255, 204)}) {
    int pixels = 0, lowest = -1;
    for (int y = chartArea.top(); y <= chartArea.bottom(); ++y)
      for (int x = chartArea.left(); x <= chartArea.right(); ++x)
        if (shot.pixelColor(x, y) == series) {
          ++pixels;
          lowest = std::max(lowest, y);
        }
    EXPECT_GT(pixels, 200) << series.name().toStdString();
    EXPECT_GT(lowest, chartArea.top() + chartArea.height() / 2) << series.name().toStdString();
  }
}
