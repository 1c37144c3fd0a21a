#pragma once
// Every message box (and, as lessons need them, input boxes and common dialogs) goes through one
// dialog service. The real one shows Qt dialogs; tests install a scripted one.
#include "platform/help.h"
#include "platform/types.h"
#include <QStringList>

namespace vb {

// What a font, colour or open dialog starts from and, when confirmed, gives back.
struct FontChoice {
  String name;
  Single size = 8;
  bool bold = false, italic = false, strikethru = false, underline = false;
  Colour colour = 0;
};

struct OpenChoice {
  String title;
  String initDir;   // Windows spelling
  String filter;    // "description|pattern;pattern|..."
  int filterIndex = 1;
  String fileName;  // Windows spelling
};

// The OLE container's insert-object dialog: a new object of a class ("新規作成") or an object
// from a file ("ファイルから"), linked or embedded, shown as content or as an icon.
struct InsertObjectChoice {
  QStringList classes;      // display names, in the registry's order
  int classIndex = 0;
  bool fromFile = false;
  String fileName;          // Windows spelling
  bool link = false;
  bool asIcon = false;
  bool linkAllowed = true, embedAllowed = true; // as OLETypeAllowed permits
};

// The paste-special dialog: one of the clipboard's formats, pasted or pasted as a link.
struct PasteSpecialChoice {
  QStringList formats;      // what the clipboard offers, by the names the dialog shows
  int formatIndex = 0;
  bool link = false;
  bool asIcon = false;
  bool linkAllowed = false, embedAllowed = true;
};

enum MsgBoxStyle : int {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbYesNo = 4,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

class DialogService {
public:
  virtual ~DialogService() = default;
  // prompt: parts may be separated by CR, LF or CR LF; each is a line break.
  virtual int messageBox(const String& prompt, int style, const String& title) = 0;
  // The input box: the text typed, or "" when cancelled.
  virtual String inputBox(const String& prompt, const String& title, const String& defaultText) = 0;
  // The common dialogs: each starts from the choice given and returns true when confirmed, with
  // the user's choice written into it.
  virtual bool fontDialog(FontChoice& choice, int flags) = 0;
  virtual bool colourDialog(Colour& colour, int flags) = 0;
  virtual bool openDialog(OpenChoice& choice, int flags) = 0;
  virtual bool insertObjectDialog(InsertObjectChoice& choice) = 0;
  virtual bool pasteSpecialDialog(PasteSpecialChoice& choice) = 0;
  // Help: the help window at a topic (F1), or a topic beside the pointer (What's This).
  virtual void showHelp(const HelpTopic& topic, bool popup) = 0;
};

DialogService& dialogs();
// Installs a service (not owned); nullptr restores the standard one.
void setDialogService(DialogService* service);
// The standard service (not owned), set as a program starts: the Qt dialogs.
void setStandardDialogService(DialogService* service);

// The run time's MsgBox; an empty title shows the application's title.
int MsgBox(const String& prompt, int style = vbOKOnly, const String& title = {});

// The run time's InputBox; an empty title shows the application's title. Cancel returns "".
String InputBox(const String& prompt, const String& title = {}, const String& defaultText = {});

// A prompt as a dialog shows it: every CR LF, CR or LF is one line break.
String displayText(const String& prompt);

} // namespace vb
