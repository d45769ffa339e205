#include "x11_display.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vcl::x11 {

std::optional<int> XftDpi(std::string_view resources) {
  constexpr std::string_view kName = "Xft.dpi:";
  std::optional<int> dpi;
  while (!resources.empty()) {
    const std::size_t end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
    if (!line.starts_with(kName)) continue;
    line.remove_prefix(kName.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    double value = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    // Later lines win, as in the resource database. Any plain number is
    // passed on: whether it is a density a screen can have is the form's
    // rule, the same for every platform.
    if (error == std::errc() && rest == line.data() + line.size() && value >= INT_MIN && value <= INT_MAX)
      dpi = static_cast<int>(std::lround(value));
    else
      dpi.reset();
  }
  return dpi;
}

std::optional<int> ScreenDpi(int width_px, int width_mm, int height_px, int height_mm) {
  const bool wide = width_mm >= height_mm;
  const int px = wide ? width_px : height_px, mm = wide ? width_mm : height_mm;
  if (px <= 0 || mm <= 0) return std::nullopt;
  return static_cast<int>(std::lround(px * 25.4 / mm));
}

namespace {

// The code point of the well-formed UTF-8 character at the start of `s`,
// and its length; a length of 0 when the bytes there are not one
// (truncated, overlong, a surrogate, or beyond U+10FFFF).
std::pair<char32_t, std::size_t> WellFormed(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s.front());
  const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
  if (length == 0 || length > s.size()) return {0, 0};
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(s[i]);
    if (next >> 6 != 0x2) return {0, 0};
    c = c << 6 | (next & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {0, 0};
  return {c, length};
}

// The next code point of UTF-8 text; a byte that starts no well-formed
// character comes out as U+FFFD.
char32_t NextCodePoint(std::string_view& s) {
  const auto [c, length] = WellFormed(s);
  s.remove_prefix(length ? length : 1);
  return length ? c : U'\uFFFD';
}

// The byte of ISO 8859-5's right half for a character, or 0. Its no-break
// space, soft hyphen and section sign are Latin-1's too, and go that way.
unsigned char Iso8859_5(char32_t c) {
  if (c == 0x2116) return 0xF0;
  if (c >= 0x0401 && c <= 0x045F && c != 0x040D && c != 0x0450 && c != 0x045D)
    return static_cast<unsigned char>(c - 0x0401 + 0xA1);
  return 0;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t most) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t shown = 0; !text.empty(); ++shown) {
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

std::string CompoundText(std::string_view utf8) {
  // The right half starts as Latin-1's; an escape sequence switches it.
  enum class Right { Latin1, Cyrillic } right = Right::Latin1;
  std::string out;
  while (!utf8.empty()) {
    const char32_t c = NextCodePoint(utf8);
    if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n') {
      out += static_cast<char>(c);
    } else if (c >= 0xA0 && c <= 0xFF) {
      if (right != Right::Latin1) out += "\x1b-A";
      right = Right::Latin1;
      out += static_cast<char>(c);
    } else if (const unsigned char b = Iso8859_5(c)) {
      if (right != Right::Cyrillic) out += "\x1b-L";
      right = Right::Cyrillic;
      out += static_cast<char>(b);
    } else {
      out += '?';
    }
  }
  return out;
}

}  // namespace vcl::x11
