// GNOME's shell, headless, as the desktop of its clients: natively on
// Wayland, or through its Xwayland. It runs as nobody, in mount and PID
// namespaces of its own (so that its X sockets' directory is its own and
// every process of it ends with it), with a system bus and a session bus
// of its own, which the driver joins. Windows are asked about through the
// shell's Eval, which --unsafe-mode allows; pixels come from the shell's
// own screenshots, which it allows to the owner of org.gnome.Screenshot;
// keys and the pointer go through Mutter's RemoteDesktop, whose session
// lives as long as the driver's connection.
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
  // Starts the shell with its monitor of `width` x `height`, its runtime
  // directory and home in `scratch`; with `x11`, with its Xwayland, else
  // with none, so that nothing can fall back to X. Waits until it is up,
  // out of its overview, with its animations off and a keyboard on its
  // seat. Throws, with its log, if it does not come up.
  TGnomeShell(const std::string& scratch, bool x11, int width = 1280, int height = 1024);
  ~TGnomeShell() override;
  TGnomeShell(const TGnomeShell&) = delete;
  TGnomeShell& operator=(const TGnomeShell&) = delete;

  const std::string& socket() const override { return socket_; }
  // Its Xwayland's display, and the authority that lets a client in.
  const std::string& x_display() const { return x_display_; }
  const std::string& x_authority() const { return x_authority_; }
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
  std::vector<std::uint32_t> Grab(int x, int y, int width, int height) override;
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
  // Runs a statement on the window whose id is `id`.
  void OnWindow(long id, const std::string& statement);
  unsigned long XWindow(TWindowId window);
  TDesktopDriver& X();
  void Release();

  std::string scratch_, log_, socket_, x_display_, x_authority_, shot_;
  pid_t namespace_ = -1;  // unshare, whose end ends everything in the namespaces
  GDBusConnection* bus_ = nullptr;
  std::string remote_;  // the RemoteDesktop session's object
  int width_ = 0, height_ = 0;
  TDesktopDriver* x_ = nullptr;
  std::map<long, unsigned long> x_windows_;  // the shell's ids of X clients' windows, to X's
};

}  // namespace e2e
