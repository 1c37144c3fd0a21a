#include "platform/commondialog.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/form.h"
#include <QFileInfo>

namespace vb {

CommonDialog::CommonDialog(Form* form, const String& name) : Object(form) { setObjectName(name); }

void CommonDialog::ShowFont() {
  FontChoice choice = m_font;
  if (dialogs().fontDialog(choice, m_flags)) m_font = choice;
}

void CommonDialog::ShowColor() {
  Colour colour = m_font.colour;
  if (dialogs().colourDialog(colour, m_flags)) m_font.colour = colour;
}

void CommonDialog::ShowOpen() {
  OpenChoice choice = m_open;
  // As the system's dialogs do: given the initial folder of its first use again, it opens in the
  // folder of the file last chosen, where the name it offers is found. That folder gone, it opens
  // in the initial folder, offering no name (the file went with its folder).
  if (!m_firstInitDir) m_firstInitDir = m_open.initDir;
  if (!m_lastFolder.isEmpty() && m_open.initDir == *m_firstInitDir) {
    if (QFileInfo(drives::toLocal(m_lastFolder)).isDir()) choice.initDir = m_lastFolder;
    else choice.fileName.clear();
  }
  if (!dialogs().openDialog(choice, m_flags)) return;
  m_open.fileName = choice.fileName;
  const qsizetype folderEnd = choice.fileName.lastIndexOf(QLatin1Char('\\'));
  if (folderEnd > 0) m_lastFolder = choice.fileName.left(folderEnd) + (folderEnd == 2 ? QStringLiteral("\\") : String());
}

} // namespace vb
