// The Wayland compositor asked over a connection of our own, by a
// deadline: one that takes the connection and then says nothing would
// hold Qt's first round trip, and the window, for ever.
#pragma once

#include <optional>
#include <string>

#include "peer_socket.h"

namespace vcl::wayland {

using peer::TDeadline;

// What the compositor said in its first two round trips.
struct TAnswer {
  enum TOutcome { kRefused, kSilent, kAnswered };
  TOutcome outcome = kRefused;
  // The first scale of an output that is outside what a desktop sets.
  std::optional<int> bad_scale;
  // The greatest scale of its outputs, 1 where it tells none.
  int scale = 1;
  // It draws its windows' title bars where asked (xdg-decoration).
  bool decorates = false;
  // The device pixels of its outputs' current modes, all told.
  long long pixels = 0;
};

// The scales a desktop sets; a compositor that says another is not one
// that the window can be drawn for.
inline constexpr int kLeastScale = 1, kGreatestScale = 8;

// Connects to the socket at `path` and makes two round trips, the second
// after its outputs are bound: whether it took the connection and
// answered both by `deadline`, and what it offers.
TAnswer AskCompositor(const std::string& path, TDeadline deadline);

}  // namespace vcl::wayland
