#include "platform/dialogs.h"
#include "platform/application.h"
#include <QApplication>
#include <QMessageBox>

namespace vb {
namespace {

class QtDialogService : public DialogService {
public:
  int messageBox(const String& prompt, int style, const String& title) override {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(displayText(prompt));
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (style & 0x7) {
    case vbOKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case vbYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel: return vbCancel;
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    default: return vbOK;
    }
  }
};

DialogService* installed = nullptr;

} // namespace

DialogService& dialogs() {
  static QtDialogService real;
  return installed ? *installed : real;
}

void setDialogService(DialogService* service) { installed = service; }

int MsgBox(const String& prompt, int style, const String& title) {
  return dialogs().messageBox(prompt, style, title.isEmpty() ? App::Title() : title);
}

String displayText(const String& prompt) {
  String s = prompt;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

} // namespace vb
