#include "peer_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <thread>

namespace vcl::peer {
namespace {

int MillisecondsLeft(TDeadline deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A deadline that never comes (time_point::max()) waits as long as poll can.
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, std::numeric_limits<int>::max()));
}

}  // namespace

int Connect(const std::string& path, bool abstract, TDeadline deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  // With Linux's 108 bytes of `sun_path`, a path may have 107, leaving its closing NUL, and an
  // abstract name 106.
  if (path.empty() || path.size() + offset >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // Every byte the length covers belongs to an abstract name, so a closing NUL is counted only for
  // a path.
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // A listener whose backlog is full refuses at once (EAGAIN); it may take
  // the connection a moment later.
  while (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    if ((errno != EAGAIN && errno != EINTR) || MillisecondsLeft(deadline) == 0) {
      close(fd);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return fd;
}

bool Await(int fd, short events, TDeadline deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, MillisecondsLeft(deadline));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

}  // namespace vcl::peer
