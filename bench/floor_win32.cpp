// The least Win32 program that draws the same first frame as the program:
// the 505 x 427 client area, the raised panel, the four captions and the
// four circles, the three buttons, in the same two faces, straight against
// the system, with the same manifest: no class layer, no layout, no icon.
#include <windows.h>

namespace {

// Created in main before the windows, because PanelProc selects caption_face whenever it paints.
HFONT caption_face, button_face;

// Paints the whole panel on WM_PAINT and leaves every other message to the default procedure.
// Coordinates are relative to the panel, which sits at (16, 37) in the window, so a caption at 32,
// 40 appears at 48, 77.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wp, lp);
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(WHITE_PEN));
  // One continuous path draws the bevel, each LineTo starting where the last ended: white up the
  // left and along the top, then shadow down the right and back along the bottom. LineTo leaves
  // out its end pixel, hence the final x of -1, which makes the bottom line reach column 0.
  MoveToEx(dc, 0, r.bottom - 1, nullptr);
  LineTo(dc, 0, 0);
  LineTo(dc, r.right - 1, 0);
  const HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  SelectObject(dc, shadow);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, -1, r.bottom - 1);
  SelectObject(dc, caption_face);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 32, 40, L"Левая рука", 10);
  TextOutW(dc, 208, 40, L"Правая рука", 11);
  TextOutW(dc, 32, 311, L"Левая нога", 10);
  TextOutW(dc, 208, 311, L"Правая нога", 11);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  const int circles[][2] = {{32, 73}, {231, 68}, {32, 216}, {231, 216}};
  // Ellipse excludes the right and bottom edges of its box, so adding 81 to 32 covers columns 32
  // to 112.
  for (const auto& c : circles) Ellipse(dc, c[0], c[1], c[0] + 81, c[1] + 81);
  SelectObject(dc, old_pen);
  // BLACK_PEN has already replaced this pen in the device context; a pen still selected must not
  // be deleted.
  DeleteObject(shadow);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wp, lp);
}

void Register(const wchar_t* name, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  // A system colour stands in for a brush here only as its index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

}  // namespace

int main() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  Register(L"Floor", WindowProc);
  Register(L"FloorPanel", PanelProc);
  // A negative height asks for the character height in pixels, without the internal leading.
  caption_face = CreateFontW(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, RUSSIAN_CHARSET, 0, 0, 0, 0, L"Arial Black");
  button_face = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  // Grows the client rectangle by the frame and title bar; left and top turn negative, so the
  // window's size is taken from differences.
  RECT r{0, 0, 505, 427};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  const HWND window = CreateWindowW(L"Floor", L"Цветолов", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                    CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance,
                                    nullptr);
  CreateWindowW(L"FloorPanel", L"", WS_CHILD | WS_VISIBLE, 16, 37, 345, 356, window, nullptr, instance, nullptr);
  const struct { int y, h; const wchar_t* text; } buttons[] = {
      {59, 40, L"Старт"}, {304, 25, L"С начала"}, {348, 25, L"Выход"}};
  for (const auto& b : buttons) {
    const HWND button = CreateWindowW(L"BUTTON", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 379, b.y, 75, b.h,
                                      window, nullptr, instance, nullptr);
    // Without this the button would keep the system font; FALSE skips a redraw, as the parent is
    // not shown yet.
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(button_face), FALSE);
  }
  ShowWindow(window, SW_SHOWNORMAL);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
