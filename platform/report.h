#pragma once
// Reporting a run-time error to the user: the platform's error box through the dialog service.
#include "platform/errors.h"
#include <functional>

namespace vb {

// Shows the run-time error box for e (title: the application's title).
void showRuntimeError(const RuntimeError& e);

// Runs one handler; a run-time error inside it is reported and the program continues.
// Returns false when the handler stopped on an error.
bool guard(const std::function<void()>& handler);

} // namespace vb
