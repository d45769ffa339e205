// Text from outside, such as a display's name or a font's path, as the
// program's messages show it.
#pragma once

#include <string>
#include <string_view>

namespace vcl::qt {

// Control characters and bytes that are not UTF-8 written as \xHH, and cut
// at the end of a character after `most` of them, with "..." in its place.
std::string Printable(std::string_view text, std::size_t most = 64);

}  // namespace vcl::qt
