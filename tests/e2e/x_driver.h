// An X server as the desktop of its clients, bare or with a window
// manager: its windows through Xlib, input through XTest, pixels from the
// window itself, and a user's asks as EWMH has a pager send them.
#pragma once

#include "driver.h"

using Display = struct _XDisplay;

namespace e2e {

class TXDriver : public TDesktopDriver {
 public:
  TXDriver(Display* display, bool window_manager) : display_(display), window_manager_(window_manager) {}

  TWindowId FindWindow(const std::string& title, const std::set<TWindowId>& claimed) override;
  std::string DescribeWindows() override;
  // Under a window manager, waits for it to give the window the focus, as
  // it does to a new window, and asks it to if it does not; on a bare
  // server, focuses the window as a window manager would. Then gives the
  // program a moment to take the focus before any input arrives.
  void Focus(TWindowId window) override;
  TArea Area(TWindowId window) override;
  void MovePointer(int x, int y) override;
  void Button(unsigned button, bool down) override;
  void Key(const std::string& keysym, bool down) override;
  void Sync() override;
  // From the window itself: under Xwayland the root shows nothing of it.
  std::vector<std::uint32_t> Pixels(TWindowId window, int x, int y, int width, int height) override;
  // What a window manager sends when the close box is clicked.
  void Close(TWindowId window) override;
  void Resize(TWindowId window, int width, int height) override;
  void FullScreen(TWindowId window, bool on) override;
  bool IsFullScreen(TWindowId window) override;
  void Maximize(TWindowId window) override;
  std::string Title(TWindowId window) override;

  std::pair<std::string, std::string> TextProperty(TWindowId window, const char* name) override;
  void SendMessage(TWindowId window, const char* type, const std::vector<long>& data, bool to_window_manager) override;
  std::vector<std::pair<int, int>> IconSizes(TWindowId window) override;
  void Move(TWindowId window, int x, int y) override;
  std::size_t TopLevelsShown() override;
  TWindowId GoneWindow() override;

 private:
  Display* display_;
  bool window_manager_;
};

}  // namespace e2e
