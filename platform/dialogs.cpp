/*
 * Sends every prompt and dialog to one replaceable service. dialogs() chooses afresh at each call:
 * the installed service, else the standard one, else the windowless one defined here. MsgBox and
 * InputBox fill in the application's title before they pass the call on.
 */
#include "platform/dialogs.h"
#include "platform/application.h"
#include <cstdio>

namespace vb {
namespace {

// Before a program has started there is no window to show a box in: the prompt goes to the
// standard error stream and every dialog counts as cancelled.
class NoWindowDialogs : public DialogService {
public:
  int messageBox(const String& prompt, int, const String& title) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(displayText(prompt)));
    return vbOK;
  }
  String inputBox(const String& prompt, const String& title, const String&) override {
    messageBox(prompt, vbOKOnly, title);
    return {};
  }
  bool fontDialog(FontChoice&, int) override { return false; }
  bool colourDialog(Colour&, int) override { return false; }
  bool openDialog(OpenChoice&, int) override { return false; }
  bool insertObjectDialog(InsertObjectChoice&) override { return false; }
  bool pasteSpecialDialog(PasteSpecialChoice&) override { return false; }
  void showHelp(const HelpTopic&, bool) override {}
};

// Set through the two setters below. A service must stay alive for as long as its pointer is held
// here.
DialogService* installed = nullptr;
DialogService* standard = nullptr;

} // namespace

DialogService& dialogs() {
  // Built at the first call and kept until exit, so the returned reference is valid even with no
  // service set.
  static NoWindowDialogs noWindow;
  if (installed) return *installed;
  return standard ? *standard : noWindow;
}

void setDialogService(DialogService* service) { installed = service; }
void setStandardDialogService(DialogService* service) { standard = service; }

int MsgBox(const String& prompt, int style, const String& title) {
  return dialogs().messageBox(prompt, style, title.isEmpty() ? App::Title() : title);
}

String InputBox(const String& prompt, const String& title, const String& defaultText) {
  return dialogs().inputBox(prompt, title.isEmpty() ? App::Title() : title, defaultText);
}

String displayText(const String& prompt) {
  String s = prompt;
  // The pair goes first: with lone CRs replaced before it, "a\r\nb" would become "a\n\nb", two
  // breaks for one.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

} // namespace vb
