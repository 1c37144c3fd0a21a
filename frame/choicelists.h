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

// What DrawMode 1..16 does, in a line (the drawing-mode demonstrations show it).
vb::String drawModeNote(int mode);

// A numbered list "n-name": the value is the number before the hyphen.
ChoiceList numberedList(std::initializer_list<const char*> entries);

} // namespace lesson
