// Panels with a bevel, and shapes.
#pragma once

#include "vcl/controls.h"

namespace vcl {

class TPanel : public TWinControl {
 public:
  static constexpr std::string_view kClassName = "TPanel";
  explicit TPanel(TComponent* AOwner);
  std::string_view ClassName() const override { return kClassName; }

  TBevelCut BevelOuter() const { return bevel_outer_; }
  TBevelCut BevelInner() const { return bevel_inner_; }
  int BevelWidth() const { return bevel_width_; }
  bool AcceptsControls() const override { return true; }

  bool ReadProperty(const TLayoutProperty& p, TLayoutReader& r) override;
  // The bevel too, as wide as ScaledLineWidth makes it.
  void ChangeScale(int numerator, int denominator) override;
  // Its colour, then the outer and the inner bevel, each BevelWidth wide.
  void Paint(TCanvas& canvas) override;

 protected:
  std::unique_ptr<TWidget> NewWidget(TBackend& backend) override;

 private:
  TBevelCut bevel_outer_ = bvRaised;
  TBevelCut bevel_inner_ = bvNone;
  int bevel_width_ = 1;
};

enum class TShapeType { stRectangle, stSquare, stEllipse, stCircle };
using enum TShapeType;

// A figure filled with the brush colour and outlined with the pen.
class TShape : public TGraphicControl {
 public:
  static constexpr std::string_view kClassName = "TShape";
  using TGraphicControl::TGraphicControl;
  std::string_view ClassName() const override { return kClassName; }

  TShapeType Shape() const { return shape_; }
  TColor BrushColor() const { return brush_color_; }
  void SetBrushColor(TColor color);
  TColor PenColor() const { return pen_color_; }
  int PenWidth() const { return pen_width_; }

  // Where the figure is drawn inside the control, outline included: squares
  // and circles take the largest square that fits, against the top-left.
  TRect FigureRect() const;

  bool ReadProperty(const TLayoutProperty& p, TLayoutReader& r) override;
  // The outline too, as wide as ScaledLineWidth makes it.
  void ChangeScale(int numerator, int denominator) override;
  void Paint(TCanvas& canvas) override;

 private:
  TShapeType shape_ = stRectangle;
  TColor brush_color_ = clWhite;
  TColor pen_color_ = clBlack;
  int pen_width_ = 1;
};

}  // namespace vcl
