#pragma once
// The standard dialog service: Qt's message box, input box and colour dialog (in Japanese), the
// platform's own font and open dialogs and a help window.
#include "platform/dialogs.h"
class QDialog;
class QDialogButtonBox;

namespace vb {

DialogService& qtDialogService();

// The OK and キャンセル keys of a dialog of ours, which accept and reject it; the caller places them.
QDialogButtonBox* okCancelKeys(QDialog& dialog);

} // namespace vb
