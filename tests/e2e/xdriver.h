// Drives a program from outside through an X server of its own: starts
// Xvfb, starts the program, finds its window, sends input with XTest and
// reads pixels back, as a person at the screen would see them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

using Display = struct _XDisplay;
using XWindow = unsigned long;

namespace e2e {

using Rgb = std::uint32_t;  // 0xRRGGBB
constexpr Rgb MakeRgb(int r, int g, int b) { return Rgb(r) << 16 | Rgb(g) << 8 | Rgb(b); }

// Where the program's window goes: a bare X server with no window manager;
// that server with openbox, an X window manager that reparents, decorates,
// focuses and closes; or weston, a Wayland compositor, through its
// Xwayland and its own X window manager.
enum class TDesktop { Bare, Openbox, Weston };
std::optional<TDesktop> DesktopNamed(const std::string& name);
const char* NameOf(TDesktop desktop);

// A private desktop for one test, started and ended by it. `dpi` is the X
// screen's density; weston's Xwayland has 96 of its own.
class TXServer {
 public:
  explicit TXServer(int dpi, TDesktop desktop = TDesktop::Bare);
  ~TXServer();
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  Display* display() const { return display_; }
  const std::string& name() const { return name_; }
  TDesktop desktop() const { return desktop_; }
  bool HasWindowManager() const { return desktop_ != TDesktop::Bare; }

  // Sets the X resources (RESOURCE_MANAGER on the root window), as xrdb
  // does; a program reads them when it connects.
  void SetResources(const std::string& resources);

  // Windows already taken by a started program, so that a second copy of
  // the same program finds its own.
  std::set<XWindow>& claimed() { return claimed_; }

 private:
  void StartXvfb(int dpi);
  void StartOpenbox();
  void StartWeston();
  void Connect();
  // Stops what was started, the newest first.
  void Stop();

  TDesktop desktop_;
  std::set<XWindow> claimed_;
  std::vector<pid_t> pids_;  // in the order started
  std::string scratch_;      // the desktop's own runtime and configuration directory
  std::string name_;
  Display* display_ = nullptr;
};

// One started program and its main window.
class TProgram {
 public:
  // `command` is the program with whatever starts it (a launcher first);
  // `env` holds NAME=VALUE settings on top of the test's own environment.
  // Waits for the window and gives it the focus.
  TProgram(TXServer& server, const std::vector<std::string>& command, const std::string& title,
           const std::vector<std::string>& env = {});
  // Only starts the program; FindWindowNow() looks for its window.
  TProgram(TXServer& server, const std::vector<std::string>& command, const std::vector<std::string>& env = {});
  bool FindWindowNow(const std::string& title);
  pid_t pid() const { return pid_; }
  // The process's resident memory, in kilobytes.
  long ResidentKb() const;
  // Waits until the process has used no processor time for `quiet`: it has
  // worked off all the input it was sent.
  bool WaitIdle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) const;
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  int client_width() const;
  int client_height() const;

  // Input, at client coordinates of the main window; `button` is X's
  // number: 1 the primary, 2 the middle, 3 the secondary.
  void Click(int x, int y, unsigned button = 1);
  void MovePointer(int x, int y);
  void Key(const char* keysym, bool shift = false);
  // A key pressed with modifiers held, such as {"Alt_L"}.
  void Key(const char* keysym, const std::vector<const char*>& modifiers);
  // A key held down (the server repeats it) and let go.
  void KeyDown(const char* keysym);
  void KeyUp(const char* keysym);
  // A client message of `type` about the window: to the window itself, as
  // another client sends one, or to the window manager.
  void SendMessage(const char* type, const std::vector<long>& data, bool to_window_manager = false);
  // What a window manager sends when the close box is clicked.
  void RequestClose();
  // The id of a window that existed and is gone, for messages that name one.
  XWindow GoneWindow() const;
  void Resize(int width, int height);
  void Move(int x, int y);
  // Asks the window manager to maximise the window (EWMH _NET_WM_STATE).
  void Maximize();

  // Pixels, at client coordinates.
  Rgb Pixel(int x, int y) const;
  std::vector<Rgb> Pixels(int x, int y, int width, int height) const;
  // A text property of the window (WM_NAME, WM_ICON_NAME) decoded as X
  // does, and the name of its encoding; needs a UTF-8 locale.
  std::pair<std::string, std::string> TextProperty(const char* name) const;
  // The title in _NET_WM_NAME, and the sizes of the icons in _NET_WM_ICON,
  // as window managers read them.
  std::string Title() const;
  std::vector<std::pair<int, int>> IconSizes() const;

  // The whole client area as a PNG file.
  void SaveScreenshot(const std::string& path) const;

  // Waits until the process ends; its exit code, or nullopt on time-out.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);
  bool Running();

 private:
  void FindWindow(const std::string& title, std::chrono::milliseconds timeout);
  void FakeKey(const char* keysym, bool down);
  void Focus();
  void Origin(int& x, int& y) const;
  void Sync() const;

  TXServer& server_;
  pid_t pid_ = -1;
  XWindow window_ = 0;
  std::optional<int> exit_code_;
};

// Runs a command to its end; its exit code, or -1 if it could not start or
// took longer than `timeout` (and was stopped).
int RunCommand(const std::vector<std::string>& command, std::chrono::milliseconds timeout);

// Polls `done` until it holds or the time runs out.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace e2e
