#pragma once
// The DDE category of the lessons that link to the spreadsheet (TextBox, Form, PictureBox): the
// Excel key that starts it and links the lesson's boxes, the flag that key leaves in its Tag, the
// gate of the category and of its Set actions, and link steps that are refused whole.
#include "frame/content.h"

namespace vb::dde {
class Destination;
}

namespace lesson::dde {

// "Excel|Sheet1" and "R1C1": the first cell of the spreadsheet's first sheet.
vb::String sheetTopic();
vb::String firstCell();
// The LinkMode list of a destination: "0-なし" to "3-通知".
const ChoiceList& linkModeList();

// The Excel key's flag (its Tag, read as a number): set once the key has run, never cleared.
bool started(const LessonFrame& f);
// "DDEの項目" / "[Excelの起動]キーを押してください。", and the box that shows it.
vb::String notStartedText();
void notStartedMessage();

// The Excel key: the flag, the spreadsheet started (a second press starts it again, which brings
// the running one forward), then the lesson's links.
KeyRow excelKey(vb::Single left, vb::Single top, vb::Single width, vb::Single height, Action links);
// A destination linked to the first cell in the mode given.
void linkToSheet(vb::dde::Destination& d, int mode);
// The LinkItem and LinkTopic Sets of a destination: the new item or topic in a manual link, and
// its cell selected in the sheet; refused whole. Only a cell reference is sent as a command.
void setItemAndSelect(vb::dde::Destination& d, const vb::String& item);
void setTopicAndSelect(vb::dde::Destination& d, const vb::String& topic);

// The LinkMode Set of a destination: the mode of the entry of linkModeList() given, refused whole;
// any other text writes nothing.
void setModeFromChoice(vb::dde::Destination& d, const vb::String& choice);

// The DDE category. Its option's Click writes the explanation of the slot that is on
// and the DDE captions; before the Excel key it answers with the message (after `refused`) and
// leaves no option on; after it the category opens (rebuilt once more when `rebuildOnEntry`), its
// first property is chosen and `opened` shows the lesson's DDE controls. With `gatesSet` the Set
// key too answers with the message before the Excel key, whichever property is chosen, or none.
struct Gate {
  Action refused = {};
  Action opened = {};
  bool rebuildOnEntry = false;
  bool gatesSet = false;
};
Category category(QList<PropertyRow> rows, Gate gate);

} // namespace lesson::dde
