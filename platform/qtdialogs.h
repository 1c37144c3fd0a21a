#pragma once
// The standard dialog service: Qt's message box, font and colour dialogs, the platform's own open
// dialog and a help window.
#include "platform/dialogs.h"

namespace vb {

DialogService& qtDialogService();

} // namespace vb
