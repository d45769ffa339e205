// The desktops a program is run on, each private to one test: a bare X
// server; that server with openbox, an X window manager that reparents,
// decorates, focuses and closes; weston, a Wayland compositor, on its X11
// backend (whose window on a private Xvfb gives it a seat) through its
// Xwayland and its own X window manager, or with none, for a native
// Wayland client; and sway, a wlroots compositor, headless, through its
// Xwayland, or with none, for a native Wayland client; KWin, on its
// virtual backend, through its Xwayland, or with none; and GNOME's shell,
// headless, through its Xwayland, or with none (gnome_shell.h).
#pragma once

#include <sys/types.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driver.h"
#include "gnome_shell.h"
#include "wayland.h"

using Display = struct _XDisplay;

namespace e2e {

enum class TDesktop { Bare, Openbox, Weston, Sway, Kde, Gnome };
inline constexpr TDesktop kDesktops[] = {TDesktop::Bare, TDesktop::Openbox, TDesktop::Weston, TDesktop::Sway,
                                         TDesktop::Kde,  TDesktop::Gnome};
const char* NameOf(TDesktop desktop);

// How a program reaches its desktop: as an X client (under a compositor,
// through its Xwayland), or as a Wayland client of the compositor itself.
enum class TClient { X11, Wayland };

// What a desktop is started with beyond its kind: its output's scale
// (device pixels to a layout pixel each way; sway's, KWin's and GNOME's
// shell's), and for a Wayland client an Xwayland beside it (sway's and
// GNOME's shell's), for other clients that need X (a screen reader's
// keyboard map), which the program is not shown. GNOME's shell and KWin
// alone take a fractional scale instead, for GNOME's one that its monitor
// offers exactly, such as 1.502347469329834 (pixels are not read there);
// and at a
// whole scale above 1 its X clients have GNOME's settings daemon for them
// beside, unless `x_settings` is false.
struct TDesktopOptions {
  int scale = 1;
  bool xwayland_beside = false;
  double fractional = 0;
  bool x_settings = true;
  // The output's scale, whole or fractional.
  double Output() const { return fractional != 0 ? fractional : scale; }
};

// One desktop, started by the constructor and ended by the destructor.
// `dpi` is the X screen's density; the compositors' Xwayland keeps 96. For
// a Wayland client there is no X server for the program at all; under
// sway the driver's devices are put on the seat.
class TDesktopSession {
 public:
  explicit TDesktopSession(int dpi, TDesktop desktop = TDesktop::Bare, TClient client = TClient::X11,
                           const TWaylandDevices& devices = {}, const TDesktopOptions& options = {});
  ~TDesktopSession();
  TDesktopSession(const TDesktopSession&) = delete;
  TDesktopSession& operator=(const TDesktopSession&) = delete;

  // What the driver asks of the desktop that the program shows on: the X
  // server's, or for a Wayland client the compositor's; KWin's and GNOME's
  // shell's, for either.
  TDesktopDriver& driver() const {
    if (gnome_) return *gnome_;
    return native_ ? static_cast<TDesktopDriver&>(*native_) : *x_driver_;
  }
  const std::string& name() const { return name_; }
  // The X display of the Xwayland beside a Wayland client; empty if none.
  const std::string& xwayland_beside() const { return beside_; }
  // The authority file that an X client of the desktop's X display, or of
  // the Xwayland beside, needs to be let in; empty where none is needed.
  const std::string& x_authority() const { return x_authority_; }
  TDesktop desktop() const { return desktop_; }
  // A compositor's own: its Wayland socket's whole path, which a program
  // may be given beside the X display to choose between them, and its
  // runtime directory (sway's, weston's and KWin's); empty for an X server.
  const std::string& wayland_socket() const { return wayland_; }
  const std::string& runtime() const { return runtime_; }

  // Sets the X resources (RESOURCE_MANAGER on the root window), as xrdb
  // does; a program reads them when it connects.
  void SetResources(const std::string& resources);

  // Windows already taken by a started program, so that a second copy of
  // the same program finds its own: X's ids, or the compositor's for its
  // views.
  std::set<TWindowId>& claimed() { return claimed_; }

  // Kills the X server that the program shows on, as a crash does; a
  // compositor stays, without it. A Wayland client's is the compositor.
  // The driver's own connection is closed first, and nothing of the
  // desktop may be used after.
  void Crash();

 private:
  // An Xvfb of its own; its display's name.
  std::string StartXvfb(int dpi);
  void StartOpenbox();
  void StartWeston(TClient client);
  void StartSway(TClient client, const TWaylandDevices& devices, const TDesktopOptions& options);
  void StartKwin(TClient client, const TWaylandDevices& devices, double scale);
  void StartGnome(TClient client, const TDesktopOptions& options);
  void Connect();
  // Stops what was started, the newest first.
  void Stop();

  TDesktop desktop_;
  std::set<TWindowId> claimed_;
  std::vector<pid_t> pids_;  // in the order started
  pid_t compositor_ = 0;     // weston or sway, among them
  std::string runtime_;      // the compositor's runtime directory, which what it starts inherits
  std::string scratch_;      // the desktop's own runtime and configuration directory
  std::string name_;
  std::string beside_;
  std::string x_authority_;
  std::string wayland_;
  Display* display_ = nullptr;
  std::unique_ptr<TDesktopDriver> x_driver_;
  std::unique_ptr<TCompositor> native_;
  std::unique_ptr<TGnomeShell> gnome_;
};

}  // namespace e2e
