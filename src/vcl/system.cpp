#include "vcl/system.h"

#include <stdexcept>

#include "vcl/forms.h"

namespace vcl {

std::uint32_t RandSeed = 0;

void Randomize() { RandSeed = Application->Backend().ClockReading(); }

int Random(int range) {
  if (range <= 0) throw std::invalid_argument("Random: range must be positive");
  // Linear congruential step; the high bits of the new seed choose the value.
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<int>((std::uint64_t{RandSeed} * std::uint32_t(range)) >> 32);
}

}  // namespace vcl
