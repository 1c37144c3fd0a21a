/*
 * Builds the DDE category, the key that starts the spreadsheet, and the steps that change a link.
 * The key's Tag is the shared state: excelKey writes "1" there, and started reads it to let the
 * category's Click and its optional Set gate through. Changes to an existing link go through
 * changeLink as one block, while linkToSheet writes topic, item and mode directly.
 */
#include "frame/dde.h"
#include "frame/lessonframe.h"
#include "platform/commandbutton.h"
#include "platform/convert.h"
#include "platform/dde/link.h"
#include "platform/dialogs.h"
#include "platform/frame.h"
#include "platform/optionbutton.h"
#include "platform/shell.h"
#include "platform/textbox.h"

namespace lesson::dde {

vb::String sheetTopic() { return QStringLiteral("Excel|Sheet1"); }
vb::String firstCell() { return QStringLiteral("R1C1"); }

const ChoiceList& linkModeList() {
  static const ChoiceList l = numberedList({"0-なし", "1-自動", "2-手動", "3-通知"});
  return l;
}

// The Tag counts as set when it reads as a number other than 0: "1" gives true, while "0", an
// empty Tag and plain text give false.
bool started(const LessonFrame& f) {
  bool number = false;
  const double flag = f.key(Key::Excel)->Tag().trimmed().toDouble(&number);
  return number && flag != 0;
}

vb::String notStartedText() { return QStringLiteral("DDEの項目\r\r[Excelの起動]キーを押してください。"); }

void notStartedMessage() { vb::MsgBox(notStartedText(), vb::vbInformation); }

KeyRow excelKey(vb::Single left, vb::Single top, vb::Single width, vb::Single height, Action links) {
  return {Key::Excel, QStringLiteral("Excelの起動"), 0x0080FFFF, left, top, width, height,
          [links](LessonFrame& f) {
            f.key(Key::Excel)->setTag(QStringLiteral("1"));
            vb::Shell(QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Excel"), 1);
            links(f);
          }};
}

void linkToSheet(vb::dde::Destination& d, int mode) {
  d.setLinkTopic(sheetTopic());
  d.setLinkItem(firstCell());
  // The mode comes last, because setting it opens the conversation on the topic and item already
  // in place.
  d.setLinkMode(mode);
}

void setItemAndSelect(vb::dde::Destination& d, const vb::String& item) {
  // The command is built before the link is touched, so a failure here leaves the link as it was.
  const vb::String select = vb::dde::selectCommand(item);
  d.changeLink([&] {
    d.setLinkMode(2);
    d.setLinkItem(item);
    d.LinkExecute(select);
  });
}

void setTopicAndSelect(vb::dde::Destination& d, const vb::String& topic) {
  const vb::String select = vb::dde::selectCommand(d.LinkItem());
  d.changeLink([&] {
    d.setLinkTopic(topic);
    d.setLinkMode(2);
    d.LinkExecute(select);
  });
}

void setModeFromChoice(vb::dde::Destination& d, const vb::String& choice) {
  const std::optional<vb::Long> mode = linkModeList().valueFor(choice);
  if (!mode) return;
  d.changeLink([&] { d.setLinkMode(int(*mode)); });
}

namespace {
// The explanation of the DDE slot that is on, whatever Frame2 names.
void explainDdeSlot(LessonFrame& f, CategoryId ddeCategory) {
  const Category& dde = f.content().category(ddeCategory);
  const int slot = f.chosenSlot();
  if (slot >= 1 && slot <= dde.rows.size())
    f.panel()->setText(f.content().explanation(dde.caption, dde.rows[slot - 1].name));
}
} // namespace

Category category(QList<PropertyRow> rows, Gate gate) {
  Category c{QStringLiteral("DDE"), std::move(rows)};
  c.click = [gate](LessonFrame& f) {
    const CategoryId self = f.clickedCategory();
    // The first slot is on just long enough for explainDdeSlot to find a row, then goes off again.
    f.chooseSlot(FirstSlot);
    explainDdeSlot(f, self);
    f.dropSlot(FirstSlot);
    f.fillPropertyList(self);
    // Before the key has run, the captions are filled but listCategory is not called, so the
    // category listed earlier stays the listed one.
    if (!started(f)) {
      if (gate.refused) gate.refused(f);
      notStartedMessage();
      f.dropCategory(self);
      return;
    }
    // Listed before any rebuild, whose FillPropertyList step works on the listed category.
    f.listCategory(self);
    f.chooseSlot(FirstSlot);
    if (gate.rebuildOnEntry) f.rebuildLists();
    f.selectProperty(FirstSlot);
    if (gate.opened) gate.opened(f);
  };
  if (gate.gatesSet)
    c.setGate = [](LessonFrame& f) {
      if (started(f)) return true;
      notStartedMessage();
      return false;
    };
  return c;
}

} // namespace lesson::dde
