#include "lessons/picturebox/picturebox.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/convert.h"
#include "platform/datacontrol.h"
#include "platform/dde/conversation.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/random.h"
#include "platform/report.h"
#include "platform/shell.h"

namespace picturebox {

using namespace lesson;
using namespace lesson::rows;
using vb::Single;
using vb::String;

namespace {

const String CR = QStringLiteral("\r");
const String SpreadsheetPath = QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Excel");

// The form-level Integers the properties use in turn (the Validate count keeps its own).
struct Shared {
  vb::Integer n = 0; // DrawMode's colour number, IMEMode's half width, FontName's index, Image's x
  vb::Integer m = 0; // the offset of the example lines and the Paint step's counter
};

// m + step; a sum past the largest Integer starts again from 0.
void advance(vb::Integer& m, int step) { m = m + step > 32767 ? 0 : vb::Integer(m + step); }

vb::PictureBox* picture(LessonFrame& f, const char* name = "Picture10") {
  return f.get<vb::PictureBox>(QString::fromLatin1(name));
}
vb::CommandButton* key(LessonFrame& f, const char* name) {
  return f.get<vb::CommandButton>(QString::fromLatin1(name));
}

bool inCategory(LessonFrame& f, const char* literal, int slot) {
  return f.propertyFrame()->Caption() == QString::fromUtf8(literal) && f.propertyOption(slot)->Value();
}

vb::Colour randomColour() { return vb::Colour(vb::CLng(double(vb::Rnd()) * 16777215)); }
vb::Colour randomQBColour() { return vb::QBColor(int(vb::Rnd() * 15)); }

// ---- DDE --------------------------------------------------------------------------------------

bool excelStarted(LessonFrame& f) { return key(f, "Command103")->Tag().trimmed().toDouble() != 0; }

void excelNotStartedMessage() {
  vb::MsgBox(QStringLiteral("DDEの項目") + CR + CR + QStringLiteral("[Excelの起動]キーを押してください。"),
             vb::vbInformation);
}

// The DDE Set actions run only once the spreadsheet has been started.
Action ddeSet(Action body) {
  return [body](LessonFrame& f) {
    if (!excelStarted(f)) return excelNotStartedMessage();
    body(f);
  };
}

const ChoiceList& linkModeList() {
  static const ChoiceList l = numberedList({"0-なし", "1-自動", "2-手動", "3-通知"});
  return l;
}

void ddeCategory(LessonFrame& f) {
  if (!excelStarted(f)) {
    // The category stays closed: its captions and first text show, nothing is chosen.
    f.parkInputs();
    f.fillPropertyList(0);
    f.panel()->setText(f.content().explanation(QStringLiteral("DDE"), QStringLiteral("LinkItem")));
    excelNotStartedMessage();
    f.categoryOption(1)->setValue(false);
    for (int k = 1; k <= f.geometry().slotCount; ++k) f.propertyOption(k)->setValue(false);
    return;
  }
  f.propertyFrame()->setCaption(QStringLiteral("DDEの項目"));
  f.propertyOption(1)->setValue(true);
  f.selectProperty(1);
  auto* dde = key(f, "Command31");
  dde->Move(455, 380, 80, 30);
  dde->setCaption(QStringLiteral("DDE"));
}

bool spreadsheetAnswers() {
  try {
    vb::dde::service().open(QStringLiteral("Excel"), QStringLiteral("Sheet1"), 500);
    return true;
  } catch (const vb::RuntimeError&) {
    return false;
  }
}

void excelKey(LessonFrame& f) {
  // A spreadsheet that answers already is used; another one is started, and the links wait for
  // it to answer. The category opens only once both links stand.
  if (!spreadsheetAnswers()) vb::Shell(SpreadsheetPath, 1);
  const std::pair<const char*, int> links[] = {{"Picture10", 2}, {"Picture20", 3}};
  for (auto [name, mode] : links) {
    vb::PictureBox* p = picture(f, name);
    p->setLinkTopic(QStringLiteral("Excel|Sheet1"));
    p->setLinkItem(QStringLiteral("R1C1"));
    p->setLinkMode(mode);
  }
  key(f, "Command103")->setTag(QStringLiteral("1"));
  f.categoryOption(1)->setValue(true);
  f.propertyOption(1)->setValue(true);
}

Category ddeCategoryRows() {
  return {QStringLiteral("DDE"),
          {
              {.name = QStringLiteral("LinkItem"), .kind = ValueKind::Text,
               .apply = ddeSet([](LessonFrame& f) {
                 const String item = f.text(1)->Text();
                 const String command = vb::dde::selectCommand(item); // a cell reference, or nothing happens
                 vb::PictureBox* p = picture(f);
                 p->setLinkMode(2);
                 p->setLinkItem(item);
                 p->LinkExecute(command);
               })},
              {.name = QStringLiteral("LinkMode"), .kind = ValueKind::List, .list = &linkModeList(),
               .apply = ddeSet([](LessonFrame& f) {
                 if (auto mode = linkModeList().valueFor(f.choiceBox()->Text())) picture(f)->setLinkMode(int(*mode));
               })},
              {.name = QStringLiteral("LinkTimeout"), .kind = ValueKind::Integer,
               .apply = ddeSet([](LessonFrame& f) { picture(f)->setLinkTimeout(vb::CInt(f.text(1)->Text())); })},
              {.name = QStringLiteral("LinkTopic"), .kind = ValueKind::Text,
               .apply = ddeSet([](LessonFrame& f) {
                 vb::PictureBox* p = picture(f);
                 const String command = vb::dde::selectCommand(p->LinkItem());
                 p->setLinkTopic(f.text(1)->Text());
                 p->setLinkMode(2);
                 p->LinkExecute(command);
               })},
          }};
}

// ---- スケール, その他, データ, 位置 ---------------------------------------------------------------

Category scaleCategory() {
  static const ChoiceList modes = numberedList({"0-ユーザー", "1-twip", "2-ポイント", "3-ピクセル", "4-キャラクタ",
                                                "5-インチ", "6-ミリメートル", "7-センチメートル"});
  return {QStringLiteral("スケール"),
          {{.name = QStringLiteral("ScaleHeight"), .kind = ValueKind::Single},
           {.name = QStringLiteral("ScaleLeft"), .kind = ValueKind::Single},
           list("ScaleMode", modes),
           {.name = QStringLiteral("ScaleTop"), .kind = ValueKind::Single},
           {.name = QStringLiteral("ScaleWidth"), .kind = ValueKind::Single}}};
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
           {.name = QStringLiteral("DataSource"), .places = {at("Text1", 50)},
            .apply = [](LessonFrame&) { vb::MsgBox(notAtRunTimeText(QStringLiteral("DataSource")), vb::vbInformation); }}}};
}

Category positionRows() {
  static const ChoiceList aligns = numberedList({"0-なし", "1-上揃え", "2-下揃え", "3-左揃え", "4-右揃え"});
  Category c = positionCategory();
  c.rows.prepend({.name = QStringLiteral("Align"), .kind = ValueKind::List, .list = &aligns,
                  .beforeSetup = [](LessonFrame& f) {
                    vb::PictureBox* p = picture(f);
                    p->setAlign(0);
                    p->Move(400, 200, 220, 150);
                  }});
  return c;
}

// ---- 動作 ---------------------------------------------------------------------------------------

const Place Parked10 = parked("Picture10");
const Place Shown20 = at("Picture20", 200);

void autoRedrawCircle(LessonFrame& f) {
  vb::PictureBox* p = picture(f, "Picture20");
  p->setForeColor(vb::vbBlack);
  p->setFillColor(vb::QBColor(9));
  p->setFillStyle(0);
  p->Circle(1500, 1100, 1000);
}

// The ClipControls click step: the picture grows down and narrows, the Set key creeps up; both
// stop at a least width and the key at the top edge.
void clipControlsClick(LessonFrame& f) {
  constexpr Single least = 10;
  vb::PictureBox* p = picture(f);
  p->Move(p->Left(), p->Top(), std::max(least, p->Width() - 5), p->Height() + 5);
  vb::Control* set = f.control(QStringLiteral("Command102"));
  set->Move(set->Left(), std::max<Single>(0, set->Top() - 5), std::max(least, set->Width() - 2),
            std::min<Single>(100, set->Height() + 2));
}

void clipControlsPaint(LessonFrame& f, Shared& s) {
  advance(s.m, 255);
  vb::PictureBox* p = picture(f);
  p->setBackColor(0xFFFFFF - s.m);
  p->setBackColor(randomColour());
}

struct DrawModeEntry {
  const char* text;
  const char* note;
};
const DrawModeEntry DrawModes[16] = {
    {"1-黒", "黒いペンで出力します。"},
    {"2-Not Merge Pen", "15 (Merge Pen) を反転した設定になります。"},
    {"3-Mask Not Pen", "ペンの反転色と背景色に共通する色を組み合わせて出力します。"},
    {"4-Not Copy Pen", "13 (Copy Pen) を反転した設定になります。"},
    {"5-Mask Pen Not", "ペンと表示色の反転色に共通する色を組み合わせて出力します。"},
    {"6-Invert", "表示色を反転して出力します。"},
    {"7-Xor Pen", "ペンと表示色に使われている色で、どちらか一方に含まれている色を組み合せて出力します。"},
    {"8-Not Mask Pen", "9 (Mask Pen) を反転した設定になります。"},
    {"9-Mask Pen", "ペンと表示色に共通する色を組み合わせて出力します。"},
    {"10-Not Xor Pen", "7 (Xor Pen) を反転した設定になります。"},
    {"11-Nop", "色を加工せずにそのまま出力します。この設定にすると画面に描画されません。"},
    {"12-Merge Not Pen", "表示色とペンの反転色を組み合わせて出力します。"},
    {"13-Copy Pen", "ForeColor プロパティで指定した色で出力します。"},
    {"14-Merge Pen Not", "ペンの色と、表示色の反転色を組み合わせて出力します。"},
    {"15-Merge Pen", "ペンの色と表示色を組み合わせて出力します。"},
    {"16-白", "白。"},
};

const ChoiceList& drawModeList() {
  static const ChoiceList l = [] {
    ChoiceList list;
    for (int i = 0; i < 16; ++i) list.entries.append({QString::fromUtf8(DrawModes[i].text), i + 1});
    return list;
  }();
  return l;
}

// Labels that follow the picture's own numbering: 0 solid ... 5 transparent, 6 inside solid.
const ChoiceList& drawStyleList() {
  static const ChoiceList l =
      numberedList({"0-実線", "1-鎖線", "2-点線", "3-一点鎖線", "4-二点鎖線", "5-透明", "6-塗りつぶし"});
  return l;
}

void applyDrawMode(LessonFrame& f, Shared& s) {
  // Everything is read and checked before the pictures change.
  const vb::Integer number = vb::CInt(f.text(1)->Text());
  if (number > 15) return;
  const vb::Colour colour = vb::QBColor(number);
  const auto mode = drawModeList().valueFor(f.choiceBox()->Text());
  s.n = number;
  vb::PictureBox *upper = picture(f, "Picture30"), *lower = picture(f, "Picture40");
  upper->Cls();
  lower->Cls();
  upper->setDrawWidth(30);
  upper->setDrawMode(13);
  upper->PSet(500, 250, colour);
  if (mode) {
    lower->setDrawMode(int(*mode));
    f.get<vb::TextBox>(QStringLiteral("Text60"))->setText(QString::fromUtf8(DrawModes[*mode - 1].note));
  }
  lower->setDrawWidth(30);
  lower->PSet(500, 250, colour);
}

void setUpDrawMode(LessonFrame& f, Shared& s) {
  f.text(1)->Move(430, 50, 140, 20);
  f.text(1)->setText(QStringLiteral("0"));
  f.control(QStringLiteral("Picture30"))->setTop(100);
  f.choiceBox()->setTop(200);
  f.control(QStringLiteral("Text60"))->setTop(250);
  f.control(QStringLiteral("Picture40"))->setTop(330);
  f.fillChoiceBox(drawModeList());
  if (auto entry = drawModeList().entryFor(picture(f, "Picture40")->DrawMode())) f.choiceBox()->setText(*entry);
  applyDrawMode(f, s);
}

// The DrawMode example: concentric circles in random colours on the lower picture, in pixels
// counted on its own scale.
void drawModeExample(LessonFrame& f) {
  vb::PictureBox* p = picture(f, "Picture40");
  const int mode = p->ScaleMode();
  auto x = [&](Single px) { return p->ScaleX(px, 3, mode); };
  auto y = [&](Single px) { return p->ScaleY(px, 3, mode); };
  for (int r = 0; r <= 100; ++r) {
    const int red = vb::CInt(double(vb::Rnd()) * 255), green = vb::CInt(double(vb::Rnd()) * 255),
              blue = vb::CInt(double(vb::Rnd()) * 255);
    p->Circle(x(100), y(100), x(Single(r)), vb::RGB(red, green, blue));
  }
}

void exampleLine(LessonFrame& f, Shared& s, int step) {
  advance(s.m, step);
  picture(f, "Picture20")->Line(500, s.m + 10, 3000, s.m + 10);
}

void imeModePrint(LessonFrame& f, Shared& s) {
  vb::PictureBox* p = picture(f);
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
  s.n = halfWidth;
  p->Cls();
  p->setCurrentY(p->ScaleHeight() / 2 - halfHeight);
  p->setCurrentX(p->ScaleWidth() / 2 - halfWidth);
  p->Print(text);
}

Category behaviourCategory(const std::shared_ptr<Shared>& s) {
  return {
      QStringLiteral("動作"),
      {
          {.name = QStringLiteral("AutoRedraw"), .places = {at("Combo1", 50), Shown20, Parked10},
           .setup = [](LessonFrame& f) {
             f.fillChoiceBox(TrueFalseList());
             f.choiceBox()->setText(vb::CStr(picture(f, "Picture20")->AutoRedraw()));
             key(f, "Command104")->setCaption(QStringLiteral("Cls"));
           },
           .apply = [](LessonFrame& f) { picture(f, "Picture20")->setAutoRedraw(vb::CBool(f.choiceBox()->Text())); }},
          boolean("CausesValidation", {at("Text1", 100)}),
          {.name = QStringLiteral("ClipControls"), .kind = ValueKind::Boolean,
           .setup = [](LessonFrame& f) { picture(f)->setBackColor(randomColour()); },
           .afterApply = [](LessonFrame& f) {
             vb::Form& w = f.form();
             // The window grows as far as the screen.
             w.setHeight(std::min(vb::Screen::Height(), w.Height() + 10));
             w.setWidth(std::min(vb::Screen::Width(), w.Width() + 10));
             vb::PictureBox* p = picture(f);
             p->Move(p->Left(), p->Top(), p->Width() + 10, p->Height() + 10);
           }},
          {.name = QStringLiteral("DragIcon"), .places = {iconKey()}, .key = iconKey().control,
           .keyAction = iconKeyAction(&vb::Control::setDragIcon)},
          list("DragMode", twoState("0-手動", "1-自動")),
          {.name = QStringLiteral("DrawMode"), .places = {Parked10},
           .setup = [s](LessonFrame& f) { setUpDrawMode(f, *s); },
           .apply = [s](LessonFrame& f) { applyDrawMode(f, *s); }},
          {.name = QStringLiteral("DrawStyle"), .places = {Parked10, Shown20, at("Combo1", 50)},
           .setup = [](LessonFrame& f) {
             picture(f, "Picture20")->setDrawStyle(1);
             f.fillChoiceBox(drawStyleList());
             f.choiceBox()->setText(*drawStyleList().entryFor(1));
           },
           .apply = [](LessonFrame& f) {
             if (auto style = drawStyleList().valueFor(f.choiceBox()->Text())) picture(f, "Picture20")->setDrawStyle(int(*style));
           }},
          {.name = QStringLiteral("DrawWidth"), .places = {Parked10, Shown20, at("Text1", 50)},
           .setup = [](LessonFrame& f) {
             vb::PictureBox* p = picture(f, "Picture20");
             p->setDrawStyle(1);
             f.text(1)->setText(vb::CStr(p->DrawWidth()));
           },
           .apply = [](LessonFrame& f) { picture(f, "Picture20")->setDrawWidth(vb::CInt(f.text(1)->Text())); }},
          boolean("Enabled"),
          {.name = QStringLiteral("HasDC"), .places = {Parked10, at("Text1", 50)},
           .apply = [](LessonFrame& f) { f.text(1)->setText(QStringLiteral("HasDC = ") + vb::CStr(picture(f)->HasDC())); }},
          {.name = QStringLiteral("IMEMode"), .kind = ValueKind::List, .places = {at("Text1", 150)},
           .list = &imeModeList(), .apply = [s](LessonFrame& f) { imeModePrint(f, *s); }},
          list("OLEDragMode", twoState("0-手動", "1-自動")),
          list("OLEDropMode", []() -> const ChoiceList& {
            static const ChoiceList l = numberedList({"0-なし", "1-手動", "2-自動"});
            return l;
          }()),
          {.name = QStringLiteral("RightToLeft"), .kind = ValueKind::Boolean,
           .apply = [](LessonFrame& f) {
             vb::PictureBox* p = picture(f);
             p->setRightToLeft(vb::CBool(f.choiceBox()->Text()));
             f.choiceBox()->setText(vb::CStr(p->RightToLeft()));
             vb::MsgBox(rightToLeftText(), vb::vbInformation);
           }},
          tabIndexRow(),
          boolean("TabStop"),
          boolean("Visible"),
      }};
}

// ---- 表示 ---------------------------------------------------------------------------------------

const ChoiceList& fillStyleList() {
  static const ChoiceList l = numberedList({"0-塗りつぶし", "1-透明", "2-横線", "3-縦線", "4-斜線 (左上 - 右下)",
                                            "5-斜線 (左下 - 右上)", "6-クロス", "7-網かけ"});
  return l;
}

void drawFillCircle(LessonFrame& f) {
  vb::PictureBox* p = picture(f, "Picture20");
  p->Cls();
  p->Circle(1500, 1100, 800);
}

void showFillColour(LessonFrame& f) {
  const vb::Colour c = picture(f, "Picture20")->FillColor();
  f.text(1)->setText(vb::CStr(int(c)));
  f.choiceBox()->setText(SystemColorList().entryFor(c).value_or(String()));
}

// The fill example on the shown picture: a random QBColor fill (and for FillColor a random
// pattern), one circle in pixels counted on its scale.
void fillExample(LessonFrame& f, bool alsoStyle) {
  vb::PictureBox* p = picture(f, "Picture20");
  p->setFillColor(randomQBColour());
  if (alsoStyle) p->setFillStyle(int(vb::Rnd() * 8));
  const int mode = p->ScaleMode();
  p->Circle(p->ScaleX(50, 3, mode), p->ScaleY(50, 3, mode), p->ScaleX(40, 3, mode));
  if (alsoStyle) {
    showFillColour(f);
  } else {
    f.choiceBox()->setText(*fillStyleList().entryFor(p->FillStyle()));
  }
}

void loadPictureInto10(LessonFrame& f) {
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
             p->Move(400, p->Top(), 220, 150);
             p->setAutoSize(on);
           }},
          colourRow("BackColor", 150, 100),
          list("BorderStyle", twoState("0-なし", "1-実線")),
          {.name = QStringLiteral("FillColor"),
           .places = {colourKey(), at("Text1", 100), at("Combo1", 150), Parked10, Shown20},
           .setup = [](LessonFrame& f) {
             f.fillChoiceBox(SystemColorList());
             showFillColour(f);
             drawFillCircle(f);
           },
           .apply = [](LessonFrame& f) {
             if (auto c = SystemColorList().valueFor(f.choiceBox()->Text())) picture(f, "Picture20")->setFillColor(vb::Colour(*c));
             f.text(1)->setText(vb::CStr(int(picture(f, "Picture20")->FillColor())));
             drawFillCircle(f);
           },
           .key = colourKey().control,
           .keyAction = [](LessonFrame& f) {
             f.showColourDialog();
             picture(f, "Picture20")->setFillColor(f.commonDialog()->Color());
             f.text(1)->setText(vb::CStr(int(picture(f, "Picture20")->FillColor())));
             drawFillCircle(f);
           }},
          {.name = QStringLiteral("FillStyle"), .places = {Parked10, Shown20, at("Combo1", 50)},
           .setup = [](LessonFrame& f) {
             f.fillChoiceBox(fillStyleList());
             f.choiceBox()->setText(*fillStyleList().entryFor(picture(f, "Picture20")->FillStyle()));
             drawFillCircle(f);
           },
           .apply = [](LessonFrame& f) {
             if (auto style = fillStyleList().valueFor(f.choiceBox()->Text())) picture(f, "Picture20")->setFillStyle(int(*style));
             drawFillCircle(f);
           }},
          boolean("FontTransparent"),
          colourRow("ForeColor", 150, 100),
          {.name = QStringLiteral("Picture"), .places = {pictureKey(), at("Text1", 170)}, .key = pictureKey().control,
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
  const char* property;
  Single x, y;
  bool keepSize = false;
};

void printExample(LessonFrame& f, const ExampleLine& e, const std::function<void(vb::PictureBox*)>& step) {
  vb::PictureBox* p = picture(f);
  p->Cls();
  step(p);
  if (!e.keepSize) p->setFontSize(10);
  p->setCurrentX(e.x);
  p->setCurrentY(e.y);
  p->Print(QString::fromLatin1(e.property) + QStringLiteral(" プロパティの例です。"));
}

PropertyRow currentRow(const char* name, bool horizontal) {
  const ExampleLine clicked{name, horizontal ? 0.f : 30.f, horizontal ? 60.f : 0.f};
  return {.name = QString::fromLatin1(name), .places = {at("Text1", 50)},
          .setup = [clicked](LessonFrame& f) {
            // The box shows the 0 the Click set, before the example line moved the position.
            printExample(f, clicked, [](vb::PictureBox*) {});
            f.text(1)->setText(vb::CStr(0.f));
          },
          .apply = [name, horizontal](LessonFrame& f) {
            const Single v = vb::CSng(f.text(1)->Text());
            const ExampleLine set{name, horizontal ? v : 30.f, horizontal ? 60.f : v};
            printExample(f, set, [](vb::PictureBox*) {});
          }};
}

PropertyRow fontFlagRow(const char* name, Single x, bool (vb::Control::*get)() const,
                        void (vb::Control::*set)(bool)) {
  const ExampleLine line{name, x, 60};
  return {.name = QString::fromLatin1(name), .places = {at("Combo1", 50)},
          .setup = [line, get](LessonFrame& f) {
            f.fillChoiceBox(TrueFalseList());
            f.choiceBox()->setText(vb::CStr((picture(f)->*get)()));
            printExample(f, line, [](vb::PictureBox*) {});
          },
          .apply = [line, set](LessonFrame& f) {
            const bool on = vb::CBool(f.choiceBox()->Text());
            printExample(f, line, [&](vb::PictureBox* p) { (p->*set)(on); });
          }};
}

PropertyRow fontNameRow(const std::shared_ptr<Shared>& s) {
  const ExampleLine line{"FontName", 30, 60};
  return {.name = QStringLiteral("FontName"), .places = {at("Text1", 50), at("Text3", 170)},
          .setup = [s, line](LessonFrame& f) {
            // Screen font 13 when there is one; with fewer fonts the current one stays.
            constexpr int wanted = 13;
            const bool exists = vb::Screen::FontCount() > wanted;
            printExample(f, line, [&](vb::PictureBox* p) {
              if (exists) p->setFontName(vb::Screen::Fonts(wanted));
            });
            if (exists) {
              s->n = wanted;
              f.text(1)->setText(vb::CStr(wanted));
            }
            f.text(3)->setText(picture(f)->FontName());
          },
          .apply = [s, line](LessonFrame& f) {
            const vb::Integer index = vb::CInt(f.text(1)->Text());
            const String name = vb::Screen::Fonts(index);
            s->n = index;
            printExample(f, line, [&](vb::PictureBox* p) { p->setFontName(name); });
            f.text(3)->setText(picture(f)->FontName());
          }};
}

PropertyRow fontSizeRow() {
  return {.name = QStringLiteral("FontSize"), .places = {at("Text1", 50)},
          .setup = [](LessonFrame& f) {
            f.text(1)->setText(vb::CStr(picture(f)->FontSize()));
            printExample(f, {"FontSize", 30, 60}, [](vb::PictureBox*) {});
          },
          .apply = [](LessonFrame& f) {
            const Single size = vb::CSng(f.text(1)->Text());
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
  p->Line(p->CurrentX(), p->CurrentY(), 120, 120);
  p->Line(p->CurrentX(), p->CurrentY(), 100, 50);
  p->setFillStyle(0);
  p->setFillColor(vb::RGB(128, 128, 255));
}

void copyImage(LessonFrame& f) { picture(f, "Picture20")->setPicture(picture(f)->Image()); }

void showDataChanged(LessonFrame& f) {
  f.text(1)->setText(QStringLiteral("DataChanged = ") + vb::CStr(picture(f)->DataChanged()));
}

Category runTimeCategory(const std::shared_ptr<Shared>& s) {
  return {
      QStringLiteral("実行時"),
      {
          containerRow(),
          currentRow("CurrentX", true),
          currentRow("CurrentY", false),
          fontFlagRow("FontBold", 30, &vb::Control::FontBold, &vb::Control::setFontBold),
          fontFlagRow("FontItalic", 30, &vb::Control::FontItalic, &vb::Control::setFontItalic),
          fontNameRow(s),
          fontSizeRow(),
          fontFlagRow("FontStrikethru", 20, &vb::Control::FontStrikethru, &vb::Control::setFontStrikethru),
          fontFlagRow("FontUnderline", 20, &vb::Control::FontUnderline, &vb::Control::setFontUnderline),
          {.name = QStringLiteral("hDC"), .places = {at("Text1", 50)},
           .setup = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(picture(f)->hDC())); },
           .apply = [](LessonFrame& f) { f.readOnlyMessage(QStringLiteral("hDC")); }},
          hWndRow(250),
          {.name = QStringLiteral("Image"), .places = {at("Text1", 50), at("Picture10", 100), at("Picture20", 270)},
           .setup = [s](LessonFrame& f) {
             vb::PictureBox* p = picture(f);
             f.text(1)->setText(vb::CStr(p->ImageHandle()));
             p->setAutoRedraw(true);
             p->setFillStyle(0);
             p->setFillColor(randomQBColour());
             s->n = 100;
             p->Circle(100, 30, 20);
           },
           .apply = copyImage},
          visibilityParentRow(QStringLiteral("Picture10")),
          {.name = QStringLiteral("DataChanged"), .places = {pictureKey(), at("Picture10", 180), at("Text1", 380)},
           .setup = [](LessonFrame& f) {
             picture(f)->setDataChanged(false);
             showDataChanged(f);
           },
           .apply = [](LessonFrame& f) {
             picture(f)->setDataChanged(false);
             showDataChanged(f);
           },
           .key = pictureKey().control,
           .keyAction = [](LessonFrame& f) {
             loadPictureInto10(f);
             showDataChanged(f);
           }},
      }};
}

// ---- keys, events, the window ------------------------------------------------------------------

void exampleKey(LessonFrame& f, Shared& s) {
  const String category = f.propertyFrame()->Caption();
  auto on = [&](int slot) { return f.propertyOption(slot)->Value(); };
  if (category == QStringLiteral("動作の項目")) {
    if (on(1)) picture(f, "Picture20")->Cls();
    else if (on(6)) drawModeExample(f);
    else if (on(7)) exampleLine(f, s, 50);
    else if (on(8)) exampleLine(f, s, 100);
  } else if (category == QStringLiteral("表示の項目")) {
    if (on(7)) picture(f)->Print(QStringLiteral("これは、FontTransparent プロパティのデモです。"));
    else if (on(5)) fillExample(f, true);
    else if (on(6)) fillExample(f, false);
  } else if (category == QStringLiteral("実行時の項目")) {
    if (on(2) || on(3)) {
      vb::PictureBox* p = picture(f);
      p->Circle(p->CurrentX() + 50, p->CurrentY() + 50, 40);
    } else if (on(12)) {
      copyImage(f);
    } else if (on(10)) {
      hDCExample(f);
    }
  }
}

// The window's first screen: the DDE texts, LinkItem chosen, no category on.
void openFirstScreen(LessonFrame& f) {
  f.propertyFrame()->setCaption(QStringLiteral("DDEの項目"));
  for (int k = 1; k <= f.geometry().categoryCount; ++k) f.categoryOption(k)->setValue(false);
  f.propertyOption(1)->setValue(true);
  f.selectProperty(1);
}

// Reset: the demo back on the window, the window cleared, and the first category's first
// property; before the spreadsheet is started that is the first screen of the window.
void resetKey(LessonFrame& f) {
  vb::PictureBox* p = picture(f);
  p->setContainer(&f.form());
  f.form().Cls();
  p->setBackColor(vb::systemColour(4));
  p->Cls();
  if (excelStarted(f)) {
    f.categoryOption(1)->setValue(true);
    f.propertyOption(1)->setValue(true);
    ddeCategory(f);
    f.selectProperty(1);
    return;
  }
  openFirstScreen(f);
}

void createDemos(LessonFrame& f, const std::shared_ptr<Shared>& s) {
  vb::Form& w = f.form();
  w.setForeColor(vb::systemColour(6));
  w.setFillStyle(0);
  w.setFillColor(vb::systemColour(1));
  auto makePicture = [&](const char* name) {
    auto* p = new vb::PictureBox(&w, QString::fromLatin1(name));
    p->setBackColor(vb::vbWhite);
    p->Move(400, ParkTop, 200, 50);
    return p;
  };
  vb::PictureBox* demo = makePicture("Picture10");
  vb::PictureBox* second = makePicture("Picture20");
  makePicture("Picture30");
  makePicture("Picture40");
  auto* notes = new vb::TextBox(&w, QStringLiteral("Text60"), true);
  notes->setText(QStringLiteral("Text60"));
  notes->Move(400, ParkTop, 200, 50);
  auto* holder = new vb::PictureBox(&w, QStringLiteral("Picture50"));
  holder->Move(400, ParkTop, 200, 50);
  auto* inner = new vb::PictureBox(&w, QStringLiteral("Picture1"));
  inner->MoveInto(holder, 240, 120, 1215, 255);

  auto* data = new vb::Data(&w, QStringLiteral("Data1"));
  data->setCaption(QStringLiteral("Data1"));
  data->setRecordSource(QStringLiteral("table1"));
  data->setDatabaseName(QStringLiteral("C:\\OLEfile10\\DB-Picture10o.mdb"));
  data->setTop(ParkTop);
  vb::PictureBox* bound = makePicture("Picture60");
  bound->setBackColor(0x00C0FFFF);
  bound->binding().setDataSource(data);
  vb::guard([&] { bound->setDataField(QStringLiteral("f1")); });

  for (const char* name : {"Command31", "Command105"}) {
    auto* b = new vb::CommandButton(&w, QString::fromLatin1(name));
    b->setCaption(QString::fromLatin1(name));
    b->setBackColor(0x0080FF80);
    b->setStyle(1);
    b->setTop(ParkTop);
  }
  new vb::Timer(&w, QStringLiteral("Timer10"));
  demo->setTabIndex(59); // the demo comes last in the window's tab order

  // Events.
  demo->onClick = [&f] {
    if (f.propertyFrame()->Caption() == QStringLiteral("スケールの項目")) picture(f)->PSet(1, 1);
    else if (inCategory(f, "動作の項目", 3)) clipControlsClick(f);
  };
  demo->onPaint = [&f, s] {
    if (inCategory(f, "動作の項目", 3)) clipControlsPaint(f, *s);
  };
  demo->onValidate = [&f](vb::Boolean&) { f.countValidate(2); };
  demo->link().onNotify = [] {
    vb::MsgBox(QStringLiteral("LinkMode = 3 :Picture10 にLinkNotifyイベントが発生しました。") + CR + CR +
                   QStringLiteral("[DDE]スイッチを押すと LinkRequest メソッド が実行されます。"),
               vb::vbInformation);
  };
  second->onClick = [&f] {
    if (inCategory(f, "動作の項目", 1)) autoRedrawCircle(f);
  };
  w.onClick = [&f] {
    if (inCategory(f, "動作の項目", 1)) autoRedrawCircle(f);
    else if (inCategory(f, "動作の項目", 3)) clipControlsClick(f);
  };
  f.control(QStringLiteral("Command31"))->onClick = [&f] {
    vb::PictureBox* p = picture(f);
    if (p->LinkMode() == 2 || p->LinkMode() == 3) p->LinkRequest();
  };
}

// The park: the demo home on the window in cyan, the companions and the hidden controls away,
// the Set key at its home and the Example key's caption back.
void parkDemos(LessonFrame& f) {
  vb::PictureBox* demo = picture(f);
  demo->setContainer(&f.form());
  demo->Move(400, 200, 230, 150);
  demo->setBackColor(vb::vbCyan);
  demo->setDragMode(0);
  f.control(QStringLiteral("Picture20"))->Move(400, ParkTop, 230, 150);
  for (const char* name : {"Picture30", "Picture40", "Picture50"}) f.control(QString::fromLatin1(name))->Move(400, ParkTop, 200, 50);
  for (const char* name : {"Text60", "Command31", "Command105", "Data1", "Picture60"})
    f.control(QString::fromLatin1(name))->setTop(ParkTop);
  f.control(QStringLiteral("Command102"))->Move(435, 430, 60, 30);
  key(f, "Command104")->setCaption(QStringLiteral("実施例"));
}

void startDemos(LessonFrame& f) {
  vb::PictureBox* demo = picture(f);
  demo->setDrawWidth(6);
  demo->setPicture(vb::LoadPicture(QStringLiteral("C:\\Quibbet_file12\\OLEF10.bmp")));
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  const FrameGeometry g{.titleLeft = 230,
                        .categoryFrameHeightAfterRebuild = 270,
                        .propertyFrameLeft = 190,
                        .propertyFrameHeight = 290,
                        .categoryCount = 9,
                        .slotCount = 17,
                        .slotStep = 230,
                        .entryCaptionLeft = 400,
                        .maxButton = false};
  auto shared = std::make_shared<Shared>();

  LessonContent content;
  content.controlName = QStringLiteral("Picture");
  content.categories = {ddeCategoryRows(),     scaleCategory(),         miscCategory(),
                        dataCategory(),        fontCategory(),          positionRows(),
                        behaviourCategory(shared), appearanceCategory(), runTimeCategory(shared)};
  content.demo = {QStringLiteral("Picture10"), 400, 200, 230, 150};
  content.demoTagFlag = QStringLiteral("1");
  content.demoToolTip = QStringLiteral("Picture10");
  content.companionLine = QStringLiteral("   - 「PictureBoxMarovin」「PictureBoxQuelbrin」");
  captionCategoriesOnRebuild(content);
  content.keyRows = {
      {QStringLiteral("Command104"), QStringLiteral("実施例"), 0x00FFFFC0, 370, 430, 60, 30,
       [shared](LessonFrame& f) { exampleKey(f, *shared); }},
      {QStringLiteral("Command102"), QStringLiteral("セット"), 0x00C0E0FF, 435, 430, 60, 30,
       [](LessonFrame& f) { f.applyProperty(); }},
      {QStringLiteral("Command103"), QStringLiteral("Excelの起動"), 0x0080FFFF, 500, 430, 60, 30, excelKey},
      {QStringLiteral("Command101"), QStringLiteral("リセット"), 0x00C0FFFF, 565, 430, 60, 30, resetKey},
  };
  // Load: the window opens on the DDE texts with no category chosen (finishLoad).
  content.loadSteps.removeAll(LoadStep::SelectFirstCategory);
  content.loadSteps.removeAll(LoadStep::ClickFirstSlot);
  content.loadSteps.removeAll(LoadStep::OpenStartCategory);
  content.loadSteps.removeAll(LoadStep::StartPictures);
  const auto explanation = explanationsFrom(QStringLiteral(":/picturebox/explanations.txt"));
  content.explanation = [explanation](const String& category, const String& property) {
    String text = explanation(category, property);
    // Two of the DDE texts end with one blank instead of three.
    if (category == QStringLiteral("DDE") && (property == QStringLiteral("LinkMode") || property == QStringLiteral("LinkTimeout")))
      text.chop(2);
    return text;
  };
  content.createDemos = [shared](LessonFrame& f) { createDemos(f, shared); };
  content.startDemos = [](LessonFrame& f) { vb::guard([&] { startDemos(f); }); };
  content.parkDemos = parkDemos;
  content.finishLoad = [](LessonFrame& f) {
    f.categoryOption(1)->onClick = [&f] { ddeCategory(f); };
    key(f, "Command104")->setCausesValidation(false);
    key(f, "Command104")->setMaskColor(0xFFFFFF);
    key(f, "Command103")->setTag(QStringLiteral("0"));
    f.get<vb::Data>(QStringLiteral("Data1"))->setDatabaseName(QStringLiteral("C:\\Quibbet_file12\\DB-Picture10o.mdb"));
    f.get<vb::Data>(QStringLiteral("Data1"))->setRecordSource(QStringLiteral("table1"));
    openFirstScreen(f);
  };
  return std::make_unique<LessonFrame>(g, std::move(content));
}

} // namespace picturebox
