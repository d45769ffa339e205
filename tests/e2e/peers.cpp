/*
 * Plays the services that a desktop program talks to, each made to fall silent or refuse at a
 * chosen point: a socket nobody answers, a session bus that stops listening after one message, an
 * accessibility session whose processes can be suspended, and a Wayland compositor that drops
 * whoever wants surfaces. The constructors return once the peer can be connected to, and throw if
 * it cannot be set up. The relay and the compositor each run on a thread of their own, which the
 * destructor joins before it closes what that thread uses.
 */
#include "peers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Returns a listening Unix socket that the caller must close, and whose file the caller must
// unlink; bind fails if the path already exists.
int Listen(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path exactly as long as the field is refused too, as the copy below includes the terminating
  // zero.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0)
    throw std::runtime_error("cannot listen on " + path);
  return fd;
}

// A dbus-daemon of its own for a session, without X: its launcher would
// otherwise name the accessibility bus on whatever X server the test has.
pid_t StartBus(const std::string& socket, const std::string& runtime) {
  // Nor does what it starts write into the test's output.
  const pid_t pid = Spawn({"sh", "-c", "exec \"$@\" >/dev/null 2>&1", "sh", "env", "-u", "DISPLAY", "-u",
                           "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR=" + runtime, "dbus-daemon", "--session", "--nofork",
                           "--address=unix:path=" + socket});
  int fd = -1;
  // The wait also ends when the daemon dies, so that a failed start is reported at once; the
  // descriptor then tells the two outcomes apart.
  if (!WaitUntil([&] { return (fd = ConnectToSocket(socket)) >= 0 || HasEnded(pid); }, 20s) || fd < 0) {
    StopProcess(pid);
    throw std::runtime_error("the session bus at " + socket + " did not come up");
  }
  // The connection was only a probe that the daemon accepts clients.
  close(fd);
  return pid;
}

// A gdbus command's output, or what it said if it failed.
std::string Gdbus(const std::vector<std::string>& arguments, const std::string& scratch) {
  // The path goes to the shell as $0 and the command as "$@", so neither needs quoting. The file
  // name is fixed, so calls sharing a scratch directory must not overlap.
  const std::string out = scratch + "/gdbus.out";
  std::vector<std::string> command = {"sh", "-c", "exec \"$@\" >\"$0\" 2>&1", out, "gdbus"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const int code = RunCommand(command, 20s);
  std::string said = ReadFile(out);
  std::filesystem::remove(out);
  if (code != 0) throw std::runtime_error("gdbus " + arguments[0] + " " + arguments[1] + " failed: " + said);
  return said;
}

// The process that owns `name` on the bus at `address`, as the bus says:
// activated services are their own session's, and no child of the bus. It
// is to be stopped and killed, so it must be the program `program` (as
// /proc's comm has it, cut to 15 characters).
pid_t OwnerOf(const std::string& address, const std::string& name, const std::string& program,
              const std::string& scratch) {
  // (uint32 1234,)
  const std::string reply = Gdbus({"call", "--address=" + address, "--dest", "org.freedesktop.DBus",
                                   "--object-path", "/org/freedesktop/DBus", "--method",
                                   "org.freedesktop.DBus.GetConnectionUnixProcessID", name},
                                  scratch);
  const std::size_t digits = reply.find("(uint32 ");
  // For "(uint32 1234,)" the number starts 8 characters on, and stol stops at the comma. A reply
  // of another form gives 0, refused below: kill() with 0 would signal the test's own process
  // group.
  const pid_t pid = digits == std::string::npos ? 0 : static_cast<pid_t>(std::stol(reply.substr(digits + 8)));
  // The kernel ends comm with a newline, and "at-spi-bus-launcher" appears there as
  // "at-spi-bus-laun".
  if (pid <= 0 || ReadFile("/proc/" + std::to_string(pid) + "/comm") != program.substr(0, 15) + "\n")
    throw std::runtime_error(name + " is not a process of " + program + ": " + reply);
  return pid;
}

}  // namespace

// Nothing ever accepts here: the kernel completes a client's connect from the backlog, and the
// client then waits for an answer that does not come.
TSilentSocket::TSilentSocket(std::string path) : path_(std::move(path)), fd_(Listen(path_)) {}

TSilentSocket::~TSilentSocket() {
  close(fd_);
  unlink(path_.c_str());
}

// The real daemon listens beside the given path, with ".daemon" added, and the relay takes the
// path itself. The daemon comes up first, so that the relay's first client finds it.
TStallingBus::TStallingBus(std::string path) : path_(std::move(path)), upstream_(path_ + ".daemon") {
  daemon_ = StartBus(upstream_, std::filesystem::path(path_).parent_path().string());
  listener_ = Listen(path_);
  if (pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  relay_ = std::thread([this] { Relay(); });
}

TStallingBus::~TStallingBus() {
  const char stop = 0;
  // The byte wakes the relay out of a poll that has no timeout; if it could not be written, the
  // join below would wait forever.
  if (write(stop_[1], &stop, 1) != 1) std::abort();
  relay_.join();
  for (int fd : {listener_, stop_[0], stop_[1]}) close(fd);
  unlink(path_.c_str());
  StopProcess(daemon_);
}

// Runs on the relay's thread until the stop pipe has something to read. Replies from the bus pass
// in full, but a client's bytes beyond its first message are read and kept back, so its later
// calls simply go unanswered.
void TStallingBus::Relay() {
  // Each client with its connection to the bus, and what it has sent.
  struct TPair {
    int client, bus;
    std::string sent;
    std::size_t passed = 0;
    // How much of what the client sends passes: its authentication, up
    // to BEGIN, and one whole message after it; all, until that is known.
    std::size_t Passes() const {
      const std::size_t begin = sent.find("BEGIN\r\n");
      // 7 is the length of BEGIN with its line end, and 16 bytes of the message must be there
      // before its lengths can be read.
      if (begin == std::string::npos || sent.size() < begin + 7 + 16) return sent.size();
      const std::size_t header = begin + 7;
      const auto word = [&](std::size_t at) {
        std::uint32_t w = 0;
        // Put together from the highest byte down, as a little-endian message has it.
        for (int i = 3; i >= 0; --i) w = w << 8 | static_cast<unsigned char>(sent[header + at + std::size_t(i)]);
        return w;
      };
      // The fixed part and the header fields are padded to a multiple of 8, and the body follows:
      // with 110 bytes of fields and no body, 16 + 110 = 126 is rounded up to 128.
      return std::min(sent.size(), header + (16 + std::size_t{word(12)} + 7) / 8 * 8 + word(4));
    }
  };
  std::vector<TPair> pairs;
  for (;;) {
    std::vector<pollfd> watched = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const TPair& p : pairs) {
      watched.push_back({p.client, POLLIN, 0});
      watched.push_back({p.bus, POLLIN, 0});
    }
    if (poll(watched.data(), watched.size(), -1) < 0) continue;
    if (watched[0].revents) break;
    if (watched[1].revents & POLLIN) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      const int bus = client >= 0 ? ConnectToSocket(upstream_) : -1;
      if (bus >= 0) pairs.push_back({client, bus, {}});
      else if (client >= 0) close(client);
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      TPair& p = pairs[i];
      char chunk[4096];
      bool ended = false;
      if (watched[2 + 2 * i].revents) {
        const ssize_t n = read(p.client, chunk, sizeof chunk);
        if (n <= 0) ended = true;
        else p.sent.append(chunk, static_cast<std::size_t>(n));
        // Reckoned anew from everything the client has sent, which is why the sent text is never
        // trimmed.
        const std::size_t passes = p.Passes();
        if (passes > p.passed && write(p.bus, p.sent.data() + p.passed, passes - p.passed) < 0) ended = true;
        p.passed = std::max(p.passed, passes);
      }
      if (watched[3 + 2 * i].revents) {
        const ssize_t n = read(p.bus, chunk, sizeof chunk);
        if (n <= 0 || write(p.client, chunk, static_cast<std::size_t>(n)) != n) ended = true;
      }
      // Subtracting one keeps descriptor 0 distinguishable: 0 becomes -1 and 5 becomes -6, and the
      // same sum turns them back.
      if (ended) p.client = -p.client - 1;  // marked, and closed below
    }
    for (auto it = pairs.begin(); it != pairs.end();) {
      if (it->client >= 0) {
        ++it;
        continue;
      }
      close(-it->client - 1);
      close(it->bus);
      it = pairs.erase(it);
    }
  }
  for (const TPair& p : pairs) {
    close(p.client);
    close(p.bus);
  }
}

// Setting IsEnabled and asking for the address both go to org.a11y.Bus on the private session bus;
// the registry is then pinged on the accessibility bus named in the reply. The calls come before
// OwnerOf(), since the bus can name a process only for a name that has an owner.
TAccessibilitySession::TAccessibilitySession(const std::string& directory)
    : directory_(directory), socket_(directory + "/session") {
  daemon_ = StartBus(socket_, directory_);
  try {
    const std::string session = "--address=" + address();
    Gdbus({"call", session, "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
           "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", "<true>"},
          directory_);
    // ('unix:path=...,guid=...',)
    const std::string reply = Gdbus({"call", session, "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                                     "--method", "org.a11y.Bus.GetAddress"},
                                    directory_);
    const std::size_t open = reply.find('\''), close = reply.rfind('\'');
    if (open == std::string::npos || close <= open) throw std::runtime_error("no accessibility bus: " + reply);
    // Takes what lies between the outer quotes: in "('abc',)" they are at 1 and 5, which leaves
    // the 3 characters from 2.
    accessibility_ = reply.substr(open + 1, close - open - 1);
    Gdbus({"call", "--address=" + accessibility_, "--dest", "org.a11y.atspi.Registry", "--object-path",
           "/org/a11y/atspi/registry", "--method", "org.freedesktop.DBus.Peer.Ping"},
          directory_);
    launcher_ = OwnerOf(address(), "org.a11y.Bus", "at-spi-bus-launcher", directory_);
    bus_ = OwnerOf(accessibility_, "org.freedesktop.DBus", "dbus-daemon", directory_);
    registry_ = OwnerOf(accessibility_, "org.a11y.atspi.Registry", "at-spi2-registryd", directory_);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the daemon has to be stopped here.
    StopProcess(daemon_);
    throw;
  }
}

TAccessibilitySession::~TAccessibilitySession() {
  // Stop() may have left any of these suspended, so each is continued before it is killed.
  for (pid_t pid : {registry_, bus_, launcher_}) {
    kill(pid, SIGCONT);
    kill(pid, SIGKILL);
  }
  StopProcess(daemon_);
}

// Suspends one process without ending it: its sockets stay open and clients can still connect, but
// nothing is answered. It stays so until the destructor.
void TAccessibilitySession::Stop(TPart part) {
  const pid_t pid = part == kLauncher ? launcher_ : part == kBus ? bus_ : registry_;
  kill(pid, SIGSTOP);
  // Stopped once the kernel says so, not when the signal is sent.
  if (!WaitUntil([&] { return ReadFile("/proc/" + std::to_string(pid) + "/stat").find(") T ") != std::string::npos; },
                 20s))
    throw std::runtime_error("process " + std::to_string(pid) + " did not stop");
}

// Returns gdbus's printed reply as it is, for the caller to search. The registry must be running
// to answer, so this is no use after it has been stopped.
std::string TAccessibilitySession::Applications() const {
  return Gdbus({"call", "--address=" + accessibility_, "--dest", "org.a11y.atspi.Registry", "--object-path",
                "/org/a11y/atspi/accessible/root", "--method", "org.a11y.atspi.Accessible.GetChildren"},
               directory_);
}

struct THostileCompositor::TState {
  wl_display* display = nullptr;
  int scale = 1;
};

namespace {

void BindOutput(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  // Points at the scale inside the compositor's state, which must therefore outlive the event
  // loop.
  const int scale = *static_cast<const int*>(data);
  wl_resource* output = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
  wl_output_send_geometry(output, 0, 0, 340, 270, WL_OUTPUT_SUBPIXEL_UNKNOWN, "hostile", "output",
                          WL_OUTPUT_TRANSFORM_NORMAL);
  wl_output_send_mode(output, WL_OUTPUT_MODE_CURRENT, 1280, 1024, 60000);
  wl_output_send_scale(output, scale);
  wl_output_send_done(output);
}

// A protocol error is fatal to the connection, so the client is dropped as soon as it binds the
// compositor, though it may have been sent the output and its scale by then.
void BindCompositor(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
  wl_resource* compositor = wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
  wl_resource_post_error(compositor, 0, "this compositor makes no surfaces");
}

}  // namespace

THostileCompositor::THostileCompositor(std::string path, int scale)
    : path_(std::move(path)), state_(std::make_unique<TState>()) {
  state_->scale = scale;
  // libwayland's line on the client it drops is the test's doing.
  wl_log_set_handler_server([](const char*, va_list) {});
  state_->display = wl_display_create();
  // libwayland owns the descriptor once it is added, but does not know its path, so the destructor
  // unlinks the file itself.
  if (!state_->display || wl_display_add_socket_fd(state_->display, Listen(path_)) != 0)
    throw std::runtime_error("no compositor at " + path_);
  // Version 2 of wl_output is the first that has the scale and done events sent on binding.
  wl_global_create(state_->display, &wl_output_interface, 2, &state_->scale, BindOutput);
  wl_global_create(state_->display, &wl_compositor_interface, 4, state_.get(), BindCompositor);
  loop_ = std::thread([this] {
    wl_event_loop* events = wl_display_get_event_loop(state_->display);
    while (!stop_) {
      // Waits at most 50 ms at a time, so that the stop flag is noticed even when no client does
      // anything.
      wl_event_loop_dispatch(events, 50);
      // Events are only queued when sent; without the flush they could sit in the buffer while the
      // client waits.
      wl_display_flush_clients(state_->display);
    }
  });
}

THostileCompositor::~THostileCompositor() {
  stop_ = true;
  // The display belongs to the loop's thread until this returns, and only then may it be
  // destroyed.
  loop_.join();
  wl_display_destroy(state_->display);
  unlink(path_.c_str());
}

}  // namespace e2e
