// The form's window: a top-level surface with the form's border, caption
// and client size.
#include "vcl/forms.h"
#include "win32_backend.h"
#include "win32_wide.h"
#include "win32_widget.h"

namespace vcl::win32 {
namespace {

class TFormWidget : public TSurfaceWidget {
 public:
  explicit TFormWidget(TForm& form) : TSurfaceWidget(form), form_(form) {
    DWORD style = WS_CLIPCHILDREN;
    if (form.BorderStyle() == bsNone) style |= WS_POPUP;
    else if (form.BorderStyle() == bsDialog) style |= WS_CAPTION | DS_MODALFRAME;
    else style |= WS_CAPTION | (form.Sizeable() ? WS_THICKFRAME : WS_BORDER);
    const TBorderIcons& icons = form.BorderIcons();
    if (icons.system_menu && form.BorderStyle() != bsNone) {
      style |= WS_SYSMENU;
      if (icons.minimize) style |= WS_MINIMIZEBOX;
      if (icons.maximize) style |= WS_MAXIMIZEBOX;
    }
    RECT outer{0, 0, form.ClientWidth(), form.ClientHeight()};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_APPWINDOW);
    // The window system picks the place; the size is the designed one.
    Create(WS_EX_APPWINDOW, kFormClass, Wide(form.Caption()), style, CW_USEDEFAULT, CW_USEDEFAULT,
           outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr);
  }

  void CaptionChanged() override { SetWindowTextW(hwnd_, Wide(control_.Caption()).c_str()); }
  void BoundsChanged() override {
    RECT outer{0, 0, form_.ClientWidth(), form_.ClientHeight()};
    AdjustWindowRectEx(&outer, GetWindowLongW(hwnd_, GWL_STYLE), FALSE, GetWindowLongW(hwnd_, GWL_EXSTYLE));
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void VisibleChanged() override { ShowWindow(hwnd_, SW_HIDE); }

  LRESULT Handle(UINT message, WPARAM wp, LPARAM lp) override {
    switch (message) {
      case WM_SETFOCUS:
        // The window is active: the form gives the focus to its control.
        form_.RestoreFocus();
        return 0;
      case WM_CLOSE:
        // Handled inside the guarded window procedure, which shows what escapes.
        form_.Close();
        return 0;
      case WM_SYSCOLORCHANGE:
        // Only top-level windows hear of it, and common controls keep
        // colours of their own: each is told by its window, as Win32 asks.
        EnumChildWindows(hwnd_, PassOn, static_cast<LPARAM>(message));
        form_.SystemColorsChanged();
        return 0;
      default:
        break;
    }
    return TSurfaceWidget::Handle(message, wp, lp);
  }

 private:
  static BOOL CALLBACK PassOn(HWND child, LPARAM message) {
    SendMessageW(child, static_cast<UINT>(message), 0, 0);
    return TRUE;
  }

  TForm& form_;
};

}  // namespace

std::unique_ptr<TWidget> TWin32Backend::CreateFormWidget(TForm& form) { return std::make_unique<TFormWidget>(form); }

}  // namespace vcl::win32
