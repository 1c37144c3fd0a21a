#include "lessons/timer/timer.h"
#include "frame/explanations.h"
#include "frame/rows.h"
#include "platform/colors.h"
#include "platform/convert.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/timer.h"

namespace timer {

using namespace lesson;
using namespace lesson::rows;
using vb::String;

namespace {

constexpr ControlId<vb::Timer> Demo{"Timer10"};
constexpr ControlId<vb::Timer> Timer20{"Timer20"}; // ticks; nothing listens

// The demo timer, found when the lesson is built.
struct TimerState : LessonState {
  vb::Timer* demo = nullptr;
  void bind(const LessonFrame& f) override { demo = f.need(Demo); }
};

vb::Timer* demoTimer(LessonFrame& f) { return f.state<TimerState>().demo; }

// Left and Top of a timer can be neither read nor written while the program runs.
PropertyRow positionRow(const char* name) {
  return {.name = QString::fromLatin1(name), .readOnly = true, .setup = notAtRunTime(name)};
}

String enabledSentence(LessonFrame& f, const String& subject) {
  return subject + (demoTimer(f)->Enabled() ? QStringLiteral(" はEnabledです。")
                                            : QStringLiteral(" はEnabledではありません。"));
}

// The tick while Interval or Enabled is chosen: a disc alternating red and blue. The window's
// FillColor is the only memory of the last colour.
void drawDisc(LessonFrame& f) {
  vb::Form& window = f.form();
  const vb::Colour red = vb::RGB(255, 0, 0), blue = vb::RGB(0, 0, 255);
  const vb::Colour next = window.FillColor() == red ? blue : red;
  window.setFillStyle(0);
  window.setFillColor(next);
  window.Circle(500, 250, 80, next);
}

QList<Category> categories() {
  return {
      {QStringLiteral("その他"),
       {
           indexRow(),
           {.name = QStringLiteral("Interval"), .kind = ValueKind::Long, .on = {{RowEvent::Tick, drawDisc}}},
           {.name = QStringLiteral("Tag"), .kind = ValueKind::Text},
           nameRow(),
       }},
      {QStringLiteral("位置"), {positionRow("Left"), positionRow("Top")}, {}, true},
      {QStringLiteral("動作"), {{.name = QStringLiteral("Enabled"), .kind = ValueKind::Boolean, .on = {{RowEvent::Tick, drawDisc}}}}},
      {QStringLiteral("実行時"),
       {{.name = QStringLiteral("Parent"), .places = {parentKey()},
         .apply = [](LessonFrame& f) { printOnDemoParent(f, 10, enabledSentence(f, Demo.name())); },
         .key = Key::Parent,
         .keyAction = [](LessonFrame& f) {
           printOnDemoParent(f, 12, enabledSentence(f, QStringLiteral("Timer")), QPointF(400, 200));
         }}}},
  };
}

} // namespace

std::unique_ptr<LessonFrame> makeLesson() {
  const FrameGeometry g{.titleLeft = 240,
                        .categoryFrameHeightAfterRebuild = 140,
                        .propertyFrameLeft = 210,
                        .propertyFrameWidth = 95,
                        .propertyFrameHeight = 95,
                        .categoryCount = 4,
                        .slotCount = 4,
                        .slotWidth = 1000,
                        .entryCaptionLeft = 400,
                        .maxButton = false};

  LessonContent content;
  content.controlName = QStringLiteral("Timer");
  content.categories = categories();
  content.demo = {Demo, 0, 0, 0, 0};
  content.makeState = [] { return std::make_unique<TimerState>(); };
  content.demoPlaced = false;
  content.companionLine = QStringLiteral("    - 「TimerDarnesk」");
  // Each property Click writes the explanation before the input set-up, so that a set-up's
  // message box comes with its explanation already shown.
  content.propertyClickSteps = {PropertyClickStep::RebuildLists, PropertyClickStep::Explain,
                                PropertyClickStep::SetUp};
  captionCategoriesOnRebuild(content);
  content.rebuildSteps.prepend(RebuildStep::ClearDrawing); // erases the disc and the printed sentences
  content.loadSteps.removeAll(LoadStep::ClickFirstSlot);
  content.loadSteps.removeAll(LoadStep::HelpSettings);
  content.parkSteps.removeAll(ParkStep::PanelOleDrag);
  content.windowDragDrop = nullptr;
  keyRow(content.keyRows, Key::Set).backColor = 0x00C0E0FF;
  content.explanation = explanationsFrom(QStringLiteral(":/timer/explanations.txt"));
  content.createDemos = [](LessonFrame& f) {
    f.form().setFillColor(vb::vbDesktop); // so the first disc is red
    auto* demo = f.create(Demo);
    demo->setInterval(100);
    f.create(Timer20)->setInterval(100);
  };
  return std::make_unique<LessonFrame>(g, std::move(content));
}

} // namespace timer
