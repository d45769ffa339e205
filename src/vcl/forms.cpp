#include "vcl/forms.h"

#include <algorithm>
#include <new>

#include "vcl/stdctrls.h"

namespace vcl {

namespace {
TApplication& TheApplication() {
  static TApplication application(PlatformBackend());
  return application;
}
}  // namespace

TApplication* const Application = &TheApplication();

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {}

// The controls go before the window so that no widget outlives its parent.
TForm::~TForm() {
  DestroyComponents();
  if (Application->main_form_ == this) Application->main_form_ = nullptr;
}

void TForm::Close() {
  if (Application->MainForm() == this) Application->Terminate();
  else SetVisible(false);
}

TForm* GetParentForm(TControl& control) {
  TControl* top = &control;
  while (top->Parent()) top = top->Parent();
  return dynamic_cast<TForm*>(top);
}

void TForm::Focused(TWinControl& control) {
  if (&control != this) active_control_ = &control;
}

void TForm::Forget(const TWinControl& control) {
  if (active_control_ == &control) active_control_ = nullptr;
}

void TForm::RestoreFocus() {
  TWinControl* target =
      active_control_ && active_control_->CanFocus() ? active_control_ : FindNextControl(nullptr, true);
  if (target) target->SetFocus();
}

bool TForm::KeyDown(TDialogKey key, TShiftState shift) {
  if (shift.ctrl || shift.alt) return false;
  auto* button = dynamic_cast<TButton*>(active_control_);
  switch (key) {
    case TDialogKey::Tab:
    case TDialogKey::Right:
    case TDialogKey::Down:
    case TDialogKey::Left:
    case TDialogKey::Up: {
      const bool forward = key == TDialogKey::Tab ? !shift.shift : key == TDialogKey::Right || key == TDialogKey::Down;
      if (TWinControl* next = FindNextControl(active_control_, forward)) next->SetFocus();
      return true;
    }
    case TDialogKey::Enter:
      if (!button) return false;
      button->Click();
      return true;
    case TDialogKey::Space:
      if (!button) return false;
      button->KeyDown();
      return true;
    case TDialogKey::Other:
      break;
  }
  return false;
}

bool TForm::KeyUp(TDialogKey key) {
  // A press of Space ends with the focus, so only the active button can
  // hold one.
  auto* button = dynamic_cast<TButton*>(active_control_);
  return key == TDialogKey::Space && button && button->KeyUp();
}

bool TForm::ReadProperty(const TLayoutProperty& p, TLayoutReader& r) {
  TRect b = BoundsRect();
  if (p.name == "ClientWidth") b.width = r.NonNegative(p);
  else if (p.name == "ClientHeight") b.height = r.NonNegative(p);
  else if (p.name == "Position")
    position_ = r.Enum<TPosition>(p, {{"poDesigned", poDesigned},
                                      {"poDefault", poDefault},
                                      {"poDefaultPosOnly", poDefaultPosOnly},
                                      {"poDefaultSizeOnly", poDefaultSizeOnly},
                                      {"poScreenCenter", poScreenCenter}});
  else if (p.name == "BorderStyle")
    border_style_ = r.Enum<TFormBorderStyle>(p, {{"bsNone", bsNone},
                                                 {"bsSingle", bsSingle},
                                                 {"bsSizeable", bsSizeable},
                                                 {"bsDialog", bsDialog},
                                                 {"bsToolWindow", bsToolWindow},
                                                 {"bsSizeToolWin", bsSizeToolWin}});
  else if (p.name == "BorderIcons") {
    const auto icons = r.Set(p, {"biSystemMenu", "biMinimize", "biMaximize"});
    auto has = [&](std::string_view n) { return std::find(icons.begin(), icons.end(), n) != icons.end(); };
    border_icons_ = {has("biSystemMenu"), has("biMinimize"), has("biMaximize")};
  } else if (p.name == "PixelsPerInch" || p.name == "TextHeight") {
    const int value = r.Integer(p);
    if (value <= 0) r.Fail(p, "must be positive");
    (p.name == "PixelsPerInch" ? pixels_per_inch_ : text_height_) = value;
  } else if (p.name == "Width" || p.name == "Height") {
    return false;  // a form's layout gives its client area
  } else {
    return ReadCaption(p, r) || ReadColor(p, r) || ReadFont(p, r) || TWinControl::ReadProperty(p, r);
  }
  SetBounds(b);
  return true;
}

// The window may be larger than designed: the colour goes wherever it is
// painted.
void TForm::Paint(TCanvas& canvas) {
  canvas.brush.color = Color();
  canvas.FillRect(canvas.ClipRect());
}

void TForm::ReadLayout(std::string_view text, const TFormBindings& bindings) {
  TLayoutReader(*this, bindings).Read(ParseLayout(text));
  ScaleToScreen(Application->Backend());
}

// A density that no real screen has says nothing about this one, whichever
// setting it came from: the layout keeps its design density then.
int TForm::SaneDpi(int dpi) { return dpi >= kLeastDpi && dpi <= kMostDpi ? dpi : kDesignDpi; }

void TForm::ScaleToScreen(TBackend& backend) {
  const int dpi = SaneDpi(backend.ScreenDpi());
  if (dpi != pixels_per_inch_) {
    ChangeScale(dpi, pixels_per_inch_);
    text_height_ = MulDiv(text_height_, dpi, pixels_per_inch_);
    pixels_per_inch_ = dpi;
  }
  AdjustSize(backend);
}

std::unique_ptr<TWidget> TForm::NewWidget(TBackend& backend) { return backend.CreateFormWidget(*this); }

void TForm::Changed(TChange what) {
  if (what == TChange::Visible && Visible()) return;
  TWinControl::Changed(what);
}

TApplication::TApplication(TBackend& backend) : TComponent(nullptr), backend_(backend) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  try {
    backend_.Initialize();
  } catch (const std::exception& e) {
    StartupFailed(e);
  }
}

void TApplication::StartupFailed(const std::exception& e) {
  startup_failed_ = true;
  backend_.ReportStartupError(dynamic_cast<const std::bad_alloc*>(&e) ? "not enough memory to start" : e.what());
}

int TApplication::Run() {
  if (startup_failed_ || !main_form_) return 1;
  int code = 0;
  // Commands have their exceptions shown; one from making the windows or
  // from the platform's loop ends the run as a failed start-up does.
  try {
    main_form_->CreateWidgets(backend_);
    backend_.Run(*main_form_);
  } catch (const std::exception& e) {
    code = 1;
    StartupFailed(e);
  }
  // Free the windows while the platform is still fully there, rather than
  // among the static destructors at exit.
  main_form_ = nullptr;
  DestroyComponents();
  return code;
}

void TApplication::Terminate() { backend_.Quit(); }

void TApplication::Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    // Its own message is a type name, which says nothing to the user.
    ShowException("Недостаточно памяти");
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("Unknown exception");
  }
}

void TApplication::ShowException(const std::string& message) {
  backend_.ShowMessage(main_form_ ? main_form_->Caption() : std::string(), message);
}

}  // namespace vcl
