/*
 * Builds the option button lesson from tables of property rows and a set of callbacks. makeLesson
 * gathers both into one LessonContent and moves it into a LessonFrame, which uses them from then
 * on. Callbacks reach the two demo buttons through the frame or through the Options state, whose
 * bind has to run before anything reads its pointers. The second button has the graphical style
 * and receives the start pictures.
 */
#include "lessons/optionbutton/optionbutton.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/colors.h"
#include "platform/control.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/graphicalstyle.h"
#include "platform/optionbutton.h"

namespace optionbutton {

using namespace lesson;
using namespace lesson::rows;
using vb::String;

namespace {

// The id carries the control type, so lookups give a vb::OptionButton pointer without a cast. Its
// name is also the first caption and is spelled out again in the Parent row's messages, so a
// rename must cover those too.
constexpr ControlId<vb::OptionButton> Demo{"Option100"};
constexpr ControlId<vb::OptionButton> Second{"Option200"};

// The two option buttons the lesson's code works on.
struct Options : LessonState {
  vb::OptionButton* demo = nullptr;
  vb::OptionButton* second = nullptr;
  // Looks both buttons up by id, so they must have been created already. The pointers are null
  // until this runs, and Options does not delete what they point to.
  void bind(const LessonFrame& f) override {
    demo = f.need(Demo);
    second = f.need(Second);
  }
};

// The type asked for here must match the one content.makeState creates.
Options& options(LessonFrame& f) { return f.state<Options>(); }
// Gives the option button's own type, needed for Value and setUseMaskColor. Handlers that need
// just Enabled, Visible or the container use f.demo().
vb::OptionButton* demoOption(LessonFrame& f) { return options(f).demo; }

// The static list is built on the first call and lives until the program ends, so the returned
// reference stays valid.
const ChoiceList& alignments() {
  static const ChoiceList l = numberedList({"0-左揃え", "1-右揃え"});
  return l;
}

Category other() {
  return {QStringLiteral("その他"),
          {
              list("Alignment", alignments()),
              helpNumberRow("HelpContextID"),
              indexRow(),
              mouseIconRow(),
              list("MousePointer", MousePointerList()),
              tagRow(),
              toolTipRow(),
              boolean("Value"),
              helpNumberRow("WhatsThisHelpID"),
              nameRow(),
          }};
}

// Enabled is also written to the second button, so setting it to True brings back both buttons
// after the DisabledPicture row has disabled them.
Category behaviour() {
  return {QStringLiteral("動作"),
          {
              causesValidationRow(),
              dragIconRow(),
              list("DragMode", ManualAutomaticList()),
              {.name = QStringLiteral("Enabled"), .kind = ValueKind::Boolean, .places = {{Second, 300}},
               .alsoWrite = {Second}},
              list("OLEDropMode", NoneManualList()),
              {.name = QStringLiteral("RightToLeft"), .kind = ValueKind::Boolean,
               .beforeSetup = [](LessonFrame&) { vb::MsgBox(rightToLeftText(), vb::vbInformation); }},
              tabIndexRow(),
              boolean("TabStop"),
              boolean("Visible"),
          }};
}

// Picture and colour rows name the second button because it alone is given Style 1, and VB shows
// pictures and mask colour just in that graphical style.
Category display() {
  return {QStringLiteral("表示"),
          {
              appearanceRow(),
              colourRow("BackColor", 150, 100, Second),
              {.name = QStringLiteral("Caption"), .kind = ValueKind::Text},
              pictureRow("DisabledPicture", &vb::GraphicalStyle::setDisabledPicture, Second,
                         [](LessonFrame& f) {
                           // A disabled picture appears only while its button is disabled, so both
                           // are switched off here.
                           f.demo()->setEnabled(false);
                           options(f).second->setEnabled(false);
                         }),
              pictureRow("DownPicture", &vb::GraphicalStyle::setDownPicture, Second),
              colourRow("ForeColor", 150, 100, Second),
              colourRow("MaskColor", 100, 150, Second),
              pictureRow("Picture", &vb::GraphicalStyle::setPicture, Second),
              {.name = QStringLiteral("Style"), .kind = ValueKind::List, .list = &StandardGraphicalList(),
               .apply = [](LessonFrame&) {
                 // Style is read-only at run time, so applying this row shows a message and leaves
                 // the button unchanged.
                 vb::MsgBox(readOnlyText(QStringLiteral("Style")) +
                                QStringLiteral("\r\r「OptionButtonMarovin」に例を示していますので参照してください。"),
                            vb::vbInformation);
               }},
              {.name = QStringLiteral("UseMaskColor"), .kind = ValueKind::Boolean, .alsoWrite = {Second}},
          }};
}

Category runTime() {
  return {QStringLiteral("実行時"),
          {
              containerRow(400),
              {.name = QStringLiteral("DataFormat")},
              boolean("FontBold"),
              boolean("FontItalic"),
              fontNameRow(),
              {.name = QStringLiteral("FontSize"), .kind = ValueKind::Single},
              boolean("FontStrikethru"),
              boolean("FontUnderline"),
              hWndRow(),
              {.name = QStringLiteral("Parent"), .places = {parentKey()},
               .apply = [](LessonFrame& f) {
                 // Cls leaves the print position at the window's top-left.
                 printOnDemoParent(f, 20, f.demo()->Visible() ? QStringLiteral("Option100 はVisibleです。")
                                                               : QStringLiteral("Option100 はVisibleではありません。"));
               },
               .key = Key::Parent,
               .keyAction = [](LessonFrame& f) {
                 // The key reports whether the button is selected, while applying the row reports
                 // whether it is visible.
                 printOnDemoParent(f, 15, demoOption(f)->Value() ? QStringLiteral("Option100 はオンです。")
                                                                 : QStringLiteral("Option100 はオフです。"),
                                   QPointF(400, 150));
               }},
          }};
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  // Designated initialisers must keep the order in which FrameGeometry declares its members.
  const FrameGeometry g{.titleLeft = 210,
                        .propertyFrameLeft = 185,
                        .propertyFrameHeight = 195,
                        .categoryOptionHeights = {195},
                        .slotCount = 10,
                        .maxButton = false};

  LessonContent content;
  content.controlName = QStringLiteral("OptionButton");
  content.categories = {other(), fontCategory(), positionCategory(), behaviour(), display(), runTime()};
  content.demo = {Demo, 400, 220, 200, 50};
  content.makeState = [] { return std::make_unique<Options>(); };
  content.secondDemos = {{Second, 400, 340, 200, 50}};
  content.demoTagFlag = QStringLiteral("1");
  content.demoToolTip = Demo.name();
  // The trailing separator lets file names be appended directly.
  const String folder = QStringLiteral("C:\\Quibbet_file12\\");
  content.startPictures = {{Second, StartPicture::Picture, folder + QStringLiteral("OLEFi30.bmp")},
                           {Second, StartPicture::DownPicture, folder + QStringLiteral("OLEFi20.bmp")},
                           {Second, StartPicture::DisabledPicture, folder + QStringLiteral("OLEFi10.bmp")}};
  content.companionLine = QStringLiteral("   - 「OptionButtonMarovin」「OptionButtonQuelbrin」");
  captionCategoriesOnRebuild(content);
  content.loadSteps.removeAll(LoadStep::ClickFirstSlot);
  // Changes the Set key's existing row in place. VB colours run blue, green, red, so 0x00C0E0FF
  // has red FF, green E0 and blue C0, a light orange.
  keyRow(content.keyRows, Key::Set).backColor = 0x00C0E0FF;
  content.explanation = explanationsFrom(QStringLiteral(":/optionbutton/explanations.txt"));
  content.createDemos = [](LessonFrame& f) {
    auto* demo = f.create(Demo);
    demo->setCaption(Demo.name());
    auto* second = f.create(Second);
    second->setCaption(Second.name());
    // Style 1 is graphical, which the start pictures need in order to show.
    second->setStyle(1);
    second->setBackColor(0x00FFFF00);
    second->setMaskColor(0x00000000);
  };
  content.startDemos = [](LessonFrame& f) {
    // Goes through the Options state, so bind must have run; createDemos avoids that by using the
    // pointers create returns.
    demoOption(f)->setUseMaskColor(true);
    options(f).second->setUseMaskColor(true);
  };
  content.resetDemo = [](LessonFrame& f) {
    // Puts the button back on the form in case the Container row moved it, then Cls wipes the text
    // printed by the Parent row.
    f.demo()->setContainer(&f.form());
    f.demo()->Parent()->Cls();
  };
  // content is moved from, so every field must be set before this line. The lambdas capture
  // nothing and stay valid after the function returns.
  return std::make_unique<LessonFrame>(g, std::move(content));
}

} // namespace optionbutton
