// Streams to the desktop's peers over Unix sockets, each step by a
// deadline rather than blocking.
#pragma once

#include <chrono>
#include <string>

namespace vcl::peer {

using TDeadline = std::chrono::steady_clock::time_point;

// A connected, non-blocking stream to the Unix socket at `path`, or of the
// abstract name `path` with `abstract`, closed on exec; -1 where nothing
// takes the connection by `deadline`.
int Connect(const std::string& path, bool abstract, TDeadline deadline);

// Waits until `fd` is ready for `events` (poll's); false once the deadline
// has passed.
bool Await(int fd, short events, TDeadline deadline);

}  // namespace vcl::peer
