/*
 * Answers from fixed knowledge whether a scenario can run: the program kind, the desktop and the
 * client's protocol go in, and out comes nullopt for yes or an English sentence saying why not.
 * Nothing here keeps state or asks a running desktop. The one measured input is the result of a
 * tried click, which the caller brings: ClicksInDoubt tells when such a click matters, and WhyNot
 * applies the same test before it heeds the result.
 */
#include "capabilities.h"

namespace e2e {

// The switch has no default, so that a compiler can warn when a new kind has no name; the empty
// string is reached only by a value outside the enumerators.
const char* NameOf(TProgramKind kind) {
  switch (kind) {
    case TProgramKind::Linux: return "linux";
    case TProgramKind::Wine64: return "wine64";
    case TProgramKind::Wine32: return "wine32";
  }
  return "";
}

// True for both Wine kinds on Weston and for nothing else. The client is not asked for, so the
// answer is the same whichever protocol reaches the desktop.
bool ClicksInDoubt(TProgramKind kind, TDesktop desktop) {
  return OnWine(kind) && desktop == TDesktop::Weston;
}

// Within a case the first matching test wins, so the order of the tests decides which reason is
// given and sometimes whether there is one. The combination itself is not checked: a Wayland
// client on a bare server gets an answer here, though TDesktopSession refuses to start one.
std::optional<std::string> WhyNot(TProgramKind kind, TDesktop desktop, TClient client, TNeed need,
                                  std::optional<bool> clicks_tried) {
  const bool wine = OnWine(kind);
  // This tells of the desktop, `native` of the client: an X client on sway has `wayland` true and
  // `native` false, as it comes through Xwayland.
  const bool wayland = desktop == TDesktop::Weston || desktop == TDesktop::Sway || desktop == TDesktop::Kde ||
                       desktop == TDesktop::Gnome;
  const bool kde = desktop == TDesktop::Kde, gnome = desktop == TDesktop::Gnome;
  const bool native = client == TClient::Wayland;
  const std::string name = NameOf(desktop);
  switch (need) {
    case TNeed::WindowKeys:
      // Under Wine they are the window's own; on Linux, the window
      // manager's or the compositor's, and openbox and GNOME's shell bind
      // them, and KWin Alt+F4 (its window menu is a need of its own).
      if (wine || desktop == TDesktop::Openbox || kde || gnome) return std::nullopt;
      // Left here are Linux programs on the bare server, Weston and sway. An X client on sway, for
      // example, is told that the keys belong to the window manager and that sway binds neither.
      if (native) return "Alt+F4 and the window menu belong to the compositor, and " + name + " binds neither";
      return std::string("Alt+F4 and the window menu belong to the window manager, and ") +
             (desktop == TDesktop::Bare ? "a bare server has none" : name + " binds neither");
    case TNeed::WindowMenu:
      if (kde && !wine)
        return "KWin opens its window menu on Alt+F3, not Alt+Space, as a window of its own that no X client can "
               "count";
      // The shell takes Alt+Space before any client, a Windows one too.
      if (gnome)
        return "GNOME's shell opens its window menu on Alt+Space, but no letter chooses an item of it: C leaves it "
               "open";
      // The rest stands or falls with WindowKeys: openbox passes, and so does Wine wherever GNOME
      // has not been refused above. `clicks_tried` need not be handed on, as WindowKeys does not
      // read it.
      return WhyNot(kind, desktop, client, TNeed::WindowKeys);
    case TNeed::WindowsMessages:
      if (wine) return std::nullopt;
      return "a Linux program has no Windows messages";
    case TNeed::MovedOnRequest:
      // Must come before the next test, which would let a Wayland client on KDE or GNOME pass.
      if (native) return "a Wayland client cannot place its window: " + name + " does, so two copies overlap";
      if (!wayland || kde || gnome) return std::nullopt;
      return name + " places X windows itself and moves none on request, so two copies overlap";
    // Weston's shell maximises a window and puts it full screen by its own
    // bindings (Super+Shift+M, Super+Shift+F), for a Wayland client too.
    case TNeed::Maximized:
      if (desktop == TDesktop::Bare) return "a bare server has no window manager to maximise a window";
      if (desktop == TDesktop::Sway)
        return std::string("sway has no maximised state: a window is tiled, floating or full-screen (which is tried), "
                           "and ") +
               (native ? "xdg_toplevel's set_maximized changes nothing" : "_NET_WM_STATE_MAXIMIZED_* is ignored");
      return std::nullopt;
    case TNeed::FullScreen:
      if (desktop == TDesktop::Bare) return "a bare server has no window manager to put a window full screen";
      return std::nullopt;
    case TNeed::ScreenDensity:
      if (native)
        return "a Wayland client has no X screen: the output's scale sizes it, as the rows at scale 2 under sway try";
      if (wine) return std::nullopt;  // Wine's comes from the prefix, which the scenario sets
      if (!wayland) return std::nullopt;
      // A Linux X client under a compositor is refused here but passes ResourceDensity, so its
      // density can still be tried through Xft.dpi; on the bare server it passes both.
      return name + "'s Xwayland keeps a screen of 96 dpi; there Xft.dpi sets the density";
    case TNeed::ResourceDensity:
      if (native) return "Xft.dpi is an X resource, and a Wayland client reads none";
      if (!wine) return std::nullopt;
      return "Wine takes its density from the prefix, not from the X resources";
    case TNeed::ToolkitFiles:
      if (!wine) return std::nullopt;
      return "a Windows program under Wine keeps to the prefix";
    case TNeed::FontconfigFaces:
      if (!wine) return std::nullopt;
      return "a Windows program draws with the faces of Wine's prefix, named by the program, whatever the locale";
    case TNeed::XConnection:
      if (native) return "a Wayland client has no connection to an X server";
      if (!wine) return std::nullopt;
      return "a Windows program has no connection to the X server: Wine's driver has it";
    // Wider than XConnection: a Linux program that is a Wayland client passes here and is refused
    // there.
    case TNeed::DisplayConnection:
      if (!wine) return std::nullopt;
      return "a Windows program has no connection to the display: Wine's driver has it";
    case TNeed::XProperties:
      if (!native) return std::nullopt;
      return "a Wayland client's window has a title and an app id, and neither X's legacy properties nor an icon "
             "of its own: the compositor finds that through the app id";
    case TNeed::DesktopEntryName:
      if (native) return "a Wayland client's app id names its desktop entry";
      if (!wine) return std::nullopt;
      return "a Windows program's window is Wine's, and Wine names no desktop entry for it";
    case TNeed::ClicksLand:
      // A click not yet tried counts as landing, so asking before the try gives nullopt. Only a
      // tried click that failed refuses, and only in doubt: Wine64 on Weston with false gets the
      // reason, Linux on Weston with false gets nullopt.
      if (!ClicksInDoubt(kind, desktop) || clicks_tried.value_or(true)) return std::nullopt;
      return "Wine 8 drops the ConfigureNotify that weston's window manager sends once it has framed the window "
             "('ignoring old serial' under WINEDEBUG=+event,+x11drv), and then takes the client area to be where it "
             "was before the frame: a press held on Start did not press it";
    case TNeed::LongRun:
      if (desktop == TDesktop::Bare) return std::nullopt;
      return "the soak runs on the bare server only: no desktop takes part in it, and it takes minutes";
    case TNeed::EveryDesktopTime:
      if (gnome)
        return "each start brings up a whole GNOME shell: a scenario in which the desktop takes no part runs on the "
               "other desktops";
      // GNOME has already been refused for every kind, so this narrows the 32-bit program alone to
      // the bare server; Linux and Wine64 still run on the others.
      if (kind != TProgramKind::Wine32 || desktop == TDesktop::Bare) return std::nullopt;
      return "the 32-bit product is slow under emulation: a scenario in which the desktop takes no part runs for it "
             "on the bare server only";
    case TNeed::PaintsPastLayout:
      if (!wine) return std::nullopt;
      return "a Windows program keeps its window's own size and leaves what the desktop adds around it unpainted";
    case TNeed::LateFramesIgnored:
      if (desktop != TDesktop::Sway || native) return std::nullopt;
      return "sway sizes a floating X window to what its client drew last";
    case TNeed::SizeAtAnyDensity:
      if (!wine) return std::nullopt;
      return "Windows' own metrics follow the prefix's density whatever the program does: the frame, and with it "
             "the least width a window may have, grow, and the client area with them";
    case TNeed::QuietStderr:
      if (!wine) return std::nullopt;
      return "Wine writes notes of its own to a Windows program's standard error";
    case TNeed::DesktopPortal:
      if (!wine) return std::nullopt;
      return "a Windows program under Wine takes its system colours from the prefix, not from the desktop's portal";
    case TNeed::ToolkitTitleBar:
      if (!wine) return std::nullopt;
      return "Wine leaves a Windows program's title bar to the window manager, and asks nothing to draw one";
    case TNeed::OwnStart:
      if (wine) return "a Windows program's start is Wine's, which asks neither the buses nor a compositor";
      // The one combination that passes: a Linux X client on the bare server.
      if (desktop == TDesktop::Bare && !native) return std::nullopt;
      return "the buses and compositors that a start is tried with are the test's own, whatever the desktop: the "
             "start is tried on the bare server only";
    case TNeed::TitleBarKnown:
      // A KWin script, or GNOME's shell, tells who decorates a window.
      if (kde || gnome) return std::nullopt;
      if (desktop == TDesktop::Bare) return "a bare server has no window manager to draw a title bar";
      return "the driver does not ask " + name + " who draws a window's title bar: that is checked where users "
                    "expect their desktop's own, on GNOME and KDE";
    case TNeed::DesktopTitleBar:
      if (gnome && native)
        return "mutter draws no title bar over a Wayland window: a client without Xwayland draws its own";
      return std::nullopt;
  }
  // Each case above returns, so only a need without a case gets here, and it would count as met: a
  // new TNeed needs a case of its own.
  return std::nullopt;
}

}  // namespace e2e
