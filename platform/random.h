#pragma once
// Rnd: the run time's random numbers. The lessons never seed it, so every run draws the same
// sequence, as the run time's generator does without Randomize.
#include "platform/types.h"

namespace vb {

Single Rnd(); // 0 or more, less than 1

} // namespace vb
