/*
 * Holds the state of controls and passes each change on to whatever shows it. A setter stores the
 * value and calls Changed, which tells the control's widget or, for a graphic control, has its
 * area of the parent's surface painted again. Reading a layout and scaling write the fields
 * without that notice, so a widget that already exists does not hear of them. Scaling, sizing,
 * widget creation and invalidation walk down the tree through controls_, whose order is also the
 * stacking order.
 */
#include "vcl/controls.h"

#include <algorithm>

#include "vcl/forms.h"
#include "vcl/reader.h"

namespace vcl {

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  // Done by hand so that the window goes while the control is still linked to its parent; the
  // member itself would be destroyed only after this body.
  widget_.reset();
  SetParent(nullptr);
}

void TControl::SetParent(TWinControl* parent) {
  // Setting the same parent again moves the control to the end of the list, and so to the top of
  // the stacking order.
  if (parent_) std::erase(parent_->controls_, this);
  parent_ = parent;
  if (parent_) parent_->controls_.push_back(this);
}

void TControl::SetBounds(const TRect& bounds) {
  if (bounds == bounds_) return;
  bounds_ = bounds;
  Changed(TChange::Bounds);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed(TChange::Visible);
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

TRect TControl::VisibleRect() const {
  TRect visible{0, 0, Width(), Height()};
  int x = Left(), y = Top();  // the control's origin in the parent's pixels
  for (const TControl* p = parent_; p; p = p->parent_) {
    // The parent's client area as seen from the control. With Left 80 and Width 50 in a parent 100
    // wide, it spans -80 to 20, which leaves 0 to 20 visible. Each further parent is then shifted
    // by the offsets added below.
    visible = visible.Intersection({-x, -y, p->Width(), p->Height()});
    x += p->Left();
    y += p->Top();
  }
  return visible;
}

void TControl::SetCaption(std::string caption) {
  if (caption != caption_) {
    caption_ = std::move(caption);
    Changed(TChange::Caption);
  }
  CaptionSet();
}

// OwnFont holds for a control without a parent, so parent_ is not null when the call climbs, and
// the climb ends at the top at the latest.
const TFont& TControl::Font() const { return OwnFont() ? font_ : parent_->Font(); }

void TControl::Click() {
  if (on_click_) Application->Dispatch([this] { on_click_(this); });
}

void TControl::Changed(TChange what) {
  // Before CreateWidgets there is nobody to tell; the new value simply waits in its field.
  if (!widget_) return;
  switch (what) {
    case TChange::Bounds: widget_->BoundsChanged(); break;
    case TChange::Visible: widget_->VisibleChanged(); break;
    case TChange::Caption: widget_->CaptionChanged(); break;
    case TChange::Down: widget_->DownChanged(); break;
    case TChange::Announce: widget_->Announce(); break;
  }
}

void TControl::Paint(TCanvas&) {}

void TGraphicControl::SetBounds(const TRect& bounds) {
  if (bounds == BoundsRect()) return;
  // Must come before the bounds change, while BoundsRect still gives the old place. The base call
  // then reaches Changed, which invalidates the new one.
  Invalidate();  // where it was
  TControl::SetBounds(bounds);
}

void TGraphicControl::Invalidate() {
  if (Parent()) Parent()->InvalidateRect(BoundsRect());
}

void TGraphicControl::PaintOnParent(TCanvas& canvas) {
  if (!BoundsRect().Intersects(canvas.ClipRect())) return;
  // Lasts to the end of the function, so that Paint runs wholly under it.
  const TCanvas::TPlace place(canvas, BoundsRect());
  Paint(canvas);
}

std::unique_ptr<TWidget> TGraphicControl::NewWidget(TBackend&) { return nullptr; }

void TGraphicControl::Changed(TChange) { Invalidate(); }

bool TControl::ReadProperty(const TLayoutProperty& p, TLayoutReader& r) {
  TRect b = bounds_;
  if (p.name == "Left") b.left = r.Integer(p);
  else if (p.name == "Top") b.top = r.Integer(p);
  else if (p.name == "Width") b.width = r.NonNegative(p);
  else if (p.name == "Height") b.height = r.NonNegative(p);
  else if (p.name == "Visible") {
    visible_ = r.Boolean(p);
    return true;
  } else return false;
  bounds_ = b;
  return true;
}

bool TControl::ReadCaption(const TLayoutProperty& p, TLayoutReader& r) {
  if (p.name != "Caption") return false;
  caption_ = r.String(p);
  return true;
}

bool TControl::ReadColor(const TLayoutProperty& p, TLayoutReader& r) {
  if (p.name != "Color") return false;
  color_ = r.Color(p);
  return true;
}

bool TControl::ReadFont(const TLayoutProperty& p, TLayoutReader& r) {
  if (p.name == "ParentFont") {
    const bool inherit = r.Boolean(p);
    // Copied before the flag changes, because afterwards Font() would return font_ itself. The
    // control thus starts from the look it inherited.
    if (!inherit && parent_font_) font_ = Font();
    parent_font_ = inherit;
    return true;
  }
  if (p.name.rfind("Font.", 0) != 0) return false;
  // Starts from the font in effect: a layout that gives only Font.Height keeps the inherited name
  // and colour, but the control stops following its parent's font.
  TFont f = Font();
  if (p.name == "Font.Name") f.name = r.String(p);
  else if (p.name == "Font.Height") f.height = r.Integer(p);
  else if (p.name == "Font.Charset") f.charset = r.Charset(p);
  else if (p.name == "Font.Color") f.color = r.Color(p);
  else if (p.name == "Font.Style") f.style = r.FontStyles(p);
  else return false;
  font_ = f;
  parent_font_ = false;
  return true;
}

bool TControl::ReadOnClick(const TLayoutProperty& p, TLayoutReader& r) {
  if (p.name != "OnClick") return false;
  on_click_ = r.Event(p);
  return true;
}

void TControl::ChangeScale(int numerator, int denominator) {
  // Each of the four on its own, so that controls of one size at design
  // time stay of one size.
  bounds_ = {MulDiv(bounds_.left, numerator, denominator), MulDiv(bounds_.top, numerator, denominator),
             MulDiv(bounds_.width, numerator, denominator), MulDiv(bounds_.height, numerator, denominator)};
  // An inherited font is scaled in the control that owns it.
  if (OwnFont()) font_.height = MulDiv(font_.height, numerator, denominator);
}

void TControl::AdjustSize(TBackend&) {}

void TControl::CreateWidgets(TBackend& backend) {
  widget_ = NewWidget(backend);
}

void TControl::InvalidateAll() {
  if (widget_) widget_->Invalidate({0, 0, Width(), Height()});
}

void TWinControl::PaintSurface(TCanvas& canvas) {
  Paint(canvas);
  for (TControl* c : controls_)
    if (c->Visible()) c->PaintOnParent(canvas);
}

void TWinControl::InvalidateRect(const TRect& part) {
  if (widget_) widget_->Invalidate(part);
}

// A form must not keep a control that is gone as its active one.
TWinControl::~TWinControl() {
  // Runs before the TControl destructor unlinks the control, while its parent link still stands.
  if (TForm* form = GetParentForm(*this); form && form != this) form->Forget(*this);
}

bool TWinControl::CanFocus() const { return Showing(); }

void TWinControl::SetFocus() {
  if (widget_ && CanFocus()) widget_->SetFocus();
}

void TWinControl::FocusEntered() {
  if (TForm* form = GetParentForm(*this)) form->Focused(*this);
}

void TWinControl::TabList(std::vector<TWinControl*>& list) const {
  std::vector<TWinControl*> children;
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) children.push_back(w);
  // Stable, so that controls of equal tab order keep their order in controls_.
  std::stable_sort(children.begin(), children.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->tab_order_ < b->tab_order_; });
  for (TWinControl* w : children) {
    // A container comes right before its own descendants: a panel holding A and B, followed by
    // button C, gives panel, A, B, C.
    list.push_back(w);
    w->TabList(list);
  }
}

TWinControl* TWinControl::FindNextControl(const TWinControl* from, bool forward) const {
  std::vector<TWinControl*> list;
  TabList(list);
  // Filtered only after the tree is flat, so a panel that is no tab stop still contributes the
  // controls on it.
  std::erase_if(list, [](const TWinControl* w) { return !w->tab_stop_ || !w->CanFocus(); });
  if (list.empty()) return nullptr;
  auto it = std::find(list.begin(), list.end(), from);
  // Reached for null, and for a control that is not among the stops.
  if (it == list.end()) return forward ? list.front() : list.back();
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(list.size());
  // Adding n - 1 steps back without going negative: of 3 stops, back from index 0 gives (0 + 2) %
  // 3 = 2, the last.
  const std::ptrdiff_t i = (it - list.begin() + (forward ? 1 : n - 1)) % n;
  return list[static_cast<std::size_t>(i)];
}

bool TWinControl::ReadProperty(const TLayoutProperty& p, TLayoutReader& r) {
  if (p.name == "TabOrder") tab_order_ = r.NonNegative(p);
  else if (p.name == "TabStop") tab_stop_ = r.Boolean(p);
  else return TControl::ReadProperty(p, r);
  return true;
}

void TWinControl::ChangeScale(int numerator, int denominator) {
  TControl::ChangeScale(numerator, denominator);
  for (TControl* c : controls_) c->ChangeScale(numerator, denominator);
}

void TWinControl::AdjustSize(TBackend& backend) {
  for (TControl* c : controls_) c->AdjustSize(backend);
}

void TWinControl::CreateWidgets(TBackend& backend) {
  // This widget comes first because a child's NewWidget may need its parent's, as the panel's
  // does.
  TControl::CreateWidgets(backend);
  for (TControl* c : controls_) c->CreateWidgets(backend);
}

void TWinControl::InvalidateAll() {
  // Child windows have surfaces of their own and need their own call. Graphic children have no
  // widget and are covered by this one.
  TControl::InvalidateAll();
  for (TControl* c : controls_) c->InvalidateAll();
}

}  // namespace vcl
