#include "desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "kwin.h"
#include "process.h"
#include "weston_native.h"
#include "x_driver.h"
#include "xproperty.h"

namespace e2e {

using namespace std::chrono_literals;

const char* NameOf(TDesktop desktop) {
  switch (desktop) {
    case TDesktop::Bare: return "bare";
    case TDesktop::Openbox: return "openbox";
    case TDesktop::Weston: return "weston";
    case TDesktop::Sway: return "sway";
    case TDesktop::Kde: return "kde";
    case TDesktop::Gnome: return "gnome";
  }
  return "";
}

namespace {

// A window that went away between two requests is no reason to end the
// test process, which Xlib's default handler would do.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool HasWindowManagerUp(Display* d) {
  return WindowProperty(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", "WINDOW", 1).longs.size() == 1;
}

}  // namespace

TDesktopSession::TDesktopSession(int dpi, TDesktop desktop, TClient client, const TWaylandDevices& devices,
                                 const TDesktopOptions& options)
    : desktop_(desktop) {
  if (client == TClient::Wayland && desktop != TDesktop::Sway && desktop != TDesktop::Weston &&
      desktop != TDesktop::Kde && desktop != TDesktop::Gnome)
    throw std::runtime_error(std::string("a Wayland client needs a compositor, and ") + NameOf(desktop) + " is none");
  if (desktop != TDesktop::Sway && desktop != TDesktop::Gnome && options.xwayland_beside)
    throw std::runtime_error(std::string("an Xwayland beside is sway's and GNOME's shell's here, not ") +
                             NameOf(desktop) + "'s");
  if (desktop != TDesktop::Sway && desktop != TDesktop::Kde && desktop != TDesktop::Gnome && options.scale != 1)
    throw std::runtime_error(std::string("an output's scale is sway's, KWin's and GNOME's here, not ") +
                             NameOf(desktop) + "'s");
  if (options.fractional != 0 &&
      ((desktop != TDesktop::Gnome && desktop != TDesktop::Kde) || options.scale != 1 || options.fractional <= 1))
    throw std::runtime_error("a fractional scale is GNOME's and KWin's alone here, above 1, instead of a whole one");
  if (!options.x_settings && desktop != TDesktop::Gnome)
    throw std::runtime_error("an X settings daemon is GNOME's alone here");
  if (options.scale < 1 || (options.xwayland_beside && client != TClient::Wayland))
    throw std::runtime_error("an output's scale is 1 or more, and an Xwayland beside is for a Wayland client");
  char scratch[] = "/tmp/tsvetolov-desktop-XXXXXX";
  if (!mkdtemp(scratch)) throw std::runtime_error("cannot make a directory for the desktop");
  scratch_ = scratch;
  try {
    switch (desktop) {
      case TDesktop::Bare:
      case TDesktop::Openbox:
        name_ = StartXvfb(dpi);
        Connect();
        if (desktop == TDesktop::Openbox) StartOpenbox();
        break;
      case TDesktop::Weston: StartWeston(client); break;
      case TDesktop::Sway: StartSway(client, devices, options); break;
      case TDesktop::Kde: StartKwin(client, devices, options.Output()); break;
      case TDesktop::Gnome: StartGnome(client, options); break;
    }
  } catch (...) {
    Stop();
    throw;
  }
}

// Xvfb writes its display number and then a newline to the pipe, perhaps
// in two writes: the pipe stays open until the newline, or Xvfb fails to
// write the rest and ends.
std::string TDesktopSession::StartXvfb(int dpi) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  const std::string fd = std::to_string(pipe_fds[1]);
  try {
    pids_.push_back(Spawn({"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-dpi", std::to_string(dpi),
                           "-nolisten", "tcp", "-noreset"},
                          true));  // it reports every display number it finds taken
  } catch (...) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    throw;
  }
  close(pipe_fds[1]);
  std::string number;
  char c = 0;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipe_fds[0]);
  if (c != '\n' || number.empty()) throw std::runtime_error("Xvfb did not start");
  return ":" + number;
}

// Openbox with its own defaults, not the user's. It names itself on the
// root window before it has finished starting, and on a busy machine a
// window mapped in between was never shown (5 starts in 50); it is up once
// it runs its start-up command.
void TDesktopSession::StartOpenbox() {
  const std::string log = scratch_ + "/openbox.log", ready = scratch_ + "/openbox-ready";
  pids_.push_back(Spawn({"sh", "-c", "exec openbox --startup \"touch $1\" >\"$0\" 2>&1", log, ready}, false,
                        {"DISPLAY=" + name_, "XDG_CONFIG_HOME=" + scratch_, "XDG_CACHE_HOME=" + scratch_}));
  if (!AwaitFile(ready, pids_.back(), [](const std::string&) { return true; }, 20s) ||
      !WaitUntil([&] { return HasWindowManagerUp(display_); }, 20s))
    throw std::runtime_error("openbox did not come up:\n" + ReadFile(log));
}

// Weston's X11 backend, its output a window on an Xvfb of its own, which
// gives it a seat with a keyboard, in a runtime directory of its own. For
// an X client, Xwayland on a socket of its own: its log names the X
// display, whose server starts with the first client. For a Wayland
// client, no Xwayland, so that nothing can fall back to X; a desktop of
// one colour that no window has and no panel, so that a window is what is
// not the desktop; no animation, so that a window is shown as it is at
// once; no input method, whose keyboard would be a window too; and the
// debug streams, which tell what a client asks of weston.
void TDesktopSession::StartWeston(TClient client) {
  const std::string host = StartXvfb(96);
  const std::string log = scratch_ + "/weston.log";
  const std::string socket = "wl-tsvetolov-" + std::to_string(getpid()) + "-" + scratch_.substr(scratch_.size() - 6);
  chmod(scratch_.c_str(), 0700);
  const bool native = client == TClient::Wayland;
  constexpr std::uint32_t kBackground = 0x3A1F5C;
  if (native) {
    std::ofstream ini(scratch_ + "/weston.ini");
    char colour[16];
    std::snprintf(colour, sizeof colour, "0xff%06x", kBackground);
    ini << "[shell]\nbackground-color=" << colour
        << "\npanel-position=none\nanimation=none\nclose-animation=none\nstartup-animation=none\n"
           "focus-animation=none\n[input-method]\npath=\n";
  }
  pids_.push_back(Spawn({"weston", "--backend=x11-backend.so", "--use-pixman", native ? "--debug" : "--xwayland",
                         "--socket=" + socket, "--width=1280", "--height=1024", "--idle-time=0", "--log=" + log},
                        true, {"DISPLAY=" + host, "XDG_RUNTIME_DIR=" + scratch_, "XDG_CONFIG_HOME=" + scratch_}));
  compositor_ = pids_.back();
  runtime_ = scratch_;
  wayland_ = scratch_ + "/" + socket;
  if (native) {
    // The log names the output's window on the host.
    const std::string marker = "x11 output 1280x1024, window id ";
    const auto text =
        AwaitFile(log, compositor_, [&](const std::string& t) { return t.find(marker) != std::string::npos; }, 20s);
    if (!text) throw std::runtime_error("weston did not come up:\n" + ReadFile(log));
    const unsigned long output = std::stoul(text->substr(text->find(marker) + marker.size()));
    native_ = std::make_unique<TWeston>(host, output, 1280, 1024, scratch_ + "/" + socket, compositor_, log,
                                        scratch_ + "/protocol", kBackground);
    name_ = native_->socket();
    return;
  }
  const std::string marker = "xserver listening on display ";
  const auto text =
      AwaitFile(log, compositor_, [&](const std::string& t) { return t.find(marker) != std::string::npos; }, 20s);
  if (!text) throw std::runtime_error("weston did not come up:\n" + ReadFile(log));
  const std::size_t at = text->find(marker) + marker.size();
  name_ = text->substr(at, text->find_first_of(" \n", at) - at);
  Connect();
  if (!WaitUntil([&] { return HasWindowManagerUp(display_); }, 20s))
    throw std::runtime_error("weston's X window manager did not come up:\n" + ReadFile(log));
}

// Sway on wlroots' headless backend, drawn by pixman, with no input
// devices. It will not run as root, so it runs as nobody, in a runtime
// directory and home of that user's; its Xwayland then admits only that
// user, until the start-up command lets the driver's own user in. For a
// Wayland client it has no Xwayland, unless one is asked for beside it,
// so that nothing can fall back to X. Windows float, as on a desktop,
// rather than being tiled to fill the screen.
void TDesktopSession::StartSway(TClient client, const TWaylandDevices& devices, const TDesktopOptions& options) {
  // The driver's own user, whom sway's Xwayland is to let in; asked first,
  // as the two lookups share one buffer.
  const passwd* driver = getpwuid(getuid());
  if (!driver) throw std::runtime_error("the driver's user has no name to let into sway's Xwayland");
  const std::string driver_name = driver->pw_name;
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) throw std::runtime_error("sway runs as nobody, and there is no such user");
  const std::string home = scratch_ + "/home", ready = home + "/display";
  std::filesystem::create_directory(home);
  if (chown(home.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 || chmod(home.c_str(), 0700) != 0 ||
      chmod(scratch_.c_str(), 0755) != 0)
    throw std::runtime_error("cannot give sway a home of its own");
  const bool native = client == TClient::Wayland, x = !native || options.xwayland_beside;
  const std::string config = scratch_ + "/sway.config";
  {
    std::ofstream out(config);
    out << "output HEADLESS-1 resolution 1280x1024 scale " << options.scale << "\n";
    if (native) out << "for_window [app_id=\".*\"] floating enable\n";
    if (!x)
      out << "xwayland disable\n";
    else
      out << "xwayland enable\n"
             "for_window [class=\".*\"] floating enable\n"
             "exec sh -c 'xhost +si:localuser:"
          << driver_name
          << " >/dev/null && echo \"$DISPLAY\" >\"$HOME/display.new\" && "
             "mv \"$HOME/display.new\" \"$HOME/display\"'\n";
  }
  // Readable by nobody whatever the umask; and the X sockets' directory
  // made by root, as X servers expect, if no server has made it yet.
  chmod(config.c_str(), 0644);
  if (mkdir("/tmp/.X11-unix", 01777) == 0) chmod("/tmp/.X11-unix", 01777);
  pids_.push_back(Spawn({"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                         "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--",
                         "sh", "-c", "exec sway --config \"$0\" >\"$1\" 2>&1", config, home + "/sway.log"},
                        true,
                        {"HOME=" + home, "XDG_RUNTIME_DIR=" + home, "XDG_CONFIG_HOME=" + home, "WLR_BACKENDS=headless",
                         "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman", "WAYLAND_DISPLAY=", "DISPLAY="}));
  compositor_ = pids_.back();
  runtime_ = home;
  if (native) {
    native_ = std::make_unique<TSway>(home, compositor_, home + "/sway.log", devices, options.scale);
    name_ = wayland_ = native_->socket();
    if (!x) return;
  }
  // Its first line, once it holds a whole one.
  const auto line =
      AwaitFile(ready, pids_.back(), [](const std::string& t) { return t.find('\n') != std::string::npos; }, 20s);
  std::string display = line ? line->substr(0, line->find('\n')) : "";
  // Which of sway, its Xwayland and its start-up command were still
  // there, what each waited on, and how long each had run and waited to
  // run, says where the start stopped: twice, on two busy processors, a
  // process of the start-up command stayed runnable for 19 s.
  if (display.empty())
    throw std::runtime_error("sway did not come up:\n" + ReadFile(home + "/sway.log") + "its processes:\n" +
                             DescribeProcessesWith("XDG_RUNTIME_DIR=" + home));
  if (native) {
    beside_ = display;
    return;
  }
  name_ = display;
  // Its Wayland socket is there before it starts its start-up command.
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(home, none))
    if (const std::string file = entry.path().filename(); file.starts_with("wayland-") && !file.ends_with(".lock"))
      wayland_ = entry.path();
  Connect();
}

// KWin on its virtual backend, with a session bus of its own, in a runtime
// directory, home and configuration of its own; the fake-input protocol
// offered to any client and screenshots to any caller, and its scripts'
// print() in its log. For an X client, its Xwayland, whose display is the
// argument that KWin gave it; for a Wayland client none, so that nothing
// can fall back to X.
void TDesktopSession::StartKwin(TClient client, const TWaylandDevices& devices, double scale) {
  namespace fs = std::filesystem;
  chmod(scratch_.c_str(), 0700);
  const std::string bus = scratch_ + "/bus", log = scratch_ + "/kwin.log", home = scratch_ + "/home";
  fs::create_directories(home + "/.config");
  // No screen locker: KWin starts one after five idle minutes, whose
  // greeter then takes the input and the screen.
  std::ofstream(home + "/.config/kscreenlockerrc") << "[Daemon]\nAutolock=false\nLockOnResume=false\n";
  // KWin's file carries a capability, and exec of such a file is refused
  // where the driver runs; a copy carries none.
  const std::string kwin = scratch_ + "/kwin_wayland";
  fs::copy_file("/usr/bin/kwin_wayland", kwin);
  pids_.push_back(Spawn({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus}, true));
  if (!WaitUntil([&] { return fs::exists(bus) || HasEnded(pids_.back()); }, 20s) || HasEnded(pids_.back()))
    throw std::runtime_error("KWin's session bus did not come up");
  const bool native = client == TClient::Wayland;
  std::vector<std::string> command = {"sh", "-c", "exec \"$0\" \"$@\" >\"$KWIN_LOG\" 2>&1", kwin, "--virtual",
                                      "--socket", "wayland-kde", "--width", "1280", "--height", "1024",
                                      "--scale", std::to_string(scale)};
  if (!native) command.push_back("--xwayland");
  pids_.push_back(Spawn(command, true,
                        {"KWIN_LOG=" + log, "XDG_RUNTIME_DIR=" + scratch_, "HOME=" + home,
                         "XDG_CONFIG_HOME=" + home + "/.config", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus,
                         "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1", "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1",
                         "QT_LOGGING_RULES=kwin_scripting=true", "XDG_CURRENT_DESKTOP=KDE", "WAYLAND_DISPLAY=",
                         "DISPLAY="}));
  compositor_ = pids_.back();
  runtime_ = scratch_;
  wayland_ = scratch_ + "/wayland-kde";
  if (native) {
    native_ = std::make_unique<TKWin>(devices.kwin, scratch_ + "/wayland-kde", "unix:path=" + bus, compositor_, log,
                                      scratch_, nullptr, scale);
    name_ = native_->socket();
    return;
  }
  const bool up = WaitUntil(
      [&] {
        for (const TProcessEntry& process : Processes()) {
          if (process.parent != compositor_) continue;
          const std::string command = ReadFile(process.dir + "/cmdline");  // its arguments, each ended by a NUL
          if (!command.substr(0, command.find('\0')).ends_with("Xwayland")) continue;
          const std::size_t at = command.find('\0') + 1;
          name_ = command.substr(at, command.find('\0', at) - at);
        }
        return !name_.empty() || HasEnded(compositor_);
      },
      20s);
  if (!up || name_.empty()) throw std::runtime_error("KWin's Xwayland did not come up:\n" + ReadFile(log));
  Connect();
  if (!WaitUntil([&] { return HasWindowManagerUp(display_); }, 20s))
    throw std::runtime_error("KWin's X window manager did not come up:\n" + ReadFile(log));
  native_ = std::make_unique<TKWin>(devices.kwin, scratch_ + "/wayland-kde", "unix:path=" + bus, compositor_, log,
                                    scratch_, x_driver_.get(), scale);
}

// The shell, and for an X client, or beside a Wayland client, its
// Xwayland, which admits only who holds its authority. A program is
// started once the Xwayland has taken the scale, which it learns after
// the shell; and where GNOME's settings daemon runs beside it, once that
// has published Xft.dpi.
void TDesktopSession::StartGnome(TClient client, const TDesktopOptions& options) {
  gnome_ = std::make_unique<TGnomeShell>(scratch_, client == TClient::X11 || options.xwayland_beside,
                                         options.Output(), options.x_settings);
  wayland_ = gnome_->socket();
  if (!gnome_->x_display().empty()) x_authority_ = gnome_->x_authority();
  if (client == TClient::Wayland) {
    name_ = gnome_->socket();
    beside_ = gnome_->x_display();
    setenv("WAYLAND_DISPLAY", name_.c_str(), 1);
    unsetenv("DISPLAY");
    return;
  }
  name_ = gnome_->x_display();
  setenv("XAUTHORITY", x_authority_.c_str(), 1);
  Connect();
  gnome_->SetX(x_driver_.get());
  int width = 0;
  const bool sized = WaitUntil(
      [&] {
        XWindowAttributes root{};
        width = XGetWindowAttributes(display_, DefaultRootWindow(display_), &root) ? root.width : 0;
        return width == gnome_->x_width();
      },
      20s);
  if (!sized)
    throw std::runtime_error("the shell's X screen stayed " + std::to_string(width) + " wide, not " +
                             std::to_string(gnome_->x_width()));
  if (options.fractional != 0 || options.scale == 1 || !options.x_settings) return;
  const std::string dpi = "Xft.dpi:\t" + std::to_string(96 * options.scale) + "\n";
  if (!WaitUntil(
          [&] {
            return WindowProperty(display_, DefaultRootWindow(display_), "RESOURCE_MANAGER", "STRING", 1 << 16)
                       .bytes.find(dpi) != std::string::npos;
          },
          20s))
    throw std::runtime_error("GNOME's settings daemon published no " + dpi);
  // Mutter redraws its title bars at the scale once it has read the
  // daemon's X settings, and a window it framed before then loses the
  // bar's growth from its client area: a window of the driver's own is
  // framed until its bar has the scale's height (about 18 layout rows
  // unscaled, twice that at the scale), and gone before the program starts.
  const Window probe = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 64, 64, 0, 0, 0);
  const std::string title = "tsvetolov-probe-" + std::to_string(getpid());
  XStoreName(display_, probe, title.c_str());
  XMapWindow(display_, probe);
  XSync(display_, False);
  const auto shown = [&]() -> std::optional<TView> {
    for (const TView& v : gnome_->Views())
      if (v.title == title) return v;
    return std::nullopt;
  };
  int rows = 0;
  const bool scaled = WaitUntil(
      [&] {
        const auto view = shown();
        rows = view ? gnome_->TitleBar(static_cast<TWindowId>(view->id)).height : 0;
        return rows >= 20;
      },
      20s);
  XDestroyWindow(display_, probe);
  XSync(display_, False);
  if (!scaled)
    throw std::runtime_error("mutter's title bar over an X window stayed " + std::to_string(rows) +
                             " layout rows high at a scale of " + std::to_string(options.scale));
  if (!WaitUntil([&] { return !shown(); }, 20s)) throw std::runtime_error("the shell still shows " + title);
}

void TDesktopSession::Connect() {
  setenv("DISPLAY", name_.c_str(), 1);
  // The program is an X client here, whatever session the driver runs in.
  unsetenv("WAYLAND_DISPLAY");
  XSetErrorHandler(IgnoreXError);
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) throw std::runtime_error("cannot open display " + name_);
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor))
    throw std::runtime_error("the X server has no XTest");
  x_driver_ = std::make_unique<TXDriver>(display_, desktop_ != TDesktop::Bare);
}

void TDesktopSession::SetResources(const std::string& resources) {
  XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
  XSync(display_, False);
}

TDesktopSession::~TDesktopSession() { Stop(); }

// Under a compositor the server is the Xwayland that the compositor
// started for the display, found by its command line; else the Xvfb
// started first.
void TDesktopSession::Crash() {
  const bool x_client = display_ != nullptr;
  native_.reset();
  x_driver_.reset();
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  if (gnome_) {
    if (name_ == gnome_->socket()) gnome_->Kill();
    else if (gnome_->KillXwayland() != 1) throw std::runtime_error("cannot kill the shell's Xwayland");
    return;
  }
  if (!x_client) {
    if (compositor_ <= 0 || kill(compositor_, SIGKILL) != 0) throw std::runtime_error("cannot kill the compositor");
    return;
  }
  pid_t server = desktop_ == TDesktop::Bare || desktop_ == TDesktop::Openbox ? pids_.front() : 0;
  if (!server)
    for (const TProcessEntry& process : Processes()) {
      const std::string command = ReadFile(process.dir + "/cmdline");  // its arguments, each ended by a NUL
      const std::string program = command.substr(0, command.find('\0'));
      if (program.ends_with("Xwayland") && command.find(std::string(1, '\0') + name_ + '\0') == program.size())
        server = process.pid;
    }
  if (server <= 0 || kill(server, SIGKILL) != 0) throw std::runtime_error("cannot kill the X server of " + name_);
}

void TDesktopSession::Stop() {
  native_.reset();
  x_driver_.reset();
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  if (gnome_) unsetenv("XAUTHORITY");
  gnome_.reset();
  for (auto pid = pids_.rbegin(); pid != pids_.rend(); ++pid) StopProcess(*pid);
  pids_.clear();
  // What a compositor started and did not end with it: an Xwayland that
  // sway had started, and never heard was ready, was seen to stay with the
  // child of sway's that waited for it, long after the test.
  if (!runtime_.empty()) KillProcessesWith("XDG_RUNTIME_DIR=" + runtime_, {"sway", "Xwayland", "weston", "kwin_wayland"});
  RemoveTree(scratch_);
}

}  // namespace e2e
