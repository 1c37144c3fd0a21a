#include "platform/ole/objectdialogs.h"

namespace vb::ole {

bool insertObjectDialog(InsertObjectChoice&) { return false; }
bool pasteSpecialDialog(PasteSpecialChoice&) { return false; }

} // namespace vb::ole
