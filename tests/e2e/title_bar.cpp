// The Linux program wears the desktop's title bar at the least cost: given
// a compositor and its Xwayland, it goes native where the compositor draws
// title bars, without Qt's check for its own (which maps Mesa's EGL and
// libLLVM), and on X11 where it does not; with no Xwayland, native with
// Qt's bar. The user's QT_QPA_PLATFORM and
// QT_WAYLAND_DISABLE_WINDOWDECORATION stand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"
#include "json.h"
#include "process.h"

// Xlib last: its macros (None, Bool) would break gtest's headers.
#include <X11/Xlib.h>

using namespace std::chrono_literals;
using namespace e2e;

namespace {

const std::string kTitle = "Цветолов";

bool Maps(pid_t pid, const char* library) {
  return ReadFile("/proc/" + std::to_string(pid) + "/maps").find(library) != std::string::npos;
}

// Qt's EGL buffer integration has started: Mesa's EGL, then the driver
// that it loads, with libLLVM.
bool EglStarted(pid_t pid) { return Maps(pid, "/libEGL_mesa.so") && Maps(pid, "/libLLVM"); }

// Sway's view of the window: its shell (xdg_shell or xwayland) and its
// border ("normal" where sway draws the title bar); empty where it shows
// no window of that title.
struct TSwayView {
  std::string shell, border;
};
TSwayView SwayView(const TDesktopSession& sway) {
  std::string ipc;
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(sway.runtime(), none))
    if (entry.path().filename().string().starts_with("sway-ipc.")) ipc = entry.path();
  const std::string tree = sway.runtime() + "/tree.json";
  if (ipc.empty() || RunCommand({"sh", "-c", "exec swaymsg -s \"$0\" -r -t get_tree >\"$1\"", ipc, tree}, 10s) != 0)
    throw std::runtime_error("sway's tree cannot be read");
  TSwayView found;
  const std::function<void(const TJson&)> search = [&](const TJson& node) {
    if (node["name"].text == kTitle && node["visible"].boolean) found = {node["shell"].text, node["border"].text};
    for (const char* children : {"nodes", "floating_nodes"})
      for (const TJson& child : node[children].items) search(child);
  };
  search(ParseJson(ReadFile(tree)));
  return found;
}

// How far the frame that weston's X window manager puts around the
// window reaches beyond it, down the side: its title bar and borders.
int FrameHeightAround(const TDesktopSession& weston, TWindowId window) {
  Display* d = XOpenDisplay(weston.name().c_str());
  if (!d) throw std::runtime_error("cannot open " + weston.name());
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(d, window, &root, &parent, &children, &count);
  if (children) XFree(children);
  XWindowAttributes client{}, frame{};
  const bool read = parent != root && XGetWindowAttributes(d, window, &client) && XGetWindowAttributes(d, parent, &frame);
  XCloseDisplay(d);
  return read ? frame.height - client.height : 0;
}

TEST_F(Program, WearsTheDesktopsTitleBarAtTheLeastCost) {
  if (auto why = Cannot({TNeed::OwnStart})) GTEST_SKIP() << *why;
  enum class TWay { Native, X11 };
  const struct {
    const char* what;
    TDesktop desktop;
    TClient xwayland;  // X11: with its Xwayland, both displays given; Wayland: without
    std::vector<std::string> env;
    TWay way;
    bool egl;              // Qt's check for a title bar of its own is made: Mesa's EGL and libLLVM mapped
    bool compositor_bar;   // the compositor draws the title bar, else Qt
  } rows[] = {
      {"sway, which draws title bars, with its Xwayland", TDesktop::Sway, TClient::X11, {}, TWay::Native, false, true},
      {"the same, with the user's QT_WAYLAND_DISABLE_WINDOWDECORATION=0", TDesktop::Sway, TClient::X11,
       {"QT_WAYLAND_DISABLE_WINDOWDECORATION=0"}, TWay::Native, true, true},
      {"the same, with QT_QPA_PLATFORM=xcb", TDesktop::Sway, TClient::X11, {"QT_QPA_PLATFORM=xcb"}, TWay::X11, false,
       true},
      {"weston, which draws no title bars for Wayland, with its Xwayland", TDesktop::Weston, TClient::X11, {},
       TWay::X11, false, true},
      {"the same, with QT_QPA_PLATFORM=wayland", TDesktop::Weston, TClient::X11, {"QT_QPA_PLATFORM=wayland"},
       TWay::Native, true, false},
      {"weston without Xwayland", TDesktop::Weston, TClient::Wayland, {}, TWay::Native, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    try {
      TDesktopSession session(96, row.desktop, row.xwayland, g_run.devices);
      std::vector<std::string> env = row.env;
      if (row.xwayland == TClient::X11) env.push_back("WAYLAND_DISPLAY=" + session.wayland_socket());
      const bool sway = row.desktop == TDesktop::Sway;
      std::unique_ptr<TProgram> started;
      if (row.way == TWay::X11 || row.xwayland == TClient::Wayland) {
        // Found on its X display, or by the compositor that it alone uses.
        started = std::make_unique<TProgram>(session, g_run.command, kTitle, env);
      } else {
        started = std::make_unique<TProgram>(session, g_run.command, env);
        // Shown natively, as sway shows it; weston tells another client
        // nothing of it, but Qt's title bar is there once its EGL is.
        ASSERT_TRUE(WaitUntil(
            [&] {
              return sway ? SwayView(session).shell == "xdg_shell" : EglStarted(started->pid());
            },
            kStartDeadline))
            << "no native window" << (sway ? ", sway shows: " + SwayView(session).shell : "");
      }
      const pid_t pid = started->pid();
      if (row.egl) {
        EXPECT_TRUE(WaitUntil([&] { return EglStarted(pid); }, kDeadline)) << "Qt's EGL never started";
      }
      const bool native = row.way == TWay::Native;
      EXPECT_EQ(Maps(pid, "/libqwayland-generic.so"), native) << "Qt's Wayland platform";
      EXPECT_EQ(Maps(pid, "/libqxcb.so"), !native) << "Qt's X11 platform";
      EXPECT_EQ(Maps(pid, "/libEGL_mesa.so"), row.egl) << "Mesa's EGL";
      EXPECT_EQ(Maps(pid, "/libLLVM"), row.egl) << "libLLVM";
      if (sway) {
        // Sway frames a new view once it has settled who decorates it.
        TSwayView view;
        const std::string shell = native ? "xdg_shell" : "xwayland";
        EXPECT_TRUE(WaitUntil(
            [&] {
              view = SwayView(session);
              return view.shell == shell && view.border == "normal";
            },
            kDeadline))
            << "sway shows the window through " << view.shell << " with a border of '" << view.border
            << "', not through " << shell << " under its title bar";
      } else if (row.xwayland == TClient::Wayland) {
        auto& weston = dynamic_cast<TCompositor&>(session.driver());
        const auto views = weston.Views();
        ASSERT_EQ(views.size(), 1u);
        EXPECT_GT(views.front().frame_top, 20) << "no title bar of Qt's above the client area";
      } else if (!native) {
        const TWindowId window = session.driver().FindWindow(kTitle, {});
        EXPECT_GT(FrameHeightAround(session, window), 20) << "weston's X window manager draws no title bar";
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// At GNOME's and KWin's scales, given their Xwayland too, the window
// takes the platform on which it shows at its size, under the desktop's
// title bar where the desktop draws one. Under mutter at 2 it is native
// unless Xft.dpi is 192, as GNOME's settings daemon publishes it, where it
// is an X client laid out at twice the design under mutter's bar; at a
// fractional scale, where mutter enlarges the X screen, an X client under
// mutter's bar. KWin draws the bar of a native window, so it is native
// there at every scale. The window's size is in the layout's pixels.
TEST_F(Program, TakesThePlatformThatShowsTheWindowAtItsSizeAtTheDesktopsScales) {
  if (auto why = Cannot({TNeed::OwnStart})) GTEST_SKIP() << *why;
  enum class TWay { Native, X11 };
  const struct {
    const char* what;
    TDesktop desktop;
    TDesktopOptions options;
    TWay way;
    bool desktops_bar;
  } rows[] = {
      {"GNOME at 2, without the settings daemon's Xft.dpi", TDesktop::Gnome, {.scale = 2, .x_settings = false},
       TWay::Native, false},
      {"GNOME at 2, with the settings daemon's Xft.dpi of 192", TDesktop::Gnome, {.scale = 2}, TWay::X11, true},
      {"GNOME at 1.502347469329834, in mutter's logical layout", TDesktop::Gnome, {.fractional = 1.502347469329834},
       TWay::X11, true},
      {"KWin at 2", TDesktop::Kde, {.scale = 2}, TWay::Native, true},
      {"KWin at 1.5", TDesktop::Kde, {.fractional = 1.5}, TWay::Native, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    try {
      TDesktopSession session(96, row.desktop, TClient::X11, g_run.devices, row.options);
      TProgram started(session, g_run.command, kTitle, {"WAYLAND_DISPLAY=" + session.wayland_socket()});
      const bool native = row.way == TWay::Native;
      EXPECT_EQ(Maps(started.pid(), "/libqwayland-generic.so"), native) << "Qt's Wayland platform";
      EXPECT_EQ(Maps(started.pid(), "/libqxcb.so"), !native) << "Qt's X11 platform";
      EXPECT_EQ(started.TitleBar().desktops, row.desktops_bar) << "the desktop's title bar";
      EXPECT_EQ(started.client_width(), geometry.client_width) << "the window's width in the layout's pixels";
      EXPECT_EQ(started.client_height(), geometry.client_height) << "the window's height in the layout's pixels";
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

}  // namespace
