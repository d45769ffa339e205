// Run under Windows (here: Wine). Starts the product as Windows starts a
// program, once for each show state a starter can ask for, and reads back
// what its window did: placement, activation, and where the focus goes
// once it is restored. It reads the move text from the label's window
// after each of many presses, as screen readers do, with the events that
// make them say it, a repeated move too, and closes each run with
// WM_CLOSE, which must end the program with code 0. Runs of their own set
// the desktop's colours before start and while the program runs, and read
// back what the window paints.
//   product_test EXE   the cases above
//   product_test --close   only asks the running program's window to close
#include <windows.h>
#include <oleacc.h>

#include "moves.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok     " : "FAILED ", what.c_str());
  if (!ok) ++failures;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::string TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return Utf8(text);
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The direct children of a window of one class, in z-order.
std::vector<HWND> Children(HWND parent, const wchar_t* window_class) {
  std::vector<HWND> found;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (lstrcmpiW(ClassOf(child).c_str(), window_class) == 0) found.push_back(child);
  return found;
}

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM p) {
  auto* s = reinterpret_cast<Search*>(p);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != s->process || ClassOf(window) != L"TsvetolovForm" || !IsWindowVisible(window)) return TRUE;
  s->found = window;
  return FALSE;
}

// The program's main window, once it is shown.
HWND MainWindow(DWORD process) {
  Search search{process, nullptr};
  for (int i = 0; i < 600 && !search.found; ++i) {
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(50);
  }
  return search.found;
}

// One run of the program, started as a starter starts it.
struct Product {
  PROCESS_INFORMATION process{};
  HWND window = nullptr;  // its main window, once shown; nullptr if it never was
};

// Starts the program, with `show` as the starter's show state if one is
// given, and waits for its main window; checks, under `what`, that it
// started and that its window showed. nullopt if it did not start.
std::optional<Product> StartProduct(const std::wstring& exe, std::optional<WORD> show, const std::string& what) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (show) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = *show;
  }
  Product product;
  std::wstring command = L"\"" + exe + L"\"";
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &product.process)) {
    Check(false, what + "the program starts");
    return std::nullopt;
  }
  product.window = MainWindow(product.process.dwProcessId);
  Check(product.window != nullptr, what + "its window shows");
  return product;
}

// Waits for a run to end, ends it if it has not within 30 s, and lets its
// handles go; its exit code if it ended by itself.
std::optional<DWORD> EndOf(const Product& product) {
  const HANDLE process = product.process.hProcess;
  const bool ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process, 1);
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  CloseHandle(product.process.hThread);
  CloseHandle(process);
  return ended ? std::optional<DWORD>(code) : std::nullopt;
}

// The events a screen reader hears of the program's windows, out of
// context, as readers hear them: delivered through this thread's queue.
struct Heard {
  DWORD event;
  HWND window;
  LONG object, child;
};
std::vector<Heard> heard;

void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (event == EVENT_OBJECT_NAMECHANGE || event == EVENT_OBJECT_LIVEREGIONCHANGED)
    heard.push_back({event, window, object, child});
}

int CountHeard(HWND window, DWORD event) {
  int n = 0;
  for (const Heard& h : heard)
    if (h.event == event && h.window == window && h.object == OBJID_CLIENT && h.child == CHILDID_SELF) ++n;
  return n;
}

// How many times `event` was heard on the client object of `window`,
// once it is at least `count` or a deadline has passed.
int HeardOn(HWND window, DWORD event, int count) {
  const DWORD start = GetTickCount();
  for (;;) {
    const int n = CountHeard(window, event);
    if (n >= count || GetTickCount() - start > 10000) return n;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

// The name that MSAA gives the object an event was raised on, as a reader
// asks for it when the event comes.
std::string AccessibleName(HWND window) {
  IAccessible* object = nullptr;
  VARIANT child{};
  if (FAILED(AccessibleObjectFromEvent(window, OBJID_CLIENT, CHILDID_SELF, &object, &child)) || !object) return "?";
  BSTR name = nullptr;
  std::string text = "?";
  if (SUCCEEDED(object->get_accName(child, &name)) && name) text = Utf8(name);
  SysFreeString(name);
  object->Release();
  return text;
}

bool IsMoveText(const std::string& text) {
  for (const TMove& move : Moves)
    if (text == move.text) return true;
  return false;
}

// Presses enough that a move comes twice in a row all but surely (one in
// sixteen each time: 60 give one 98 times in 100), and on until one has
// come: a run without a repeat would prove nothing of them.
constexpr int kPresses = 60;
constexpr int kMostPresses = 400;

// Every press of Start, a repeated move too, has the move text say that it
// changed, as a polite live region, and that its name changed, once each;
// a reader then reads the move as the name.
void Presses(const std::string& what, DWORD process, HWND start, HWND label) {
  heard.clear();
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr, Hear,
                                             process, 0, WINEVENT_OUTOFCONTEXT);
  Check(hook != nullptr, what + "a screen reader's event hook is set");
  std::string before;
  int presses = 0, repeats = 0;
  bool heard_all = true;
  while (heard_all && (presses < kPresses || (repeats == 0 && presses < kMostPresses))) {
    SendMessageW(start, BM_CLICK, 0, 0);
    ++presses;
    const std::string move = TextOf(label);
    const bool repeat = move == before;
    if (repeat) ++repeats;
    // The events come in order: a second pair from one press would be here
    // before the next press's.
    const int live = HeardOn(label, EVENT_OBJECT_LIVEREGIONCHANGED, presses);
    const int named = HeardOn(label, EVENT_OBJECT_NAMECHANGE, presses);
    const std::string name = AccessibleName(label);
    heard_all = IsMoveText(move) && live == presses && named == presses && name == move;
    if (!heard_all)
      Check(false, what + "press " + std::to_string(presses) + (repeat ? ", a repeat," : "") + " reads '" + move +
                       "', named '" + name + "'; live-region events " + std::to_string(live) +
                       ", name-change events " + std::to_string(named) + " of " + std::to_string(presses));
    before = move;
  }
  if (hook) UnhookWinEvent(hook);
  std::printf("%d presses, %d of them a repeat of the move before\n", presses, repeats);
  Check(heard_all && repeats > 0, what + "every press, a repeat too, said the move once, as a live region and as its name");
  std::printf("not checked here: the mark that makes the move text a polite live region, which only UI "
              "Automation reads back, and Wine has none\n");
}

struct ShowCase {
  const char* what;
  bool use_show_window;
  WORD show;
  bool zoomed, iconic, activated;
  UINT placement;
};

// Only a maximised start and a minimised one without activation are taken
// from the starter; anything else shows the window normally.
constexpr ShowCase kCases[] = {
    {"SW_SHOWMAXIMIZED", true, SW_SHOWMAXIMIZED, true, false, true, SW_SHOWMAXIMIZED},
    {"SW_SHOWMINNOACTIVE", true, SW_SHOWMINNOACTIVE, false, true, false, SW_SHOWMINIMIZED},
    {"SW_SHOWMINIMIZED", true, SW_SHOWMINIMIZED, false, false, true, SW_SHOWNORMAL},
    {"SW_SHOWNORMAL", true, SW_SHOWNORMAL, false, false, true, SW_SHOWNORMAL},
    {"no STARTF_USESHOWWINDOW", false, 0, false, false, true, SW_SHOWNORMAL},
};

void Run(const std::wstring& exe, const ShowCase& c, bool press) {
  const std::string what = std::string(c.what) + ": ";
  const auto product = StartProduct(exe, c.use_show_window ? std::optional<WORD>(c.show) : std::nullopt, what);
  if (!product) return;
  const HWND window = product->window;
  if (window) {
    Sleep(500);  // the window system settles the activation
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    Check(IsZoomed(window) == c.zoomed, what + (c.zoomed ? "maximised" : "not maximised"));
    Check(IsIconic(window) == c.iconic, what + (c.iconic ? "minimised" : "not minimised"));
    Check(placement.showCmd == c.placement, what + "placement " + std::to_string(c.placement) + ", read " +
                                                std::to_string(placement.showCmd));
    Check((GetForegroundWindow() == window) == c.activated, what + (c.activated ? "activated" : "not activated"));

    ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    Sleep(500);
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(product->process.dwThreadId, &thread);
    Check(thread.hwndFocus && TextOf(thread.hwndFocus) == "Старт",
          what + "Start has the focus once restored (focus on '" + TextOf(thread.hwndFocus) + "')");

    if (press) {
      // Label1 is the form's one static; the limbs' captions are the panel's.
      const std::vector<HWND> labels = Children(window, L"Static");
      Check(labels.size() == 1 && TextOf(labels[0]).empty(), what + "the move text's window reads empty at first");
      HWND start = nullptr;
      for (HWND b : Children(window, L"Button"))
        if (TextOf(b) == "Старт") start = b;
      Check(start != nullptr, what + "Start is a button window");
      if (start && labels.size() == 1) Presses(what, product->process.dwProcessId, start, labels[0]);
      std::string captions;
      for (HWND panel : Children(window, L"TsvetolovPanel"))
        for (HWND caption : Children(panel, L"Static")) captions += TextOf(caption) + ";";
      Check(captions == "Левая рука;Правая рука;Левая нога;Правая нога;",
            what + "the limbs' captions read as shown: " + captions);
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  const auto code = EndOf(*product);
  Check(code == 0u, what + "WM_CLOSE ends the program with code 0 (" +
                        (code ? std::to_string(*code) : std::string("still running after 30 s")) + ")");
}

// The desktop's colours for one run, set as a high-contrast scheme would
// set them, and put back as they were on every way out: they belong to the
// whole Wine session, which the other tests share. SetSysColors keeps them
// for the session only, in Windows as in Wine.
class SystemColors {
 public:
  SystemColors(COLORREF face, COLORREF text) {
    for (int i = 0; i < 2; ++i) saved_[i] = GetSysColor(kWhich[i]);
    const COLORREF values[] = {face, text};
    set_ = SetSysColors(2, kWhich, values);
  }
  SystemColors(const SystemColors&) = delete;
  SystemColors& operator=(const SystemColors&) = delete;
  ~SystemColors() {
    if (set_) SetSysColors(2, kWhich, saved_);
  }

  bool set() const { return set_; }
  static void Change(COLORREF face, COLORREF text) {
    const COLORREF values[] = {face, text};
    SetSysColors(2, kWhich, values);
  }

 private:
  static constexpr INT kWhich[] = {COLOR_BTNFACE, COLOR_WINDOWTEXT};
  COLORREF saved_[2] = {};
  bool set_ = false;
};

std::string Rgb(COLORREF c) {
  return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

COLORREF ScreenPixel(POINT p) {
  const HDC dc = GetDC(nullptr);
  const COLORREF c = GetPixel(dc, p.x, p.y);
  ReleaseDC(nullptr, dc);
  return c;
}

// Whether every point reads as `want` says, waiting up to a deadline.
template <class Want>
bool PixelsBecome(const std::vector<POINT>& points, Want want) {
  const DWORD start = GetTickCount();
  for (;;) {
    bool all = true;
    for (std::size_t i = 0; i < points.size(); ++i) all = want(i, ScreenPixel(points[i])) && all;
    if (all) return true;
    if (GetTickCount() - start > 10000) return false;
    Sleep(50);
  }
}

// Paints over the program's window from outside, on the screen itself,
// where only the program's own painting can put it right; again, up to a
// deadline, while a late paint of its own puts some of it right at once.
bool Smudge(const std::vector<POINT>& points, COLORREF color) {
  return PixelsBecome(points, [&](std::size_t i, COLORREF c) {
    if (c == color) return true;
    const HDC dc = GetDC(nullptr);
    const HBRUSH brush = CreateSolidBrush(color);
    const RECT r{points[i].x - 2, points[i].y - 2, points[i].x + 3, points[i].y + 3};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(nullptr, dc);
    return false;
  });
}

POINT Centre(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Where the keyboard focus is in the program's one thread, once it is on
// Start or a deadline has passed.
std::string FocusOnceStart(DWORD thread_id) {
  const DWORD start = GetTickCount();
  for (;;) {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(thread_id, &thread);
    const std::string focus = thread.hwndFocus ? TextOf(thread.hwndFocus) : "";
    if (focus == "Старт" || GetTickCount() - start > 10000) return focus;
    Sleep(50);
  }
}

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kNavy = RGB(0, 0, 128);

// The ways a running program hears that the desktop's colours changed: the
// message itself, and the system's broadcast after another program set
// them.
struct LiveChange {
  const char* what;
  void (*make)(HWND window);
};
constexpr LiveChange kLiveChanges[] = {
    {"WM_SYSCOLORCHANGE sent to the window", [](HWND window) { SendMessageW(window, WM_SYSCOLORCHANGE, 0, 0); }},
    {"SetSysColors from another process", [](HWND) { SystemColors::Change(kNavy, kWhite); }},
};

// A high-contrast scheme set before start is painted; when the colours
// change while the program runs, every surface is painted again. Each way
// has a run of its own, so that no late paint of the one before can pass
// for the next one's.
void Colours(const std::wstring& exe) {
  SystemColors high_contrast(kBlack, kWhite);
  Check(high_contrast.set(), "colours: the desktop's face and text colours are set to black and white");
  for (const LiveChange& change : kLiveChanges) {
    const std::string what = std::string("colours, ") + change.what + ": ";
    const auto product = StartProduct(exe, std::nullopt, what);
    if (!product) return;
    const HWND window = product->window;
    if (window) {
      // Surfaces the program paints in the face colour: the form beside
      // the move text, the move text while it is empty, and the panel
      // between its circles.
      POINT corner{4, 4};
      ClientToScreen(window, &corner);
      std::vector<POINT> surfaces{corner};
      for (HWND label : Children(window, L"Static")) surfaces.push_back(Centre(label));
      for (HWND panel : Children(window, L"TsvetolovPanel")) surfaces.push_back(Centre(panel));
      const auto pixels = [&] {
        std::string read;
        for (const POINT& p : surfaces) read += " " + Rgb(ScreenPixel(p));
        return read;
      };
      Check(surfaces.size() == 3, what + "the form, the move text and the panel are found");
      // Once the focus is on Start, the window is up and done with starting.
      const std::string focus = FocusOnceStart(product->process.dwThreadId);
      Check(focus == "Старт", what + "Start has the focus (focus on '" + focus + "')");
      bool ok = PixelsBecome(surfaces, [](std::size_t, COLORREF c) { return c == kBlack; });
      Check(ok, what + "the face colour set before start is painted, read" + pixels());
      ok = Smudge(surfaces, RGB(255, 0, 255));
      Check(ok, what + "the surfaces are painted over from outside, read" + pixels());
      change.make(window);
      ok = PixelsBecome(surfaces, [](std::size_t, COLORREF c) { return c != RGB(255, 0, 255); });
      Check(ok, what + "every surface is painted again, read" + pixels());
      // Wine keeps each process's first reading of a system colour, and
      // nothing has it read again: a running program cannot follow there.
      if (GetSysColor(COLOR_BTNFACE) != kBlack)
        std::printf("not checked here: in the face colour set while it runs, %s; painted in%s\n",
                    Rgb(GetSysColor(COLOR_BTNFACE)).c_str(), pixels().c_str());
      PostMessageW(window, WM_CLOSE, 0, 0);
    }
    Check(EndOf(*product).has_value(), what + "WM_CLOSE ends the program");
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"--close") {
    const HWND window = FindWindowW(L"TsvetolovForm", nullptr);
    return window && PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (argc != 2) {
    std::fputs("usage: product_test EXE | product_test --close\n", stderr);
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Colours(argv[1]);
  for (const ShowCase& c : kCases) Run(argv[1], c, c.show == SW_SHOWNORMAL);
  CoUninitialize();
  return failures ? 1 : 0;
}
