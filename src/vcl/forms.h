// Top-level windows and the application object that runs them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/controls.h"
#include "vcl/reader.h"

namespace vcl {

enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
using enum TPosition;
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using enum TFormBorderStyle;

// The keys of a dialog's keyboard; a backend maps its own keys to these.
enum class TDialogKey { Other, Tab, Enter, Space, Left, Right, Up, Down };

struct TShiftState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

struct TBorderIcons {
  bool system_menu = true;
  bool minimize = true;
  bool maximize = true;
  bool operator==(const TBorderIcons&) const = default;
};

// A top-level window. A derived form reads its layout in its constructor;
// the layout's own bounds are its client area.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  TPosition Position() const { return position_; }
  TFormBorderStyle BorderStyle() const { return border_style_; }
  // Whether its border lets the user resize the window.
  bool Sizeable() const { return border_style_ == bsSizeable || border_style_ == bsSizeToolWin; }
  const TBorderIcons& BorderIcons() const { return border_icons_; }
  int PixelsPerInch() const { return pixels_per_inch_; }
  int TextHeight() const { return text_height_; }
  bool AcceptsControls() const override { return true; }

  // Closes the window; closing the main form ends the application.
  void Close();
  // The desktop's colours changed while the window is up: everything paints
  // again, in the new ones. The platform tells of it.
  void SystemColorsChanged() { InvalidateAll(); }

  // The control that has the keyboard focus, or had it last while the
  // window is not active; null before any has had it. The platform's
  // reports of the focus keep it (TWinControl::FocusEntered).
  TWinControl* ActiveControl() const { return active_control_; }
  // Gives the focus back to the active control, or to the first in tab
  // order if none can take it: when the window is shown or activated.
  void RestoreFocus();

  // The keyboard of a dialog, one rule for every platform, for the keys
  // that reach the form while its window is active. Tab and Shift+Tab,
  // Right and Down, Left and Up move the focus round the controls in tab
  // order. Enter presses the active button at once, and again with every
  // key repeat; Space goes to the button (TButton::KeyDown). True when the
  // key was used; with Ctrl or Alt none is.
  bool KeyDown(TDialogKey key, TShiftState shift);
  bool KeyUp(TDialogKey key);

  bool ReadProperty(const TLayoutProperty& p, TLayoutReader& r) override;
  void Paint(TCanvas& canvas) override;

  // The densities a form scales to, in pixels per inch; any other that a
  // platform reports is taken as 96, the density layouts are designed at.
  static constexpr int kLeastDpi = 24, kMostDpi = 960, kDesignDpi = 96;
  static int SaneDpi(int dpi);

 protected:
  // Builds the controls from the layout, binds them to the fields and
  // methods, and scales everything once to the screen's density.
  void ReadLayout(std::string_view text, const TFormBindings& bindings);

  std::unique_ptr<TWidget> NewWidget(TBackend& backend) override;
  // A form's window is hidden when it is, but shown only by Run.
  void Changed(TChange what) override;

 private:
  void ScaleToScreen(TBackend& backend);

  TPosition position_ = poDesigned;
  TFormBorderStyle border_style_ = bsSizeable;
  TBorderIcons border_icons_;
  int pixels_per_inch_ = kDesignDpi;
  int text_height_ = 13;
  friend class TWinControl;
  // The keyboard focus went to one of its controls, or to the window itself.
  void Focused(TWinControl& control);
  // A control that goes is no longer active.
  void Forget(const TWinControl& control);

  TWinControl* active_control_ = nullptr;
};

// The form that a control is on (itself, for a form), or null.
TForm* GetParentForm(TControl& control);

class TApplication : public TComponent {
 public:
  static constexpr std::string_view kClassName = "TApplication";
  explicit TApplication(TBackend& backend);
  ~TApplication() override;
  std::string_view ClassName() const override { return kClassName; }

  // Prepares the platform. A failure (no display, no fonts) is reported at
  // once; no form is created then, and Run() returns non-zero.
  void Initialize();

  // Creates a form owned by the application; the first becomes the main
  // form. A failure is reported at once and makes Run() return non-zero.
  template <class T>
  void CreateForm(T*& form) {
    form = nullptr;
    if (startup_failed_) return;
    try {
      form = new T(this);
      if (!main_form_) main_form_ = form;
    } catch (const std::exception& e) {
      StartupFailed(e);
    }
  }

  // Shows the main form and dispatches input until Terminate(). Returns the
  // process's exit code: 0 after a normal run, 1 if start-up failed or the
  // windows could not be made or run (reported as start-up failures are).
  int Run();
  void Terminate();

  TForm* MainForm() const { return main_form_; }
  TBackend& Backend() const { return backend_; }

  // Runs an event handler; an exception from it is shown in a message box
  // and goes no further.
  void Dispatch(const std::function<void()>& handler);
  void ShowException(const std::string& message);

 private:
  friend class TForm;

  // Start-up ends with the exception's message; memory running out is said
  // in words, not by the exception's type name.
  void StartupFailed(const std::exception& e);

  TBackend& backend_;
  TForm* main_form_ = nullptr;
  bool startup_failed_ = false;
};

// The one application object of the process, on the platform's backend.
extern TApplication* const Application;

}  // namespace vcl
