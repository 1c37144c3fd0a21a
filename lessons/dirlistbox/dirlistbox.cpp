#include "lessons/dirlistbox/dirlistbox.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/colors.h"
#include "platform/convert.h"

namespace dirlistbox {

using namespace lesson;
using namespace lesson::rows;
using vb::String;

namespace {

const String Demo = QStringLiteral("Dir10");

vb::DirListBox* dir(LessonFrame& f) { return f.get<vb::DirListBox>(Demo); }
vb::TextBox* output(LessonFrame& f) { return f.get<vb::TextBox>(QStringLiteral("Text9")); }

const ChoiceList& imeModeList() {
  static const ChoiceList l = numberedList({"0-なし", "1-オン", "2-オフ", "3-オフ固定", "4-全角ひらがな",
                                            "5-全角カタカナ", "6-半角カタカナ", "7-全角英数", "8-半角英数",
                                            "9-全角ハングル", "10-半角ハングル"});
  return l;
}

void showListEntry(LessonFrame& f, vb::Integer index) {
  output(f)->setText(dir(f)->List(index));
}

void showTopIndex(LessonFrame& f) {
  f.text(2)->setText(QStringLiteral("現在のTopIndexは") + vb::CStr(dir(f)->TopIndex()) + QStringLiteral("です。"));
}

String visibleSentence(LessonFrame& f) {
  return f.demo()->Visible() ? QStringLiteral("Dir10 はVisibleです。") : QStringLiteral("Dir10 はVisibleではありません。");
}

QList<Category> categories() {
  return {
      {QStringLiteral("その他"),
       {
           {.name = QStringLiteral("HelpContextID"), .kind = ValueKind::Long, .emptyWritesNothing = true},
           {.name = QStringLiteral("Index"), .places = {at("Text1", 50)}, .readOnly = true},
           {.name = QStringLiteral("MouseIcon"), .places = {IconKey}, .key = IconKey.control,
            .keyAction = iconKeyAction(&vb::Control::setMouseIcon)},
           list("MousePointer", MousePointerList()),
           {.name = QStringLiteral("Tag"), .kind = ValueKind::Text, .afterApply = [](LessonFrame& f) { f.tagToToolTip(); }},
           {.name = QStringLiteral("ToolTipText"), .kind = ValueKind::Text},
           {.name = QStringLiteral("WhatsThisHelpID"), .kind = ValueKind::Long, .emptyWritesNothing = true},
           nameRow(),
       }},
      {QStringLiteral("フォント"),
       {{.name = QStringLiteral("Font"), .places = {fontKey(50), at("Text1", 100)},
         .setup = [](LessonFrame& f) { f.text(1)->setText(f.demo()->FontName()); },
         .key = QStringLiteral("Command5"), .keyAction = fontKeyAction(true)}}},
      {QStringLiteral("位置"),
       {{.name = QStringLiteral("Height"), .kind = ValueKind::Single},
        {.name = QStringLiteral("Left"), .kind = ValueKind::Single},
        {.name = QStringLiteral("Top"), .kind = ValueKind::Single},
        {.name = QStringLiteral("Width"), .kind = ValueKind::Single}}},
      {QStringLiteral("動作"),
       {
           boolean("CausesValidation", {at("Text1", 150)}),
           {.name = QStringLiteral("DragIcon"), .places = {IconKey}, .key = IconKey.control,
            .keyAction = iconKeyAction(&vb::Control::setDragIcon)},
           list("DragMode", twoState("0-手動", "1-自動")),
           boolean("Enabled"),
           list("IMEMode", imeModeList()),
           list("OLEDragMode", twoState("0-手動", "1-自動")),
           list("OLEDropMode", twoState("0-なし", "1-手動")),
           {.name = QStringLiteral("TabIndex"), .kind = ValueKind::Integer, .emptyWritesNothing = true},
           boolean("TabStop"),
           boolean("Visible"),
       }},
      {QStringLiteral("表示"),
       {list("Appearance", twoState("0-フラット", "1-3D")), colourRow("BackColor", 150, 100),
        colourRow("ForeColor", 150, 100)}},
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
           {.name = QStringLiteral("List"), .places = {at("Text1", 200), at("Text9", 250)},
            .setup = [](LessonFrame& f) {
              f.text(1)->setText(QStringLiteral("0"));
              showListEntry(f, 0);
              f.demo()->setTop(50);
            },
            .apply = [](LessonFrame& f) { showListEntry(f, vb::CInt(f.text(1)->Text())); }},
           {.name = QStringLiteral("ListCount"), .kind = ValueKind::Integer, .places = {at("Text1", 250)},
            .setup = [](LessonFrame& f) { f.demo()->setTop(50); },
            .apply = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(dir(f)->ListCount())); }},
           {.name = QStringLiteral("ListIndex"), .kind = ValueKind::Integer},
           {.name = QStringLiteral("Parent"), .places = {ParentKey},
            .apply = [](LessonFrame& f) { printOnDemoParent(f, 20, visibleSentence(f)); },
            .key = ParentKey.control,
            .keyAction = [](LessonFrame& f) { printOnDemoParent(f, 15, visibleSentence(f), QPointF(400, 150)); }},
           {.name = QStringLiteral("Path"), .places = {at("Text9", 50)},
            .setup = [](LessonFrame& f) { output(f)->setText(dir(f)->Path()); },
            .apply = [](LessonFrame& f) { dir(f)->setPath(output(f)->Text()); }},
           {.name = QStringLiteral("TopIndex"), .places = {at("Text1", 50), at("Text2", 150)},
            .setup = [](LessonFrame& f) {
              f.text(1)->setText(QStringLiteral("0"));
              dir(f)->setTopIndex(vb::CInt(f.text(1)->Text()));
              showTopIndex(f);
            },
            .apply = [](LessonFrame& f) {
              dir(f)->setTopIndex(vb::CInt(f.text(1)->Text()));
              showTopIndex(f);
            }},
       }},
  };
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  FrameGeometry g;
  g.titleLeft = 210;
  g.propertyFrameLeft = 190;
  g.propertyFrameWidth = 135;
  g.propertyFrameHeight = 265;
  g.slotCount = 14;
  g.slotWidth = 1650;
  g.maxButton = false;
  g.categoryOptionHeights = {225, 255};

  LessonContent content;
  content.controlName = QStringLiteral("DirListBox");
  content.categories = categories();
  content.demo = {Demo, 400, 200, 200, 120};
  content.demoTagFlag = QStringLiteral("1");
  content.demoToolTip = Demo;
  content.companionLine = QStringLiteral("   - 「DirListBoxMarovin」「DirListBoxQuelbrin」");
  content.recaptionCategories = true;
  content.explanation = explanationsFrom(QStringLiteral(":/dirlistbox/explanations.txt"));
  content.createDemos = [](LessonFrame& f) {
    auto* drive = new vb::DriveListBox(&f.form(), QStringLiteral("Drive1"));
    drive->Move(400, ParkTop, 200, 20);
    auto* demo = new vb::DirListBox(&f.form(), Demo);
    demo->setPath(drive->Drive()); // the drive's current folder: its root here
    demo->onValidate = [&f](vb::Boolean&) { f.countValidate(1); };
    auto* out = new vb::TextBox(&f.form(), QStringLiteral("Text9"), true, 1);
    out->Move(400, ParkTop, 200, 35);
  };
  // The park puts Dir10 home (its Enabled stays as set) and parks Drive1 and Text9 unemptied.
  content.parkDemos = [](LessonFrame& f) {
    f.demo()->setContainer(&f.form());
    f.demo()->Move(400, 200, 200, 120);
    f.control(QStringLiteral("Drive1"))->setTop(ParkTop);
    f.control(QStringLiteral("Text9"))->setTop(ParkTop);
  };
  content.resetDemo = [](LessonFrame& f) {
    f.demo()->setContainer(&f.form());
    f.form().Cls();
  };
  return std::make_unique<LessonFrame>(g, std::move(content));
}

} // namespace dirlistbox
