/*
 * Supplies the step lists and key rows a lesson starts from, and turns keys, boxes and options
 * into the names of their controls. LessonContent fills its members from the default lists by
 * value, so a lesson can edit its own copy without changing another's. Key rows are built and
 * looked up by control name, which makes the names returned here the link between an enum value
 * and its button.
 */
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
  // ClearDrawing and CaptionCategories are left out; a lesson that needs them adds them to its own
  // list.
  return {ParkInputs, CaptionCategoryFrame, FillPropertyList};
}

QList<PropertyClickStep> defaultPropertyClickSteps() {
  using enum PropertyClickStep;
  return {RebuildLists, SetUp, Explain};
}

QList<ParkStep> defaultParkSteps() {
  using enum ParkStep;
  return {DemosHome, InputArea, EntrySizes, PanelOleDrag};
}

vb::String keyName(Key key) {
  switch (key) {
  case Key::Set: return QStringLiteral("Command102");
  case Key::Notes:
  // Both keys are the same button, so looking up a row by Key::Excel also finds one made with
  // Key::Notes.
  case Key::Excel: return QStringLiteral("Command103");
  case Key::Reset: return QStringLiteral("Command101");
  case Key::Example: return QStringLiteral("Command104");
  case Key::Close: return QStringLiteral("Command106");
  case Key::InsertObject: return QStringLiteral("Command9");
  case Key::Dde: return QStringLiteral("Command31");
  case Key::Font: return QStringLiteral("Command5");
  case Key::Colour: return QStringLiteral("Command6");
  case Key::Parent: return QStringLiteral("Command7");
  case Key::Picture: return QStringLiteral("Command8");
  case Key::End: return QStringLiteral("Command100");
  }
  return {};
}

vb::String boxName(Box box) {
  switch (box) {
  case Box::Entry1:
  case Box::Entry2:
  case Box::Entry3:
  // Counts from the first entry box: Entry3 lies 2 after Entry1 and gives "Text3". This needs the
  // four enumerators to stay consecutive.
  case Box::Entry4: return QStringLiteral("Text%1").arg(int(box) - int(Box::Entry1) + 1);
  case Box::Choice: return QStringLiteral("Combo1");
  case Box::Caption1:
  case Box::Caption2:
  case Box::Caption3:
  case Box::Caption4: return QStringLiteral("Label%1").arg(int(box) - int(Box::Caption1) + 1);
  }
  return {};
}

vb::String categoryOptionName(int k) { return QStringLiteral("Option%1").arg(k); }
// Slot 1 is "Option11". A category number above 10 would run into these names.
vb::String propertyOptionName(int slot) { return QStringLiteral("Option%1").arg(10 + slot); }

// i must be 1 to 4; 5 would give Box::Choice, the enumerator after Entry4.
Box entryBox(int i) { return Box(int(Box::Entry1) + i - 1); }
Box captionBox(int i) { return Box(int(Box::Caption1) + i - 1); }

namespace {
Action standardClick(Key key) {
  switch (key) {
  case Key::Set: return [](LessonFrame& f) { f.applyProperty(); };
  case Key::Notes: return [](LessonFrame& f) { f.showNotesPage(); };
  case Key::Reset: return [](LessonFrame& f) { f.resetLesson(); };
  case Key::Example: return [](LessonFrame& f) { f.runExample(); };
  // Other keys get an empty Action, so their rows need a click of their own to do anything.
  default: return {};
  }
}
} // namespace

// An empty click is replaced by the key's standard one; the constructor that takes a control name
// stores click as given.
KeyRow::KeyRow(Key key, vb::String caption, vb::Colour backColor, vb::Single left, vb::Single top, vb::Single width,
               vb::Single height, Action click)
    : KeyRow(keyName(key), std::move(caption), backColor, left, top, width, height,
             click ? std::move(click) : standardClick(key)) {}

KeyRow::KeyRow(vb::String control, vb::String caption, vb::Colour backColor, vb::Single left, vb::Single top,
               vb::Single width, vb::Single height, Action click)
    : control(std::move(control)), caption(std::move(caption)), backColor(backColor), left(left), top(top),
      width(width), height(height), click(std::move(click)) {}

QList<KeyRow> defaultKeyRows() {
  return {
      {Key::Set, QStringLiteral("セット"), 0x0080C0FF, 370, 440, 70, 30},
      {Key::Notes, QStringLiteral("説明"), 0x0080C0FF, 460, 440, 70, 30},
      {Key::Reset, QStringLiteral("リセット"), 0x00C0FFFF, 550, 440, 70, 30},
  };
}

// Returns a reference into the list, for editing a row in place; adding or removing rows may
// invalidate it. A missing row throws instead of being created.
KeyRow& keyRow(QList<KeyRow>& rows, const vb::String& control) {
  for (KeyRow& row : rows)
    if (row.control == control) return row;
  throw ContentError(QStringLiteral("no key row '%1'").arg(control));
}

KeyRow& keyRow(QList<KeyRow>& rows, Key key) { return keyRow(rows, keyName(key)); }

CategoryId LessonContent::addCategory(Category category) {
  categories.append(std::move(category));
  // The handle holds the position, so the first category gets 0. Removing or reordering categories
  // afterwards would make handles name the wrong one.
  return CategoryId(int(categories.size()) - 1);
}

void captionCategoriesOnRebuild(LessonContent& content) {
  content.loadSteps.removeAll(LoadStep::CaptionCategories);
  // The captions go just before the property list is filled; the default steps become ParkInputs,
  // CaptionCategoryFrame, CaptionCategories, FillPropertyList. FillPropertyList must still be in
  // the list, since indexOf gives -1 without it, and a second call would insert the step twice.
  content.rebuildSteps.insert(content.rebuildSteps.indexOf(RebuildStep::FillPropertyList),
                              RebuildStep::CaptionCategories);
}

} // namespace lesson
