#pragma once
// Our own insert-object and paste-special dialogs, as the standard dialog service shows them.
#include "platform/dialogs.h"

namespace vb::ole {

bool insertObjectDialog(InsertObjectChoice& choice);
bool pasteSpecialDialog(PasteSpecialChoice& choice);

} // namespace vb::ole
