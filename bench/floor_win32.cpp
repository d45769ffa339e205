// The least Win32 program of the same kind: a 505 x 427 client area with one
// white, black-outlined circle where the left-hand circle stands. It carries
// the same manifest as the program. Built with FLOOR_TEXT it also draws one
// line of text, so that the cost of the font machinery alone can be told
// apart from the program's own.
#include <windows.h>

namespace {
LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd, &ps);
      SelectObject(dc, GetStockObject(WHITE_BRUSH));
      SelectObject(dc, GetStockObject(BLACK_PEN));
      Ellipse(dc, 48, 110, 48 + 81, 110 + 81);
#ifdef FLOOR_TEXT
      const HFONT font = CreateFontW(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, RUSSIAN_CHARSET, 0, 0, 0, 0, L"Arial Black");
      const HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      TextOutW(dc, 72, 8, L"Левая рука - красное", 20);
      DeleteObject(SelectObject(dc, old));
#endif
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wp, lp);
  }
}
}  // namespace

int main() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"Floor";
  RegisterClassW(&wc);
  RECT r{0, 0, 505, 427};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  const HWND hwnd = CreateWindowW(L"Floor", L"Цветолов", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
