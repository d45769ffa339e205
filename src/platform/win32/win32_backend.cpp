// The class layer's widgets on the Windows user interface: native buttons,
// an owner-drawn static for text, a hidden edit box for the memo, and a
// window class of our own for the form and the panel, which the layer
// paints on the canvas of win32_gdi.
#include <windows.h>
#include <commctrl.h>

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "win32_gdi.h"
#include "win32_live_region.h"
#include "win32_wide.h"
#include "win32_widget.h"

#include <cstdio>
#include <memory>
#include <string>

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
        Application->Dispatch([this] { form_.Close(); });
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

class TPanelWidget : public TSurfaceWidget {
 public:
  TPanelWidget(TPanel& panel, TWidget& parent) : TSurfaceWidget(panel) {
    CreateChild(kPanelClass, WS_CLIPCHILDREN, parent);
  }
};

class TWin32Backend : public TBackend {
 public:
  void Initialize() override {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const HICON icon = LoadIconW(Instance(), L"MAINICON");
    const auto small_icon = static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON,
                                                          GetSystemMetrics(SM_CXSMICON),
                                                          GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    Register(kFormClass, icon, small_icon);
    Register(kPanelClass, nullptr, nullptr);
  }

  std::unique_ptr<TWidget> CreateFormWidget(TForm& form) override { return std::make_unique<TFormWidget>(form); }
  std::unique_ptr<TWidget> CreateLabelWidget(TLabel& label, TWidget& parent) override {
    return std::make_unique<TLabelWidget>(label, parent);
  }
  std::unique_ptr<TWidget> CreateButtonWidget(TButton& button, TWidget& parent) override {
    return std::make_unique<TButtonWidget>(button, parent);
  }
  std::unique_ptr<TWidget> CreateMemoWidget(TMemo& memo, TWidget& parent) override {
    return std::make_unique<TMemoWidget>(memo, parent);
  }
  std::unique_ptr<TWidget> CreatePanelWidget(TPanel& panel, TWidget& parent) override {
    return std::make_unique<TPanelWidget>(panel, parent);
  }

  void Run(TForm& main_form) override {
    main_window_ = static_cast<TFormWidget*>(main_form.Widget())->hwnd();
    ShowWindow(main_window_, StartupShowCommand());
    UpdateWindow(main_window_);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (DialogKey(main_form, msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    main_window_ = nullptr;
  }

  void Quit() override {
    if (main_window_) ShowWindow(main_window_, SW_HIDE);
    PostQuitMessage(0);
  }

  void ShowMessage(const std::string& title, const std::string& text) override {
    MessageBoxW(main_window_, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_ICONERROR);
  }

  void ReportStartupError(const std::string& text) override {
    // fputs, not fprintf: the formatted output would add a printf engine.
    std::fputs(("tsvetolov: " + text + "\n").c_str(), stderr);
    MessageBoxW(nullptr, Wide(text).c_str(), L"tsvetolov", MB_OK | MB_ICONERROR);
  }

  int ScreenDpi() override {
    const HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi;
  }

  std::uint32_t ClockReading() override {
    LARGE_INTEGER counter;
    if (QueryPerformanceCounter(&counter)) return static_cast<std::uint32_t>(counter.LowPart);
    return GetTickCount();
  }

  TSize TextExtent(const TFont& font, const std::string& text) override { return LineExtent(font, text); }

 private:
  // The keys of the form's keyboard rule go to it before any window sees
  // them, so that the dialog manager's own rules never apply.
  bool DialogKey(TForm& form, const MSG& msg) const {
    if ((msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) ||
        (msg.hwnd != main_window_ && !IsChild(main_window_, msg.hwnd)))
      return false;
    TDialogKey key = TDialogKey::Other;
    switch (msg.wParam) {
      case VK_TAB: key = TDialogKey::Tab; break;
      case VK_RETURN: key = TDialogKey::Enter; break;
      case VK_SPACE: key = TDialogKey::Space; break;
      case VK_LEFT: key = TDialogKey::Left; break;
      case VK_RIGHT: key = TDialogKey::Right; break;
      case VK_UP: key = TDialogKey::Up; break;
      case VK_DOWN: key = TDialogKey::Down; break;
      default: return false;
    }
    if (msg.message == WM_KEYUP) return form.KeyUp(key);
    const TShiftState shift{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
    if (!form.KeyDown(key, shift)) return false;
    // The keyboard is in use: show the focus frame, as the dialog manager
    // does where the system hides it until then.
    SendMessageW(main_window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    return true;
  }

  static void Register(const wchar_t* name, HICON icon, HICON small_icon) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SurfaceProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = icon;
    wc.hIconSm = small_icon;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
  }

  // Maximised or minimised when the starter asked for it; otherwise normal.
  static int StartupShowCommand() {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    GetStartupInfoW(&si);
    if (si.dwFlags & STARTF_USESHOWWINDOW) {
      if (si.wShowWindow == SW_SHOWMAXIMIZED) return SW_SHOWMAXIMIZED;
      if (si.wShowWindow == SW_SHOWMINNOACTIVE) return SW_SHOWMINNOACTIVE;
    }
    return SW_SHOWNORMAL;
  }

  HWND main_window_ = nullptr;
};

}  // namespace
}  // namespace vcl::win32

namespace vcl {

TBackend& PlatformBackend() {
  static win32::TWin32Backend backend;
  return backend;
}

}  // namespace vcl
