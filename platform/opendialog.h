#pragma once
// The platform's open dialog, built from its own controls: the file name box over the file list
// and the file type list on the left, the folder list over the drive list on the right, OK and
// キャンセル. Paths read as the platform spells them ("C:\WINDOWS", "Z:\home").
#include "platform/dialogs.h"
#include <QObject>
#include <memory>
class QEventLoop;
class QListWidget;

namespace vb {

class Form;

class OpenDialog : public QObject {
public:
  explicit OpenDialog(const OpenChoice& choice);
  ~OpenDialog() override;
  Form& form() const { return *m_form; }
  // Shows the dialog and waits for OK, キャンセル or the window's close; confirmed, the file
  // chosen is written into choice.fileName.
  bool exec(OpenChoice& choice);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void build(const OpenChoice& choice);
  // Where a name typed in the name box leads: a path as it stands, a name in the folder shown.
  String pathOf(const String& typed) const;
  static bool isPattern(const String& typed);
  void offerOnlyWhatIsThere();
  void confirm();
  void finish(bool confirmed);
  std::unique_ptr<Form> m_form;
  QStringList m_patterns; // the file type list's patterns, by entry
  String m_fileName;
  bool m_confirmed = false;
  quint32 m_shownAs = 0; // what showed it on the screen, as it closed on a choice
  QEventLoop* m_loop = nullptr;
  QListWidget* m_fileRows = nullptr; // the file list's rows, which the keyboard chooses in too
};

} // namespace vb
