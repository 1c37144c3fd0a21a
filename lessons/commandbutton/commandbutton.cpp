#include "lessons/commandbutton/commandbutton.h"
#include "frame/explanations.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/convert.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include <map>

namespace commandbutton {

using namespace lesson;
using vb::String;

namespace {

// The Integers of the window that the demo's Click counts with.
struct Counters {
  vb::Integer cancelCount = 0;
  vb::Integer defaultCount = 0;
};

const String Demo = QStringLiteral("Command10");
const String Second = QStringLiteral("Command20");

vb::CommandButton* demoButton(LessonFrame& f) { return f.get<vb::CommandButton>(Demo); }

const Place iconKey{QStringLiteral("Command8"), 50, QStringLiteral("アイコンの読み込み"), 0xFFFF80};
const Place pictureKey{QStringLiteral("Command8"), 50,
                       QStringLiteral("(ビットマップ、アイコン、メタファイルの読み込み"), 0xFFFF80, 40};
const Place colourKey{QStringLiteral("Command6"), 50, QStringLiteral("カラーパレット"), 0xC0C0FF};
Place parked(const char* control) { return {QString::fromLatin1(control), ParkTop}; }
Place at(const char* control, vb::Single top) { return {QString::fromLatin1(control), top}; }

const ChoiceList& twoState(const char* first, const char* second) {
  static std::map<String, ChoiceList> lists;
  const String key = QString::fromUtf8(first);
  auto it = lists.find(key);
  if (it == lists.end()) it = lists.emplace(key, numberedList({first, second})).first;
  return it->second;
}

// The open dialog's file, loaded by each; the file name shows in Text1 under the key.
void loadChosenFile(LessonFrame& f, const std::function<void(const vb::Picture&)>& into) {
  const String file = f.commonDialog()->FileName();
  into(vb::LoadPicture(file));
  f.text(1)->setTop(100);
  f.text(1)->setText(file);
}

void loadIcon(LessonFrame& f, void (vb::Control::*setter)(const vb::Picture&)) {
  f.showIconDialog();
  loadChosenFile(f, [&](const vb::Picture& p) { (f.demo()->*setter)(p); });
}

Category other() {
  return {QStringLiteral("その他"),
          {
              {.name = QStringLiteral("HelpContextID"), .kind = ValueKind::Long},
              {.name = QStringLiteral("Index"), .places = {at("Text1", 50)}, .readOnly = true},
              {.name = QStringLiteral("MouseIcon"), .places = {iconKey}, .key = iconKey.control,
               .keyAction = [](LessonFrame& f) { loadIcon(f, &vb::Control::setMouseIcon); }},
              {.name = QStringLiteral("MousePointer"), .kind = ValueKind::List, .list = &MousePointerList()},
              {.name = QStringLiteral("Tag"), .kind = ValueKind::Text,
               .afterApply = [](LessonFrame& f) { f.tagToToolTip(); }},
              {.name = QStringLiteral("ToolTipText"), .kind = ValueKind::Text},
              {.name = QStringLiteral("WhatsThisHelpID"), .kind = ValueKind::Long},
              {.name = QStringLiteral("Name"), .places = {at("Text1", 50)},
               .apply = [](LessonFrame& f) { f.text(1)->setText(f.demo()->Name()); }},
          }};
}

Category font() {
  return {QStringLiteral("フォント"),
          {{.name = QStringLiteral("Font"), .key = QStringLiteral("Command5"),
            .keyAction = [](LessonFrame& f) {
              f.showFontDialog();
              const vb::CommonDialog* d = f.commonDialog();
              vb::Control* demo = f.demo();
              demo->setFontName(d->FontName());
              demo->setFontSize(d->FontSize());
              demo->setFontBold(d->FontBold());
              demo->setFontItalic(d->FontItalic());
              demo->setFontStrikethru(d->FontStrikethru());
              demo->setFontUnderline(d->FontUnderline());
              f.text(1)->setText(demo->FontName());
            }}},
          {.places = {at("Text1", 50), {QStringLiteral("Command5"), 100, QStringLiteral("フォントを開く"), 0x80FFFF}},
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
          {.places = {at("Text1", 50)}}};
}

Category behaviour(std::shared_ptr<Counters> counters) {
  return {QStringLiteral("動作"),
          {
              {.name = QStringLiteral("Cancel"), .kind = ValueKind::Boolean,
               .places = {at("Text1", 100), at("Text2", 150)},
               .setup = [counters](LessonFrame& f) {
                 f.text(1)->setText({});
                 counters->cancelCount = 0;
               }},
              {.name = QStringLiteral("CausesValidation"), .kind = ValueKind::Boolean, .places = {at("Text1", 100)}},
              {.name = QStringLiteral("Default"), .kind = ValueKind::Boolean, .places = {at("Text1", 100)},
               .setup = [counters](LessonFrame&) { counters->defaultCount = 0; }},
              {.name = QStringLiteral("DragIcon"),
               .places = {iconKey, parked("Text1"), parked("Combo1"), parked("Command5"), parked("Command6"),
                          parked("Command7")},
               .key = iconKey.control,
               .keyAction = [](LessonFrame& f) { loadIcon(f, &vb::Control::setDragIcon); }},
              {.name = QStringLiteral("DragMode"), .kind = ValueKind::List, .list = &twoState("0-手動", "1-自動")},
              {.name = QStringLiteral("Enabled"), .kind = ValueKind::Boolean, .places = {at("Command20", 300)},
               .alsoWrite = {Second}},
              {.name = QStringLiteral("OLEDropMode"), .kind = ValueKind::List, .list = &twoState("0-なし", "1-手動")},
              {.name = QStringLiteral("RightToLeft"), .kind = ValueKind::Boolean,
               .apply = [](LessonFrame&) { vb::MsgBox(rightToLeftText(), vb::vbInformation); }},
              {.name = QStringLiteral("TabIndex"), .kind = ValueKind::Integer, .places = {parked("Combo1"), at("Text1", 50)}},
              {.name = QStringLiteral("TabStop"), .kind = ValueKind::Boolean},
              {.name = QStringLiteral("Visible"), .kind = ValueKind::Boolean},
          },
          {.places = {parked("Text1"), at("Combo1", 50)}, .list = &TrueFalseList()}};
}

using PictureSetter = void (vb::CommandButton::*)(const vb::Picture&);

PropertyRow pictureRow(const char* name, PictureSetter setter, Action setup = {}) {
  // The picture key stands where the choice box would: the box is parked so the two don't overlap.
  return {.name = QString::fromLatin1(name), .places = {pictureKey, parked("Combo1"), at("Command20", 300)},
          .setup = std::move(setup), .key = pictureKey.control,
          .keyAction = [setter](LessonFrame& f) {
            f.showPictureDialog();
            loadChosenFile(f, [&](const vb::Picture& p) {
              (demoButton(f)->*setter)(p);
              (f.get<vb::CommandButton>(Second)->*setter)(p);
            });
          }};
}

PropertyRow colourRow(const char* name, vb::Single textTop, vb::Single choiceTop) {
  const String property = QString::fromLatin1(name);
  return {.name = property, .kind = ValueKind::Colour,
          .places = {colourKey, at("Combo1", choiceTop), at("Text1", textTop), at("Command20", 300),
                     parked("Command5"), parked("Command7"), parked("Command8")},
          .alsoWrite = {Second}, .key = colourKey.control,
          .keyAction = [property](LessonFrame& f) {
            f.showColourDialog();
            const QVariant colour = f.commonDialog()->Color();
            f.demo()->setProperty(property.toLatin1().constData(), colour);
            f.control(Second)->setProperty(property.toLatin1().constData(), colour);
            f.text(1)->setText(vb::CStr(f.demo()->property(property.toLatin1().constData()).toInt()));
          }};
}

Category display() {
  return {QStringLiteral("表示"),
          {
              {.name = QStringLiteral("Appearance"), .kind = ValueKind::List, .list = &twoState("0-フラット", "1-3D")},
              colourRow("BackColor", 150, 100),
              {.name = QStringLiteral("Caption"), .kind = ValueKind::Text, .places = {parked("Combo1"), at("Text1", 50)}},
              pictureRow("DisabledPicture", &vb::CommandButton::setDisabledPicture,
                         [](LessonFrame& f) {
                           f.demo()->setEnabled(false);
                           f.control(Second)->setEnabled(false);
                         }),
              pictureRow("DownPicture", &vb::CommandButton::setDownPicture),
              colourRow("MaskColor", 100, 150),
              pictureRow("Picture", &vb::CommandButton::setPicture),
              {.name = QStringLiteral("Style"), .kind = ValueKind::List,
               .places = {at("Text1", 120), at("Text2", 270), at("Command10", 150), at("Command20", 300)},
               .list = &twoState("0-標準", "1-グラフィック"),
               .readOnly = true,
               .setup = [](LessonFrame& f) {
                 f.text(1)->setText(QStringLiteral("0-標準"));
                 f.text(2)->setText(QStringLiteral("1-グラフィック"));
               }},
              {.name = QStringLiteral("UseMaskColor"), .kind = ValueKind::Boolean, .alsoWrite = {Second}},
          },
          {.places = {parked("Text1"), at("Combo1", 50)}, .list = &TrueFalseList()}};
}

void setUpContainer(LessonFrame& f) {
  static const ChoiceList frames{{{QStringLiteral("Frame1"), 1}, {QStringLiteral("Frame2"), 2}}};
  f.choiceBox()->setTop(50);
  const bool wasFrame2 = f.choiceBox()->Text() == QLatin1String("Frame2");
  f.fillChoiceBox(frames);
  static const char* captions[4] = {"Top", "Left", "Height", "Width"};
  for (int i = 1; i <= 4; ++i) {
    const vb::Single top = 90 + 40 * (i - 1);
    f.text(i)->setTop(top);
    auto* label = f.get<vb::Label>(QStringLiteral("Label%1").arg(i));
    label->setTop(top - 12);
    label->setCaption(QString::fromLatin1(captions[i - 1]));
  }
  f.demo()->setTop(250);
  f.choiceBox()->setText(wasFrame2 ? QStringLiteral("Frame2") : QStringLiteral("Frame1"));
  // A proposal in twips for the frame: the demo's place at the corner, its size times ten.
  f.text(1)->setText(QStringLiteral("0"));
  f.text(2)->setText(QStringLiteral("0"));
  f.text(3)->setText(vb::CStr(f.demo()->Height() * 10));
  f.text(4)->setText(vb::CStr(f.demo()->Width() * 10));
}

void applyContainer(LessonFrame& f) {
  const String choice = f.choiceBox()->Text();
  // All four numbers are read before anything moves, so a bad entry changes nothing.
  const vb::Single top = vb::CSng(f.text(1)->Text());
  const vb::Single left = vb::CSng(f.text(2)->Text());
  const vb::Single height = vb::CSng(f.text(3)->Text());
  const vb::Single width = vb::CSng(f.text(4)->Text());
  if (choice == QLatin1String("Frame1")) f.demo()->setContainer(f.categoryFrame());
  if (choice == QLatin1String("Frame2")) f.demo()->setContainer(f.propertyFrame());
  f.demo()->Move(left, top, width, height);
}

void setFontByNumber(LessonFrame& f, vb::Integer number) {
  const String name = vb::Screen::Fonts(number);
  f.fontIndex = number;
  f.demo()->setFontName(name);
  f.text(3)->setText(f.demo()->FontName());
}

// Clears the demo's window and prints on it where Cls left the print position, or at (x, y).
void printOnParent(LessonFrame& f, vb::Single size, const String& whenVisible,
                   std::optional<QPointF> at = {}) {
  vb::Form* parent = f.demo()->Parent();
  parent->Cls();
  parent->setFontSize(size);
  if (at) {
    parent->setCurrentX(vb::Single(at->x()));
    parent->setCurrentY(vb::Single(at->y()));
  }
  parent->Print(f.demo()->Visible() ? whenVisible : QStringLiteral("Command10 はVisibleではありません。"));
}

Category runTime() {
  return {QStringLiteral("実行時"),
          {
              {.name = QStringLiteral("Container"), .setup = setUpContainer, .apply = applyContainer},
              {.name = QStringLiteral("FontBold"), .kind = ValueKind::Boolean},
              {.name = QStringLiteral("FontItalic"), .kind = ValueKind::Boolean},
              {.name = QStringLiteral("FontName"), .places = {at("Text1", 50), at("Text3", 80)},
               .setup = [](LessonFrame& f) {
                 f.text(1)->setText(QStringLiteral("13"));
                 setFontByNumber(f, 13);
               },
               .apply = [](LessonFrame& f) { setFontByNumber(f, vb::CInt(f.text(1)->Text())); }},
              {.name = QStringLiteral("FontSize"), .kind = ValueKind::Single},
              {.name = QStringLiteral("FontStrikethru"), .kind = ValueKind::Boolean},
              {.name = QStringLiteral("FontUnderline"), .kind = ValueKind::Boolean},
              {.name = QStringLiteral("hWnd"), .places = {at("Command10", 50), at("Text1", 200)},
               .apply = [](LessonFrame& f) {
                 f.text(1)->setText(QStringLiteral("hWnd = ") + vb::CStr(f.demo()->hWnd()));
               }},
              {.name = QStringLiteral("Parent"),
               .places = {{QStringLiteral("Command7"), 50, QStringLiteral("Parentの実行")}},
               .apply = [](LessonFrame& f) {
                 // Cls leaves the print position at the window's top-left.
                 printOnParent(f, 20, QStringLiteral("Command10 はVisibleです。"));
               },
               .key = QStringLiteral("Command7"),
               .keyAction = [](LessonFrame& f) {
                 printOnParent(f, 7,
                               QStringLiteral("Command10のCaptionの内容は ") + demoButton(f)->Caption() +
                                   QStringLiteral(" です。"),
                               QPointF(400, 150));
               }},
              {.name = QStringLiteral("Value"), .kind = ValueKind::Boolean, .places = {at("Text1", 100)},
               .setup = [](LessonFrame& f) { f.text(1)->setText(vb::CStr(demoButton(f)->Value())); }},
          },
          {.extra = [](LessonFrame& f) { f.propertyOption(11)->setCaption({}); }}};
}

vb::CommandButton* makeDemoButton(LessonFrame& f, const String& name) {
  auto* b = new vb::CommandButton(&f.form(), name);
  b->setCaption(name);
  b->setStyle(1);
  b->setBackColor(0x0000FF00);
  b->setMaskColor(0x000000FF);
  b->setUseMaskColor(true);
  return b;
}

// The demo's Click: counts, and answers the Cancel, Default and Value demonstrations.
void demoClick(LessonFrame& f, Counters& counters) {
  vb::countUp(counters.cancelCount);
  vb::countUp(counters.defaultCount);
  auto* demo = demoButton(f);
  const String caption = f.propertyFrame()->Caption();
  if (caption == QStringLiteral("動作の項目")) {
    if (f.propertyOption(1)->Value()) {
      if (demo->Cancel() && !f.text(1)->Text().isEmpty()) {
        f.text(1)->setText({});
        f.text(2)->setText(QStringLiteral("入力データをCancelしました。 N=") + vb::CStr(counters.cancelCount));
      }
    } else if (f.propertyOption(3)->Value()) {
      if (demo->Default())
        f.text(1)->setText(QStringLiteral("Enterキーにより選択されます。 M=") + vb::CStr(counters.defaultCount));
    }
  } else if (caption == QStringLiteral("実行時の項目") && f.propertyOption(10)->Value()) {
    f.choiceBox()->setText(vb::CStr(demo->Value()));
    f.text(1)->setText(QStringLiteral("Click イベントが発生しました。"));
  }
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  auto counters = std::make_shared<Counters>();
  LessonContent content;
  content.controlName = QStringLiteral("CommandButton");
  content.categories = {other(), font(), position(), behaviour(counters), display(), runTime()};
  content.demo = {Demo, 400, 200, 200, 60};
  content.secondDemos = {{Second, 400, 300, 200, 60}};
  content.demoTagFlag = QStringLiteral("1");
  content.demoToolTip = Demo;
  const String folder = QStringLiteral("C:\\Quibbet_file12\\");
  content.startPictures = {{Second, StartPicture::Picture, folder + QStringLiteral("OLEFL10.bmp")},
                           {Second, StartPicture::DownPicture, folder + QStringLiteral("OLEFL20.bmp")},
                           {Second, StartPicture::DisabledPicture, folder + QStringLiteral("OLEFL30.bmp")}};
  const auto texts = std::make_shared<ExplanationBook>(
      ExplanationBook::fromFile(QStringLiteral(":/commandbutton/explanations.txt")));
  content.explanation = [texts](const String& category, const String& property) {
    return texts->text(category, property);
  };
  content.companionLine = QStringLiteral("   - 「CommandButtonMarovin」「CommandButtonQuelbrin」");
  content.createDemos = [counters](LessonFrame& f) {
    auto* demo = makeDemoButton(f, Demo);
    demo->setMouseIcon(vb::designPicture(QStringLiteral("Command10.cur")));
    makeDemoButton(f, Second);
    demo->onClick = [&f, counters] { demoClick(f, *counters); };
  };
  content.startDemos = [](LessonFrame& f) {
    demoButton(f)->setUseMaskColor(true);
    f.get<vb::CommandButton>(Second)->setUseMaskColor(true);
  };
  content.resetDemo = [](LessonFrame& f) {
    f.demo()->setContainer(&f.form());
    f.demo()->Parent()->Cls();
    f.demo()->setMousePointer(0);
    f.demo()->setMouseIcon(vb::LoadPicture());
  };
  return std::make_unique<LessonFrame>(FrameGeometry{}, std::move(content));
}

} // namespace commandbutton
