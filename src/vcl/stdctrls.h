// Static text, push buttons and the multi-line text box.
#pragma once

#include "vcl/controls.h"

namespace vcl {

// One line of text that never wraps. With AutoSize it fits its box to the
// text; without, text wider than the box is cut off. It has a window of its
// own, which carries the text for screen readers too; it paints on it
// through the canvas.
class TLabel : public TControl {
 public:
  static constexpr std::string_view kClassName = "TLabel";
  using TControl::TControl;
  std::string_view ClassName() const override { return kClassName; }

  TAlignment Alignment() const { return alignment_; }
  bool AutoSize() const { return auto_size_; }
  // Whether screen readers announce each change of its text unasked, as
  // they should for the text that is a window's answer to the user.
  bool AnnounceChanges() const { return announce_changes_; }

  bool ReadProperty(const TLayoutProperty& p, TLayoutReader& r) override;
  void AdjustSize(TBackend& backend) override;
  void Paint(TCanvas& canvas) override;

 protected:
  std::unique_ptr<TWidget> NewWidget(TBackend& backend) override;
  void CaptionSet() override;

 private:
  TAlignment alignment_ = taLeftJustify;
  bool auto_size_ = true;
  bool announce_changes_ = false;
};

// The mouse buttons, as a platform tells them; the primary one is the left
// one, or the right one where the mouse is set for the left hand.
enum class TMouseButton { Primary, Middle, Secondary, Other };

// A push button and its whole press, one rule for every platform whose
// buttons the layer works: the platform reports the mouse, and the form
// passes on Space. Only the primary mouse button presses: the press takes
// the focus and shows the button down while the pointer is on it; let go
// on it, it clicks, and off it, not. Space shows it down while held and
// clicks once when let go. One press at a time: while one holds the button,
// another mouse button or Space is ignored. Losing the focus ends a press
// with no click.
class TButton : public TWinControl {
 public:
  static constexpr std::string_view kClassName = "TButton";
  using TWinControl::TWinControl;
  std::string_view ClassName() const override { return kClassName; }

  // Shown pressed.
  bool Down() const { return down_; }

  // The mouse on the button, `inside` where the pointer is on it. True when
  // the press is the button's: another mouse button's, while none holds
  // the button, is not.
  bool MouseDown(TMouseButton mouse_button, bool inside);
  // The pointer moved while a mouse button is held.
  void MouseMove(bool inside);
  void MouseUp(TMouseButton mouse_button, bool inside);
  // Space, from the form's keyboard. KeyUp is true when it ended a press of
  // Space, which then clicked.
  void KeyDown();
  bool KeyUp();
  // Losing the focus ends a press, with no click.
  void FocusLeft() override;

  bool ReadProperty(const TLayoutProperty& p, TLayoutReader& r) override;

 protected:
  std::unique_ptr<TWidget> NewWidget(TBackend& backend) override;

 private:
  enum class THold { Nothing, Mouse, Space };  // what holds it down
  void Show(bool down);
  void EndPress();

  THold hold_ = THold::Nothing;
  bool down_ = false;
};

class TMemo : public TWinControl {
 public:
  static constexpr std::string_view kClassName = "TMemo";
  using TWinControl::TWinControl;
  std::string_view ClassName() const override { return kClassName; }

  const TStrings& Lines() const { return lines_; }

  bool ReadProperty(const TLayoutProperty& p, TLayoutReader& r) override;

 protected:
  std::unique_ptr<TWidget> NewWidget(TBackend& backend) override;

 private:
  TStrings lines_;
};

}  // namespace vcl
