/*
 * Fallbacks for calls that a desktop may be unable to answer: each throws std::logic_error instead
 * of returning an empty result, so a scenario that asks without consulting the record fails at
 * once.
 */
#include "driver.h"

#include <stdexcept>

namespace e2e {
namespace {

// Being [[noreturn]], it lets the callers below that return a value end without a return
// statement.
[[noreturn]] void XOnly(const char* what) {
  throw std::logic_error(std::string(what) + " is X's: a Wayland client has none (the pairing's record says so)");
}

}  // namespace

// Does not go through XOnly, since a Wayland desktop may override this and answer.
TDesktopDriver::TTitleBar TDesktopDriver::TitleBar(TWindowId) {
  throw std::logic_error("this desktop does not tell who draws a title bar (the pairing's record says so)");
}
std::pair<std::string, std::string> TDesktopDriver::TextProperty(TWindowId, const char*) { XOnly("a text property"); }
void TDesktopDriver::SendMessage(TWindowId, const char*, const std::vector<long>&, bool) { XOnly("a client message"); }
std::vector<std::pair<int, int>> TDesktopDriver::IconSizes(TWindowId) { XOnly("_NET_WM_ICON"); }
void TDesktopDriver::Move(TWindowId, int, int) { XOnly("a window's place asked for by its client"); }
std::size_t TDesktopDriver::TopLevelsShown() { XOnly("a count of the desktop's windows"); }
TWindowId TDesktopDriver::GoneWindow() { XOnly("a window id"); }

}  // namespace e2e
