// The class layer on Qt 6 Widgets, a Wayland or an X11 client as the
// desktop suits (display_choice.h): start-up with the display and the
// faces, the loop, the density and the clock.
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <time.h>
#include <wayland-client-core.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "desktop_appearance.h"
#include "desktop_buses.h"
#include "display_choice.h"
#include "process_guard.h"
#include "qt_accessibility.h"
#include "qt_backend.h"
#include "qt_graphics.h"
#include "qt_widget.h"
#include "vcl/forms.h"
#include "vcl/system.h"
#include "vcl/text.h"
#include "wayland_peer.h"
#include "x11_display.h"

// Xlib last: its macros (Bool, Status) would break Qt's headers.
#include <X11/XKBlib.h>

namespace vcl::qt {
namespace {

using TConnection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;
// The platform that Qt is to start on, with the X connection held for it;
// whether the compositor draws the title bar; whether the user named it.
struct TDisplay {
  TPlatform platform;
  TConnection x11;
  bool decorated_by_compositor = false;
  bool asked = false;
};

// A compositor answers a round trip at once; one that has not within
// this, on a busy machine, is not going to.
constexpr auto kCompositorBound = std::chrono::seconds(2);

// `no_wayland` says why Wayland was not taken, if it was tried.
TConnection OpenX11(const char* name, const std::string& no_wayland) {
  TConnection connection(xcb_connect(name, nullptr), xcb_disconnect);
  if (xcb_connection_has_error(connection.get()))
    throw std::runtime_error("cannot open the display " + Printable(name) +
                             (no_wayland.empty() ? "" : ", and " + no_wayland));
  return connection;
}

// Xft.dpi among the X resources on the root window.
std::optional<int> XftDpiOf(xcb_connection_t* connection) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, false, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  if (!reply) return std::nullopt;
  const std::string resources(static_cast<const char*>(xcb_get_property_value(reply)),
                              static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  std::free(reply);
  return x11::XftDpi(resources);
}

// Qt's own words, and its abort, where the display cannot be opened: the
// program's instead, naming the display. The platform that the user
// names in QT_QPA_PLATFORM, or else the one that Choose() gives where
// the desktop is Wayland and its compositor answers in time, with
// outputs that a window can be drawn for; else X11, saying why where the
// compositor is there but cannot be used.
TDisplay OpenDisplay() {
  const char* asked_name = std::getenv("QT_QPA_PLATFORM");
  const TAsked asked = AskedPlatform(asked_name);
  if (asked.unknown)
    SayOnStderr("QT_QPA_PLATFORM=" + Printable(asked_name) +
                " names no platform that the program can take (wayland or xcb), and is set aside");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* name = std::getenv("DISPLAY");
  const bool x11 = name && *name;
  if (asked.platform == TPlatform::X11) {
    if (!x11) throw std::runtime_error("QT_QPA_PLATFORM asks for xcb, and DISPLAY is not set");
    return {TPlatform::X11, OpenX11(name, ""), false, true};
  }
  const bool wayland_asked = asked.platform == TPlatform::Wayland;
  const std::string because_asked = "QT_QPA_PLATFORM asks for wayland, and ";
  std::string no_wayland;
  if (wayland && *wayland) {
    // A relative name is in the session's runtime directory; without one
    // libwayland would say so in its own words.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string display = "the Wayland display " + Printable(wayland);
    if (wayland[0] == '/' || (runtime && *runtime)) {
      const std::string path = wayland[0] == '/' ? wayland : std::string(runtime) + "/" + wayland;
      const auto deadline = std::chrono::steady_clock::now() + kCompositorBound;
      const wayland::TAnswer answer = wayland::AskCompositor(path, deadline);
      if (answer.outcome == wayland::TAnswer::kAnswered && !answer.bad_scale) {
        // X11 is looked at only where it could be taken; an X display
        // that cannot be opened leaves the window native.
        if (!wayland_asked && !answer.decorates && x11) {
          TConnection connection(xcb_connect(name, nullptr), xcb_disconnect);
          if (!xcb_connection_has_error(connection.get())) {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
            const double enlarged = Enlargement(answer.pixels, screen->width_in_pixels, screen->height_in_pixels);
            if (Choose(answer.decorates, answer.scale, x11, XftDpiOf(connection.get()), enlarged) == TPlatform::X11)
              return {TPlatform::X11, std::move(connection)};
          }
        }
        return {TPlatform::Wayland, {nullptr, xcb_disconnect}, answer.decorates, wayland_asked};
      }
      if (answer.outcome == wayland::TAnswer::kRefused) no_wayland = display + " cannot be opened";
      else if (answer.outcome == wayland::TAnswer::kSilent)
        no_wayland = display + " does not answer within " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kCompositorBound).count()) +
                     " s";
      else
        no_wayland = display + " gives its screen a scale of " + std::to_string(*answer.bad_scale) +
                     ", where a desktop sets " + std::to_string(wayland::kLeastScale) + " to " +
                     std::to_string(wayland::kGreatestScale);
      if (x11 && !wayland_asked && answer.outcome != wayland::TAnswer::kRefused)
        SayOnStderr(no_wayland + "; the window goes on X11");
    } else {
      no_wayland = display + " cannot be found: XDG_RUNTIME_DIR is not set";
    }
  }
  if (wayland_asked)
    throw std::runtime_error(because_asked + (no_wayland.empty() ? "WAYLAND_DISPLAY is not set" : no_wayland));
  if (!x11)
    throw std::runtime_error("no display to show the window on: DISPLAY is not set, and " +
                             (no_wayland.empty() ? std::string("neither is WAYLAND_DISPLAY") : no_wayland));
  return {TPlatform::X11, OpenX11(name, no_wayland)};
}

// The accessibility bus's address that a desktop may leave on the X root
// window, which Qt reads as it does: at most 512 bytes of it.
std::optional<std::string> AccessibilityBusOnX(xcb_connection_t* connection) {
  if (!connection) return std::nullopt;
  static constexpr char kName[] = "AT_SPI_BUS";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, sizeof kName - 1, kName), nullptr);
  if (!atom) return std::nullopt;
  const xcb_atom_t property = atom->atom;
  std::free(atom);
  if (property == XCB_ATOM_NONE) return std::nullopt;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, false, root, property, XCB_ATOM_STRING, 0, 128), nullptr);
  if (!reply) return std::nullopt;
  std::optional<std::string> address;
  if (const int length = xcb_get_property_value_length(reply); length > 0)
    address.emplace(static_cast<const char*>(xcb_get_property_value(reply)), static_cast<std::size_t>(length));
  std::free(reply);
  return address;
}

// Without a single font Qt would draw every text as nothing.
void RequireFonts() {
  if (!FcInit() || !FcConfigGetFonts(nullptr, FcSetSystem) || FcConfigGetFonts(nullptr, FcSetSystem)->nfont == 0)
    throw std::runtime_error("no fonts to draw the window's text with: fontconfig finds none "
                             "(the package fonts-dejavu-core has them)");
}

// Why a platform plugin cannot be loaded; nothing once it is.
std::optional<std::string> LoadPlugin(const char* file) {
  const std::string path = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms/" + file;
  if (dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL)) return std::nullopt;
  const char* error = dlerror();
  const std::string why = error ? error : "";
  if (why.find("failed to map segment") != std::string::npos || why.find("annot allocate memory") != std::string::npos)
    throw std::bad_alloc();
  return Printable(why, 200);
}

// Qt ends the process with its own words where it cannot load its
// platform plugin, which no library that the program links names: the
// plugin is loaded first, and a failure said in the program's, with
// memory named when memory is short. Qt finds it loaded. Without Qt's
// Wayland plugin, X11, where the desktop has it too and the user did not
// name Wayland. Symbols are bound as they are used, as Qt binds them:
// binding them all at once took 3 ms.
void LoadPlatformPlugin(TDisplay& display) {
  if (display.platform == TPlatform::Wayland) {
    const auto why = LoadPlugin("libqwayland-generic.so");
    if (!why) return;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name || display.asked)
      throw std::runtime_error("cannot load Qt's Wayland platform plugin (the package qt6-wayland has it): " + *why);
    display = {TPlatform::X11, OpenX11(name, "Qt's Wayland platform plugin cannot be loaded")};
  }
  if (const auto why = LoadPlugin("libqxcb.so"))
    throw std::runtime_error("cannot load Qt's X11 platform plugin (the package qt6-qpa-plugins has it): " + *why);
}

// An environment variable set for as long as this lives, then as it was.
class TSetAside {
 public:
  TSetAside(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    setenv(name, value, 1);
  }
  ~TSetAside() {
    if (was_) setenv(name_, was_->c_str(), 1);
    else unsetenv(name_);
  }
  TSetAside(const TSetAside&) = delete;
  TSetAside& operator=(const TSetAside&) = delete;

 private:
  const char* name_;
  std::optional<std::string> was_;
};

// While Qt starts (StartQt), and libwayland's protocol error kept for
// the words that end the program (SayForTheToolkit).
bool starting = false;
std::mutex protocol_error_mutex;
std::string protocol_error;

// Qt starts on the platform that OpenDisplay chose, and reads none of the
// desktop's settings, which it would read from the home. It looks, as it
// starts, for its logging rules among the user's configuration
// (~/.config/QtProject/qtlogging.ini), and for a flatpak's marker in the
// session's runtime directory, which it makes where the session has none:
// /tmp/runtime-$USER. The program keeps no settings and needs no runtime
// directory. While Qt starts, both are looked for where nothing can be,
// and Qt's words about the directory it could not make are not passed
// on. Where the compositor
// draws the title bar, Qt is told that it need not: asking whether it
// could draw one would start its EGL buffer integration, some 50 MB that
// a window drawn in shared memory never uses. A user's own setting of
// that stands.
QApplication* StartQt(const TDisplay& display, int& argc, char** argv) {
  setenv("QT_QPA_PLATFORM", display.platform == TPlatform::Wayland ? "wayland" : "xcb", 1);
  if (display.platform == TPlatform::Wayland && display.decorated_by_compositor)
    setenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1", 0);
  QGuiApplication::setDesktopSettingsAware(false);
  const TSetAside config("XDG_CONFIG_HOME", "/dev/null"), temporary("TMPDIR", "/dev/null");
  starting = true;
  auto* app = new QApplication(argc, argv);
  starting = false;
  return app;
}

// A held key then repeats as key presses alone. Without this the server
// sends a release before each repeat, which Qt takes for the key being
// let go when the two arrive apart, as they do on a busy machine or
// through a window manager: a held Space would press a button over and
// over.
void DetectableAutoRepeat() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 && x11->display()) XkbSetDetectableAutoRepeat(x11->display(), True, nullptr);
}

// The toolkit's warnings, said as the program's, one a line. A fatal one
// ends the program with code 1, as for its own failures.
void SayForTheToolkit(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  std::string line = message.toStdString();
  while (!line.empty() && line.back() == '\n') line.pop_back();
  // The connection to the X server broke: the server ended, or it dropped
  // the program. Qt says so in its words and would run what exit runs,
  // which only talks to the display again; the window is gone and the
  // program keeps no data, so it ends at once.
  if (line.starts_with("The X11 connection broke")) {
    const char* name = std::getenv("DISPLAY");
    SayLastAndEnd("the display " + Printable(name ? name : "") + " went away");
  }
  // The compositor ended, or dropped the program over a protocol error
  // that libwayland has told: the same, on Wayland.
  if (line.starts_with("The Wayland connection broke") ||
      line.starts_with("The Wayland connection experienced a fatal error")) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const std::string display = "the Wayland display " + Printable(name ? name : "");
    std::lock_guard lock(protocol_error_mutex);
    if (!protocol_error.empty())
      SayLastAndEnd(display + " ended the connection over a protocol error: " + protocol_error);
    if (line.starts_with("The Wayland connection broke")) SayLastAndEnd(display + " went away");
  }
  if (type == QtFatalMsg) SayLastAndEnd(line);
  if (!(starting && line.starts_with("QStandardPaths: "))) SayOnStderr(line);
}

// libwayland's own lines, said as the program's. A protocol error is
// kept for the words that end the program, which follow at once.
void SayForLibwayland(const char* format, va_list arguments) {
  char text[512];
  std::string_view said(text, std::clamp(std::vsnprintf(text, sizeof text, format, arguments), 0,
                                         static_cast<int>(sizeof text) - 1));
  while (said.ends_with('\n')) said.remove_suffix(1);
  const std::string line = Printable(said, 300);
  if (line.find(": error ") != std::string::npos) {
    std::lock_guard lock(protocol_error_mutex);
    protocol_error = line;
    return;
  }
  SayOnStderr(line);
}

}  // namespace

TQtBackend::TQtBackend() = default;
TQtBackend::~TQtBackend() = default;

void TQtBackend::Initialize() {
  ReopenClosedStandardFiles();
  IgnoreBrokenPipes();
  SayShortMemoryAtTerminate();
  RaiseStackLimit();
  SettleEnvironment();
  // An X display is held until Qt has its own: a server whose last
  // client goes resets, and refuses new ones meanwhile.
  TDisplay display = OpenDisplay();
  // Asked while fontconfig and the plugin load, and answered before Qt
  // is there to ask.
  TBusCheck buses(AccessibilityBusOnX(display.x11.get()));
  appearance_ = std::make_unique<TAppearanceWatch>(buses.SessionAddress());
  RequireFonts();
  LoadPlatformPlugin(display);
  buses.SetAsideSilentBuses();
  wl_log_set_handler_client(SayForLibwayland);
  qInstallMessageHandler(SayForTheToolkit);
  app_ = StartQt(display, argc_, argv_);
  DetectableAutoRepeat();
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setDesktopFileName("org.tsvetolov.tsvetolov");
  InstallAccessibility();
}

void TQtBackend::Run(TForm& main_form) {
  FollowDesktopColours(*appearance_);
  RawOf(*main_form.Widget())->show();
  WindowShown();
  main_form.RestoreFocus();
  QApplication::exec();
}

void TQtBackend::Quit() {
  for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
  QApplication::quit();
}

void TQtBackend::ReportStartupError(const std::string& text) { SayOnStderr(text); }

// The desktop's setting first (Xft.dpi among the X resources), then the
// X screen's own density: the logical one that the user may set, never a
// monitor's physical size (a television's would shrink the window to
// nothing). On Wayland the layout's pixels are the compositor's logical
// ones, which the output's scale turns into the buffer's: Qt draws the
// window at that scale itself, crisp, and the layer keeps its design.
int TQtBackend::ScreenDpi() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return TForm::kDesignDpi;
  if (const auto dpi = XftDpiOf(connection)) return *dpi;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  return x11::ScreenDpi(screen->width_in_pixels, screen->width_in_millimeters, screen->height_in_pixels,
                        screen->height_in_millimeters)
      .value_or(TForm::kDesignDpi);
}

std::uint32_t TQtBackend::ClockReading() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto ns = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
  return static_cast<std::uint32_t>(ns);
}

}  // namespace vcl::qt

namespace vcl {

TBackend& PlatformBackend() {
  static qt::TQtBackend backend;
  return backend;
}

}  // namespace vcl
