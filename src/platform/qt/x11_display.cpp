#include "x11_display.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "vcl/text.h"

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
