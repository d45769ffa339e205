/*
 * Finds the windows of an X server by title, feeds them input through XTest, reads their
 * properties and pixels, and sends window managers the requests that EWMH defines. Callers name a
 * window by the id that FindWindow returned; the driver's own fields hold just the display
 * connection and whether a window manager runs on it. MovePointer, Button and Key merely queue a
 * request with Xlib, so a caller follows them with Sync, while Resize, Move and SendMessage sync
 * by themselves.
 */
#include "x_driver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "process.h"
#include "xproperty.h"

namespace e2e {

using namespace std::chrono_literals;

namespace {

std::string Utf8Title(Display* d, XWindow w) { return WindowProperty(d, w, "_NET_WM_NAME", "UTF8_STRING", 1024).bytes; }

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

// A claimed window is passed over as a match, though its children are still searched, so two
// programs with the same title can be told apart. The result is 0 while nothing matches, and a
// caller may simply ask again.
TWindowId TXDriver::FindWindow(const std::string& title, const std::set<TWindowId>& claimed) {
  // A window manager puts each top-level window into a frame of its own,
  // so the program's window may be a grandchild of the root.
  TWindowId found = 0;
  // Depth 0 is the root's own children and the search stops below depth 2: with a frame 5 on the
  // root, a holder 6 in it and the program's window 7 in that, 7 is still found, but a child of 7
  // is not looked at.
  std::function<void(XWindow, int)> search = [&](XWindow parent, int depth) {
    for (XWindow child : ViewableChildren(display_, parent)) {
      if (found) return;
      if (!claimed.count(child) && Utf8Title(display_, child) == title) found = child;
      else if (depth < 2) search(child, depth + 1);
    }
  };
  search(DefaultRootWindow(display_), 0);
  return found;
}

std::string TXDriver::DescribeWindows() {
  std::string seen;
  for (XWindow w : ViewableChildren(display_, DefaultRootWindow(display_)))
    seen += " " + std::to_string(w) + " '" + Utf8Title(display_, w) + "'";
  return seen;
}

void TXDriver::Focus(TWindowId window) {
  const auto focused = [&] {
    XWindow focus;
    int revert;
    XGetInputFocus(display_, &focus, &revert);
    return focus == window;
  };
  if (window_manager_) {
    // From a pager: obeyed, not second-guessed.
    if (!WaitUntil(focused, 1s)) SendMessage(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime}, true);
    // A desktop without a seat focuses nothing.
    WaitUntil(focused, 1s);
  } else {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    WaitUntil(focused, 5s);
  }
  std::this_thread::sleep_for(300ms);
}

TDesktopDriver::TArea TXDriver::Area(TWindowId window) {
  TArea area;
  XWindow child;
  // The window may sit inside a frame, where its own x and y would count from that frame, so its
  // inner corner is translated to the root's coordinates instead.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &area.x, &area.y, &child);
  XWindowAttributes a;
  XGetWindowAttributes(display_, window, &a);
  area.width = a.width;
  area.height = a.height;
  return area;
}

void TXDriver::MovePointer(int x, int y) { XTestFakeMotionEvent(display_, -1, x, y, CurrentTime); }

void TXDriver::Button(unsigned button, bool down) { XTestFakeButtonEvent(display_, button, down, CurrentTime); }

void TXDriver::Key(const std::string& keysym, bool down) {
  // The name becomes the key that carries it, with no Shift added: on a usual layout "A" presses
  // the same key as "a", and the caller holds Shift_L itself.
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XStringToKeysym(keysym.c_str())), down, CurrentTime);
}

void TXDriver::Sync() { XSync(display_, False); }

std::vector<std::uint32_t> TXDriver::Pixels(TWindowId window, int x, int y, int width, int height) {
  auto pixels = WindowPixels(display_, window, x, y, width, height);
  if (!pixels) {
    const TArea area = Area(window);
    throw std::runtime_error("cannot read " + std::to_string(width) + " x " + std::to_string(height) + " pixels at " +
                             std::to_string(x) + ", " + std::to_string(y) + " of a window of " +
                             std::to_string(area.width) + " x " + std::to_string(area.height));
  }
  return std::move(*pixels);
}

void TXDriver::Close(TWindowId window) {
  SendMessage(window, "WM_PROTOCOLS",
              {static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False)), CurrentTime}, false);
}

void TXDriver::Resize(TWindowId window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  Sync();
}

void TXDriver::FullScreen(TWindowId window, bool on) {
  // The first number adds the state with 1 or removes it with 0, the third leaves the optional
  // second state empty, and the last 1 says that an application asks.
  SendMessage(window, "_NET_WM_STATE",
              {on ? 1 : 0, static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False)), 0, 1}, true);
}

bool TXDriver::IsFullScreen(TWindowId window) {
  const auto states = WindowProperty(display_, window, "_NET_WM_STATE", "ATOM", 32).longs;
  return std::find(states.begin(), states.end(), XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False)) !=
         states.end();
}

void TXDriver::Maximize(TWindowId window) {
  // Both states, asked for by an application.
  SendMessage(window, "_NET_WM_STATE",
              {1, static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
               static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 1},
              true);
}

std::string TXDriver::Title(TWindowId window) { return Utf8Title(display_, window); }

std::pair<std::string, std::string> TXDriver::TextProperty(TWindowId window, const char* name) {
  XTextProperty property{};
  if (!XGetTextProperty(display_, window, &property, XInternAtom(display_, name, False)) || !property.value) return {};
  char* encoding = XGetAtomName(display_, property.encoding);
  std::pair<std::string, std::string> result{{}, encoding ? encoding : ""};
  if (encoding) XFree(encoding);
  char** list = nullptr;
  int count = 0;
  // Negative results are failures; a positive one counts characters that could not be converted
  // and still yields a list, so it is accepted.
  if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) >= Success && count > 0) {
    for (int i = 0; i < count; ++i) result.first += list[i];
    XFreeStringList(list);
  }
  XFree(property.value);
  return result;
}

// The data fills at most the five longs of a 32-bit client message, and those not given stay zero.
// Sent with no event mask, a message to the window itself goes to the client that created it,
// whatever events that client selected.
void TXDriver::SendMessage(TWindowId window, const char* type, const std::vector<long>& data, bool to_window_manager) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display_, type, False);
  e.xclient.format = 32;
  for (std::size_t i = 0; i < data.size() && i < 5; ++i) e.xclient.data.l[i] = data[i];
  // A window manager takes requests about a window on the root, as EWMH
  // has them sent.
  if (to_window_manager)
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  else
    XSendEvent(display_, window, False, NoEventMask, &e);
  Sync();
}

std::vector<std::pair<int, int>> TXDriver::IconSizes(TWindowId window) {
  // Width, height, then width x height pixels, for each icon.
  const auto v = WindowProperty(display_, window, "_NET_WM_ICON", "CARDINAL", 1 << 20).longs;
  std::vector<std::pair<int, int>> sizes;
  for (std::size_t i = 0; i + 2 <= v.size();) {
    const unsigned long w = v[i], h = v[i + 1];
    // The loop's condition keeps the subtraction from wrapping below zero. An empty icon, or one
    // whose pixels were cut short, ends the list, and the sizes found before it are kept.
    if (w == 0 || h == 0 || w * h > v.size() - i - 2) break;
    sizes.emplace_back(static_cast<int>(w), static_cast<int>(h));
    i += 2 + w * h;
  }
  return sizes;
}

void TXDriver::Move(TWindowId window, int x, int y) {
  XMoveWindow(display_, window, x, y);
  Sync();
}

std::size_t TXDriver::TopLevelsShown() { return ViewableChildren(display_, DefaultRootWindow(display_)).size(); }

TWindowId TXDriver::GoneWindow() {
  // Creating and destroying a window yields an id that the server no longer knows; Sync has both
  // done before the caller uses it.
  const XWindow w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display_, w);
  Sync();
  return w;
}

}  // namespace e2e
