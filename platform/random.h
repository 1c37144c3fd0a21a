#pragma once
#include "platform/types.h"

namespace vb {

// Rnd: the next random number, at least 0 and less than 1.
Single Rnd();

} // namespace vb
