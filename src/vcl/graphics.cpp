/*
 * Implements the canvas operations that need more than a shift of origin, and the rounding and
 * rectangle arithmetic they and the controls share. TPlace moves the origin and narrows the clip
 * while something paints inside a box, and its destructor restores both, so nested places must end
 * in reverse order. Text is measured by the global Application's backend, using the canvas's
 * current font.
 */
#include "vcl/graphics.h"

#include <algorithm>

#include "vcl/backend.h"
#include "vcl/forms.h"

namespace vcl {

TSize TCanvas::TextExtent(const std::string& text) const { return Application->Backend().TextExtent(font, text); }

int MulDiv(int a, int numerator, int denominator) {
  // The product is 64-bit so that it cannot overflow. Division truncates toward zero, so half the
  // denominator is added away from zero first: 5 * 144 / 96 is 768 / 96 = 8, and -5 gives -8. The
  // denominator must be positive.
  const long long p = static_cast<long long>(a) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(p >= 0 ? (p + half) / denominator : (p - half) / denominator);
}

int ScaledLineWidth(int width, int numerator, int denominator) {
  return width <= 0 ? 0 : std::max(1, MulDiv(width, numerator, denominator));
}

TRect TRect::Intersection(const TRect& r) const {
  if (!Intersects(r)) return {};
  const int l = std::max(left, r.left), t = std::max(top, r.top);
  return {l, t, std::min(Right(), r.Right()) - l, std::min(Bottom(), r.Bottom()) - t};
}

TCanvas::TPlace::TPlace(TCanvas& canvas, const TRect& box)
    : canvas_(canvas), clip_rect_(canvas.clip_rect_), x_(canvas.x_), y_(canvas.y_) {
  // The clip is computed and pushed in the old pixels, so this must precede the origin's move.
  // With clip {0, 0, 40, 40} and box {10, 20, 50, 30}, the shared part {10, 20, 30, 20} becomes
  // {0, 0, 30, 20}.
  const TRect clip = canvas.clip_rect_.Intersection(box);
  canvas.PushClip(clip.Moved(canvas.x_, canvas.y_));
  canvas.x_ += box.left;
  canvas.y_ += box.top;
  canvas.clip_rect_ = clip.Moved(-box.left, -box.top);
}

TCanvas::TPlace::~TPlace() {
  canvas_.x_ = x_;
  canvas_.y_ = y_;
  canvas_.clip_rect_ = clip_rect_;
  canvas_.PopClip();
}

void TCanvas::TextRect(const TRect& r, const std::string& text, TAlignment alignment) {
  const int width = TextExtent(text).width;
  const int x = alignment == taLeftJustify    ? r.left
                : alignment == taRightJustify ? r.Right() - width
                                              : r.left + (r.width - width) / 2;
  TextAt(x, r.top, text, r);
}

void TCanvas::Bevel(const TRect& r, TBevelCut cut) {
  if (cut == bvNone || r.width <= 0 || r.height <= 0) return;
  // Line includes both ends, so the last pixel inside r is one less than Right() or Bottom().
  const int right = r.Right() - 1, bottom = r.Bottom() - 1;
  // Only the edges that the painted part touches.
  auto edge = [this](TColor color, int x1, int y1, int x2, int y2) {
    if (!TRect{x1, y1, x2 - x1 + 1, y2 - y1 + 1}.Intersects(ClipRect())) return;
    pen = {color, 1};
    Line(x1, y1, x2, y2);
  };
  const TColor top_left = cut == bvRaised ? clBtnHighlight : clBtnShadow;
  const TColor bottom_right = cut == bvRaised ? clBtnShadow : clBtnHighlight;
  // Edges share corners and the later ones win: bottom-left and top-right take the bottom_right
  // colour.
  edge(top_left, r.left, r.top, right, r.top);
  edge(top_left, r.left, r.top, r.left, bottom);
  edge(bottom_right, r.left, bottom, right, bottom);
  edge(bottom_right, right, r.top, right, bottom);
}

}  // namespace vcl
