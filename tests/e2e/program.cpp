#include "program.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "png.h"
#include "process.h"
#include "xproperty.h"

namespace e2e {

using namespace std::chrono_literals;

namespace {
std::string Utf8Title(Display* d, XWindow w) { return WindowProperty(d, w, "_NET_WM_NAME", "UTF8_STRING", 1024).bytes; }

[[noreturn]] void XOnly(const char* what) {
  throw std::logic_error(std::string(what) + " is X's: a Wayland client has none (the pairing's record says so)");
}
}  // namespace

TProgram::TProgram(TXServer& server, const std::vector<std::string>& command, const std::vector<std::string>& env)
    : server_(server), native_(server.native()) {
  pid_ = Spawn(command, false, env);
}

TProgram::TProgram(TXServer& server, const std::vector<std::string>& command, const std::string& title,
                   const std::vector<std::string>& env)
    : TProgram(server, command, env) {
  FindWindow(title, 60s);
  Focus();
}

TProgram::~TProgram() {
  if (Running()) StopProcess(pid_);
}

namespace {
// The children of a window that are mapped and shown, in stacking order.
std::vector<XWindow> ViewableChildren(Display* d, XWindow parent) {
  XWindow root_return, parent_return;
  XWindow* children = nullptr;
  unsigned int count = 0;
  std::vector<XWindow> viewable;
  if (!XQueryTree(d, parent, &root_return, &parent_return, &children, &count)) return viewable;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) viewable.push_back(children[i]);
  }
  if (children) XFree(children);
  return viewable;
}
}  // namespace

bool TProgram::FindWindowNow(const std::string& title) {
  if (native_) {
    // Taken once placed where the compositor leaves it.
    for (const TView& v : native_->Views())
      if (!window_ && !server_.claimed().count(static_cast<XWindow>(v.id)) && v.title == title && v.placed &&
          v.visible)
        window_ = static_cast<XWindow>(v.id);
    if (window_) server_.claimed().insert(window_);
    return window_ != 0;
  }
  // A window manager puts each top-level window into a frame of its own,
  // so the program's window may be a grandchild of the root.
  Display* d = server_.display();
  std::function<void(XWindow, int)> search = [&](XWindow parent, int depth) {
    for (XWindow child : ViewableChildren(d, parent)) {
      if (window_) return;
      if (!server_.claimed().count(child) && Utf8Title(d, child) == title) window_ = child;
      else if (depth < 2) search(child, depth + 1);
    }
  };
  search(DefaultRootWindow(d), 0);
  if (window_) server_.claimed().insert(window_);
  return window_ != 0;
}

void TProgram::FindWindow(const std::string& title, std::chrono::milliseconds timeout) {
  if (WaitUntil([&] { return FindWindowNow(title) || !Running(); }, timeout) && window_) return;
  // What there is instead, to tell a program that never showed its window
  // from a window manager that never let it show.
  std::string seen;
  if (native_) {
    for (const TView& v : native_->Views())
      seen += " " + std::to_string(v.id) + " '" + v.title + "' (" + v.app_id + ", " + v.type +
              (v.visible ? "" : ", hidden") + ")";
  } else {
    Display* d = server_.display();
    for (XWindow w : ViewableChildren(d, DefaultRootWindow(d)))
      seen += " " + std::to_string(w) + " '" + Utf8Title(d, w) + "'";
  }
  // Under Wine, which of its processes were there, and how far each had
  // come, says where the start stopped.
  std::string processes;
  if (const char* prefix = std::getenv("WINEPREFIX"))
    processes = "\nthe processes of its Wine prefix:\n" + DescribeProcessesWith(std::string("WINEPREFIX=") + prefix);
  throw std::runtime_error("no window titled " + title + " appeared (" + (Running() ? "running" : "ended") +
                           "); viewable top-level windows:" + (seen.empty() ? " none" : seen) + processes);
}

// Under a window manager, waits for it to give the window the focus, as it
// does to a new window, and asks it to if it does not; on a bare server,
// focuses the window as a window manager would. Then gives the program a
// moment to take the focus before any input arrives.
void TProgram::Focus() {
  // The compositor has sent the keyboard's enter once it shows the focus
  // there, and every key after it comes on the same connection, so no
  // moment is needed for the program to take it.
  if (native_) {
    const auto focused = [&] { return View().focused; };
    if (!WaitUntil(focused, 1s)) native_->Focus(View());
    if (!WaitUntil(focused, 5s)) throw std::runtime_error("the compositor never gave the program's window the focus");
    return;
  }
  Display* d = server_.display();
  const auto focused = [&] {
    XWindow focus;
    int revert;
    XGetInputFocus(d, &focus, &revert);
    return focus == window_;
  };
  if (server_.HasWindowManager()) {
    // From a pager: obeyed, not second-guessed.
    if (!WaitUntil(focused, 1s)) SendMessage("_NET_ACTIVE_WINDOW", {2, CurrentTime}, true);
    // A desktop without a seat focuses nothing.
    WaitUntil(focused, 1s);
  } else {
    XSetInputFocus(d, window_, RevertToPointerRoot, CurrentTime);
    WaitUntil(focused, 5s);
  }
  std::this_thread::sleep_for(300ms);
}

std::size_t TProgram::TopLevelsShown() const {
  if (native_) throw std::logic_error("a Wayland desktop's windows are not counted");
  return ViewableChildren(server_.display(), DefaultRootWindow(server_.display())).size();
}

// A Wayland client's input is synced by its compositor's driver.
void TProgram::Sync() const {
  if (!native_) XSync(server_.display(), False);
}

TView TProgram::View() const {
  for (const TView& v : native_->Views())
    if (static_cast<XWindow>(v.id) == window_) return v;
  throw std::runtime_error("the program's window is gone from the compositor's windows");
}

void TProgram::Origin(int& x, int& y) const {
  if (native_) {
    const TView v = View();
    x = v.x, y = v.y;
    return;
  }
  XWindow child;
  Display* d = server_.display();
  XTranslateCoordinates(d, window_, DefaultRootWindow(d), 0, 0, &x, &y, &child);
}

std::pair<int, int> TProgram::Position() const {
  std::pair<int, int> at;
  Origin(at.first, at.second);
  return at;
}

int TProgram::client_width() const {
  if (native_) return View().width;
  XWindowAttributes a;
  XGetWindowAttributes(server_.display(), window_, &a);
  return a.width;
}

int TProgram::client_height() const {
  if (native_) return View().height;
  XWindowAttributes a;
  XGetWindowAttributes(server_.display(), window_, &a);
  return a.height;
}

void TProgram::MovePointer(int x, int y) {
  int ox, oy;
  Origin(ox, oy);
  if (native_) return native_->MovePointer(ox + x, oy + y);
  XTestFakeMotionEvent(server_.display(), -1, ox + x, oy + y, CurrentTime);
  Sync();
}

void TProgram::Click(int x, int y, unsigned button) {
  if (native_) {
    MovePointer(x, y);
    native_->Button(button, true);
    native_->Button(button, false);
    return;
  }
  Display* d = server_.display();
  int ox, oy;
  Origin(ox, oy);
  XTestFakeMotionEvent(d, -1, ox + x, oy + y, CurrentTime);
  XTestFakeButtonEvent(d, button, True, CurrentTime);
  XTestFakeButtonEvent(d, button, False, CurrentTime);
  Sync();
}

void TProgram::ButtonDown(unsigned button) {
  if (native_) return native_->Button(button, true);
  XTestFakeButtonEvent(server_.display(), button, True, CurrentTime);
  Sync();
}

void TProgram::ButtonUp(unsigned button) {
  if (native_) return native_->Button(button, false);
  XTestFakeButtonEvent(server_.display(), button, False, CurrentTime);
  Sync();
}

void TProgram::FakeKey(const char* keysym, bool down) {
  if (native_) return native_->Key(keysym, down);
  Display* d = server_.display();
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(keysym)), down, CurrentTime);
}

void TProgram::Key(const char* keysym, const std::vector<const char*>& modifiers) {
  for (const char* m : modifiers) FakeKey(m, true);
  FakeKey(keysym, true);
  FakeKey(keysym, false);
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) FakeKey(*m, false);
  Sync();
}

void TProgram::KeyDown(const char* keysym) {
  FakeKey(keysym, true);
  Sync();
}

void TProgram::KeyUp(const char* keysym) {
  FakeKey(keysym, false);
  Sync();
}

std::pair<std::string, std::string> TProgram::TextProperty(const char* name) const {
  if (native_) XOnly("a text property");
  Display* d = server_.display();
  XTextProperty property{};
  if (!XGetTextProperty(d, window_, &property, XInternAtom(d, name, False)) || !property.value) return {};
  char* encoding = XGetAtomName(d, property.encoding);
  std::pair<std::string, std::string> result{{}, encoding ? encoding : ""};
  if (encoding) XFree(encoding);
  char** list = nullptr;
  int count = 0;
  if (Xutf8TextPropertyToTextList(d, &property, &list, &count) >= Success && count > 0) {
    for (int i = 0; i < count; ++i) result.first += list[i];
    XFreeStringList(list);
  }
  XFree(property.value);
  return result;
}

void TProgram::SendMessage(const char* type, const std::vector<long>& data, bool to_window_manager) {
  if (native_) XOnly("a client message");
  Display* d = server_.display();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window_;
  e.xclient.message_type = XInternAtom(d, type, False);
  e.xclient.format = 32;
  for (std::size_t i = 0; i < data.size() && i < 5; ++i) e.xclient.data.l[i] = data[i];
  // A window manager takes requests about a window on the root, as EWMH
  // has them sent.
  if (to_window_manager)
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  else
    XSendEvent(d, window_, False, NoEventMask, &e);
  Sync();
}

void TProgram::RequestClose() {
  if (native_) return native_->Close(View());
  SendMessage("WM_PROTOCOLS", {static_cast<long>(XInternAtom(server_.display(), "WM_DELETE_WINDOW", False)), CurrentTime});
}

XWindow TProgram::GoneWindow() const {
  if (native_) XOnly("a window id");
  Display* d = server_.display();
  const XWindow w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(d, w);
  Sync();
  return w;
}

void TProgram::FullScreen(bool on) {
  if (native_) return native_->FullScreen(View(), on);
  SendMessage("_NET_WM_STATE",
              {on ? 1 : 0, static_cast<long>(XInternAtom(server_.display(), "_NET_WM_STATE_FULLSCREEN", False)), 0, 1},
              true);
}

bool TProgram::IsFullScreen() const {
  if (native_) return View().full_screen;
  Display* d = server_.display();
  const auto states = WindowProperty(d, window_, "_NET_WM_STATE", "ATOM", 32).longs;
  return std::find(states.begin(), states.end(), XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False)) != states.end();
}

void TProgram::Maximize() {
  if (native_) return native_->Maximize(View());
  Display* d = server_.display();
  // Add both states, asked for by an application.
  SendMessage("_NET_WM_STATE",
              {1, static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
               static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 1},
              true);
}

std::string TProgram::Title() const { return native_ ? View().title : Utf8Title(server_.display(), window_); }

std::optional<std::string> TProgram::AppId() const {
  if (native_) return View().app_id;
  return std::nullopt;
}

std::vector<std::pair<int, int>> TProgram::IconSizes() const {
  if (native_) XOnly("_NET_WM_ICON");
  // Width, height, then width x height pixels, for each icon.
  const auto v = WindowProperty(server_.display(), window_, "_NET_WM_ICON", "CARDINAL", 1 << 20).longs;
  std::vector<std::pair<int, int>> sizes;
  for (std::size_t i = 0; i + 2 <= v.size();) {
    const unsigned long w = v[i], h = v[i + 1];
    if (w == 0 || h == 0 || w * h > v.size() - i - 2) break;
    sizes.emplace_back(static_cast<int>(w), static_cast<int>(h));
    i += 2 + w * h;
  }
  return sizes;
}

void TProgram::Move(int x, int y) {
  if (native_) XOnly("a window's place asked for by its client");
  XMoveWindow(server_.display(), window_, x, y);
  Sync();
}

void TProgram::Resize(int width, int height) {
  if (native_) return native_->Resize(View(), width, height);
  XResizeWindow(server_.display(), window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  Sync();
}

std::vector<Rgb> TProgram::Pixels(int x, int y, int width, int height) const {
  if (native_) {
    int ox, oy;
    Origin(ox, oy);
    return native_->Grab(ox + x, oy + y, width, height);
  }
  // From the window itself: under Xwayland the root shows nothing of it.
  auto pixels = WindowPixels(server_.display(), window_, x, y, width, height);
  if (!pixels)
    throw std::runtime_error("cannot read " + std::to_string(width) + " x " + std::to_string(height) + " pixels at " +
                             std::to_string(x) + ", " + std::to_string(y) + " of a window of " +
                             std::to_string(client_width()) + " x " + std::to_string(client_height()));
  return std::move(*pixels);
}


void TProgram::SaveScreenshot(const std::string& path) const {
  const int w = client_width(), h = client_height();
  WritePng(path, w, h, Pixels(0, 0, w, h));
}

Rgb TProgram::Pixel(int x, int y) const { return Pixels(x, y, 1, 1)[0]; }

long TProgram::ResidentKb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  throw std::runtime_error("no resident size for process " + std::to_string(pid_));
}

bool TProgram::Running() {
  if (exit_code_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

std::optional<int> TProgram::WaitExit(std::chrono::milliseconds timeout) {
  WaitUntil([this] { return !Running(); }, timeout);
  return exit_code_;
}

}  // namespace e2e
