#pragma once
// The platform's own font dialog, in Japanese: the screen fonts by the names a user knows them
// by, a style, a size and a sample; with the effects flag, strikethrough, underline and one of the
// sixteen basic colours as well.
#include "platform/dialogs.h"

namespace vb {

// The Flags bit that asks the font dialog for its effects.
constexpr int cdlCFEffects = 0x100;

// Shows the dialog from the choice given; OK writes the user's choice into it and returns true.
bool fontDialog(FontChoice& choice, int flags);

} // namespace vb
