// The class layer's widgets on the Windows user interface: native buttons,
// an owner-drawn static for text, a hidden edit box for the memo, and
// window classes of our own for the form, the panel and the shapes.
// The layer's headers come first: <windows.h> defines RGB and the charset
// names as macros, with the same values as the layer's own.
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "gdi_tally.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>

namespace vcl {
namespace {

constexpr wchar_t kFormClass[] = L"TsvetolovForm";
constexpr wchar_t kPanelClass[] = L"TsvetolovPanel";
constexpr wchar_t kShapeClass[] = L"TsvetolovShape";
constexpr int kFirstControlId = 100;

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

COLORREF ToColorRef(TColor c) {
  if (c == clBtnFace) return GetSysColor(COLOR_BTNFACE);
  if (c == clWindowText) return GetSysColor(COLOR_WINDOWTEXT);
  return RGB(RedOf(c), GreenOf(c), BlueOf(c));
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// Every GDI object goes through these, so that the tally is exact.
win32::TGdiTally tally;

HBRUSH NewBrush(COLORREF color) {
  ++tally.created;
  return CreateSolidBrush(color);
}

HPEN NewPen(int width, COLORREF color) {
  ++tally.created;
  return CreatePen(PS_INSIDEFRAME, width, color);
}

void Free(HGDIOBJ object) {
  if (DeleteObject(object)) ++tally.deleted;
}

// Runs a piece of a window procedure; no C++ exception may unwind into the
// system, so one that escapes is shown and the message counts as handled.
template <class F>
LRESULT Guarded(F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    Application->ShowException(e.what());
  } catch (...) {
    Application->ShowException("Unknown exception");
  }
  return 0;
}

// Fonts are made once per face, height, weight and character set, and live
// as long as the program.
HFONT FontFor(const TFont& font) {
  static std::map<std::tuple<std::string, int, bool, bool, int>, HFONT> fonts;
  const bool black = font.name.size() > 6 && font.name.ends_with(" Black");
  const auto key = std::make_tuple(font.name, font.height, font.style.bold || black, font.style.italic,
                                   int{font.charset});
  auto it = fonts.find(key);
  if (it == fonts.end()) {
    ++tally.created;
    const HFONT f = CreateFontW(font.height, 0, 0, 0, std::get<2>(key) ? FW_BOLD : FW_NORMAL, font.style.italic,
                                font.style.underline, font.style.strikeout, font.charset, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                Wide(font.name).c_str());
    it = fonts.emplace(key, f).first;
  }
  return it->second;
}

class TWinWidget;
TWinWidget* WidgetOf(HWND hwnd) { return reinterpret_cast<TWinWidget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// One window mirroring one control. The window's user data points back here.
class TWinWidget : public TWidget {
 public:
  explicit TWinWidget(TControl& control) : control_(control) {}
  ~TWinWidget() override {
    if (hwnd_) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
  }

  void Changed() override {
    Sync();
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
  void SetFocus() override { ::SetFocus(hwnd_); }

  HWND hwnd() const { return hwnd_; }
  TControl& control() const { return control_; }

  // Owner drawing, for the controls that draw themselves.
  virtual void Draw(HDC, const RECT&) {}

 protected:
  // Creates a child window at the control's bounds inside `parent`.
  void CreateChild(const wchar_t* window_class, DWORD style, TWidget& parent) {
    const TRect& r = control_.BoundsRect();
    static int next_id = kFirstControlId;
    hwnd_ = CreateWindowExW(0, window_class, L"", WS_CHILD | style, r.left, r.top, r.width, r.height,
                            static_cast<TWinWidget&>(parent).hwnd(), reinterpret_cast<HMENU>(INT_PTR{next_id++}),
                            Instance(), this);
    if (!hwnd_) throw std::runtime_error("cannot create a window for " + control_.Name());
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Sync();
  }

  // Moves and shows the window only where that changed: every press of
  // Start comes through here.
  virtual void Sync() {
    const TRect& r = control_.BoundsRect();
    RECT now;
    GetWindowRect(hwnd_, &now);
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&now), 2);
    if (now.left != r.left || now.top != r.top || now.right - now.left != r.width || now.bottom - now.top != r.height)
      SetWindowPos(hwnd_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    const bool shown = (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != control_.Visible()) ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
  }

  // Painting for the window classes of our own that draw themselves.
  LRESULT HandleSelfDrawn(UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd_, &ps);
      RECT client;
      GetClientRect(hwnd_, &client);
      Draw(dc, client);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    return DefWindowProcW(hwnd_, message, wp, lp);
  }

  void SyncFont() { SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control_.Font())), FALSE); }

  TControl& control_;
  HWND hwnd_ = nullptr;
};

void FillWithColor(HDC dc, const RECT& r, TColor color) {
  const HBRUSH brush = NewBrush(ToColorRef(color));
  FillRect(dc, &r, brush);
  Free(brush);
}

// What the form and the panel both do for the controls they hold.
bool HandleChildNotification(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED && lp) {
        if (TWinWidget* w = WidgetOf(reinterpret_cast<HWND>(lp))) w->control().Click();
        result = 0;
        return true;
      }
      return false;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (TWinWidget* w = WidgetOf(item->hwndItem)) w->Draw(item->hDC, item->rcItem);
      result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ShapeProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

class TFormWidget : public TWinWidget {
 public:
  explicit TFormWidget(TForm& form) : TWinWidget(form), form_(form) {
    DWORD style = WS_CLIPCHILDREN;
    switch (form.BorderStyle()) {
      case bsNone: style |= WS_POPUP; break;
      case bsSingle: case bsToolWindow: style |= WS_CAPTION | WS_BORDER; break;
      case bsDialog: style |= WS_CAPTION | DS_MODALFRAME; break;
      case bsSizeable: case bsSizeToolWin: style |= WS_CAPTION | WS_THICKFRAME; break;
    }
    const TBorderIcons& icons = form.BorderIcons();
    if (icons.system_menu && form.BorderStyle() != bsNone) {
      style |= WS_SYSMENU;
      if (icons.minimize) style |= WS_MINIMIZEBOX;
      if (icons.maximize) style |= WS_MAXIMIZEBOX;
    }
    RECT outer{0, 0, form.ClientWidth(), form.ClientHeight()};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_APPWINDOW);
    // The window system picks the place; the size is the designed one.
    hwnd_ = CreateWindowExW(WS_EX_APPWINDOW, kFormClass, Wide(form.Caption()).c_str(), style, CW_USEDEFAULT,
                            CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                            Instance(), this);
    if (!hwnd_) throw std::runtime_error("cannot create the main window");
  }

  void Changed() override { SetWindowTextW(hwnd_, Wide(control_.Caption()).c_str()); }

  LRESULT Handle(UINT message, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    if (HandleChildNotification(message, wp, lp, result)) return result;
    switch (message) {
      case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd_, &r);
        FillWithColor(reinterpret_cast<HDC>(wp), r, form_.Color());
        return 1;
      }
      case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
          const HWND focus = GetFocus();
          if (focus && IsChild(hwnd_, focus)) last_focus_ = focus;
        }
        break;
      case WM_SETFOCUS:
        // Give the focus back to the control that had it, as dialogs do.
        if (last_focus_ && IsWindow(last_focus_)) ::SetFocus(last_focus_);
        else if (TWinControl* first = form_.FindNextControl(nullptr, true)) first->SetFocus();
        return 0;
      case WM_CLOSE:
        Application->Dispatch([this] { form_.Close(); });
        return 0;
      default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wp, lp);
  }

  void SetHwnd(HWND h) { hwnd_ = h; }

 private:
  TForm& form_;
  HWND last_focus_ = nullptr;
};

// Text on one line, never wrapped; a label of fixed size cuts it off. The
// window carries the caption as its text too, which is what screen readers
// and UI automation read.
class TLabelWidget : public TWinWidget {
 public:
  TLabelWidget(TLabel& label, TWidget& parent) : TWinWidget(label), label_(label) {
    CreateChild(L"STATIC", SS_OWNERDRAW, parent);
  }

 protected:
  void Sync() override {
    TWinWidget::Sync();
    SetWindowTextW(hwnd_, Wide(label_.Caption()).c_str());
  }

 public:
  void Draw(HDC dc, const RECT& r) override {
    FillWithColor(dc, r, label_.Parent()->Color());
    const HGDIOBJ old = SelectObject(dc, FontFor(label_.Font()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(label_.Font().color));
    static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    RECT box = r;
    const std::wstring text = Wide(label_.Caption());
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              kAlign[static_cast<int>(label_.Alignment())] | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
  }

 private:
  TLabel& label_;
};

class TButtonWidget : public TWinWidget {
 public:
  TButtonWidget(TButton& button, TWidget& parent) : TWinWidget(button), button_(button) {
    CreateChild(L"BUTTON", BS_PUSHBUTTON, parent);
  }

 protected:
  void Sync() override {
    TWinWidget::Sync();
    // Captions carry no accelerators: a '&' in one is shown as it is.
    std::string caption;
    for (char ch : button_.Caption()) caption += ch == '&' ? std::string("&&") : std::string(1, ch);
    SetWindowTextW(hwnd_, Wide(caption).c_str());
    SyncFont();
    // Pressed while a key holds it down.
    const bool pushed = (SendMessageW(hwnd_, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    if (pushed != button_.Down()) SendMessageW(hwnd_, BM_SETSTATE, button_.Down(), 0);
  }

 private:
  TButton& button_;
};

// Holds the lines; never shown and never a tab stop.
class TMemoWidget : public TWinWidget {
 public:
  TMemoWidget(TMemo& memo, TWidget& parent) : TWinWidget(memo), memo_(memo) {
    CreateChild(L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER, parent);
  }

 protected:
  void Sync() override {
    TWinWidget::Sync();
    std::string text;
    for (const std::string& line : memo_.Lines().Lines()) text += (text.empty() ? "" : "\r\n") + line;
    SetWindowTextW(hwnd_, Wide(text).c_str());
    SyncFont();
  }

 private:
  TMemo& memo_;
};

class TPanelWidget : public TWinWidget {
 public:
  TPanelWidget(TPanel& panel, TWidget& parent) : TWinWidget(panel), panel_(panel) {
    CreateChild(kPanelClass, WS_CLIPCHILDREN, parent);
  }

  void Draw(HDC dc, const RECT& client) override {
    FillWithColor(dc, client, panel_.Color());
    RECT r = client;
    for (TBevelCut cut : {panel_.BevelOuter(), panel_.BevelInner()}) {
      if (cut == bvNone) continue;
      const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
      const COLORREF top_left = cut == bvRaised ? light : shadow, bottom_right = cut == bvRaised ? shadow : light;
      for (int i = 0; i < panel_.BevelWidth(); ++i) {
        auto line = [&](COLORREF c, int l, int t, int w, int h) {
          const RECT edge{l, t, l + w, t + h};
          const HBRUSH b = NewBrush(c);
          FillRect(dc, &edge, b);
          Free(b);
        };
        const int w = r.right - r.left, h = r.bottom - r.top;
        line(top_left, r.left, r.top, w, 1);
        line(top_left, r.left, r.top, 1, h);
        line(bottom_right, r.left, r.bottom - 1, w, 1);
        line(bottom_right, r.right - 1, r.top, 1, h);
        InflateRect(&r, -1, -1);
      }
    }
  }

  LRESULT Handle(UINT message, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    if (HandleChildNotification(message, wp, lp, result)) return result;
    return HandleSelfDrawn(message, wp, lp);
  }

 private:
  TPanel& panel_;
};

class TShapeWidget : public TWinWidget {
 public:
  TShapeWidget(TShape& shape, TWidget& parent) : TWinWidget(shape), shape_(shape) {
    CreateChild(kShapeClass, 0, parent);
  }

  // The figure with a solid brush and a solid pen, both freed again.
  void Draw(HDC dc, const RECT& client) override {
    FillWithColor(dc, client, shape_.Parent()->Color());
    const TRect f = shape_.FigureRect();
    const HBRUSH brush = NewBrush(ToColorRef(shape_.BrushColor()));
    const HPEN pen = shape_.PenWidth() > 0 ? NewPen(shape_.PenWidth(), ToColorRef(shape_.PenColor()))
                                           : static_cast<HPEN>(GetStockObject(NULL_PEN));
    const HGDIOBJ old_brush = SelectObject(dc, brush);
    const HGDIOBJ old_pen = SelectObject(dc, pen);
    if (shape_.Shape() == stCircle || shape_.Shape() == stEllipse)
      Ellipse(dc, f.left, f.top, f.left + f.width, f.top + f.height);
    else
      Rectangle(dc, f.left, f.top, f.left + f.width, f.top + f.height);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    if (shape_.PenWidth() > 0) Free(pen);
    Free(brush);
  }

  LRESULT Handle(UINT message, WPARAM wp, LPARAM lp) { return HandleSelfDrawn(message, wp, lp); }

 private:
  TShape& shape_;
};

// The window procedures of our own classes: the widget rides in on
// WM_NCCREATE and is found through the window's user data afterwards.
template <class W>
LRESULT Forward(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_NCCREATE) {
    auto* w = static_cast<W*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  }
  auto* w = static_cast<W*>(WidgetOf(hwnd));
  if (!w || !w->hwnd()) return DefWindowProcW(hwnd, message, wp, lp);
  return Guarded([&] { return w->Handle(message, wp, lp); });
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_NCCREATE)
    static_cast<TFormWidget*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams)->SetHwnd(hwnd);
  return Forward<TFormWidget>(hwnd, message, wp, lp);
}
LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  return Forward<TPanelWidget>(hwnd, message, wp, lp);
}
LRESULT CALLBACK ShapeProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  return Forward<TShapeWidget>(hwnd, message, wp, lp);
}

class TWin32Backend : public TBackend {
 public:
  void Initialize() override {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const HICON icon = LoadIconW(Instance(), L"MAINICON");
    const auto small_icon = static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON,
                                                          GetSystemMetrics(SM_CXSMICON),
                                                          GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    Register(kFormClass, FormProc, icon, small_icon);
    Register(kPanelClass, PanelProc, nullptr, nullptr);
    Register(kShapeClass, ShapeProc, nullptr, nullptr);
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
  std::unique_ptr<TWidget> CreateShapeWidget(TShape& shape, TWidget& parent) override {
    return std::make_unique<TShapeWidget>(shape, parent);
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

  std::optional<TSize> TextExtent(const TFont& font, const std::string& text) override {
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, FontFor(font));
    const std::wstring wide = Wide(text);
    SIZE size{};
    const BOOL ok = GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (!ok) return std::nullopt;
    return TSize{size.cx, size.cy};
  }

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
    const TWinWidget* focus = GetFocus() ? WidgetOf(GetFocus()) : nullptr;
    auto* focused = focus ? dynamic_cast<TWinControl*>(&focus->control()) : nullptr;
    if (msg.message == WM_KEYUP) return form.KeyUp(key, focused);
    const TShiftState shift{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
    return form.KeyDown(key, shift, focused);
  }

  static void Register(const wchar_t* name, WNDPROC proc, HICON icon, HICON small_icon) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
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

win32::TGdiTally win32::GdiTally() { return tally; }

TBackend& PlatformBackend() {
  static TWin32Backend backend;
  return backend;
}

}  // namespace vcl
