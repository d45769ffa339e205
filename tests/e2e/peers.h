// What a hostile desktop offers a starting program, each in a directory of
// its own and ended with it: a socket that takes connections and says
// nothing; a session bus that answers Hello and then nothing; a session
// bus with the accessibility bus on it, one of whose processes may be
// stopped; and a Wayland compositor that answers, then says what no
// desktop says.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace e2e {

// A listening socket at `path` that nobody ever reads from.
class TSilentSocket {
 public:
  explicit TSilentSocket(std::string path);
  ~TSilentSocket();
  TSilentSocket(const TSilentSocket&) = delete;
  TSilentSocket& operator=(const TSilentSocket&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_;
};

// A private session bus (dbus-daemon) reached through a relay at `path`
// that passes each client's authentication and first message, Hello, and
// nothing of what it says after; the bus's answers all pass.
class TStallingBus {
 public:
  explicit TStallingBus(std::string path);
  ~TStallingBus();
  TStallingBus(const TStallingBus&) = delete;
  TStallingBus& operator=(const TStallingBus&) = delete;
  std::string address() const { return "unix:path=" + path_; }

 private:
  void Relay();
  std::string path_, upstream_;
  pid_t daemon_ = 0;
  int listener_ = -1, stop_[2] = {-1, -1};
  std::thread relay_;
};

// A private session bus, with the accessibility bus launched and enabled
// on it and its registry started, as a screen reader leaves them.
class TAccessibilitySession {
 public:
  enum TPart { kLauncher, kBus, kRegistry };
  // `directory` holds the session bus's socket.
  explicit TAccessibilitySession(const std::string& directory);
  ~TAccessibilitySession();
  TAccessibilitySession(const TAccessibilitySession&) = delete;
  TAccessibilitySession& operator=(const TAccessibilitySession&) = delete;
  std::string address() const { return "unix:path=" + socket_; }
  // Stops one of its processes (SIGSTOP), as a debugger or a hung process
  // leaves it: its socket takes connections, and nothing answers.
  void Stop(TPart part);
  // The applications that the registry holds: the bus names of their
  // roots, in gdbus's words.
  std::string Applications() const;

 private:
  std::string directory_, socket_, accessibility_;
  pid_t daemon_ = 0, launcher_ = 0, bus_ = 0, registry_ = 0;
};

// A Wayland compositor at `path` that answers round trips and offers one
// output of scale `scale`, and a compositor global that it ends the
// connection over, with a protocol error, as soon as a client binds it.
class THostileCompositor {
 public:
  THostileCompositor(std::string path, int scale);
  ~THostileCompositor();
  THostileCompositor(const THostileCompositor&) = delete;
  THostileCompositor& operator=(const THostileCompositor&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  struct TState;
  std::unique_ptr<TState> state_;
  std::atomic<bool> stop_ = false;
  std::thread loop_;
};

}  // namespace e2e
