#pragma once
// The run-time error number a step raises, 0 when it raises none.
#include "platform/errors.h"
#include <functional>

inline int errorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const vb::RuntimeError& e) {
    return e.number;
  }
  return 0;
}
