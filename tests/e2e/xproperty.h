// A window's property read as a window manager reads it.
#pragma once

#include <string>
#include <vector>

#include "desktop.h"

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

}  // namespace e2e
