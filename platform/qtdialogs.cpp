#include "platform/qtdialogs.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/drives.h"
#include "platform/fonts.h"
#include "platform/opendialog.h"
#include "platform/ole/objectdialogs.h"
#include <QApplication>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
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

  bool fontDialog(FontChoice& choice, int) override {
    bool ok = false;
    const QFont initial = fonts::toQFont(choice.name, choice.size > 0 ? choice.size : 9, choice.bold,
                                         choice.italic, choice.strikethru, choice.underline);
    const QFont f = QFontDialog::getFont(&ok, initial, QApplication::activeWindow(), {},
                                         QFontDialog::DontUseNativeDialog);
    if (!ok) return false;
    choice.name = f.family();
    choice.size = Single(f.pointSizeF());
    choice.bold = f.bold();
    choice.italic = f.italic();
    choice.strikethru = f.strikeOut();
    choice.underline = f.underline();
    return true;
  }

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
      window->resize(480, 360);
    }
    window->setWindowTitle(QStringLiteral("ヘルプ - ") + App::HelpFile());
    window->setPlainText(topic.title + QStringLiteral("\n\n") + topic.body);
    window->show();
    window->raise();
  }
};

} // namespace

DialogService& qtDialogService() {
  static QtDialogService service;
  return service;
}


} // namespace vb
