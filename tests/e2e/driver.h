// What the driver asks of a desktop, whichever it is: its windows, input
// through its own seat, its pixels, and what a user has it do to a window.
// An X server (bare or with a window manager) answers through Xlib and
// XTest; a compositor, for its native clients, through its own
// interfaces. What only one kind of desktop has is asked of that kind
// alone; the pairing's record tells a scenario beforehand.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// A window as its desktop names it: an X window, or a compositor's view.
using TWindowId = unsigned long;

class TDesktopDriver {
 public:
  virtual ~TDesktopDriver() = default;

  // The top-level window titled `title`, shown where the desktop leaves
  // it, that is not among `claimed`; 0 if there is none yet.
  virtual TWindowId FindWindow(const std::string& title, const std::set<TWindowId>& claimed) = 0;
  // The windows shown at the top, for a failure to say what there is.
  virtual std::string DescribeWindows() = 0;
  // Gives the window the focus, as the desktop gives it to a new window,
  // and waits until the program can take keys.
  virtual void Focus(TWindowId window) = 0;

  // The client area: where its top-left corner is on the screen, and its
  // size, in the layout's coordinates.
  struct TArea {
    int x = 0, y = 0, width = 0, height = 0;
  };
  virtual TArea Area(TWindowId window) = 0;

  // Input through the seat, at screen coordinates; `button` is X's number:
  // 1 the primary, 2 the middle, 3 the secondary. Sync() returns once the
  // desktop has taken what was sent.
  virtual void MovePointer(int x, int y) = 0;
  virtual void Button(unsigned button, bool down) = 0;
  virtual void Key(const std::string& keysym, bool down) = 0;
  virtual void Sync() {}

  // The client area's pixels in a rectangle of it, as 0xRRGGBB, row by row,
  // as the output has them: Scale() by Scale() for each of the layout's.
  virtual std::vector<std::uint32_t> Pixels(TWindowId window, int x, int y, int width, int height) = 0;
  // The output's pixels to a layout pixel, each way.
  virtual int Scale() { return 1; }

  // What a user has the desktop do to a window.
  virtual void Close(TWindowId window) = 0;
  virtual void Resize(TWindowId window, int width, int height) = 0;
  virtual void FullScreen(TWindowId window, bool on) = 0;
  virtual bool IsFullScreen(TWindowId window) = 0;
  virtual void Maximize(TWindowId window) = 0;

  // The title as the desktop shows it; the app id, where the desktop names
  // windows by one.
  virtual std::string Title(TWindowId window) = 0;
  virtual std::optional<std::string> AppId(TWindowId) { return std::nullopt; }
  // Who draws the window's title bar, the desktop or its client, and how
  // many rows of it are above the client area; asked only of a desktop
  // that can tell (the pairing's record says which).
  struct TTitleBar {
    bool desktops = false;
    int height = 0;
  };
  virtual TTitleBar TitleBar(TWindowId window);

  // X's alone: a Wayland desktop has none of these.
  // A text property decoded as X does, and the name of its encoding.
  virtual std::pair<std::string, std::string> TextProperty(TWindowId window, const char* name);
  // A client message about the window: to the window, or to the window
  // manager on the root.
  virtual void SendMessage(TWindowId window, const char* type, const std::vector<long>& data, bool to_window_manager);
  virtual std::vector<std::pair<int, int>> IconSizes(TWindowId window);
  // The client moves its window.
  virtual void Move(TWindowId window, int x, int y);
  // How many windows the desktop shows at its top.
  virtual std::size_t TopLevelsShown();
  // The id of a window that existed and is gone.
  virtual TWindowId GoneWindow();
};

}  // namespace e2e
