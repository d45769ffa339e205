// Controls: a parent, bounds, font, colour, visibility, tab order; a window
// of their own (a widget), or none for graphic controls, which paint on
// their parent's surface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/backend.h"
#include "vcl/classes.h"
#include "vcl/graphics.h"

namespace vcl {

class TLayoutReader;
struct TLayoutProperty;
class TWinControl;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  const TRect& BoundsRect() const { return bounds_; }
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  virtual void SetBounds(const TRect& bounds);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Visible itself and every parent up to the form.
  bool Showing() const;
  // The part of the control, in its own pixels, that its parents leave to
  // be seen: a control shows only within its parent's client area, and that
  // within its own parent's, as child windows do. What it paints falls there.
  TRect VisibleRect() const;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  TColor Color() const { return color_; }

  // The font in effect: the parent's while ParentFont holds.
  const TFont& Font() const;
  bool ParentFont() const { return parent_font_; }

  void SetOnClick(TNotifyEvent handler) { on_click_ = std::move(handler); }
  bool HasOnClick() const { return static_cast<bool>(on_click_); }
  // Runs OnClick. An exception escaping it is shown by the application and
  // goes no further, so the caller (a platform callback) never sees one.
  void Click();

  TWidget* Widget() const { return widget_.get(); }

  // Paints the control through `canvas`, in its own pixels: on its own
  // surface for a control with a window of its own, on its parent's for a
  // graphic control. Each platform's widgets call it; none paints a control
  // itself.
  virtual void Paint(TCanvas& canvas);
  // Paints what of the control is drawn on its parent's surface, with the
  // parent's canvas: for a graphic control, itself, at its own origin and
  // clipped to its box; for a control with a window of its own, nothing.
  virtual void PaintOnParent(TCanvas&) {}

  // One layout property; false when this class has no property of the name.
  virtual bool ReadProperty(const TLayoutProperty& p, TLayoutReader& r);
  // Scales bounds and an own font by numerator / denominator.
  virtual void ChangeScale(int numerator, int denominator);
  // Fits the bounds to the content where the control sizes itself.
  virtual void AdjustSize(TBackend& backend);
  // Creates this control's widget, then its children's.
  virtual void CreateWidgets(TBackend& backend);
  // Has all of its own surface, and its children's, painted again.
  virtual void InvalidateAll();

 protected:
  virtual std::unique_ptr<TWidget> NewWidget(TBackend& backend) = 0;
  // Tells the platform what changed: the widget, if there is one yet.
  virtual void Changed(TChange what);
  // Every SetCaption ends here, whether the text changed or not.
  virtual void CaptionSet() {}

  // Groups of properties that several classes publish.
  bool ReadCaption(const TLayoutProperty& p, TLayoutReader& r);
  bool ReadColor(const TLayoutProperty& p, TLayoutReader& r);
  bool ReadFont(const TLayoutProperty& p, TLayoutReader& r);
  bool ReadOnClick(const TLayoutProperty& p, TLayoutReader& r);

  std::unique_ptr<TWidget> widget_;

 private:
  bool OwnFont() const { return !parent_font_ || !parent_; }

  TWinControl* parent_ = nullptr;
  TRect bounds_;
  bool visible_ = true;
  std::string caption_;
  TColor color_ = clBtnFace;
  TFont font_;
  bool parent_font_ = true;
  TNotifyEvent on_click_;
};

// A control without a window of its own: it paints on its parent's
// surface, in stacking order, and takes neither clicks nor the focus.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
  void SetBounds(const TRect& bounds) override;
  // Has the part of the parent's surface that it covers painted again.
  void Invalidate();
  void PaintOnParent(TCanvas& canvas) override;

 protected:
  std::unique_ptr<TWidget> NewWidget(TBackend& backend) override;
  void Changed(TChange what) override;
};

// A control that can hold other controls and take the keyboard focus.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;

  // Paints the canvas's clip rectangle of this control's surface (in its
  // client pixels): itself, then the graphic controls on it that the
  // rectangle touches, in stacking order.
  void PaintSurface(TCanvas& canvas);
  // Has a part of its surface painted again.
  void InvalidateRect(const TRect& part);

  int TabOrder() const { return tab_order_; }
  bool TabStop() const { return tab_stop_; }
  // Whether this kind of control can hold others in a layout.
  virtual bool AcceptsControls() const { return false; }
  bool CanFocus() const;
  void SetFocus();
  // The platform's reports that this control's window got or lost the
  // keyboard focus: the one route by which every backend tells of it. The
  // form keeps the control that got it; losing it is the control's business.
  void FocusEntered();
  virtual void FocusLeft() {}

  // The control that Tab (forward) or Shift+Tab reaches from `from`, among
  // this control's descendants in tab order; from null, the first one.
  TWinControl* FindNextControl(const TWinControl* from, bool forward) const;

  bool ReadProperty(const TLayoutProperty& p, TLayoutReader& r) override;
  void ChangeScale(int numerator, int denominator) override;
  void AdjustSize(TBackend& backend) override;
  void CreateWidgets(TBackend& backend) override;
  void InvalidateAll() override;

 protected:
  bool tab_stop_ = true;

 private:
  friend class TControl;
  void TabList(std::vector<TWinControl*>& list) const;

  std::vector<TControl*> controls_;
  int tab_order_ = 0;
};

}  // namespace vcl
