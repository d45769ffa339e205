#include "vcl/system.h"

#include <cstring>
#include <array>
#include <cstdio>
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

void SayOnStderr(std::string_view text) {
  constexpr std::string_view kName = "tsvetolov: ";
  std::array<char, 1024> line;
  if (kName.size() + text.size() < line.size()) {
    // memcpy, which the fortified build checks against the buffer's size.
    std::memcpy(line.data(), kName.data(), kName.size());
    std::memcpy(line.data() + kName.size(), text.data(), text.size());
    line[kName.size() + text.size()] = '\n';
    std::fwrite(line.data(), 1, kName.size() + text.size() + 1, stderr);
    return;
  }
  std::fwrite(kName.data(), 1, kName.size(), stderr);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fwrite("\n", 1, 1, stderr);
}

}  // namespace vcl
