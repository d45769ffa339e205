#include "desktop_buses.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "dbus_peer.h"
#include "vcl/system.h"
#include "vcl/text.h"

namespace vcl::qt {
namespace {

using dbus::TBus;
using dbus::TDeadline;

// Where a session has no bus: there is nothing to connect to, and libdbus
// starts none.
constexpr const char* kNoBus = "unix:path=/dev/null";

// An accessibility bus that answers, with a registry on it that does: Qt
// asks the registry to take the program in, and waits for its answer.
bool AccessibilityAnswers(std::string_view address, TDeadline deadline) {
  if (!dbus::Askable(address)) return true;
  const auto bus = TBus::Open(address, deadline);
  return bus && bus->Call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.freedesktop.DBus.Peer", "Ping",
                          {}, deadline);
}

// What Qt asks of the launcher of the accessibility bus, where it runs:
// whether a screen reader is on, and if one is, the accessibility bus's
// address.
bool LauncherAnswers(TBus& session, bool always_on, TDeadline deadline) {
  bool enabled = always_on;
  if (!enabled) {
    for (const char* property : {"ScreenReaderEnabled", "IsEnabled"}) {
      const auto on = session.Call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
                                   {"org.a11y.Status", property}, deadline);
      if (!on || !on->Boolean()) return false;
      enabled = enabled || *on->Boolean();
    }
  }
  if (!enabled) return true;
  const auto address = session.Call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", {}, deadline);
  return address && address->String() && AccessibilityAnswers(*address->String(), deadline);
}

// The session's bus, where it has one: named, or at its standard place,
// as libdbus finds it. Where it has none, libdbus would start a bus of its
// own through dbus-launch, which writes into the home (~/.dbus): then the
// program has none either, and as no screen reader runs without one,
// nothing is lost.
std::optional<std::string> SessionBus() {
  if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS")) return named;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat bus {};
  if (runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode))
    return "unix:path=" + dbus::Escaped(std::string(runtime) + "/bus");
  setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
  return std::nullopt;
}

}  // namespace

TBusCheck::TBusCheck(const std::optional<std::string>& x11_accessibility_bus) {
  TAsked asked{SessionBus(), std::nullopt, x11_accessibility_bus,
               std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != nullptr};
  if (const char* named = std::getenv("AT_SPI_BUS_ADDRESS"); named && *named) asked.named = named;
  session_ = asked.session;
  try {
    asking_ = std::thread([this, asked] { silent_ = Silent(asked); });
  } catch (const std::system_error&) {
    // No thread to spare, as under a tight address-space limit: asked here.
    silent_ = Silent(asked);
  }
}

TBusCheck::~TBusCheck() {
  if (asking_.joinable()) asking_.join();
}

// A bus that refuses the connection, or ends it, fails Qt's questions as
// fast as it fails these: only one that leaves a question unanswered until
// the deadline would hold the window back. Where there is none but a
// refusal, Qt is left to go without the bus, as it does.
std::string TBusCheck::Silent(const TAsked& asked) {
  const TDeadline deadline = std::chrono::steady_clock::now() + dbus::kAnswerBound;
  const std::string failing = Failing(asked, deadline);
  return std::chrono::steady_clock::now() < deadline ? "" : failing;
}

std::string TBusCheck::Failing(const TAsked& asked, TDeadline deadline) {
  // Named outright, the accessibility bus is the only one that Qt asks.
  if (asked.named)
    return AccessibilityAnswers(*asked.named, deadline) ? "" : "the accessibility bus " + Printable(*asked.named);
  if (!asked.session || !dbus::Askable(*asked.session)) return "";
  const auto session = TBus::Open(*asked.session, deadline);
  // The bus itself answers whether the launcher runs.
  const auto launcher = session ? session->Call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", {"org.a11y.Bus"}, deadline)
                                : std::nullopt;
  if (!launcher || !launcher->Boolean()) return "the session bus " + Printable(*asked.session);
  if ((*launcher->Boolean() && !LauncherAnswers(*session, asked.always_on, deadline)) ||
      (asked.x11 && !AccessibilityAnswers(*asked.x11, deadline)))
    return "the accessibility bus";
  return "";
}

void TBusCheck::SetAsideSilentBuses() {
  if (asking_.joinable()) asking_.join();
  if (silent_.empty()) return;
  SayOnStderr(silent_ + " does not answer within " +
              std::to_string(dbus::kAnswerBound.count()) +
              " s; the window goes without a screen reader");
  unsetenv("AT_SPI_BUS_ADDRESS");
  setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
}

}  // namespace vcl::qt
