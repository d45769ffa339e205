// What the backend reads and writes of X11 itself, where Qt's is not what
// the desktop means: the density among the X resources, or else the X
// screen's own (Qt 6.4 takes 96 without Xft.dpi, or a monitor's size); and
// the COMPOUND_TEXT that older window managers read titles in, which Qt
// writes through Xlib's locale, as Latin-1 under the C locale. Without
// Xlib's locale machinery.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vcl::x11 {

// Xft.dpi from the text of the root window's RESOURCE_MANAGER property,
// rounded; nothing when it is absent or not a number.
std::optional<int> XftDpi(std::string_view resources);

// The X screen's own density from its size in pixels and in whole
// millimetres, rounded; nothing when the millimetres are unknown. The
// longer side is taken, whose millimetres round the least, so that a
// screen made at 192 dpi reads 192 and not the 193 of its shorter side.
std::optional<int> ScreenDpi(int width_px, int width_mm, int height_px, int height_mm);

// UTF-8 text as COMPOUND_TEXT: ASCII as it is, the rest of Latin-1 and the
// Cyrillic of ISO 8859-5 through their right halves; a character that
// neither holds becomes '?'.
std::string CompoundText(std::string_view utf8);

}  // namespace vcl::x11
