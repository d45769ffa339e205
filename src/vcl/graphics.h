// Colours, fonts and geometry shared by every control and backend.
#pragma once

#include <cstdint>
#include <string>

namespace vcl {

// 0x00BBGGRR for a plain colour; the high byte marks a system colour whose
// value the backend decides (button face, window text).
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSystemColor = 0x80000000;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;

constexpr std::uint8_t RedOf(TColor c) { return c & 0xFF; }
constexpr std::uint8_t GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr std::uint8_t BlueOf(TColor c) { return (c >> 16) & 0xFF; }
constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return r | (g << 8) | (TColor(b) << 16);
}

using TFontCharset = std::uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset RUSSIAN_CHARSET = 204;

struct TFontStyles {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  bool operator==(const TFontStyles&) const = default;
};

struct TFont {
  std::string name = "Tahoma";
  int height = -11;  // negative: character height in pixels, as layouts store it
  TFontCharset charset = DEFAULT_CHARSET;
  TColor color = clWindowText;
  TFontStyles style;

  int PixelHeight() const { return height < 0 ? -height : height; }
  bool operator==(const TFont&) const = default;
};

struct TRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TRect&) const = default;
};

// a * numerator / denominator, rounded half away from zero.
int MulDiv(int a, int numerator, int denominator);

}  // namespace vcl
