/*
 * Runs handlers so that a RuntimeError becomes an error box and a false result, while other
 * exceptions pass through.
 */
#include "platform/report.h"
#include "platform/dialogs.h"

namespace vb {

void showRuntimeError(const RuntimeError& e) {
  MsgBox(runtimeErrorPrompt(e.number), vbCritical);
}

bool guard(const std::function<void()>& handler) {
  if (!handler) return true;
  try {
    handler();
    return true;
  } catch (const RuntimeError& e) {
    showRuntimeError(e);
    return false;
  }
}

} // namespace vb
