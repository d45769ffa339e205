// A window's property read as a window manager reads it, and its pixels
// as X hands them over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Display = struct _XDisplay;
using XWindow = unsigned long;

namespace e2e {

// What a property holds, by the size of its items; both empty where the
// window has no such property of that type. No property read here has
// 16-bit items.
struct TWindowProperty {
  std::string bytes;                 // 8-bit items
  std::vector<unsigned long> longs;  // 32-bit items, which Xlib hands over as longs
};

// The property `name` of `type` (an atom's name, such as "CARDINAL"),
// at most `max_items` 32-bit units of it.
TWindowProperty WindowProperty(Display* d, XWindow w, const char* name, const char* type, long max_items);

// The window's pixels in a rectangle, as 0xRRGGBB, row by row; nullopt
// if X will not hand them over (the rectangle is not all in the window).
std::optional<std::vector<std::uint32_t>> WindowPixels(Display* d, XWindow w, int x, int y, int width, int height);

}  // namespace e2e
