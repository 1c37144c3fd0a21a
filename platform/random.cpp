#include "platform/random.h"

namespace vb {

Single Rnd() {
  // The classic 24-bit linear congruential generator with its start value.
  static quint32 seed = 327680;
  seed = (seed * 1140671485u + 12820163u) & 0xFFFFFF;
  return Single(seed) / Single(1 << 24);
}

} // namespace vb
