// The session bus and the accessibility bus, as Qt would use them, each
// asked within a bound before Qt does: Qt asks synchronously, for as long
// as 25 s a call, or for ever where a bus takes the connection and says
// nothing, and the window waits for it.
#pragma once

#include <optional>
#include <string>

namespace vcl::qt {

// Where the buses that Qt would take do not all answer in time, they are
// set aside as though the session had none, and the program says so: the
// window then comes up without a screen reader. `x11_accessibility_bus` is
// the address on the X root window, which Qt reads on X11.
void SetAsideSilentBuses(const std::optional<std::string>& x11_accessibility_bus);

}  // namespace vcl::qt
