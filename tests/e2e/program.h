// One program started on a desktop, and its main window: found by its
// title, sent input through the desktop's seat, its pixels and properties
// read back, as a person at the screen sees them, all through the
// desktop's driver; what only X has is not asked of a Wayland client (the
// pairing's record says so).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop.h"

namespace e2e {

using Rgb = std::uint32_t;  // 0xRRGGBB
constexpr Rgb MakeRgb(int r, int g, int b) { return Rgb(r) << 16 | Rgb(g) << 8 | Rgb(b); }
// Dark enough to be a stroke of a caption or a mark drawn on a title bar.
constexpr bool IsDark(Rgb p) { return (p >> 16 & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p & 0xFF) < 0x60; }

// One started program and its main window.
class TProgram {
 public:
  // `command` is the program with whatever starts it (a launcher first);
  // `env` holds NAME=VALUE settings on top of the test's own environment.
  // Waits for the window and gives it the focus.
  TProgram(TDesktopSession& server, const std::vector<std::string>& command, const std::string& title,
           const std::vector<std::string>& env = {});
  // Only starts the program; FindWindowNow() looks for its window.
  TProgram(TDesktopSession& server, const std::vector<std::string>& command,
           const std::vector<std::string>& env = {});
  bool FindWindowNow(const std::string& title);
  pid_t pid() const { return pid_; }
  // The process's resident memory, in kilobytes.
  long ResidentKb() const;
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  // Where the client area's top-left corner is on the screen.
  std::pair<int, int> Position() const;
  int client_width() const;
  int client_height() const;

  // Input, at client coordinates of the main window; `button` is X's
  // number: 1 the primary, 2 the middle, 3 the secondary.
  void Click(int x, int y, unsigned button = 1);
  // A mouse button held down where the pointer is, and let go.
  void ButtonDown(unsigned button = 1);
  void ButtonUp(unsigned button = 1);
  void MovePointer(int x, int y);
  // A key pressed, with modifiers held, such as {"Alt_L"}, if any.
  void Key(const char* keysym, const std::vector<const char*>& modifiers = {});
  // A key held down (the server repeats it; a Wayland client repeats it
  // itself) and let go.
  void KeyDown(const char* keysym);
  void KeyUp(const char* keysym);
  // A client message of `type` about the window: to the window itself, as
  // another client sends one, or to the window manager.
  void SendMessage(const char* type, const std::vector<long>& data, bool to_window_manager = false);
  // What a window manager sends when the close box is clicked; for a
  // Wayland client, the compositor's close (sway's kill, or a click on the
  // close box that the client draws under weston).
  void RequestClose();
  // How many windows the desktop shows at its top: a menu that opens, or a
  // dialog, is one more. Only an X desktop's can be counted.
  std::size_t TopLevelsShown() const;
  // The id of a window that existed and is gone, for messages that name one.
  TWindowId GoneWindow() const;
  // The client area resized as its client asks; a Wayland client's by the
  // compositor, which alone can.
  void Resize(int width, int height);
  void Move(int x, int y);
  // Asks the window manager to maximise the window (EWMH _NET_WM_STATE);
  // the compositor, for a Wayland client.
  void Maximize();
  // Asks the window manager to put the window full screen, or back (EWMH
  // _NET_WM_STATE); the compositor, for a Wayland client.
  void FullScreen(bool on);
  // Whether the window manager, or the compositor, has the window full
  // screen.
  bool IsFullScreen() const;

  // Pixels, at client coordinates: one for each of the layout's, the
  // output's first of those it shows it by, so that a frame reads the same
  // at every scale.
  Rgb Pixel(int x, int y) const;
  std::vector<Rgb> Pixels(int x, int y, int width, int height) const;
  // Every pixel the output shows of the rectangle: scale() by scale() for
  // each of the layout's.
  std::vector<Rgb> DevicePixels(int x, int y, int width, int height) const;
  int scale() const { return desktop_.Scale(); }
  // A text property of the window (WM_NAME, WM_ICON_NAME) decoded as X
  // does, and the name of its encoding; needs a UTF-8 locale.
  std::pair<std::string, std::string> TextProperty(const char* name) const;
  // The title in _NET_WM_NAME, and the sizes of the icons in _NET_WM_ICON,
  // as window managers read them; a Wayland client's title as the
  // compositor has it, and its app id, which an X client has not.
  std::string Title() const;
  std::optional<std::string> AppId() const;
  std::vector<std::pair<int, int>> IconSizes() const;
  // Who draws the title bar, and its height above the client area.
  TDesktopDriver::TTitleBar TitleBar() const;

  // The whole client area as a PNG file, as the output shows it.
  void SaveScreenshot(const std::string& path) const;

  // Waits until the process ends; its exit code, or nullopt on time-out.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);
  bool Running();

 private:
  void FindWindow(const std::string& title, std::chrono::milliseconds timeout);

  TDesktopSession& server_;
  TDesktopDriver& desktop_;
  pid_t pid_ = -1;
  TWindowId window_ = 0;
  std::optional<int> exit_code_;
};

}  // namespace e2e
