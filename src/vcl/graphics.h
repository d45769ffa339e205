// Colours, fonts, geometry, and the canvas that controls paint themselves on:
// shared by every control and backend.
#pragma once

#include <cstdint>
#include <string>

namespace vcl {

// 0x00BBGGRR for a plain colour; the high byte marks a system colour whose
// value the backend decides (button face, window text, the bevel's light
// and shadow).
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
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clBtnHighlight = clSystemColor | 20;

constexpr std::uint8_t RedOf(TColor c) { return c & 0xFF; }
constexpr std::uint8_t GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr std::uint8_t BlueOf(TColor c) { return (c >> 16) & 0xFF; }
constexpr TColor ColorRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return r | (g << 8) | (TColor(b) << 16);
}

// Character sets as fonts ask for them; layouts name them DEFAULT_CHARSET
// and RUSSIAN_CHARSET.
using TFontCharset = std::uint8_t;
constexpr TFontCharset kDefaultCharset = 1;
constexpr TFontCharset kRussianCharset = 204;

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
  TFontCharset charset = kDefaultCharset;
  TColor color = clWindowText;
  TFontStyles style;

  int PixelHeight() const { return height < 0 ? -height : height; }
  // Whether the platform asks for a bold weight: a bold style, or a Black
  // face, which is a bold weight itself, so that its stand-ins are bold too.
  bool Bold() const { return style.bold || (name.size() > 6 && name.ends_with(" Black")); }
  bool operator==(const TFont&) const = default;
};

struct TRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TRect&) const = default;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  // Whether the two share at least one pixel.
  bool Intersects(const TRect& r) const {
    return left < r.Right() && r.left < Right() && top < r.Bottom() && r.top < Bottom();
  }
  // The pixels the two share; empty (no width or height) if none.
  TRect Intersection(const TRect& r) const;
  TRect Moved(int dx, int dy) const { return {left + dx, top + dy, width, height}; }
};

struct TSize {
  int width = 0;
  int height = 0;
};

// a * numerator / denominator, rounded half away from zero.
int MulDiv(int a, int numerator, int denominator);
// A line `width` pixels wide at one density, at numerator / denominator
// times it: rounded as lengths are, and never so thin that it vanishes.
// Every platform scales outlines and bevels by it.
int ScaledLineWidth(int width, int numerator, int denominator);

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;
enum class TBevelCut { bvNone, bvLowered, bvRaised };
using enum TBevelCut;

struct TPen {
  TColor color = clBlack;
  int width = 1;
  bool operator==(const TPen&) const = default;
};

struct TBrush {
  TColor color = clWhite;
  bool operator==(const TBrush&) const = default;
};

// A surface to draw on, over one platform's drawing API. A control sets the
// pen, brush and font, then draws in its own pixels: a surface's client
// area, or a graphic control's box while it paints there (TPlace).
class TCanvas {
 public:
  // `clip_rect` is the part of the surface to paint; `x`, `y` is where the
  // surface's client area starts in what the platform draws on.
  explicit TCanvas(const TRect& clip_rect, int x = 0, int y = 0) : clip_rect_(clip_rect), x_(x), y_(y) {}
  virtual ~TCanvas() = default;

  // The part being painted, in the pixels of what paints; drawing outside
  // it has no effect.
  const TRect& ClipRect() const { return clip_rect_; }

  // For as long as it lives, the canvas draws at `box`'s top left, clipped
  // to `box` (given in the pixels before it): where a graphic control paints
  // on its parent's surface.
  class TPlace {
   public:
    TPlace(TCanvas& canvas, const TRect& box);
    ~TPlace();
    TPlace(const TPlace&) = delete;
    TPlace& operator=(const TPlace&) = delete;

   private:
    TCanvas& canvas_;
    TRect clip_rect_;
    int x_, y_;
  };

  TPen pen;
  TBrush brush;
  TFont font;

  // Fills with the brush, no outline.
  void FillRect(const TRect& r) { DrawFillRect(r.Moved(x_, y_)); }
  // Filled with the brush, outlined with the pen inside r's edges (a pen
  // of width 0 draws no outline).
  void Ellipse(const TRect& r) { DrawEllipse(r.Moved(x_, y_)); }
  void Rectangle(const TRect& r) { DrawRectangle(r.Moved(x_, y_)); }
  // One pixel wide in the pen's colour, both ends included.
  void Line(int x1, int y1, int x2, int y2) { DrawLine(x_ + x1, y_ + y1, x_ + x2, y_ + y2); }
  // The size of one line of text in the font: the backend's one measure of
  // text (TBackend::TextExtent).
  TSize TextExtent(const std::string& text) const;
  // One line of text with its top left at x, y, in the font and its colour,
  // on what is already there; what falls outside `clip` is cut off.
  void TextAt(int x, int y, const std::string& text, const TRect& clip) {
    DrawTextAt(x_ + x, y_ + y, text, clip.Moved(x_, y_));
  }

  // One line of text at the top of r, aligned across it and cut off at its
  // edges: never wrapped.
  void TextRect(const TRect& r, const std::string& text, TAlignment alignment);
  // A one-pixel bevel along the inside of r: light above and left and
  // shadow below and right when raised, the reverse when lowered.
  void Bevel(const TRect& r, TBevelCut cut);

 protected:
  // The platform's drawing, in the pixels of what it draws on.
  virtual void DrawFillRect(const TRect& r) = 0;
  virtual void DrawEllipse(const TRect& r) = 0;
  virtual void DrawRectangle(const TRect& r) = 0;
  virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
  virtual void DrawTextAt(int x, int y, const std::string& text, const TRect& clip) = 0;
  // Clips what is drawn to `r` as well, until the matching PopClip.
  virtual void PushClip(const TRect& r) = 0;
  virtual void PopClip() = 0;

 private:
  TRect clip_rect_;
  int x_, y_;
};

}  // namespace vcl
