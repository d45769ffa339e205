/*
 * Reads the layout properties of labels, buttons and memos, paints the label, and runs a button's
 * press as a small state machine. Each ReadProperty takes the names it knows and hands the rest to
 * shared helpers and its base class; a false from the last means that none knew the name. In a
 * button, hold_ says what began the press, and EndPress is the one way out of it.
 */
#include "vcl/stdctrls.h"

#include "vcl/reader.h"

namespace vcl {

bool TLabel::ReadProperty(const TLayoutProperty& p, TLayoutReader& r) {
  if (p.name == "Alignment")
    alignment_ = r.Enum<TAlignment>(
        p, {{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}});
  else if (p.name == "AutoSize") auto_size_ = r.Boolean(p);
  else if (p.name == "AnnounceChanges") announce_changes_ = r.Boolean(p);
  else return ReadCaption(p, r) || ReadFont(p, r) || ReadOnClick(p, r) || TControl::ReadProperty(p, r);
  return true;
}

// Keeps the top left corner and replaces the size, so a width or height from the layout lasts only
// without AutoSize.
void TLabel::AdjustSize(TBackend& backend) {
  if (!auto_size_) return;
  const TSize extent = backend.TextExtent(Font(), Caption());
  SetBounds({Left(), Top(), extent.width, extent.height});
}

void TLabel::Paint(TCanvas& canvas) {
  const TRect client{0, 0, Width(), Height()};
  // The background is the parent's colour, so a parent must be set before painting.
  canvas.brush.color = Parent()->Color();
  canvas.FillRect(client);
  canvas.font = Font();
  canvas.TextRect(client, Caption(), alignment_);
}

void TLabel::CaptionSet() {
  if (announce_changes_) Changed(TChange::Announce);
}

std::unique_ptr<TWidget> TLabel::NewWidget(TBackend& backend) {
  return backend.CreateLabelWidget(*this, *Parent()->Widget());
}

bool TButton::MouseDown(TMouseButton mouse_button, bool inside) {
  // Another mouse button belongs to the press while the primary one holds it, but not while Space
  // does.
  if (mouse_button != TMouseButton::Primary) return hold_ == THold::Mouse;
  if (hold_ != THold::Nothing) return true;
  SetFocus();
  hold_ = THold::Mouse;
  Show(inside);
  return true;
}

void TButton::MouseMove(bool inside) {
  if (hold_ == THold::Mouse) Show(inside);
}

void TButton::MouseUp(TMouseButton mouse_button, bool inside) {
  if (mouse_button != TMouseButton::Primary || hold_ != THold::Mouse) return;
  // The press ends before the click, so a handler run by Click finds the button up and free for a
  // new press.
  EndPress();
  if (inside) Click();
}

void TButton::KeyDown() {
  if (hold_ != THold::Nothing) return;  // a key repeat, or the mouse holds it
  hold_ = THold::Space;
  Show(true);
}

bool TButton::KeyUp() {
  if (hold_ != THold::Space) return false;
  EndPress();
  Click();
  return true;
}

// Harmless with no press under way: Show then sees no change and reports none.
void TButton::FocusLeft() { EndPress(); }

void TButton::EndPress() {
  hold_ = THold::Nothing;
  Show(false);
}

void TButton::Show(bool down) {
  if (down == down_) return;
  down_ = down;
  Changed(TChange::Down);
}

bool TButton::ReadProperty(const TLayoutProperty& p, TLayoutReader& r) {
  return ReadCaption(p, r) || ReadFont(p, r) || ReadOnClick(p, r) || TWinControl::ReadProperty(p, r);
}

std::unique_ptr<TWidget> TButton::NewWidget(TBackend& backend) {
  return backend.CreateButtonWidget(*this, *Parent()->Widget());
}

bool TMemo::ReadProperty(const TLayoutProperty& p, TLayoutReader& r) {
  if (p.name == "Lines.Strings") lines_.Assign(r.Strings(p));
  else return ReadColor(p, r) || ReadFont(p, r) || TWinControl::ReadProperty(p, r);
  return true;
}

std::unique_ptr<TWidget> TMemo::NewWidget(TBackend& backend) {
  return backend.CreateMemoWidget(*this, *Parent()->Widget());
}

}  // namespace vcl
