/*
 * Decodes and checks UTF-8 one character at a time, and uses that to copy or escape text for
 * messages.
 */
#include "vcl/text.h"

namespace vcl {

// Reads the first byte at once, so `s` must not be empty.
std::pair<char32_t, std::size_t> WellFormed(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s.front());
  const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
  if (length == 0 || length > s.size()) return {0, 0};
  // Keeps the lead byte's payload bits: for length 3 the mask is 0x0F, so 0xE2 gives 2.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(s[i]);
    if (next >> 6 != 0x2) return {0, 0};
    c = c << 6 | (next & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {0, 0};
  return {c, length};
}

std::string Printable(std::string_view text, std::size_t most) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t shown = 0; !text.empty(); ++shown) {
    // Tested only while text remains, so exactly `most` characters get no dots.
    if (shown == most) return out + "...";
    const auto [c, length] = WellFormed(text);
    if (length == 0 || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      const auto b = static_cast<unsigned char>(text.front());
      out += {'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
      text.remove_prefix(1);
    } else {
      out += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace vcl
