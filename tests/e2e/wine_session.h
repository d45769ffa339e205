// The Wine prefix's session that a Windows program is started into: its
// wineserver, services and RpcSs, brought up on the scenario's X server
// before the program comes, and ended, with every process of it, before
// the next desktop.
#pragma once

#include <optional>
#include <string>

namespace e2e {

class TWineSession {
 public:
  // `wine` edits the prefix's registry; its wineserver is beside it.
  explicit TWineSession(std::string wine) : wine_(std::move(wine)) {}

  // Brings the session up at the density given; why it did not come up,
  // twice, if it did not.
  std::optional<std::string> Start(int dpi);
  // Ends the session and waits until every process of it has gone.
  void End() const;
  // Sets the prefix's density, between sessions; why not, if it could not.
  std::optional<std::string> SetDpi(int dpi);

 private:
  std::string Wineserver() const;
  std::string wine_;
  int dpi_ = 96;
};

}  // namespace e2e
