// The session bus and the accessibility bus, as Qt would use them, each
// asked within a bound before Qt does: Qt asks synchronously, for as long
// as 25 s a call, or for ever where a bus takes the connection and says
// nothing, and the window waits for it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace vcl::qt {

// The questions are asked in a thread of their own, alongside the rest of
// the start, from what the environment says as this is made; the
// environment is not read again until SetAsideSilentBuses().
class TBusCheck {
 public:
  // `x11_accessibility_bus` is the address on the X root window, which Qt
  // reads on X11.
  explicit TBusCheck(const std::optional<std::string>& x11_accessibility_bus);
  ~TBusCheck();
  TBusCheck(const TBusCheck&) = delete;
  TBusCheck& operator=(const TBusCheck&) = delete;

  // Waits for the answers. Where the buses that Qt would take do not all
  // answer in time, they are set aside as though the session had none, and
  // the program says so: the window then comes up without a screen reader.
  void SetAsideSilentBuses();
  // The session bus's address as the check found it; none where there is none.
  const std::optional<std::string>& SessionAddress() const { return session_; }

 private:
  struct TAsked {
    std::optional<std::string> session, named, x11;  // the buses' addresses
    bool always_on = false;                           // QT_LINUX_ACCESSIBILITY_ALWAYS_ON
  };
  // The bus that did not answer in time, as the program names it; empty
  // if all did, or refused at once.
  static std::string Silent(const TAsked& asked);
  // The first bus whose question failed, by the deadline or at once.
  static std::string Failing(const TAsked& asked, std::chrono::steady_clock::time_point deadline);

  std::optional<std::string> session_;
  std::string silent_;
  std::thread asking_;
};

}  // namespace vcl::qt
