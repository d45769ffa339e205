// Two of X11's text formats, done without Xlib's locale machinery: the
// desktop's density among the X resources, and the COMPOUND_TEXT that older
// window managers read titles in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vcl::x11 {

// Xft.dpi from the text of the root window's RESOURCE_MANAGER property,
// rounded; nothing when it is absent or not a density.
std::optional<int> XftDpi(std::string_view resources);

// UTF-8 text as COMPOUND_TEXT: ASCII as it is, the rest of Latin-1 and the
// Cyrillic of ISO 8859-5 through their right halves; a character that
// neither holds becomes '?'.
std::string CompoundText(std::string_view utf8);

}  // namespace vcl::x11
