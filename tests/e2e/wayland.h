// A compositor as the desktop of a native Wayland client, which no other
// client can see or drive: what the driver asks of it, whichever it is.
// Sway tells its windows through its IPC, shows their pixels through
// screencopy (grim), and takes a keyboard and a pointer of the driver's
// own on the seat, which a headless sway has not. Each device is a small
// client of the virtual-device protocols that stays for the desktop's
// whole life, since a keyboard that has just appeared can lose its first
// key. Weston's is in weston_native.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "driver.h"

namespace e2e {

// A toplevel as sway shows it; its client area in the layout's
// coordinates, which are the compositor's logical pixels.
struct TView {
  long id = 0;  // sway's container id, which its commands' criteria name; weston's client
  std::string app_id, title, type;
  int x = 0, y = 0, width = 0, height = 0;
  // What the border and title bar add to the client area's size.
  int frame_width = 0, frame_height = 0;
  // Of those, the rows above the client area, where a title bar drawn by
  // the client is.
  int frame_top = 0;
  bool focused = false, visible = false, full_screen = false;
  // Where the desktop puts it and leaves it: floating, under sway.
  bool placed = false;
  pid_t pid = 0;
};

// The helpers that a native desktop runs for the driver.
struct TWaylandDevices {
  std::string keyboard, pointer;  // sway's
  std::string kwin = {};          // KWin's: its input, screenshots and scripts
};

// A compositor as the desktop of its native clients: the driver's asks
// answered through its views, its seat and its pictures of the output.
class TCompositor : public TDesktopDriver {
 public:
  // The Wayland display as a client names it: the socket's whole path.
  virtual const std::string& socket() const = 0;
  virtual std::vector<TView> Views() = 0;

  // The output's pixels in a rectangle of logical pixels, as 0xRRGGBB, row
  // by row: Scale() by Scale() for each logical one.
  virtual std::vector<std::uint32_t> Grab(int x, int y, int width, int height) = 0;

  // What a user has the compositor do to a window, each its own way.
  virtual void FocusView(const TView& view) = 0;
  virtual void CloseView(const TView& view) = 0;
  // The client area's size.
  virtual void ResizeView(const TView& view, int width, int height) = 0;
  virtual void FullScreenView(const TView& view, bool on) = 0;
  virtual void MaximizeView(const TView& view) = 0;

  // A compositor's scale as Scale() gives it: a whole one; a fractional
  // one gives no whole number of the output's pixels to a layout pixel,
  // and throws.
  static int WholeScale(double scale);

  // The driver's asks, through the views.
  TWindowId FindWindow(const std::string& title, const std::set<TWindowId>& claimed) override;
  std::string DescribeWindows() override;
  // The compositor has sent the keyboard's enter once it shows the focus
  // there, and every key after it comes on the same connection.
  void Focus(TWindowId window) override;
  TArea Area(TWindowId window) override;
  std::vector<std::uint32_t> Pixels(TWindowId window, int x, int y, int width, int height) override;
  void Close(TWindowId window) override { CloseView(View(window)); }
  void Resize(TWindowId window, int width, int height) override { ResizeView(View(window), width, height); }
  void FullScreen(TWindowId window, bool on) override { FullScreenView(View(window), on); }
  bool IsFullScreen(TWindowId window) override { return View(window).full_screen; }
  void Maximize(TWindowId window) override { MaximizeView(View(window)); }
  std::string Title(TWindowId window) override { return View(window).title; }
  std::optional<std::string> AppId(TWindowId window) override { return View(window).app_id; }

 private:
  // The window as the compositor shows it now.
  TView View(TWindowId window);
};

class TSway : public TCompositor {
 public:
  // Waits for the sockets of a sway started with `runtime` as its runtime
  // directory, then puts the devices on its seat; `scale` is its output's.
  // Throws, with sway's log, if sway ends or the time runs out first.
  TSway(const std::string& runtime, pid_t sway, const std::string& log, const TWaylandDevices& devices, int scale);
  ~TSway() override;
  TSway(const TSway&) = delete;
  TSway& operator=(const TSway&) = delete;

  const std::string& socket() const override { return socket_; }
  std::vector<TView> Views() override;
  void MovePointer(int x, int y) override;
  void Button(unsigned button, bool down) override;
  void Key(const std::string& keysym, bool down) override;
  std::vector<std::uint32_t> Grab(int x, int y, int width, int height) override;
  int Scale() override { return scale_; }
  // Sway's commands about the view's container: focus, kill, resize (which
  // sizes the container, its border and title bar with it), fullscreen.
  void FocusView(const TView& view) override;
  void CloseView(const TView& view) override;
  void ResizeView(const TView& view, int width, int height) override;
  void FullScreenView(const TView& view, bool on) override;
  // Sway has no maximised state; the pairing's record says so.
  void MaximizeView(const TView& view) override;

 private:
  // Runs a sway command, such as "[con_id=4] kill"; throws if sway refuses.
  void Command(const std::string& command);
  static std::string Criteria(const TView& view);
  struct TDevice {
    pid_t pid = -1;
    int in = -1, out = -1;  // its standard input and output
  };
  std::string Ipc(std::uint32_t type, const std::string& payload);
  TDevice StartDevice(const std::string& path);
  void Say(TDevice& device, const std::string& line);
  void Answered(TDevice& device);
  static void StopDevice(TDevice& device);
  // Ends the devices and the IPC connection.
  void Release();

  std::string socket_;
  int ipc_ = -1;
  int output_width_ = 0, output_height_ = 0;  // in logical pixels
  int scale_ = 1;
  TDevice keyboard_, pointer_;
};

}  // namespace e2e
