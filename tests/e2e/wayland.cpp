/*
 * Answers a test driver's asks of a native Wayland desktop. One half is compositor-neutral: it
 * takes a fresh list of views for each ask, picks the window by id or title, and hands the work to
 * virtual methods. The other half serves those methods for sway, with three channels: a socket for
 * the window tree and commands, two helper processes for keyboard and pointer, and a grim process
 * for each picture. The constructor must find sway's sockets and set the environment before it
 * starts the helpers, which inherit it. Failures are thrown as exceptions.
 */
#include "wayland.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "json.h"
#include "process.h"

extern char** environ;

namespace e2e {

using namespace std::chrono_literals;

int TCompositor::WholeScale(double scale) {
  // 2.0 equals its floor and comes back as 2; 1.5 floors to 1 and throws.
  if (scale != std::floor(scale))
    throw std::logic_error("at a fractional scale no whole number of the output's pixels makes a layout pixel");
  return static_cast<int>(scale);
}

// The first unclaimed view with exactly this title wins. The result is 0 while there is none,
// including while the window exists but is hidden or not yet placed.
TWindowId TCompositor::FindWindow(const std::string& title, const std::set<TWindowId>& claimed) {
  // Taken once placed where the compositor leaves it.
  for (const TView& v : Views())
    if (!claimed.count(static_cast<TWindowId>(v.id)) && v.title == title && v.placed && v.visible)
      return static_cast<TWindowId>(v.id);
  return 0;
}

std::string TCompositor::DescribeWindows() {
  std::string seen;
  for (const TView& v : Views())
    seen += " " + std::to_string(v.id) + " '" + v.title + "' (" + v.app_id + ", " + v.type +
            (v.visible ? "" : ", hidden") + ")";
  return seen;
}

void TCompositor::Focus(TWindowId window) {
  // Views are snapshots, so each check fetches a new one. The compositor gets a second to give the
  // focus by itself before it is asked to. View throws if the window vanishes meanwhile, which
  // ends the wait.
  const auto focused = [&] { return View(window).focused; };
  if (!WaitUntil(focused, 1s)) FocusView(View(window));
  if (!WaitUntil(focused, 5s)) throw std::runtime_error("the compositor never gave the program's window the focus");
}

TDesktopDriver::TArea TCompositor::Area(TWindowId window) {
  const TView v = View(window);
  return {v.x, v.y, v.width, v.height};
}

std::vector<std::uint32_t> TCompositor::Pixels(TWindowId window, int x, int y, int width, int height) {
  const TView v = View(window);
  // Shifts from the client area's coordinates to the layout's: (10, 5) in a view at (100, 200) is
  // grabbed from (110, 205).
  return Grab(v.x + x, v.y + y, width, height);
}

// Throws instead of returning an empty view, so the methods built on it need no check of their
// own.
TView TCompositor::View(TWindowId window) {
  for (const TView& v : Views())
    if (static_cast<TWindowId>(v.id) == window) return v;
  throw std::runtime_error("the program's window is gone from the compositor's windows");
}


namespace {

constexpr int kAnswerMs = 20000;  // far beyond what a busy machine needs

// Starts a command with pipes to its standard input (if `in`) and from its
// standard output; the driver's own ends do not leak into other children.
pid_t SpawnPiped(const std::vector<std::string>& command, int* in, int* out) {
  int to[2] = {-1, -1}, from[2] = {-1, -1};
  if ((in && pipe2(to, O_CLOEXEC) != 0) || pipe2(from, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe for " + command[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates on 0 and 1 lose close-on-exec, so the child keeps them while the original pipe
  // ends vanish at its exec.
  if (in) posix_spawn_file_actions_adddup2(&actions, to[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from[1], 1);
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // Returns the error number itself instead of setting errno, and looks a bare name such as "grim"
  // up in PATH.
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends must be closed here: while this process held the write end of the output
  // pipe, reading it would never reach the end.
  if (in) close(to[0]);
  close(from[1]);
  if (error != 0) {
    if (in) close(to[1]);
    close(from[0]);
    throw std::runtime_error("cannot start " + command[0]);
  }
  // Set only on success; from here the caller owns the descriptors and must reap the process.
  if (in) *in = to[1];
  *out = from[0];
  return pid;
}

// Reads what is there within the deadline: a line, or everything until
// the end. False if the time ran out first.
bool ReadWithin(int fd, std::string& text, bool line_only) {
  // Fixed once for the whole call, so output that trickles in cannot extend the time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
  char buffer[65536];
  for (;;) {
    if (line_only && text.find('\n') != std::string::npos) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the time left is worked out
    // anew.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    // A line is read byte by byte, so nothing after its newline is taken from the pipe and lost to
    // the next call.
    const ssize_t n = read(fd, buffer, line_only ? 1 : sizeof buffer);
    // The end of the output completes a read of everything, but means failure for a line still
    // without its newline.
    if (n <= 0) return !line_only;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// A write may take only part of the text, so the loop goes on from what was accepted.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) throw std::runtime_error("cannot write to a helper: " + std::string(std::strerror(errno)));
    done += static_cast<std::size_t>(n);
  }
}

// A native client's toplevels alone: an X window of an Xwayland beside is
// none of the program's.
void CollectViews(const TJson& node, std::vector<TView>& views) {
  if (node["shell"].text == "xdg_shell") {
    TView v;
    v.id = static_cast<long>(node["id"].number);
    v.app_id = node["app_id"].text;
    v.title = node["name"].text;
    v.type = node["type"].text;
    const TJson &rect = node["rect"], &inner = node["window_rect"];
    // The inner rectangle is relative to the container's: a container at x 100 with an inner x of
    // 2 puts the client area at 102.
    v.x = rect["x"].Int() + inner["x"].Int();
    v.y = rect["y"].Int() + inner["y"].Int();
    v.width = inner["width"].Int();
    v.height = inner["height"].Int();
    // What ResizeView adds back later. A container 804 by 602 around a client of 800 by 600, with
    // a decoration 24 high, gives a frame of 4 by 26.
    v.frame_width = rect["width"].Int() - v.width;
    v.frame_height = rect["height"].Int() - v.height + node["deco_rect"]["height"].Int();
    v.focused = node["focused"].boolean;
    v.visible = node["visible"].boolean;
    v.full_screen = node["fullscreen_mode"].number != 0;
    v.placed = v.type == "floating_con";
    v.pid = static_cast<pid_t>(node["pid"].number);
    views.push_back(v);
  }
  // Floating containers are listed apart from tiled ones, so both lists are walked at every level.
  for (const char* children : {"nodes", "floating_nodes"})
    for (const TJson& child : node[children].items) CollectViews(child, views);
}

}  // namespace

TSway::TSway(const std::string& runtime, pid_t sway, const std::string& log, const TWaylandDevices& devices,
             int scale)
    : scale_(scale) {
  std::string ipc;
  const bool up = WaitUntil(
      [&] {
        std::error_code none;
        for (const auto& entry : std::filesystem::directory_iterator(runtime, none)) {
          const std::string name = entry.path().filename();
          // The display's lock file shares the socket's prefix and must not be taken for it.
          if (name.starts_with("wayland-") && !name.ends_with(".lock")) socket_ = entry.path();
          if (name.starts_with("sway-ipc.")) ipc = entry.path();
        }
        // Sway's end also stops the wait, so a successful wait does not prove that the sockets
        // exist; both paths are checked again below.
        return (!socket_.empty() && !ipc.empty()) || HasEnded(sway);
      },
      20s);
  if (!up || socket_.empty() || ipc.empty()) throw std::runtime_error("sway did not come up:\n" + ReadFile(log));
  // A constructor that throws gets no destructor call, so the devices and the connection are
  // released by hand.
  try {
    // Sway listens once the socket's file is there, but the file may be
    // seen a moment before.
    if (!WaitUntil([&] { return (ipc_ = ConnectToSocket(ipc)) >= 0; }, 5s))
      throw std::runtime_error("cannot reach sway's IPC at " + ipc);
    const TJson outputs = ParseJson(Ipc(3, ""));  // GET_OUTPUTS
    if (outputs.items.empty()) throw std::runtime_error("sway has no output");
    const TJson& rect = outputs.items.front()["rect"];
    // The output's right edge in the layout, not just its width; MovePointer sends it as the
    // extent of its coordinates.
    output_width_ = rect["x"].Int() + rect["width"].Int();
    output_height_ = rect["y"].Int() + rect["height"].Int();
    // The program and the devices find the display here; no X server is.
    setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
    unsetenv("DISPLAY");
    // Started only after the environment is set, since SpawnPiped passes this process's
    // environment on.
    keyboard_ = StartDevice(devices.keyboard);
    pointer_ = StartDevice(devices.pointer);
  } catch (...) {
    Release();
    throw;
  }
}

TSway::~TSway() { Release(); }

// Can run on a half-built object and more than once, since whatever is closed is reset to -1.
void TSway::Release() {
  StopDevice(keyboard_);
  StopDevice(pointer_);
  if (ipc_ >= 0) close(ipc_);
  ipc_ = -1;
}

std::string TSway::Ipc(std::uint32_t type, const std::string& payload) {
  // A message is the six bytes "i3-ipc", the payload's length and the type as two 32-bit numbers
  // in the machine's byte order, then the payload. The header is thus 14 bytes, in the reply as
  // well.
  std::string message = "i3-ipc";
  const std::uint32_t header[2] = {static_cast<std::uint32_t>(payload.size()), type};
  message.append(reinterpret_cast<const char*>(header), sizeof header);
  message += payload;
  WriteAll(ipc_, message);
  std::string reply;
  // Never reads beyond the size asked for, so bytes after this reply stay in the socket.
  const auto fill = [&](std::size_t size) {
    while (reply.size() < size) {
      pollfd p{ipc_, POLLIN, 0};
      char buffer[65536];
      const ssize_t n = poll(&p, 1, kAnswerMs) > 0 ? read(ipc_, buffer, std::min(sizeof buffer, size - reply.size())) : 0;
      if (n <= 0) throw std::runtime_error("sway's IPC did not answer");
      reply.append(buffer, static_cast<std::size_t>(n));
    }
  };
  fill(14);
  std::uint32_t length;
  // The length starts at byte 6, which is not aligned for a 32-bit read, hence the copy.
  std::memcpy(&length, reply.data() + 6, sizeof length);
  fill(14 + length);
  return reply.substr(14);
}

std::vector<TView> TSway::Views() {
  std::vector<TView> views;
  CollectViews(ParseJson(Ipc(4, "")), views);  // GET_TREE
  return views;
}

void TSway::Command(const std::string& command) {
  const TJson results = ParseJson(Ipc(0, command));  // RUN_COMMAND
  for (const TJson& r : results.items)
    if (!r["success"].boolean) throw std::runtime_error("sway refused '" + command + "': " + r["error"].text);
}

// The trailing space lets a command follow directly: id 4 with "focus" gives "[con_id=4] focus".
std::string TSway::Criteria(const TView& view) { return "[con_id=" + std::to_string(view.id) + "] "; }

void TSway::FocusView(const TView& view) { Command(Criteria(view) + "focus"); }

void TSway::CloseView(const TView& view) { Command(Criteria(view) + "kill"); }

void TSway::ResizeView(const TView& view, int width, int height) {
  // Sway sizes the whole container, so the frame is added: a client of 800 by 600 in a frame of 4
  // by 26 asks for 804 by 626.
  Command(Criteria(view) + "resize set width " + std::to_string(width + view.frame_width) + " px height " +
          std::to_string(height + view.frame_height) + " px");
}

void TSway::FullScreenView(const TView& view, bool on) {
  Command(Criteria(view) + "fullscreen " + (on ? "enable" : "disable"));
}

void TSway::MaximizeView(const TView&) {
  throw std::logic_error("sway has no maximised state (the pairing's record says so)");
}

TSway::TDevice TSway::StartDevice(const std::string& path) {
  TDevice device;
  device.pid = SpawnPiped({path}, &device.in, &device.out);
  // A device says "ok" once by itself when it is ready. That line must be consumed here, or it
  // would pass for the answer to the first command.
  Answered(device);
  return device;
}

void TSway::Answered(TDevice& device) {
  std::string line;
  if (!ReadWithin(device.out, line, true) || line != "ok\n")
    throw std::runtime_error("a virtual device did not answer" + (line.empty() ? std::string() : ": " + line));
}

// Each command waits for its own answer, which keeps commands and answers in step.
void TSway::Say(TDevice& device, const std::string& line) {
  WriteAll(device.in, line + "\n");
  Answered(device);
}

void TSway::StopDevice(TDevice& device) {
  if (device.in >= 0) close(device.in);  // its end of input, on which it ends
  if (device.out >= 0) close(device.out);
  // The wait also reaps the process; one that has not ended within 3 s is stopped by force.
  if (device.pid > 0 && !WaitUntil([&] { return waitpid(device.pid, nullptr, WNOHANG) == device.pid; }, 3s))
    StopProcess(device.pid);
  // Forgets the closed descriptors, whose numbers may be reused, so that a second call does
  // nothing.
  device = TDevice{};
}

void TSway::MovePointer(int x, int y) {
  Say(pointer_, "move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(output_width_) + " " +
                    std::to_string(output_height_));
}

// Buttons count left, middle, right as 1, 2, 3, while Linux numbers right before middle: 2 gives
// 274 and 3 gives 273. Other values count as left.
void TSway::Button(unsigned button, bool down) {
  // Linux's codes: BTN_LEFT, BTN_MIDDLE, BTN_RIGHT.
  const unsigned code = button == 2 ? 274 : button == 3 ? 273 : 272;
  Say(pointer_, std::string(down ? "down " : "up ") + std::to_string(code));
}

void TSway::Key(const std::string& keysym, bool down) { Say(keyboard_, std::string(down ? "down " : "up ") + keysym); }

std::vector<std::uint32_t> TSway::Grab(int x, int y, int width, int height) {
  int out = -1;
  const std::string region =
      std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height);
  const pid_t grim = SpawnPiped({"grim", "-t", "ppm", "-g", region, "-"}, nullptr, &out);
  std::string ppm;
  // The picture is read to its end before grim is waited for; one larger than the pipe's buffer
  // would otherwise leave both waiting on each other.
  const bool read_all = ReadWithin(out, ppm, false);
  close(out);
  // Without this, the wait below could hang on a grim that never finishes.
  if (!read_all) kill(grim, SIGKILL);
  int status = 0;
  waitpid(grim, &status, 0);
  if (!read_all || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("grim could not read " + region + " of the output");
  // P6, the size and the largest value, then after one white space the
  // pixels, three bytes each.
  int w = 0, h = 0, largest = 0, header = 0;
  // Screencopy gives the output's own pixels, the scale's times the
  // logical ones each way.
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &largest, &header) != 3 || w != width * scale_ ||
      h != height * scale_ ||
      largest != 255 || ppm.size() != static_cast<std::size_t>(header) + 1 + 3u * static_cast<std::size_t>(w * h))
    throw std::runtime_error("grim gave no picture of " + region + " that could be read");
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(w * h));
  // For "P6 2 1 255" the header is 10 bytes, so the pixels start at byte 11 and the whole picture
  // has 17. Unsigned bytes keep values above 127 from turning negative.
  const auto* p = reinterpret_cast<const unsigned char*>(ppm.data()) + header + 1;
  // The bytes 255, 128, 0 become 0xFF8000.
  for (int i = 0; i < w * h; ++i, p += 3) pixels.push_back(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
  return pixels;
}

}  // namespace e2e
