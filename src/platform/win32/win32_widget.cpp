/*
 * Ties each native window to its widget object and carries traffic both ways. Changes in a control
 * become window calls on the handle that Create stored, so Create has to run first. In the other
 * direction, messages for the layer's own window classes arrive at SurfaceProc and go on to
 * Handle, while the window of a focusable child is subclassed so that FocusProc hears focus
 * changes ahead of the native procedure. Both procedures find their object through the window's
 * user data.
 */
#include "win32_widget.h"

#include "vcl/forms.h"
#include "win32_gdi.h"

namespace vcl::win32 {
namespace {

constexpr int kFirstControlId = 100;

// Null while the user data is unset: during CreateWindowExW, and after the destructor has cleared
// it.
TWinWidget* WidgetOf(HWND hwnd) { return reinterpret_cast<TWinWidget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// Runs a piece of a window procedure; no C++ exception may unwind into the
// system, so one that escapes is shown, as the application shows any, and
// the message counts as handled.
template <class F>
LRESULT Guarded(F&& f) {
  // Stays 0 when f throws, as the assignment is then never reached.
  LRESULT result = 0;
  Application->Dispatch([&] { result = f(); });
  return result;
}

}  // namespace

TWinWidget::~TWinWidget() {
  if (hwnd_) {
    // DestroyWindow sends messages before it returns. With the native procedure back and the
    // pointer cleared, none of them reaches this half-destroyed object.
    if (native_proc_) SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(native_proc_));
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void TWinWidget::BoundsChanged() {
  const TRect& r = control_.BoundsRect();
  SetWindowPos(hwnd_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// SW_SHOWNA shows the window without activating it, so the focus stays where it is.
void TWinWidget::VisibleChanged() { ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE); }

void TWinWidget::Invalidate(const TRect& part) {
  const RECT r{part.left, part.top, part.Right(), part.Bottom()};
  InvalidateRect(hwnd_, &r, FALSE);
}

void TWinWidget::SetFocus() { ::SetFocus(hwnd_); }

void TWinWidget::Create(DWORD ex_style, const wchar_t* window_class, const std::wstring& text, DWORD style, int x,
                        int y, int width, int height, HWND parent, HMENU id) {
  hwnd_ = CreateWindowExW(ex_style, window_class, text.c_str(), style, x, y, width, height, parent, id, Instance(),
                          nullptr);
  if (!hwnd_) throw std::runtime_error("cannot create a window for " + control_.Name());
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void TWinWidget::CreateChild(const wchar_t* window_class, DWORD style, TWidget& parent) {
  const TRect& r = control_.BoundsRect();
  // One counter serves all child windows: the first gets 100, the next 101. For a child window the
  // menu argument carries this id.
  static int next_id = kFirstControlId;
  Create(0, window_class, L"", WS_CHILD | style, r.left, r.top, r.width, r.height,
         static_cast<TWinWidget&>(parent).hwnd(), reinterpret_cast<HMENU>(INT_PTR{next_id++}));
  // The qualified name runs this class's version even where a derived widget overrides it.
  TWinWidget::VisibleChanged();
  // FocusProc casts the control to TWinControl without a check and relies on this test.
  if (dynamic_cast<TWinControl*>(&control_)) HearFocus();
}

void TWinWidget::ApplyFont() {
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control_.Font())), FALSE);
}

void TWinWidget::HearFocus() {
  native_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinWidget::FocusProc)));
}

LRESULT CALLBACK TWinWidget::FocusProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  TWinWidget* w = WidgetOf(hwnd);
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    auto& control = static_cast<TWinControl&>(w->control_);
    Guarded([&] {
      if (message == WM_SETFOCUS) control.FocusEntered();
      else control.FocusLeft();
      return LRESULT{0};
    });
  }
  return CallWindowProcW(w->native_proc_, hwnd, message, wp, lp);
}

LRESULT TSurfaceWidget::Handle(UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_COMMAND:
      // lp is the window handle of the control that reports; it is zero for menus and
      // accelerators.
      if (HIWORD(wp) == BN_CLICKED && lp) {
        if (TWinWidget* w = WidgetOf(reinterpret_cast<HWND>(lp))) w->control().Click();
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (TWinWidget* w = WidgetOf(item->hwndItem)) w->Draw(item->hDC, item->rcItem);
      return TRUE;
    }
    case WM_ERASEBKGND:
      return 1;  // the layer paints the background with the rest
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd_, &ps);
      const RECT& p = ps.rcPaint;
      // RECT holds edges, the canvas takes sizes: edges 10 and 30 become left 10, width 20.
      TGdiCanvas canvas(dc, {p.left, p.top, p.right - p.left, p.bottom - p.top});
      surface_.PaintSurface(canvas);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wp, lp);
}

LRESULT CALLBACK SurfaceProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  auto* w = static_cast<TSurfaceWidget*>(WidgetOf(hwnd));
  // Messages sent during creation come before the pointer is stored.
  if (!w) return DefWindowProcW(hwnd, message, wp, lp);
  return Guarded([&] { return w->Handle(message, wp, lp); });
}

}  // namespace vcl::win32
