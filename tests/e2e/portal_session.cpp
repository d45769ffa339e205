/*
 * Runs a private D-Bus session beside an X server of its own, and changes the appearance settings
 * that its portal reports. A shell script starts Xvfb and then turns into dbus-daemon, and the
 * constructor returns only once the bus takes connections. The other methods run command-line
 * tools against that bus, and the two setters work on the session's own home. What the bus starts
 * inherits its environment, and by that the destructor finds it.
 */
#include "portal_session.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A bus whose only service is a portal that starts and never takes its name.
constexpr const char* kSilentConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=@DIR@/bus</listen>
  <servicedir>@DIR@/services</servicedir>
  <limit name="service_start_timeout">3600000</limit>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

// The search begins again from the start after each replacement, so `with` must not contain
// `what`, or the loop would never end.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at; (at = text.find(what)) != std::string::npos;) text.replace(at, what.size(), with);
  return text;
}

}  // namespace

TPortalSession::TPortalSession(std::string directory, TDesktop desktop) : directory_(std::move(directory)) {
  // Leftovers would mislead the start: the script takes any non-empty `display` file for the new
  // server's number.
  fs::remove_all(directory_);
  fs::create_directories(directory_ + "/home/.config");
  // The directory also serves as XDG_RUNTIME_DIR, which must be open to its owner alone.
  fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::replace);
  std::string config = "--session";
  if (desktop == kSilent) {
    fs::create_directories(directory_ + "/services");
    // The bus runs Exec at the first message to this name and holds the message until the name is
    // taken. sleep never takes it, and the start timeout, 3600000 ms, is as long as the sleep, so
    // callers wait for up to an hour.
    Write(directory_ + "/services/org.freedesktop.portal.Desktop.service",
          "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/sleep 3600\n");
    Write(directory_ + "/bus.conf", Replaced(kSilentConfig, "@DIR@", directory_));
    config = "--config-file=" + directory_ + "/bus.conf";
  }
  // In no namespace of its own: the portal looks its callers up in /proc
  // by their process ids, which it must see as the bus gives them.
  const std::string script =
      "{ Xvfb -displayfd 3 -nolisten tcp 3>\"$D/display\" 2>/dev/null & } && "
      "while [ ! -s \"$D/display\" ]; do sleep 0.01; done && "
      "DISPLAY=:$(cat \"$D/display\") exec dbus-daemon " + config + " --nofork --address=unix:path=\"$D/bus\"";
  // Xvfb picks a free display and writes its number to descriptor 3, and the loop waits for that
  // before DISPLAY is set from it. The variables unset here would otherwise lead the started
  // services to the desktop that the tests run on.
  bus_ = Spawn({"env", "-u", "WAYLAND_DISPLAY", "-u", "DBUS_SESSION_BUS_ADDRESS", "-u", "AT_SPI_BUS_ADDRESS", "sh",
                "-c", script},
               true,
                     {"D=" + directory_, "HOME=" + directory_ + "/home", "XDG_RUNTIME_DIR=" + directory_,
                      "XDG_CONFIG_HOME=" + directory_ + "/home/.config",
                      std::string("XDG_CURRENT_DESKTOP=") + (desktop == kKde ? "KDE" : "GNOME"),
                      "GSETTINGS_BACKEND=dconf", "QT_QPA_PLATFORM=offscreen", "GTK_A11Y=none", "NO_AT_BRIDGE=1"});
  // Connecting proves that the daemon listens, which the socket file alone would not. The wait
  // also stops when the process has ended, so that is asked once more afterwards to tell failure
  // from success.
  if (!WaitUntil([&] {
        const int fd = ConnectToSocket(directory_ + "/bus");
        if (fd >= 0) close(fd);
        return fd >= 0 || HasEnded(bus_);
      }, 20s) || HasEnded(bus_))
    throw std::runtime_error("the portal's session bus did not start");
}

TPortalSession::~TPortalSession() {
  // What the bus started on demand outlives it: everything with the
  // session's setting goes.
  KillProcessesWith("D=" + directory_, {"/"});
  // The directory goes last, since the session's processes keep their sockets and settings in it.
  StopProcess(bus_);
  RemoveTree(directory_);
}

// gsettings gets the same home, configuration directory and backend as the services, so that it
// writes the database they read. It needs the bus as well, since dconf writes through a service
// there.
void TPortalSession::SetGnome(bool dark, bool high_contrast) const {
  const std::vector<std::string> env = {"env", "HOME=" + directory_ + "/home", "XDG_RUNTIME_DIR=" + directory_,
                                        "XDG_CONFIG_HOME=" + directory_ + "/home/.config",
                                        "DBUS_SESSION_BUS_ADDRESS=" + address(), "GSETTINGS_BACKEND=dconf"};
  // Both keys are written at each call, so SetGnome(false, false) brings back the plain look.
  for (const auto& [schema, key, value] :
       {std::tuple<const char*, const char*, std::string>{"org.gnome.desktop.interface", "color-scheme",
                                                          dark ? "prefer-dark" : "default"},
        {"org.gnome.desktop.a11y.interface", "high-contrast", high_contrast ? "true" : "false"}}) {
    std::vector<std::string> command = env;
    command.insert(command.end(), {"gsettings", "set", schema, key, value});
    if (RunCommand(command, 20s) != 0) throw std::runtime_error(std::string("gsettings could not set ") + key);
  }
}

void TPortalSession::SetKdeScheme(const std::string& name) const {
  // The scheme's colours replace the whole file, with its name added at the end. This comes before
  // the signals, so that a program which reads the file on hearing them finds the new colours.
  Write(directory_ + "/home/.config/kdeglobals",
        ReadFile("/usr/share/color-schemes/" + name + ".colors") + "\n[General]\nColorScheme=" + name + "\n");
  // KDE's settings tell both: the keys changed, and the palette (0) changed.
  for (const std::vector<std::string>& signal :
       {std::vector<std::string>{"/kdeglobals", "org.kde.kconfig.notify.ConfigChanged", "{'General': [b'ColorScheme']}"},
        {"/KGlobalSettings", "org.kde.KGlobalSettings.notifyChange", "0", "0"}}) {
    std::vector<std::string> command = {"env", "DBUS_SESSION_BUS_ADDRESS=" + address(), "gdbus", "emit", "--session",
                                        "--object-path", signal[0], "--signal", signal[1]};
    // The first two strings are the object path and the signal's name; the rest are its arguments,
    // one for the first signal and two for the second.
    command.insert(command.end(), signal.begin() + 2, signal.end());
    if (RunCommand(command, 20s) != 0) throw std::runtime_error("the change of KDE's colour scheme could not be told");
  }
}

// The shell is there only to drop the printed reply; the second "sh" fills $0, so that "$@" is the
// command from env on. gdbus gives up after 20 seconds, before the 30 allowed here, so a portal
// that never answers gives false by gdbus's own exit status.
bool TPortalSession::Warm() const {
  return RunCommand({"sh", "-c", "exec \"$@\" >/dev/null", "sh", "env", "DBUS_SESSION_BUS_ADDRESS=" + address(), "gdbus", "call", "--session", "--timeout", "20",
                     "--dest", "org.freedesktop.portal.Desktop", "--object-path", "/org/freedesktop/portal/desktop",
                     "--method", "org.freedesktop.portal.Settings.Read", "org.freedesktop.appearance",
                     "color-scheme"},
                    30s) == 0;
}

}  // namespace e2e
