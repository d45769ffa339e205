// Which platform the window goes on: where the desktop draws its title
// bar, at the least cost, unless the user names one (QT_QPA_PLATFORM).
#pragma once

#include <optional>

namespace vcl::qt {

enum class TPlatform { Wayland, X11 };

// QT_QPA_PLATFORM as the user set it: `wayland` or `xcb` names a platform;
// unset or empty, none; anything else is a name the program cannot take.
struct TAsked {
  std::optional<TPlatform> platform;
  bool unknown = false;
};
TAsked AskedPlatform(const char* value);

// How far the compositor enlarges what Xwayland shows, across: the square
// root of its outputs' device pixels over the X screen's; 1 where either
// is unknown.
double Enlargement(long long output_pixels, int x_width, int x_height);

// Where the compositor answered, with the greatest scale of its outputs,
// and the user named no platform. Native where the compositor draws title
// bars (xdg-decoration). Else X11 through Xwayland, whose windows it
// decorates, where there is an X display and the window shows there at
// its size: crisp where the compositor shows X pixels as they are, at a
// scale of 1 or where Xft.dpi is the scale's density (as GNOME's settings
// daemon publishes it), so that the program lays itself out at the
// scale; or enlarged by a fractional factor, which no scale the program
// could draw at shows crisp. Else native, with Qt's own title bar: crisp
// and at its size at every scale.
TPlatform Choose(bool decorates, int scale, bool x11, std::optional<int> xft_dpi, double x_enlarged);

}  // namespace vcl::qt
