#include "platform/random.h"
#include <QRandomGenerator>

namespace vb {

Single Rnd() {
  // A double just below 1 may round up to 1 as a Single; the run time never gives 1.
  const Single r = Single(QRandomGenerator::global()->generateDouble());
  return r < 1.0f ? r : 0.99999994f;
}

} // namespace vb
