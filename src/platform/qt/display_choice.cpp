/*
 * Reads the user's choice of platform, and otherwise weighs title bars, scale and the enlargement
 * of X windows to choose one.
 */
#include "display_choice.h"

#include <cmath>
#include <cstring>

#include "vcl/forms.h"

namespace vcl::qt {
namespace {

// Screens' sizes are whole pixels: 2560 x 1600 at 1.5 is 1704 x 1065.
bool Near(double a, double b) { return std::abs(a - b) < 0.02 * b; }

}  // namespace

TAsked AskedPlatform(const char* value) {
  if (!value || !*value) return {};
  if (std::strcmp(value, "wayland") == 0) return {TPlatform::Wayland};
  if (std::strcmp(value, "xcb") == 0) return {TPlatform::X11};
  return {std::nullopt, true};
}

double Enlargement(long long output_pixels, int x_width, int x_height) {
  if (output_pixels <= 0 || x_width <= 0 || x_height <= 0) return 1;
  // 2560 x 1600 over 1704 x 1065 gives 1.502, not 1.5, hence the 2 % that Near() allows. The casts
  // keep the product from overflowing an int.
  return std::sqrt(static_cast<double>(output_pixels) / (static_cast<double>(x_width) * x_height));
}

TPlatform Choose(bool decorates, int scale, bool x11, std::optional<int> xft_dpi, double x_enlarged) {
  if (decorates || !x11) return TPlatform::Wayland;
  if (Near(x_enlarged, 1))
    return scale == 1 || xft_dpi == scale * TForm::kDesignDpi ? TPlatform::X11 : TPlatform::Wayland;
  // At 2 this gives Wayland, at 1.5, which rounds to 2, X11.
  return Near(x_enlarged, std::round(x_enlarged)) ? TPlatform::Wayland : TPlatform::X11;
}

}  // namespace vcl::qt
