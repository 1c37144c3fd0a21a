/*
 * Runs one guarded onValidate handler for a focus change between two different controls.
 */
#include "platform/validation.h"
#include "platform/report.h"

namespace vb {

void Validation::focusChanged(QWidget* old, QWidget* now) {
  if (m_validating || !old || !now) return;
  Control* from = m_window.controlOf(old);
  auto* to = qobject_cast<WindowedControl*>(m_window.controlOf(now));
  if (!from || !to || from == to || !from->onValidate || !to->CausesValidation()) return;
  Boolean cancel = false;
  m_validating = true;
  guard([&] { from->onValidate(cancel); });
  if (cancel && from->widget()) from->widget()->setFocus();
  // Cleared only after setFocus, so the focus change that causes returns early above.
  m_validating = false;
}

} // namespace vb
