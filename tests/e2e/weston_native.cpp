#include "weston_native.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "process.h"
#include "program.h"
#include "xproperty.h"

namespace e2e {

using namespace std::chrono_literals;

namespace {

// A line of weston's protocol stream, such as
// "[2026-12-17 18:24:21.544][proto] client 0x5604 rq xdg_toplevel@19.set_title("T")":
// the client, the object and the message with its arguments.
struct TMessage {
  std::string client, object, name, arguments;
};

std::optional<TMessage> Parse(const std::string& line) {
  const std::string tag = "[proto] client ";
  const std::size_t at = line.find(tag);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t client = at + tag.size(), space = line.find(' ', client);
  const std::size_t object = line.find(' ', space + 1), dot = line.find('.', object + 1),
                    open = line.find('(', dot + 1);
  if (space == std::string::npos || object == std::string::npos || dot == std::string::npos ||
      open == std::string::npos || line.back() != ')')
    return std::nullopt;
  return TMessage{line.substr(client, space - client), line.substr(object + 1, dot - object - 1),
                  line.substr(dot + 1, open - dot - 1), line.substr(open + 1, line.size() - open - 2)};
}

// The one quoted string of a message's arguments.
std::string Quoted(const std::string& arguments) {
  const std::size_t first = arguments.find('"'), last = arguments.rfind('"');
  return first == std::string::npos || last == first ? std::string() : arguments.substr(first + 1, last - first - 1);
}

}  // namespace

TWeston::TWeston(const std::string& host, unsigned long output, int width, int height, const std::string& socket,
                 pid_t weston, const std::string& log, const std::string& stream, std::uint32_t background)
    : socket_(socket), output_(output), width_(width), height_(height), background_(background) {
  try {
    host_ = XOpenDisplay(host.c_str());
    if (!host_) throw std::runtime_error("cannot open weston's host display " + host);
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(host_, &event_base, &error_base, &major, &minor))
      throw std::runtime_error("weston's host X server has no XTest");
    Window child;
    XTranslateCoordinates(host_, output_, DefaultRootWindow(host_), 0, 0, &root_x_, &root_y_, &child);
    // The seat's keyboard is weston's while its window has the host's
    // focus; nothing else on that server takes it.
    XSetInputFocus(host_, output_, RevertToPointerRoot, CurrentTime);
    XSync(host_, False);
    // Weston names its output in the log before it listens on its socket;
    // a weston-debug that came between the two, on a busy machine, found
    // no socket and ended.
    if (!WaitUntil(
            [&] {
              const int fd = ConnectToSocket(socket_);
              if (fd >= 0) close(fd);
              return fd >= 0 || HasEnded(weston);
            },
            20s) ||
        HasEnded(weston))
      throw std::runtime_error("weston did not listen on " + socket_ + ":\n" + ReadFile(log));
    // Weston writes the stream to the file itself, so that a driver busy
    // elsewhere never holds weston up; it begins with weston-debug's own
    // requests.
    debug_ = Spawn({"weston-debug", "--output", stream, "proto"}, true, {"WAYLAND_DISPLAY=" + socket_});
    if (!AwaitFile(stream, debug_, [](const std::string& t) { return t.find('\n') != std::string::npos; }, 20s))
      throw std::runtime_error("weston's protocol stream did not come:\n" + ReadFile(log));
    stream_.open(stream, std::ios::binary);
    // The desktop is up once the shell has drawn the background.
    const bool up = WaitUntil(
        [&] {
          const auto corner = Grab(width_ - 8, height_ - 8, 8, 8);
          return HasEnded(weston) ||
                 std::all_of(corner.begin(), corner.end(), [&](std::uint32_t p) { return p == background_; });
        },
        20s);
    if (!up || HasEnded(weston)) throw std::runtime_error("weston's desktop did not come up:\n" + ReadFile(log));
    // Weston moves its pointer by how far the host's moved, from wherever
    // its own was, and the first motion only tells it where the host's
    // is; both are kept to the output, so from the far corner to the
    // origin they meet, and then go together.
    for (const auto& [x, y] : {std::pair(0, 0), std::pair(width_ - 1, height_ - 1), std::pair(0, 0)}) MovePointer(x, y);
    // The program finds the display here; no X server is there for it.
    setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
    unsetenv("DISPLAY");
  } catch (...) {
    Release();
    throw;
  }
}

TWeston::~TWeston() { Release(); }

void TWeston::Release() {
  if (debug_ > 0) StopProcess(debug_);
  debug_ = -1;
  if (host_) XCloseDisplay(host_);
  host_ = nullptr;
}

void TWeston::ReadStream() {
  stream_.clear();
  char buffer[65536];
  for (;;) {
    stream_.read(buffer, sizeof buffer);
    const std::streamsize n = stream_.gcount();
    if (n <= 0) break;
    partial_.append(buffer, static_cast<std::size_t>(n));
  }
  stream_.clear();
  std::size_t start = 0;
  for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
    Take(partial_.substr(start, end - start));
  partial_.erase(0, start);
}

void TWeston::Take(const std::string& line) {
  const auto m = Parse(line);
  if (!m) return;
  TSeen& c = clients_[m->client];
  const auto numbers = [&] {
    TRect r;
    if (std::sscanf(m->arguments.c_str(), "%d, %d, %d, %d", &r.x, &r.y, &r.width, &r.height) != 4)
      throw std::runtime_error("weston's stream has a rectangle that cannot be read: " + line);
    return r;
  };
  // The object's interface, before its number.
  const std::string interface = m->object.substr(0, m->object.find('@'));
  if (interface == "xdg_toplevel" && m->name == "set_title") c.title = Quoted(m->arguments);
  else if (interface == "xdg_toplevel" && m->name == "set_app_id") c.app_id = Quoted(m->arguments);
  else if (interface == "wl_keyboard" && m->name == "enter") c.focused = true;
  else if (interface == "wl_keyboard" && m->name == "leave") c.focused = false;
  else if (interface == "xdg_surface" && m->name == "set_window_geometry") {
    c.geometry = numbers();
    ++c.changes;
  } else if (m->name == "configure") {
    ++c.changes;
  } else if (interface == "wl_region" && m->name == "add") {
    const TRect r = numbers();
    auto& region = c.regions[m->object];
    if (!region) {
      region = r;
    } else {
      const int right = std::max(region->x + region->width, r.x + r.width),
                bottom = std::max(region->y + region->height, r.y + r.height);
      region->x = std::min(region->x, r.x), region->y = std::min(region->y, r.y);
      region->width = right - region->x, region->height = bottom - region->y;
    }
  } else if (interface == "wl_region" && m->name == "destroy") {
    c.regions.erase(m->object);
  } else if (interface == "wl_surface" && m->name == "set_opaque_region") {
    const auto region = c.regions.find(m->arguments);
    c.opaque = region == c.regions.end() ? std::nullopt : region->second;
    ++c.changes;
  }
}

// The window is what is not the desktop's background. Rows and columns
// count as the window's only where most of them is not background, so
// that a pointer drawn over the desktop is not taken for it; and what is
// found counts only at the size that the client last asked for, so that a
// window still shown as it was before a change is not taken for the new.
std::optional<TWeston::TRect> TWeston::Find(const TSeen& client) {
  const auto pixels = Grab(0, 0, width_, height_);
  std::vector<int> rows(static_cast<std::size_t>(height_)), columns(static_cast<std::size_t>(width_));
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (pixels[static_cast<std::size_t>(y * width_ + x)] != background_)
        ++rows[static_cast<std::size_t>(y)], ++columns[static_cast<std::size_t>(x)];
  const auto span = [](const std::vector<int>& counts, int least) -> std::optional<std::pair<int, int>> {
    const auto first = std::find_if(counts.begin(), counts.end(), [&](int n) { return n * 2 >= least; });
    if (first == counts.end()) return std::nullopt;
    const auto last = std::find_if(counts.rbegin(), counts.rend(), [&](int n) { return n * 2 >= least; });
    return std::pair<int, int>(static_cast<int>(first - counts.begin()), static_cast<int>(counts.rend() - last));
  };
  const auto across = span(rows, client.geometry->width), down = span(columns, client.geometry->height);
  if (!across || !down) return std::nullopt;
  const TRect window{down->first, across->first, down->second - down->first, across->second - across->first};
  if (window.width != client.geometry->width || window.height != client.geometry->height) return std::nullopt;
  return window;
}

// Qt draws its window's decorations itself, in the same surface as the
// client area, and in the same colour as the form's face: the client area
// cannot be told from them by its pixels. Qt tells weston where it is: the
// surface's opaque region is the client area (the decorations' corners are
// rounded, so not opaque), and the window geometry is the decorated
// window, as the output shows it. So the client area is the window found
// on the output, moved by the opaque region's place in the surface less
// the geometry's.
std::vector<TView> TWeston::Views() {
  ReadStream();
  std::vector<TView> views;
  int titled = 0;
  for (const auto& [name, c] : clients_) titled += !c.title.empty();
  for (const auto& [name, c] : clients_) {
    if (c.title.empty()) continue;
    TView v;
    v.id = std::strtol(name.c_str(), nullptr, 16);
    v.title = c.title;
    v.app_id = c.app_id;
    v.type = "toplevel";
    v.focused = c.focused;
    // One window alone can be told from the background.
    if (titled == 1 && c.geometry && c.opaque) {
      auto found = found_.find(name);
      if (found == found_.end() || found->second.changes != c.changes) {
        found_.erase(name);
        if (const auto window = Find(c)) found = found_.insert({name, {*window, c.changes}}).first;
      }
      if (found != found_.end()) {
        const TRect& w = found->second.window;
        v.x = w.x - c.geometry->x + c.opaque->x;
        v.y = w.y - c.geometry->y + c.opaque->y;
        v.width = c.opaque->width;
        v.height = c.opaque->height;
        v.frame_width = c.geometry->width - v.width;
        v.frame_height = c.geometry->height - v.height;
        v.frame_top = c.opaque->y - c.geometry->y;
        v.visible = v.placed = true;
        // Full screen, the client draws no decorations: the window is the
        // output, and opaque all over.
        v.full_screen = w == TRect{0, 0, width_, height_} && v.frame_width == 0 && v.frame_height == 0;
      }
    }
    views.push_back(v);
  }
  return views;
}

std::vector<std::uint32_t> TWeston::Grab(int x, int y, int width, int height) {
  auto pixels = WindowPixels(host_, output_, x, y, width, height);
  if (!pixels)
    throw std::runtime_error("cannot read " + std::to_string(width) + " x " + std::to_string(height) + " pixels at " +
                             std::to_string(x) + ", " + std::to_string(y) + " of weston's output");
  return std::move(*pixels);
}

void TWeston::MovePointer(int x, int y) {
  XTestFakeMotionEvent(host_, -1, root_x_ + x, root_y_ + y, CurrentTime);
  XSync(host_, False);
}

void TWeston::Button(unsigned button, bool down) {
  XTestFakeButtonEvent(host_, button, down, CurrentTime);
  XSync(host_, False);
}

void TWeston::Key(const std::string& keysym, bool down) {
  const KeyCode code = XKeysymToKeycode(host_, XStringToKeysym(keysym.c_str()));
  if (!code) throw std::runtime_error("weston's host keyboard has no key for " + keysym);
  XTestFakeKeyEvent(host_, code, down, CurrentTime);
  XSync(host_, False);
}

void TWeston::FocusView(const TView& view) {
  if (view.frame_top == 0) throw std::runtime_error("the window has no title bar to click");
  Click(view.x + view.width / 4, view.y - view.frame_top / 2);
}

// The close box is the rightmost mark on the title bar: the columns of
// dark pixels found first from the right, in the title bar's rows.
void TWeston::CloseView(const TView& view) {
  const int top = view.y - view.frame_top, bar = view.frame_top;
  const int left = view.x, width = view.width;
  if (bar <= 0) throw std::runtime_error("the window has no title bar with a close box");
  const auto pixels = Grab(left, top, width, bar);
  const auto dark = [&](int x, int y) { return IsDark(pixels[static_cast<std::size_t>(y * width + x)]); };
  const auto column_dark = [&](int x) {
    for (int y = 0; y < bar; ++y)
      if (dark(x, y)) return true;
    return false;
  };
  int right = width - 1;
  while (right >= 0 && !column_dark(right)) --right;
  int first = right;
  while (first > 0 && column_dark(first - 1)) --first;
  if (right < 0) throw std::runtime_error("no close box on the window's title bar");
  int high = bar, low = -1;
  for (int x = first; x <= right; ++x)
    for (int y = 0; y < bar; ++y)
      if (dark(x, y)) high = std::min(high, y), low = std::max(low, y);
  Click(left + (first + right) / 2, top + (high + low) / 2);
}

// Weston's resize binding takes the edges nearest where the button went
// down, by thirds of the window, and sizes the window by how far the
// pointer goes from there. Its shell places a fresh weston's first window
// at the same place each time (from random() as yet unseeded), with room
// below and to the right; a corner that the pointer cannot reach is said.
void TWeston::ResizeView(const TView& view, int width, int height) {
  const int x = view.x + view.width - 4, y = view.y + view.height - 4;
  if (x + width - view.width >= width_ || y + height - view.height >= height_)
    throw std::runtime_error("the window, where weston placed it, cannot be dragged to " + std::to_string(width) +
                             " x " + std::to_string(height) + " within the output");
  Key("Super_L", true);
  MovePointer(x, y);
  Button(3, true);
  MovePointer(x + width - view.width, y + height - view.height);
  Button(3, false);
  Key("Super_L", false);
}

void TWeston::FullScreenView(const TView& view, bool on) {
  if (view.full_screen != on) Chord({"Super_L", "Shift_L", "f"});
}

void TWeston::MaximizeView(const TView&) { Chord({"Super_L", "Shift_L", "m"}); }

void TWeston::Click(int x, int y) {
  MovePointer(x, y);
  Button(1, true);
  Button(1, false);
}

void TWeston::Chord(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) Key(key, true);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) Key(*key, false);
}

}  // namespace e2e
