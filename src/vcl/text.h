// Text from outside the program (a display's name, a file's path, a
// library's words) as the program's messages show it, and the UTF-8 that
// such text is read as.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace vcl {

// The code point of the well-formed UTF-8 character at the start of `s`,
// and its length; a length of 0 when the bytes there are not one
// (truncated, overlong, a surrogate, or beyond U+10FFFF).
std::pair<char32_t, std::size_t> WellFormed(std::string_view s);

// Text from outside, such as a display's name, as a message can show it:
// control characters and bytes that are not UTF-8 written as \xHH, and cut
// at the end of a character after `most` of them, with "..." in its place.
std::string Printable(std::string_view text, std::size_t most = 64);

}  // namespace vcl
