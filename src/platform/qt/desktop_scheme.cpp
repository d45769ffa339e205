/*
 * Turns the desktop's settings into a set of form colours and adjusts them until they can be told
 * apart. SchemeOf() picks the base colours by precedence, and Made() passes text, bevel edges and
 * highlight through Readable(), which shifts a colour until ContrastRatio() is high enough. The
 * highlight is judged by what FocusFrame() makes of it, which takes the round trip through HSL. No
 * state is kept between calls.
 */
#include "desktop_scheme.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

namespace vcl::qt {
namespace {

// What WCAG 2 asks of text (AA) and of a control's frame.
constexpr double kTextContrast = 4.5, kFrameContrast = 3.0;
// Enough for a bevel's edge to be seen against the face.
constexpr double kEdgeContrast = 1.3;

// Undoes the sRGB curve, giving 0 to 1: a channel of 10 (0.0392) is still on the straight part, 11
// (0.0431) on the power curve.
double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(TColor c) {
  return 0.2126 * Linear(RedOf(c)) + 0.7152 * Linear(GreenOf(c)) + 0.0722 * Linear(BlueOf(c));
}

std::uint8_t Channel(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// `a` taken a fraction `t` of the way to `b`.
TColor Mix(TColor a, TColor b, double t) {
  const auto mix = [t](std::uint8_t x, std::uint8_t y) { return Channel(x + (y - x) * t); };
  return ColorRGB(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

// `wanted`, or the least change of it towards white or black whose
// `drawn` has `least` contrast on `background`.
TColor Readable(TColor wanted, TColor background, double least,
                const std::function<TColor(TColor)>& drawn = [](TColor c) { return c; }) {
  // Step 0 tries `wanted` itself, and each later step goes 1/64 further, white before black. Grey
  // #777777 on white has 4.48, short of 4.5; step 1 towards white is worse, towards black it gives
  // #757575 with 4.6.
  constexpr int kSteps = 64;
  for (int step = 0; step <= kSteps; ++step)
    for (const TColor towards : {clWhite, clBlack}) {
      const TColor c = Mix(wanted, towards, double(step) / kSteps);
      if (ContrastRatio(drawn(c), background) >= least) return c;
    }
  // Reached only where `drawn` alters the colour: undrawn, the better of white and black has at
  // least 4.58 on any background, the square root of 21.
  return ContrastRatio(drawn(clWhite), background) >= ContrastRatio(drawn(clBlack), background) ? clWhite : clBlack;
}

// A scheme from its face, text, buttons and highlight; the bevel's edges
// are the face lightened and darkened.
TScheme Made(TColor face, TColor text, TColor button, TColor button_text, TColor highlight) {
  TScheme s;
  s.face = face;
  s.text = Readable(text, face, kTextContrast);
  // An edge may end up on the other side of the face: on a white face nothing is lighter, so this
  // one is darkened to #DFDFDF.
  s.light = Readable(Mix(face, clWhite, 0.5), face, kEdgeContrast);
  s.shadow = Readable(Mix(face, clBlack, 0.45), face, kEdgeContrast);
  s.button = button;
  s.button_text = Readable(button_text, button, kTextContrast);
  s.highlight = Readable(highlight, button, kFrameContrast, FocusFrame);
  return s;
}

// GNOME's own colours for the styles it offers: light and dark high
// contrast, and its dark style, with its accent blue.
constexpr TColor kGnomeBlue = ColorRGB(0x35, 0x84, 0xe4);
constexpr TColor kGnomeDarkBlue = ColorRGB(0x1a, 0x5f, 0xb4);
constexpr TColor kHighContrastYellow = ColorRGB(0xf6, 0xd3, 0x2d);
constexpr TColor kDarkFace = ColorRGB(0x24, 0x24, 0x24);
constexpr TColor kDarkButton = ColorRGB(0x3a, 0x3a, 0x3a);
constexpr TColor kHighContrastDarkButton = ColorRGB(0x2e, 0x2e, 0x2e);

struct THsl {
  double h, s, l;
};

THsl ToHsl(TColor c) {
  const double r = RedOf(c) / 255.0, g = GreenOf(c) / 255.0, b = BlueOf(c) / 255.0;
  const double high = std::max({r, g, b}), low = std::min({r, g, b}), l = (high + low) / 2;
  // Greys leave here, as `d` would be zero and is divided by below.
  if (high == low) return {0, 0, l};
  const double d = high - low;
  const double s = l > 0.5 ? d / (2 - high - low) : d / (high + low);
  // The hue is counted in sixths of the circle; 6 is added where red leads and green is below
  // blue, to keep it from going negative.
  double h = high == r ? (g - b) / d + (g < b ? 6 : 0) : high == g ? (b - r) / d + 2 : (r - g) / d + 4;
  return {h / 6, s, l};
}

TColor FromHsl(const THsl& c) {
  if (c.s == 0) return ColorRGB(Channel(c.l * 255), Channel(c.l * 255), Channel(c.l * 255));
  const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s, p = 2 * c.l - q;
  const auto hue = [p, q](double t) {
    t = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  return ColorRGB(Channel(hue(c.h + 1.0 / 3) * 255), Channel(hue(c.h) * 255), Channel(hue(c.h - 1.0 / 3) * 255));
}

}  // namespace

double ContrastRatio(TColor a, TColor b) {
  const double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TColor FocusFrame(TColor highlight) {
  // Darker by 125 % scales the HSV value, which is each channel alike.
  const TColor darker = ColorRGB(Channel(RedOf(highlight) * 0.8), Channel(GreenOf(highlight) * 0.8),
                                 Channel(BlueOf(highlight) * 0.8));
  THsl hsl = ToHsl(darker);
  // The cap changes lightness alone. White darkens to 204 and is brought down to grey 160; #3584E4
  // becomes #2A6AB6 with a lightness of 112 and is returned as it is.
  if (hsl.l <= 160 / 255.0) return darker;
  hsl.l = 160 / 255.0;
  return FromHsl(hsl);
}

std::optional<TColor> ParseKdeColor(std::string_view text) {
  if (text.size() == 7 && text[0] == '#') {
    std::uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
    // The parse stops at the first character that is no hex digit, so the end is checked as well.
    if (error != std::errc() || end != text.data() + 7) return std::nullopt;
    return ColorRGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
  }
  std::vector<std::uint8_t> parts;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (at != end && parts.size() < 4) {
    while (at != end && *at == ' ') ++at;
    unsigned value = 0;
    const auto [next, error] = std::from_chars(at, end, value);
    if (error != std::errc() || value > 255) return std::nullopt;
    parts.push_back(static_cast<std::uint8_t>(value));
    at = next;
    while (at != end && *at == ' ') ++at;
    if (at != end && *at++ != ',') return std::nullopt;
    // The comma is already consumed, so "1,2,3," would otherwise pass as three numbers.
    if (at == end && text.back() == ',') return std::nullopt;
  }
  // A fifth number leaves `at` short of the end; an empty text has no parts. Both give none.
  if (at != end || parts.size() < 3) return std::nullopt;
  return ColorRGB(parts[0], parts[1], parts[2]);
}

std::optional<TScheme> SchemeOf(const TAppearance& a) {
  const bool dark = a.color_scheme == 1u;
  if (a.window) {
    const TColor face = *a.window;
    // Black and white contrast equally with a face of luminance 0.179, so this takes the better of
    // the two.
    const TColor text = a.window_text.value_or(Luminance(face) > 0.18 ? clBlack : clWhite);
    const TColor button = a.button.value_or(face);
    return Made(face, text, button, a.button_text.value_or(text), a.selection.value_or(kGnomeBlue));
  }
  if (a.high_contrast.value_or(false))
    return dark ? Made(clBlack, clWhite, kHighContrastDarkButton, clWhite, kHighContrastYellow)
                : Made(clWhite, clBlack, clWhite, clBlack, kGnomeDarkBlue);
  if (dark) return Made(kDarkFace, clWhite, kDarkButton, clWhite, kGnomeBlue);
  return std::nullopt;
}

}  // namespace vcl::qt
