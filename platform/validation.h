#pragma once
// Validate: when the focus moves between two controls of a window, the control losing it is asked
// (its Validate event) if the one receiving it causes validation; Cancel keeps the focus where it was.
#include "platform/control.h"

namespace vb {

class Validation {
public:
  explicit Validation(const ControlHost& window) : m_window(window) {}
  void focusChanged(QWidget* old, QWidget* now);

private:
  const ControlHost& m_window;
  bool m_validating = false; // the focus going back raises nothing
};

} // namespace vb
