// What each program can do on each desktop: one record, which every
// scenario asks before it starts, and which says why when the answer is no.
#pragma once

#include <optional>
#include <string>

#include "desktop.h"

namespace e2e {

// The three programs: the Linux one, the 64-bit twin under wine64, and the
// 32-bit product under i386 Wine on qemu.
enum class TProgramKind { Linux, Wine64, Wine32 };
inline constexpr TProgramKind kPrograms[] = {TProgramKind::Linux, TProgramKind::Wine64, TProgramKind::Wine32};
const char* NameOf(TProgramKind kind);
inline bool OnWine(TProgramKind kind) { return kind != TProgramKind::Linux; }

// What a scenario needs of its program and desktop beyond a window, a
// pointer and a keyboard, which every desktop here has.
enum class TNeed {
  WindowKeys,        // Alt+F4 and the window menu close the window
  WindowMenu,        // Alt+Space opens a window menu that the driver can count, whose C closes
  WindowsMessages,   // a Windows program's own messages, such as WM_CLOSE
  MovedOnRequest,    // the desktop moves a window where its client asks
  Maximized,         // the desktop maximises a window asked to through _NET_WM_STATE
  FullScreen,        // the desktop puts a window full screen when asked, and back
  ScreenDensity,     // the X screen's density reaches the program
  ResourceDensity,   // Xft.dpi in the X resources reaches the program
  ToolkitFiles,      // the toolkit's own files in the home can be tried
  FontconfigFaces,   // the program's faces are matched by fontconfig, which the locale steers
  XConnection,       // the program's own connection to an X server, which any client can send an error on
  DisplayConnection, // the program's own connection to its display, which it must outlive gracefully
  XProperties,       // the legacy title properties and _NET_WM_ICON, which X window managers read
  DesktopEntryName,  // _KDE_NET_WM_DESKTOP_FILE, by which KWin ties an X window to its desktop entry
  ClicksLand,        // a click lands where X shows the window
  LongRun,           // time for ten thousand presses
  EveryDesktopTime,  // time to run, on each desktop, a scenario that no desktop takes part in
  OwnStart,          // a start of the program's own, which asks the desktop's buses and compositor
  PaintsPastLayout,  // the program paints all the room that the desktop gives its window
  LateFramesIgnored, // the desktop keeps a window's size whatever size its client drew last
  SizeAtAnyDensity,  // the client area keeps the layout's size at a density that the layout refuses
  QuietStderr,       // what reaches the program's standard error is the program's own words alone
  DesktopPortal,     // the desktop's colour scheme reaches the program through its Settings portal
  TitleBarKnown,     // the desktop tells who draws a window's title bar
  DesktopTitleBar,   // the desktop draws the window's title bar, not its client
  ToolkitTitleBar,   // the toolkit may ask, at a cost, whether it is to draw a title bar of its own
};

// Why the program cannot do what a scenario needs on this desktop, reached
// as `client`; nullopt if it can. `ClicksLand` is the one need that is known only by trying:
// `clicks_tried` is what a click showed, if one was tried.
std::optional<std::string> WhyNot(TProgramKind kind, TDesktop desktop, TClient client, TNeed need,
                                  std::optional<bool> clicks_tried = std::nullopt);

// Whether a click must be tried before `ClicksLand` is known.
bool ClicksInDoubt(TProgramKind kind, TDesktop desktop);

}  // namespace e2e
