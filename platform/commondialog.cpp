#include "platform/commondialog.h"
#include "platform/dialogs.h"
#include "platform/form.h"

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
  if (dialogs().openDialog(choice, m_flags)) m_open.fileName = choice.fileName;
}

} // namespace vb
