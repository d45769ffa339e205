#include "gnome_shell.h"

#include <gio/gio.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "json.h"
#include "png.h"
#include "process.h"

// After the driver's own: Xlib's macros clash with their names.
#include <X11/Xlib.h>

namespace e2e {

using namespace std::chrono_literals;

namespace {

// A bus that lets every user in: the shell runs as nobody, the driver as
// whoever runs the tests.
std::string BusConfig(const char* type, const std::string& address) {
  return std::string("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>") +
         type + "</type><listen>" + address +
         "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
         "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
         "</policy></busconfig>\n";
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
  chmod(path.c_str(), 0644);
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Stage pixels to layout ones, rounded down: at a scale a window may
// start between two layout pixels.
int Down(int stage, int scale) { return stage >= 0 ? stage / scale : -((-stage + scale - 1) / scale); }

// Qt's own title bar over a Wayland window, which mutter does not draw:
// three pixels at the sides and below, thirty above; none at full screen.
constexpr int kQtBorder = 3, kQtTitle = 30;

// The windows as the shell has them, one object each: its id, and its
// client area and frame on the stage.
constexpr const char* kViews = R"js(
global.get_window_actors().map(a => {
  const w = a.meta_window, f = w.get_frame_rect();
  const x11 = w.get_client_type() === Meta.WindowClientType.X11;
  const c = x11 ? w.frame_rect_to_client_rect(f) : f;
  return {id: w.get_id(), title: w.get_title() || '', app_id: w.get_wm_class() || '', x11, xid: w.get_description(),
          decorated: w.decorated, x: c.x, y: c.y, width: c.width, height: c.height, fx: f.x, fy: f.y,
          fwidth: f.width, fheight: f.height, focused: w.has_focus(), visible: a.visible && w.showing_on_its_workspace(),
          normal: w.get_window_type() === Meta.WindowType.NORMAL, full_screen: w.is_fullscreen()};
})
)js";

}  // namespace

// Tried twice: on two busy processors a shell with its Xwayland was seen
// not to answer at all in one start in about forty.
TGnomeShell::TGnomeShell(const std::string& scratch, bool x11, double scale, bool x_settings)
    : scratch_(scratch),
      scale_(scale),
      x_settings_(x_settings),
      width_(scale == 1 ? 1280 : 2560),
      height_(scale == 1 ? 1024 : 1600),
      stage_(scale == std::floor(scale) ? static_cast<int>(scale) : 1) {
  if (scale < 1) throw std::logic_error("a monitor's scale is 1 or more");
  try {
    Launch(x11);
  } catch (const std::runtime_error& first) {
    std::error_code none;
    std::filesystem::remove_all(scratch + "/run", none);
    std::filesystem::remove_all(scratch + "/home", none);
    try {
      Launch(x11);
    } catch (const std::runtime_error& second) {
      throw std::runtime_error(std::string("the shell did not come up, twice:\n") + first.what() + "\n" +
                               second.what());
    }
  }
}

void TGnomeShell::Launch(bool x11) {
  const std::string& scratch = scratch_;
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) throw std::runtime_error("the shell runs as nobody, and there is no such user");
  const std::string home = scratch + "/home", runtime = scratch + "/run";
  log_ = scratch + "/gnome-shell.log";
  shot_ = runtime + "/shot.png";
  for (const std::string& dir : {home, runtime}) {
    std::filesystem::create_directory(dir);
    if (chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 || chmod(dir.c_str(), 0700) != 0)
      throw std::runtime_error("cannot give the shell " + dir);
  }
  chmod(scratch.c_str(), 0755);
  const std::string session_bus = runtime + "/bus";
  // Mutter reads its experimental features as it starts; the settings kept
  // in the home's key file, which needs no settings service on the bus.
  const std::string fractional = stage_ == 1 && scale_ != 1
                                     ? "export GSETTINGS_BACKEND=keyfile && gsettings set org.gnome.mutter "
                                       "experimental-features \"['scale-monitor-framebuffer']\" && "
                                     : "";
  Write(scratch + "/system.conf", BusConfig("system", "unix:path=" + scratch + "/run/system_bus"));
  Write(scratch + "/session.conf", BusConfig("session", "unix:path=" + session_bus));
  const std::string as_nobody =
      "dbus-daemon --config-file=\"$S/system.conf\" --fork && dbus-daemon --config-file=\"$S/session.conf\" --fork && "
      "export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/system_bus "
      "DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus && " +
      fractional +
      "exec gnome-shell --headless --wayland --unsafe-mode --virtual-monitor " +
      std::to_string(width_) + "x" + std::to_string(height_) + (x11 ? "" : " --no-x11");
  // As root in the namespaces: a /tmp of its own, with the scratch
  // directory in it again, so that the X sockets' directory is writable
  // and no X lock file outlives the shell; then as nobody, the buses and
  // the shell. The namespaces' first process stays root and waits, so that
  // unshare's kill of it when unshare ends, which a change of user would
  // cancel, ends them all.
  const std::string as_root =
      "mount --bind \"$S\" /mnt && mount -t tmpfs -o mode=1777 tmpfs /tmp && mkdir -m 1777 /tmp/.X11-unix && "
      "mkdir -p \"$S\" && mount --move /mnt \"$S\" || exit 1\n"
      "setpriv --reuid=" + std::to_string(nobody->pw_uid) + " --regid=" + std::to_string(nobody->pw_gid) +
      " --clear-groups -- sh -c " + Quoted(as_nobody) + " >" + Quoted(log_) + " 2>&1 &\nwait\n";
  // Unshare ends with the driver, however the driver ends.
  namespace_ = Spawn({"setpriv", "--pdeathsig", "KILL", "--", "env", "-i", "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                      "S=" + scratch, "HOME=" + home, "XDG_RUNTIME_DIR=" + runtime, "XDG_CURRENT_DESKTOP=GNOME",
                      "XDG_SESSION_TYPE=wayland", "unshare", "--mount", "--pid", "--fork", "--kill-child", "sh", "-c",
                      as_root},
                     true);
  try {
    // Up once the shell answers on its bus; a call can hang while it
    // starts, so each is bounded.
    if (!WaitUntil([&] { return std::filesystem::exists(session_bus) || HasEnded(namespace_); }, 30s) ||
        HasEnded(namespace_))
      throw std::runtime_error("the shell's session bus did not come up:\n" + ReadFile(log_));
    // The bus listens once its socket's file is there, but the file may
    // be seen a moment before.
    std::string why;
    WaitUntil(
        [&] {
          GError* error = nullptr;
          bus_ = g_dbus_connection_new_for_address_sync(
              ("unix:path=" + session_bus).c_str(),
              static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
              nullptr, nullptr, &error);
          if (!bus_) {
            why = error->message;
            g_error_free(error);
          }
          return bus_ || HasEnded(namespace_);
        },
        10s);
    if (!bus_) throw std::runtime_error("cannot join the shell's session bus: " + why);
    const bool up = WaitUntil(
        [&] {
          if (HasEnded(namespace_)) return true;
          try {
            g_variant_unref(Call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
                                 g_variant_new("(ss)", "org.gnome.Shell", "ShellVersion"), 2000));
            return true;
          } catch (const std::runtime_error& e) {
            why = e.what();
            return false;
          }
        },
        60s);
    if (!up || HasEnded(namespace_))
      throw std::runtime_error("the shell did not come up (" + why + "):\n" + ReadFile(log_));
    std::error_code none;
    for (const auto& entry : std::filesystem::directory_iterator(runtime, none)) {
      const std::string name = entry.path().filename();
      if (name.starts_with("wayland-") && !name.ends_with(".lock")) socket_ = entry.path();
      if (name.starts_with(".mutter-Xwaylandauth.")) x_authority_ = entry.path();
    }
    if (x11) {
      const std::string marker = "Using public X11 display ", text = ReadFile(log_);
      const std::size_t at = text.find(marker);
      if (at != std::string::npos) x_display_ = text.substr(at + marker.size(), text.find(',', at) - at - marker.size());
      if (x_display_.empty() || x_authority_.empty())
        throw std::runtime_error("the shell named no X display:\n" + text);
      // The driver's own copy: the shell's is nobody's, which a user
      // namespace of the driver's (where the i386 Wine runs) cannot read.
      const std::string copy = scratch + "/xauthority";
      std::filesystem::copy_file(x_authority_, copy, std::filesystem::copy_options::overwrite_existing);
      x_authority_ = copy;
    }
    if (socket_.empty()) throw std::runtime_error("the shell has no Wayland socket:\n" + ReadFile(log_));
    // The shell lets only the screenshot tool's name take screenshots.
    g_variant_unref(Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                         g_variant_new("(su)", "org.gnome.Screenshot", 4u)));
    // Windows are shown as they are, at once, and no banner (such as the
    // one that says the screen is shared, for RemoteDesktop) covers
    // them; the overview, which the shell shows once it has started, is
    // hidden.
    Eval("St.Settings.get().inhibit_animations(); Main.messageTray.bannerBlocked = true; 0");
    if (!WaitUntil([&] { return Eval("Main.layoutManager._startingUp") == "false"; }, 30s))
      throw std::runtime_error("the shell never finished starting:\n" + ReadFile(log_));
    if (scale_ != 1) ApplyScale();
    // Started by the shell, with its X display and authority.
    if (x11 && x_settings_ && stage_ > 1) Eval("imports.misc.util.spawn(['/usr/libexec/gsd-xsettings']); 0");
    Eval("Main.overview.hide(); 0");
    if (!WaitUntil([&] { return Eval("Main.overview.visible") == "false"; }, 20s))
      throw std::runtime_error("the shell stayed in its overview");
    GVariant* session = Call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                             "org.gnome.Mutter.RemoteDesktop", "CreateSession", nullptr);
    const gchar* path = nullptr;
    g_variant_get(session, "(&o)", &path);
    remote_ = path;
    g_variant_unref(session);
    g_variant_unref(
        Call("org.gnome.Mutter.RemoteDesktop", remote_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session", "Start", nullptr));
    // The seat has no keyboard until the first key, which is lost, and no
    // pointer until the first motion: Xwayland, which takes the pointer
    // once the seat offers it, lost the first click of an X client.
    Key("Shift_L", true);
    Key("Shift_L", false);
    for (const double step : {1.0, -1.0})
      g_variant_unref(Call("org.gnome.Mutter.RemoteDesktop", remote_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session",
                           "NotifyPointerMotionRelative", g_variant_new("(dd)", step, step)));
  } catch (...) {
    Release();
    throw;
  }
}

// The monitor's current mode at the scale, which it must offer exactly:
// mutter refuses 1.5 where it offers 1.502347469329834.
void TGnomeShell::ApplyScale() {
  constexpr const char* kDisplayConfig = "org.gnome.Mutter.DisplayConfig";
  constexpr const char* kPath = "/org/gnome/Mutter/DisplayConfig";
  GVariant* state = Call(kDisplayConfig, kPath, kDisplayConfig, "GetCurrentState", nullptr);
  guint32 serial = 0;
  GVariant* monitors = nullptr;
  g_variant_get(state, "(u@a((ssss)a(siiddada{sv})a{sv})@a(iiduba(ssss)a{sv})@a{sv})", &serial, &monitors, nullptr,
                nullptr);
  g_variant_unref(state);
  std::string connector, mode, offered;
  bool offers = false;
  if (g_variant_n_children(monitors) == 1) {
    const gchar* name = nullptr;
    GVariant* modes = nullptr;
    g_variant_get_child(monitors, 0, "((&ssss)@a(siiddada{sv})a{sv})", &name, nullptr, nullptr, nullptr, &modes,
                        nullptr);
    connector = name;
    GVariantIter iter;
    g_variant_iter_init(&iter, modes);
    const gchar* id = nullptr;
    GVariant *scales = nullptr, *properties = nullptr;
    while (g_variant_iter_next(&iter, "(&siidd@ad@a{sv})", &id, nullptr, nullptr, nullptr, nullptr, &scales,
                               &properties)) {
      gboolean current = FALSE;
      g_variant_lookup(properties, "is-current", "b", &current);
      if (current) {
        mode = id;
        gsize count = 0;
        const auto* values = static_cast<const double*>(g_variant_get_fixed_array(scales, &count, sizeof(double)));
        for (gsize i = 0; i < count; ++i) {
          offers = offers || values[i] == scale_;
          offered += (offered.empty() ? "" : ", ") + std::to_string(values[i]);
        }
      }
      g_variant_unref(scales);
      g_variant_unref(properties);
    }
    g_variant_unref(modes);
  }
  g_variant_unref(monitors);
  if (mode.empty()) throw std::runtime_error("the shell's one monitor has no current mode");
  if (!offers)
    throw std::runtime_error("the shell's monitor offers no scale of " + std::to_string(scale_) + ", only " + offered);
  // Temporary (1): nothing of it outlives the shell.
  g_variant_unref(Call(kDisplayConfig, kPath, kDisplayConfig, "ApplyMonitorsConfig",
                       g_variant_new_parsed("(%u, uint32 1, [(0, 0, %d, uint32 0, true, [(%s, %s, @a{sv} {})])], "
                                            "@a{sv} {})",
                                            serial, scale_, connector.c_str(), mode.c_str())));
  const std::string now = Eval("global.display.get_monitor_scale(0)");
  if (std::abs(std::stod(now) - scale_) > 1e-6)
    throw std::runtime_error("the shell's monitor is at a scale of " + now + ", not " + std::to_string(scale_));
}

int TGnomeShell::x_width() const { return stage_ == 1 ? static_cast<int>(std::lround(width_ / scale_)) : width_; }

int TGnomeShell::Scale() { return WholeScale(scale_); }

TGnomeShell::~TGnomeShell() { Release(); }

void TGnomeShell::Release() {
  if (bus_) {
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
  bus_ = nullptr;
  Kill();
}

// Unshare passes no signal on but its own end, which ends the namespaces'
// first process, and with it every process in them.
void TGnomeShell::Kill() {
  if (namespace_ > 0) {
    kill(namespace_, SIGKILL);
    waitpid(namespace_, nullptr, 0);
  }
  namespace_ = -1;
}

int TGnomeShell::KillXwayland() { return KillProcessesWith("XDG_RUNTIME_DIR=" + scratch_ + "/run", {"Xwayland"}); }

GVariant* TGnomeShell::Call(const char* destination, const char* path, const char* interface, const char* method,
                            GVariant* parameters, int timeout_ms) {
  if (!bus_) {
    if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    throw std::runtime_error("the shell's bus is gone");
  }
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_sync(bus_, destination, path, interface, method, parameters, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, &error);
  if (!answer) {
    const std::string why = error->message;
    g_error_free(error);
    throw std::runtime_error(std::string(interface) + "." + method + ": " + why);
  }
  return answer;
}

std::string TGnomeShell::Eval(const std::string& script) {
  const std::string code = "const {Meta, Shell, St} = imports.gi; " + script;
  GVariant* answer = Call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval", g_variant_new("(s)", code.c_str()));
  gboolean ok = FALSE;
  const gchar* result = nullptr;
  g_variant_get(answer, "(b&s)", &ok, &result);
  const std::string text = result;
  g_variant_unref(answer);
  if (!ok) throw std::runtime_error("the shell could not run " + script + ": " + text);
  return text;
}

std::vector<TView> TGnomeShell::Views() {
  std::vector<TView> views;
  x_windows_.clear();
  origins_.clear();
  const int s = stage_;
  for (const TJson& w : ParseJson(Eval(kViews)).items) {
    if (!w["normal"].boolean) continue;
    TView v;
    v.id = static_cast<long>(w["id"].number);
    v.title = w["title"].text;
    v.app_id = w["app_id"].text;
    v.type = w["x11"].boolean ? "X11" : "Wayland";
    v.full_screen = w["full_screen"].boolean;
    int x = w["x"].Int(), y = w["y"].Int(), width = w["width"].Int(), height = w["height"].Int();
    if (!w["x11"].boolean && !v.full_screen) {
      x += kQtBorder * s;
      y += kQtTitle * s;
      width -= 2 * kQtBorder * s;
      height -= (kQtTitle + kQtBorder) * s;
    }
    origins_[v.id] = {x, y};
    v.x = Down(x, s);
    v.y = Down(y, s);
    v.width = width / s;
    v.height = height / s;
    v.frame_width = (w["fwidth"].Int() - width) / s;
    v.frame_height = (w["fheight"].Int() - height) / s;
    v.frame_top = (y - w["fy"].Int()) / s;
    v.focused = w["focused"].boolean;
    v.visible = v.placed = w["visible"].boolean;
    if (w["x11"].boolean) x_windows_[v.id] = std::stoul(w["xid"].text, nullptr, 16);
    views.push_back(v);
  }
  return views;
}

TDesktopDriver::TTitleBar TGnomeShell::TitleBar(TWindowId window) {
  for (const TJson& w : ParseJson(Eval(kViews)).items)
    if (static_cast<TWindowId>(w["id"].number) == window) {
      // Mutter decorates a window by a frame of its own around the
      // client's; a Wayland client's frame is the client's own surface.
      if (w["decorated"].boolean && w["x11"].boolean) return {true, (w["y"].Int() - w["fy"].Int()) / stage_};
      for (const TView& v : Views())
        if (static_cast<TWindowId>(v.id) == window) return {false, v.frame_top};
    }
  throw std::runtime_error("the program's window is gone from the shell's windows");
}

void TGnomeShell::OnWindow(long id, const std::string& statement) {
  Eval("(() => { const w = global.get_window_actors().map(a => a.meta_window).find(w => w.get_id() == " +
       std::to_string(id) + "); if (!w) throw new Error('no window " + std::to_string(id) + "'); " + statement +
       "; return 0; })()");
}

void TGnomeShell::FocusView(const TView& view) { OnWindow(view.id, "w.activate(global.get_current_time())"); }

void TGnomeShell::CloseView(const TView& view) { OnWindow(view.id, "w.delete(global.get_current_time())"); }

void TGnomeShell::ResizeView(const TView& view, int width, int height) {
  OnWindow(view.id, "const f = w.get_frame_rect(); w.move_resize_frame(true, f.x, f.y, " +
                        std::to_string((width + view.frame_width) * stage_) + ", " +
                        std::to_string((height + view.frame_height) * stage_) + ")");
}

// An X client's window is asked as a pager asks, through _NET_WM_STATE:
// asked through Eval, the shell twice in seven starts did not answer for
// 20 s.
void TGnomeShell::FullScreenView(const TView& view, bool on) {
  if (view.type == "X11") return X().FullScreen(XWindow(static_cast<TWindowId>(view.id)), on);
  OnWindow(view.id, on ? "w.make_fullscreen()" : "w.unmake_fullscreen()");
}

void TGnomeShell::MaximizeView(const TView& view) { OnWindow(view.id, "w.maximize(Meta.MaximizeFlags.BOTH)"); }

// Mutter's virtual pointer moves only by steps; each step is checked
// against where the shell then has the pointer, so that no acceleration
// or clamp can put it elsewhere. A layout pixel is the stage's pixel at its
// top left; mutter moves the pointer by a step times the scale.
void TGnomeShell::MovePointer(int layout_x, int layout_y) {
  const int x = layout_x * stage_, y = layout_y * stage_;
  for (int tries = 0; tries < 10; ++tries) {
    const TJson at = ParseJson(Eval("global.get_pointer()"));
    const int dx = x - at.items.at(0).Int(), dy = y - at.items.at(1).Int();
    if (dx == 0 && dy == 0) return;
    g_variant_unref(Call("org.gnome.Mutter.RemoteDesktop", remote_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session",
                         "NotifyPointerMotionRelative", g_variant_new("(dd)", double(dx) / stage_, double(dy) / stage_)));
    WaitUntil(
        [&] {
          const TJson now = ParseJson(Eval("global.get_pointer()"));
          return now.items.at(0).Int() != x - dx || now.items.at(1).Int() != y - dy;
        },
        1s);
  }
  throw std::runtime_error("the shell's pointer would not go to " + std::to_string(x) + ", " + std::to_string(y) +
                           " on its stage");
}

void TGnomeShell::Button(unsigned button, bool down) {
  // Linux's codes: BTN_LEFT, BTN_MIDDLE, BTN_RIGHT.
  const int code = button == 2 ? 274 : button == 3 ? 273 : 272;
  g_variant_unref(Call("org.gnome.Mutter.RemoteDesktop", remote_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session",
                       "NotifyPointerButton", g_variant_new("(ib)", code, gboolean(down))));
}

void TGnomeShell::Key(const std::string& keysym, bool down) {
  const KeySym sym = XStringToKeysym(keysym.c_str());
  if (sym == NoSymbol) throw std::logic_error("no key is named " + keysym);
  g_variant_unref(Call("org.gnome.Mutter.RemoteDesktop", remote_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session",
                       "NotifyKeyboardKeysym", g_variant_new("(ub)", guint32(sym), gboolean(down))));
}

// A round trip through the shell's main loop, behind what was sent.
void TGnomeShell::Sync() { Eval("0"); }

std::vector<std::uint32_t> TGnomeShell::Grab(int x, int y, int width, int height) {
  const int s = Scale();
  return GrabStage(x * s, y * s, width * s, height * s);
}

std::vector<std::uint32_t> TGnomeShell::Pixels(TWindowId window, int x, int y, int width, int height) {
  const int s = Scale();
  Views();
  const auto origin = origins_.find(static_cast<long>(window));
  if (origin == origins_.end()) throw std::runtime_error("the program's window is gone from the shell's windows");
  return GrabStage(origin->second.first + x * s, origin->second.second + y * s, width * s, height * s);
}

// The shell's screenshots take an area in layout pixels, and give the
// stage's under it: the layout pixels around the rectangle, then cut to
// it.
std::vector<std::uint32_t> TGnomeShell::GrabStage(int x, int y, int width, int height) {
  const int s = stage_;
  const int left = Down(x, s), top = Down(y, s), across = Down(x + width + s - 1, s) - left,
            down_to = Down(y + height + s - 1, s) - top;
  std::error_code none;
  std::filesystem::remove(shot_, none);
  GVariant* answer = Call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                          "ScreenshotArea", g_variant_new("(iiiibs)", left, top, across, down_to, FALSE, shot_.c_str()));
  gboolean ok = FALSE;
  const gchar* used = nullptr;
  g_variant_get(answer, "(b&s)", &ok, &used);
  const std::string file = used;
  g_variant_unref(answer);
  if (!ok) throw std::runtime_error("the shell took no screenshot of " + std::to_string(across) + "x" +
                                    std::to_string(down_to) + " at " + std::to_string(left) + "," + std::to_string(top));
  int w = 0, h = 0;
  const auto shot = ReadPng(file, w, h);
  if (w != across * s || h != down_to * s)
    throw std::runtime_error("the shell's screenshot is " + std::to_string(w) + "x" + std::to_string(h) + ", not " +
                             std::to_string(across * s) + "x" + std::to_string(down_to * s));
  if (s == 1) return shot;
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const int dx = x - left * s, dy = y - top * s;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      pixels.push_back(shot[static_cast<std::size_t>(row + dy) * static_cast<std::size_t>(w) +
                            static_cast<std::size_t>(column + dx)]);
  return pixels;
}

std::size_t TGnomeShell::TopLevelsShown() {
  std::size_t shown = 0;
  for (const TView& v : Views()) shown += v.visible;
  return shown + (Eval("Main.actionMode === Shell.ActionMode.POPUP") == "true");
}

TDesktopDriver& TGnomeShell::X() {
  if (!x_) throw std::logic_error("X's alone: a Wayland client has none (the pairing's record says so)");
  return *x_;
}

unsigned long TGnomeShell::XWindow(TWindowId window) {
  Views();
  const auto found = x_windows_.find(static_cast<long>(window));
  if (found == x_windows_.end()) throw std::runtime_error("the shell has no X window for the program's");
  return found->second;
}

std::pair<std::string, std::string> TGnomeShell::TextProperty(TWindowId window, const char* name) {
  return X().TextProperty(XWindow(window), name);
}

void TGnomeShell::SendMessage(TWindowId window, const char* type, const std::vector<long>& data, bool to_window_manager) {
  X().SendMessage(XWindow(window), type, data, to_window_manager);
}

std::vector<std::pair<int, int>> TGnomeShell::IconSizes(TWindowId window) { return X().IconSizes(XWindow(window)); }

// The X screen is the stage: a scale's device pixels at a whole one.
void TGnomeShell::Move(TWindowId window, int x, int y) { X().Move(XWindow(window), x * stage_, y * stage_); }

TWindowId TGnomeShell::GoneWindow() { return X().GoneWindow(); }

}  // namespace e2e
