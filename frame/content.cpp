#include "frame/content.h"
#include "frame/lessonframe.h"

namespace lesson {

QList<LoadStep> defaultLoadSteps() {
  using enum LoadStep;
  return {SizeWindow,     TitleLine, PlaceFrames,  PlaceListOptions, SelectSecondSlot, CaptionFrames,
          CaptionCategories, PlaceKeyRow, PlaceInputArea, DemosHome, ParkAuxKeys, StartDemos,
          ClickFirstSlot, StartPictures, ParkRebuildNotes, HelpSettings, OpenStartCategory};
}

QList<RebuildStep> defaultRebuildSteps() {
  using enum RebuildStep;
  return {ParkInputs, CaptionCategoryFrame, FillPropertyList};
}

QList<PropertyClickStep> defaultPropertyClickSteps() {
  using enum PropertyClickStep;
  return {RebuildLists, SetUp, Explain};
}

QList<ParkStep> defaultParkSteps() {
  using enum ParkStep;
  return {DemosHome, InputArea, PanelOleDrag};
}

QList<KeyRow> defaultKeyRows() {
  return {
      {QStringLiteral("Command102"), QStringLiteral("セット"), 0x0080C0FF, 370, 440, 70, 30,
       [](LessonFrame& f) { f.applyProperty(); }},
      {QStringLiteral("Command103"), QStringLiteral("説明"), 0x0080C0FF, 460, 440, 70, 30,
       [](LessonFrame& f) { f.showNotesPage(); }},
      {QStringLiteral("Command101"), QStringLiteral("リセット"), 0x00C0FFFF, 550, 440, 70, 30,
       [](LessonFrame& f) { f.resetLesson(); }},
  };
}

KeyRow& keyRow(QList<KeyRow>& rows, const vb::String& control) {
  for (KeyRow& row : rows)
    if (row.control == control) return row;
  throw ContentError(QStringLiteral("no key row '%1'").arg(control));
}

void captionCategoriesOnRebuild(LessonContent& content) {
  content.loadSteps.removeAll(LoadStep::CaptionCategories);
  content.rebuildSteps.insert(content.rebuildSteps.indexOf(RebuildStep::FillPropertyList),
                              RebuildStep::CaptionCategories);
}

} // namespace lesson
