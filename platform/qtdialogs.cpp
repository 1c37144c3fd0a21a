#include "platform/qtdialogs.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/drives.h"
#include "platform/fontdialog.h"
#include "platform/form.h"
#include "platform/keyboard.h"
#include "platform/opendialog.h"
#include "platform/placement.h"
#include "platform/ole/objectdialogs.h"
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QWhatsThis>
#include <QCursor>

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

  String inputBox(const String& prompt, const String& title, const String& defaultText) override {
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setLabelText(displayText(prompt));
    box.setTextValue(defaultText);
    return box.exec() == QDialog::Accepted ? box.textValue() : String();
  }

  bool fontDialog(FontChoice& choice, int flags) override { return vb::fontDialog(choice, flags); }

  bool colourDialog(Colour& colour, int) override {
    const QColor c = QColorDialog::getColor(toQColor(colour), QApplication::activeWindow(), {},
                                            QColorDialog::DontUseNativeDialog);
    if (!c.isValid()) return false;
    colour = fromQColor(c);
    return true;
  }

  bool openDialog(OpenChoice& choice, int) override { return OpenDialog(choice).exec(choice); }
  bool insertObjectDialog(InsertObjectChoice& choice) override { return ole::insertObjectDialog(choice); }
  bool pasteSpecialDialog(PasteSpecialChoice& choice) override { return ole::pasteSpecialDialog(choice); }

  void showHelp(const HelpTopic& topic, bool popup) override {
    if (popup) {
      QWhatsThis::showText(QCursor::pos(), QStringLiteral("<b>%1</b><br>%2")
                                               .arg(topic.title.toHtmlEscaped(),
                                                    topic.body.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
      return;
    }
    // One help window, kept and brought back at each new topic.
    static QPointer<QTextBrowser> window;
    if (!window) {
      window = new QTextBrowser;
      window->setAttribute(Qt::WA_DeleteOnClose);
      // Closing the program's window ends the program; the help window goes with it.
      window->setAttribute(Qt::WA_QuitOnClose, false);
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
      window->setOpenLinks(false); // our help has no links to follow
      // Esc closes it, as help windows do, also where no window manager gives it a close key.
      QObject::connect(new QShortcut(Qt::Key_Escape, window), &QShortcut::activated, window, &QWidget::close);
    }
    // Beside the program's window, with a frame like that window's (known only once shown), for
    // what is in sight now: also when it shows already, brought back for another topic.
    if (const auto beside = besideProgramWindow(window)) placeBeside(window, QSize(480, 360), *beside);
    window->setWindowTitle(QStringLiteral("ヘルプ - ") + App::HelpFile());
    window->setPlainText(topic.title + QStringLiteral("\n\n") + topic.body);
    window->show();
    window->raise();
    window->activateWindow(); // the keyboard goes to it, Esc included, also without a window manager
  }
};

} // namespace

DialogService& qtDialogService() {
  // A box answered or the help window closed gives the keyboard back, also without a window manager.
  giveKeyboardBackOnClose();
  static QtDialogService service;
  return service;
}

QDialogButtonBox* okCancelKeys(QDialog& dialog) {
  auto* keys = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  keys->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  keys->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  QObject::connect(keys, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(keys, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return keys;
}


} // namespace vb
