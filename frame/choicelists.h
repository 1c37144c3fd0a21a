#pragma once
// The choice lists every lesson shares, and the one rule they all follow: a value shows as the
// first entry with that value; an entry text (exact, whole, case-sensitive) gives its value.
#include "platform/types.h"
#include <QList>
#include <optional>

namespace lesson {

struct ChoiceEntry {
  vb::String text;
  vb::Long value;
};

struct ChoiceList {
  QList<ChoiceEntry> entries;
  std::optional<vb::String> entryFor(vb::Long value) const;
  std::optional<vb::Long> valueFor(const vb::String& text) const;
};

const ChoiceList& SystemColorList();
const ChoiceList& MousePointerList();
const ChoiceList& TrueFalseList(); // the platform's texts of True (value -1) and False (0)
const ChoiceList& ScaleModeList(); // "0-ユーザー" to "7-センチメートル"
const ChoiceList& FillStyleList(); // "0-塗りつぶし" to "7-網かけ"
const ChoiceList& DrawModeList();  // "1-黒" to "16-白"
const ChoiceList& OleDropModeList(); // "0-なし", "1-手動", "2-自動"
// The two-entry lists several properties share.
const ChoiceList& ManualAutomaticList(); // "0-手動", "1-自動" (DragMode, OLEDragMode)
const ChoiceList& NoneManualList();      // "0-なし", "1-手動" (OLEDropMode without automatic)
const ChoiceList& FlatThreeDList();      // "0-フラット", "1-3D" (Appearance)
const ChoiceList& NoneSolidList();       // "0-なし", "1-実線" (BorderStyle)
const ChoiceList& StandardGraphicalList(); // "0-標準", "1-グラフィック" (Style)
// The line styles as the lessons word them: "0-透明", "1-実線(中心線)" ... "6-実線(ふちどり)". The
// number is what is written (a line's BorderStyle, where 0 is transparent; a picture's DrawStyle,
// where 0 draws solid and 5 nothing, so there the words do not describe what is drawn).
const ChoiceList& LineStyleList();

// What DrawMode 1..16 does, in a line (the drawing-mode demonstrations show it).
vb::String drawModeNote(int mode);

// A numbered list "n-name": the value is the number before the hyphen.
ChoiceList numberedList(std::initializer_list<const char*> entries);

} // namespace lesson
