// GNOME's shell, headless, as the desktop of its clients: natively on
// Wayland, or through its Xwayland. It runs as nobody, in mount and PID
// namespaces of its own (so that its X sockets' directory is its own and
// every process of it ends with it), with a system bus and a session bus
// of its own, which the driver joins. Windows are asked about through the
// shell's Eval, which --unsafe-mode allows; pixels come from the shell's
// own screenshots, which it allows to the owner of org.gnome.Screenshot;
// keys and the pointer go through Mutter's RemoteDesktop, whose session
// lives as long as the driver's connection. At a whole scale above 1 the
// shell's stage is in device pixels (mutter's physical layout), and the
// driver's coordinates are those over the scale; at a fractional one the
// stage is the layout's (mutter's logical layout).
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

#include "wayland.h"

using GDBusConnection = struct _GDBusConnection;
using GVariant = struct _GVariant;

namespace e2e {

class TGnomeShell : public TCompositor {
 public:
  // Starts the shell with its runtime directory and home in `scratch`;
  // with `x11`, with its Xwayland, else with none, so that nothing can
  // fall back to X. At a scale of 1 its monitor is 1280 x 1024; at any
  // other, 2560 x 1600, which offers 1, 2 and 3, and in mutter's logical
  // layout (scale-monitor-framebuffer) the fractional scales too, of
  // which `scale` must be one exactly. With `x_settings`, at a whole
  // scale above 1, GNOME's settings daemon for X clients beside its
  // Xwayland, which publishes Xft.dpi at the scale's density and has
  // mutter draw X windows' title bars at the scale. Waits until it is up,
  // at the scale, out of its overview, with its animations off and a
  // keyboard on its seat. Throws, with its log, if it does not come up.
  TGnomeShell(const std::string& scratch, bool x11, double scale = 1, bool x_settings = true);
  ~TGnomeShell() override;
  TGnomeShell(const TGnomeShell&) = delete;
  TGnomeShell& operator=(const TGnomeShell&) = delete;

  const std::string& socket() const override { return socket_; }
  // Its Xwayland's display, and the authority that lets a client in.
  const std::string& x_display() const { return x_display_; }
  const std::string& x_authority() const { return x_authority_; }
  // The X screen's width once its Xwayland has taken the scale: the
  // monitor's device pixels at a whole scale, its logical ones else.
  int x_width() const;
  // The driver's connection to the X display, for what only X has of an X
  // client's window; the shell's ids are mapped to X's.
  void SetX(TDesktopDriver* x) { x_ = x; }
  // Ends the shell and every process of it, as a crash does; or only its
  // Xwayland, and says how many there were.
  void Kill();
  int KillXwayland();

  std::vector<TView> Views() override;
  void MovePointer(int x, int y) override;
  void Button(unsigned button, bool down) override;
  void Key(const std::string& keysym, bool down) override;
  void Sync() override;
  // Read at the window's own device pixels, wherever the shell put it.
  std::vector<std::uint32_t> Pixels(TWindowId window, int x, int y, int width, int height) override;
  std::vector<std::uint32_t> Grab(int x, int y, int width, int height) override;
  // The whole scale; at a fractional one the shell's pixels are not read.
  int Scale() override;
  void FocusView(const TView& view) override;
  void CloseView(const TView& view) override;
  void ResizeView(const TView& view, int width, int height) override;
  void FullScreenView(const TView& view, bool on) override;
  void MaximizeView(const TView& view) override;
  TTitleBar TitleBar(TWindowId window) override;

  // Every window the shell shows, and its menus: a window menu is drawn by
  // the shell, so X does not see it.
  std::size_t TopLevelsShown() override;
  // X's, of an X client's window, through the X display.
  std::pair<std::string, std::string> TextProperty(TWindowId window, const char* name) override;
  void SendMessage(TWindowId window, const char* type, const std::vector<long>& data, bool to_window_manager) override;
  std::vector<std::pair<int, int>> IconSizes(TWindowId window) override;
  void Move(TWindowId window, int x, int y) override;
  TWindowId GoneWindow() override;

  // What the shell's JavaScript `script` gives, as JSON; throws with the
  // shell's words if it fails.
  std::string Eval(const std::string& script);

 private:
  // A method called on the session bus; its answer, which the caller
  // unrefs (a GVariant). Throws with D-Bus's words.
  GVariant* Call(const char* destination, const char* path, const char* interface, const char* method,
                         GVariant* parameters, int timeout_ms = 20000);
  // One start of the shell; throws, with everything of it ended, if it
  // does not come up.
  void Launch(bool x11);
  // Sets the monitor's scale through mutter's DisplayConfig.
  void ApplyScale();
  // The stage's pixels in a rectangle of its own.
  std::vector<std::uint32_t> GrabStage(int x, int y, int width, int height);
  // Runs a statement on the window whose id is `id`.
  void OnWindow(long id, const std::string& statement);
  unsigned long XWindow(TWindowId window);
  TDesktopDriver& X();
  void Release();

  std::string scratch_, log_, socket_, x_display_, x_authority_, shot_;
  pid_t namespace_ = -1;  // unshare, whose end ends everything in the namespaces
  GDBusConnection* bus_ = nullptr;
  std::string remote_;  // the RemoteDesktop session's object
  double scale_ = 1;
  bool x_settings_ = false;
  int width_ = 0, height_ = 0;  // the monitor's, in device pixels
  // Stage pixels to a layout pixel: the whole scale, or 1 in the logical
  // layout.
  int stage_ = 1;
  // Where each window's client area starts on the stage, which at a scale
  // may be between two layout pixels.
  std::map<long, std::pair<int, int>> origins_;
  TDesktopDriver* x_ = nullptr;
  std::map<long, unsigned long> x_windows_;  // the shell's ids of X clients' windows, to X's
};

}  // namespace e2e
