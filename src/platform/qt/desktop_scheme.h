// The desktop's appearance, as its Settings portal tells it, made into the
// colours that the form paints with. Pure, so that every scheme's contrast
// is checked without a desktop.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vcl/graphics.h"

namespace vcl::qt {

// What the desktop said; each is unset where it said nothing.
struct TAppearance {
  std::optional<std::uint32_t> color_scheme = {};  // org.freedesktop.appearance: 1 prefers dark
  std::optional<bool> high_contrast = {};          // GNOME's
  // KDE's colour scheme: its window's, its buttons' and its selection's.
  std::optional<TColor> window = {}, window_text = {}, button = {}, button_text = {}, selection = {};
  bool operator==(const TAppearance&) const = default;
};

// The form's colours in one scheme. `highlight` is the toolkit's, which
// its style darkens into the focused button's frame (FocusFrame).
struct TScheme {
  TColor face, text, light, shadow, button, button_text, highlight;
  bool operator==(const TScheme&) const = default;
};

// The scheme that the desktop's words give; none where they leave the
// toolkit's own palette standing. KDE's colours come first, then GNOME's
// high contrast, then a preference for dark. Text, captions and the focus
// frame are made readable on the face that they are drawn on.
std::optional<TScheme> SchemeOf(const TAppearance& appearance);

// The contrast ratio of two colours as WCAG 2 has it: 1 (the same) to 21.
double ContrastRatio(TColor a, TColor b);

// The frame that Qt's Fusion style draws round a focused button: the
// highlight darkened by a quarter, and no lighter than 160 in HSL.
TColor FocusFrame(TColor highlight);

// A colour as KDE's configuration writes it: "r,g,b" (a fourth, alpha, is
// ignored) or "#rrggbb"; none for anything else.
std::optional<TColor> ParseKdeColor(std::string_view text);

}  // namespace vcl::qt
