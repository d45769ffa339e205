// The backend object's start-up and loop: the surfaces' window classes,
// the form's show state as the starter asked, the dialog keys that go to
// the form ahead of every window, the screen's density and the clock.
#include "win32_backend.h"

#include <commctrl.h>

#include "vcl/forms.h"
#include "win32_widget.h"

namespace vcl::win32 {

// Must run before a form or panel widget is made, since their windows are created from the two
// classes registered here.
void TWin32Backend::Initialize() {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  const HICON icon = LoadIconW(Instance(), L"MAINICON");
  // LoadIconW gives the system's large icon size only, so the caption's small icon is loaded
  // separately at the size the system reports for it.
  const auto small_icon = static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  Register(kFormClass, icon, small_icon);
  Register(kPanelClass, nullptr, nullptr);
}

// main_window_ is set just for the length of the loop: DialogKey matches messages against it,
// ShowMessage takes it as owner and Quit hides it.
void TWin32Backend::Run(TForm& main_form) {
  main_window_ = static_cast<TWinWidget*>(main_form.Widget())->hwnd();
  ShowWindow(main_window_, StartupShowCommand());
  UpdateWindow(main_window_);
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on an error, so comparing with 0 ends the loop on
  // both.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (DialogKey(main_form, msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  main_window_ = nullptr;
}

// Hiding comes first because WM_QUIT is delivered only once the queue holds no other posted
// messages, and the window would stay in view until then.
void TWin32Backend::Quit() {
  if (main_window_) ShowWindow(main_window_, SW_HIDE);
  PostQuitMessage(0);
}

int TWin32Backend::ScreenDpi() {
  const HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

// The low 32 bits of the counter wrap round, and the fallback counts milliseconds, so the unit
// depends on which source answered.
std::uint32_t TWin32Backend::ClockReading() {
  LARGE_INTEGER counter;
  if (QueryPerformanceCounter(&counter)) return static_cast<std::uint32_t>(counter.LowPart);
  return GetTickCount();
}

// True means that the key is used up: Run then neither translates nor dispatches it, so no WM_CHAR
// follows. Keys pressed with Alt arrive as WM_SYSKEYDOWN and pass by.
bool TWin32Backend::DialogKey(TForm& form, const MSG& msg) const {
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
  // GetKeyState sets the high bit for a key held down, which makes its SHORT negative; it tells
  // the state as of this message, not of the moment.
  const TShiftState shift{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
  if (!form.KeyDown(key, shift)) return false;
  // The keyboard is in use: show the focus frame, as the dialog manager
  // does where the system hides it until then.
  SendMessageW(main_window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  return true;
}

void TWin32Backend::Register(const wchar_t* name, HICON icon, HICON small_icon) {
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

// wShowWindow means something only when the flag is set. Any other request, SW_HIDE among them,
// comes out as SW_SHOWNORMAL.
int TWin32Backend::StartupShowCommand() {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  GetStartupInfoW(&si);
  if (si.dwFlags & STARTF_USESHOWWINDOW) {
    if (si.wShowWindow == SW_SHOWMAXIMIZED) return SW_SHOWMAXIMIZED;
    if (si.wShowWindow == SW_SHOWMINNOACTIVE) return SW_SHOWMINNOACTIVE;
  }
  return SW_SHOWNORMAL;
}

}  // namespace vcl::win32

namespace vcl {

// Built at the first call, and the same object at every later one.
TBackend& PlatformBackend() {
  static win32::TWin32Backend backend;
  return backend;
}

}  // namespace vcl
