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

 private:
  TAlignment alignment_ = taLeftJustify;
  bool auto_size_ = true;
  bool announce_changes_ = false;
};

// The mouse buttons, as a platform tells them; the primary one is the left
// one, or the right one where the mouse is set for the left hand.
enum class TMouseButton { Primary, Middle, Secondary, Other };

class TButton : public TWinControl {
 public:
  static constexpr std::string_view kClassName = "TButton";
  using TWinControl::TWinControl;
  std::string_view ClassName() const override { return kClassName; }

  // Which mouse button pushes a button: the primary one only. One rule for
  // every platform, as the dialog's keys are.
  static bool PushedBy(TMouseButton mouse_button) { return mouse_button == TMouseButton::Primary; }

  // Shown pressed, as while Space is held on it.
  bool Down() const { return down_; }
  void SetDown(bool down);

  bool ReadProperty(const TLayoutProperty& p, TLayoutReader& r) override;

 protected:
  std::unique_ptr<TWidget> NewWidget(TBackend& backend) override;

 private:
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
