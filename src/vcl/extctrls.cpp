/*
 * Two controls that paint themselves from a few stored values: a filled panel with nested bevels,
 * and a figure with a fill and an outline. ReadProperty stores the layout values it knows and
 * passes other names down to the base class, whose false means nobody knew the name. ChangeScale
 * adjusts line widths after the base class has scaled its part, and Paint draws from the resulting
 * fields.
 */
#include "vcl/extctrls.h"

#include <algorithm>

#include "vcl/reader.h"

namespace vcl {

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) { tab_stop_ = false; }

bool TPanel::ReadProperty(const TLayoutProperty& p, TLayoutReader& r) {
  // Converts only when called, after a bevel name has matched, because Enum throws on a value that
  // is not in its list.
  auto bevel = [&] {
    return r.Enum<TBevelCut>(p, {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}});
  };
  if (p.name == "BevelOuter") bevel_outer_ = bevel();
  else if (p.name == "BevelInner") bevel_inner_ = bevel();
  else if (p.name == "BevelWidth") bevel_width_ = r.NonNegative(p);
  else return ReadCaption(p, r) || ReadColor(p, r) || ReadFont(p, r) || TWinControl::ReadProperty(p, r);
  return true;
}

void TPanel::ChangeScale(int numerator, int denominator) {
  TWinControl::ChangeScale(numerator, denominator);
  bevel_width_ = ScaledLineWidth(bevel_width_, numerator, denominator);
}

void TPanel::Paint(TCanvas& canvas) {
  TRect r{0, 0, Width(), Height()};
  canvas.brush.color = Color();
  canvas.FillRect(r);
  for (TBevelCut cut : {bevel_outer_, bevel_inner_}) {
    if (cut == bvNone) continue;
    // Each pass shrinks r by a pixel on every side, so the inner bevel starts where the outer one
    // ended: 100 by 40 with width 2 leaves {2, 2, 96, 36} for it. Once r has no width or height,
    // Bevel draws nothing.
    for (int i = 0; i < bevel_width_; ++i) {
      canvas.Bevel(r, cut);
      r = {r.left + 1, r.top + 1, r.width - 2, r.height - 2};
    }
  }
}

// The parent and its widget are dereferenced here, so both must exist before this is called.
std::unique_ptr<TWidget> TPanel::NewWidget(TBackend& backend) {
  return backend.CreatePanelWidget(*this, *Parent()->Widget());
}

void TShape::SetBrushColor(TColor color) {
  if (color == brush_color_) return;
  brush_color_ = color;
  Invalidate();
}

TRect TShape::FigureRect() const {
  if (shape_ == stSquare || shape_ == stCircle) {
    // An 80 by 50 control gives a figure of {0, 0, 50, 50}.
    const int side = std::min(Width(), Height());
    return {0, 0, side, side};
  }
  return {0, 0, Width(), Height()};
}

bool TShape::ReadProperty(const TLayoutProperty& p, TLayoutReader& r) {
  if (p.name == "Shape")
    shape_ = r.Enum<TShapeType>(p, {{"stRectangle", stRectangle},
                                    {"stSquare", stSquare},
                                    {"stEllipse", stEllipse},
                                    {"stCircle", stCircle}});
  else if (p.name == "Brush.Color") brush_color_ = r.Color(p);
  else if (p.name == "Pen.Color") pen_color_ = r.Color(p);
  else if (p.name == "Pen.Width") pen_width_ = r.NonNegative(p);
  else return TControl::ReadProperty(p, r);
  return true;
}

void TShape::ChangeScale(int numerator, int denominator) {
  TControl::ChangeScale(numerator, denominator);
  pen_width_ = ScaledLineWidth(pen_width_, numerator, denominator);
}

void TShape::Paint(TCanvas& canvas) {
  const TRect f = FigureRect();
  canvas.brush.color = brush_color_;
  canvas.pen = {pen_color_, pen_width_};
  if (shape_ == stCircle || shape_ == stEllipse) canvas.Ellipse(f);
  else canvas.Rectangle(f);
}

}  // namespace vcl
