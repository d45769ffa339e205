// The standard controls' windows: the label, the push button and the memo.
#include <memory>
#include <string>

#include "vcl/stdctrls.h"
#include "win32_backend.h"
#include "win32_gdi.h"
#include "win32_live_region.h"
#include "win32_wide.h"
#include "win32_widget.h"

namespace vcl::win32 {
namespace {

// A static that the layer paints (owner-drawn), so that text never wraps
// and is cut off at its box. The window carries the caption as its text
// too, which is what screen readers and UI automation read.
class TLabelWidget : public TWinWidget {
 public:
  TLabelWidget(TLabel& label, TWidget& parent) : TWinWidget(label), label_(label) {
    CreateChild(L"STATIC", SS_OWNERDRAW, parent);
    ApplyCaption();
  }

  void Draw(HDC dc, const RECT& r) override {
    TGdiCanvas canvas(dc, {r.left, r.top, r.right - r.left, r.bottom - r.top});
    label_.Paint(canvas);
  }

  void CaptionChanged() override {
    ApplyCaption();
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  // The layer asks at every setting of the text, the same text again too:
  // a repeat is news to the listener as well, so the events go here and
  // not on a change alone.
  void Announce() override {
    if (!live_region_) live_region_ = std::make_unique<TLiveRegion>(hwnd_);
    live_region_->Announce();
  }

 private:
  void ApplyCaption() { SetWindowTextW(hwnd_, Wide(label_.Caption()).c_str()); }

  TLabel& label_;
  std::unique_ptr<TLiveRegion> live_region_;  // let go before the window
};

// The native button works its own mouse press, as Windows' users know it,
// and the layer's rule (TButton) is left to the platforms whose buttons
// the layer works. Space comes through the form's keyboard, and the layer
// tells the button when to look pressed.
class TButtonWidget : public TWinWidget {
 public:
  TButtonWidget(TButton& button, TWidget& parent) : TWinWidget(button), button_(button) {
    CreateChild(L"BUTTON", BS_PUSHBUTTON, parent);
    ApplyCaption();
    ApplyFont();
  }

  void CaptionChanged() override { ApplyCaption(); }
  void DownChanged() override { SendMessageW(hwnd_, BM_SETSTATE, button_.Down(), 0); }

 private:
  // Captions carry no accelerators: a '&' in one is shown as it is.
  void ApplyCaption() {
    std::string caption;
    for (char ch : button_.Caption()) caption += ch == '&' ? std::string("&&") : std::string(1, ch);
    SetWindowTextW(hwnd_, Wide(caption).c_str());
  }

  TButton& button_;
};

// Holds the lines; never shown and never a tab stop.
class TMemoWidget : public TWinWidget {
 public:
  TMemoWidget(TMemo& memo, TWidget& parent) : TWinWidget(memo) {
    CreateChild(L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER, parent);
    SetWindowTextW(hwnd_, Wide(memo.Lines().Joined("\r\n")).c_str());
    ApplyFont();
  }
};

}  // namespace

std::unique_ptr<TWidget> TWin32Backend::CreateLabelWidget(TLabel& label, TWidget& parent) {
  return std::make_unique<TLabelWidget>(label, parent);
}

std::unique_ptr<TWidget> TWin32Backend::CreateButtonWidget(TButton& button, TWidget& parent) {
  return std::make_unique<TButtonWidget>(button, parent);
}

std::unique_ptr<TWidget> TWin32Backend::CreateMemoWidget(TMemo& memo, TWidget& parent) {
  return std::make_unique<TMemoWidget>(memo, parent);
}

}  // namespace vcl::win32
