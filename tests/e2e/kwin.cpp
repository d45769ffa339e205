/*
 * Drives a running KWin for the tests through a helper process and through scripts that KWin runs.
 * The helper gets one command per line on its input and answers with a line starting "ok";
 * pointer, keys, screenshots and the loading of scripts all go this way. What KWin knows of its
 * windows comes back by another road: each script prints a JSON line into KWin's log, which is
 * polled and turned into views. Window numbers and border flags are remembered from one listing to
 * the next, so a window must have been listed before it can be acted on. When an X driver was
 * given, X clients' areas, titles, properties and messages are taken from it instead.
 */
#include "kwin.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "json.h"
#include "process.h"

extern char** environ;

namespace e2e {

using namespace std::chrono_literals;

namespace {

// Bounds both a read from the helper's pipe and the wait for a script's line in the log.
constexpr int kAnswerMs = 20000;  // far beyond what a busy machine needs

// What every script prints, after its action: each managed window as KWin
// has it, on one line that names the script.
constexpr const char* kTell = R"(
var views = [];
var all = workspace.clientList();
for (var i = 0; i < all.length; ++i) {
  var w = all[i];
  views.push({id: w.internalId.toString(), x: w.windowId, title: w.caption, app: w.desktopFileName, frame: w.frameGeometry,
              buffer: w.bufferGeometry, border: !w.noBorder, active: w.active, normal: w.normalWindow,
              shown: !w.minimized && !w.hidden, full: w.fullScreen, pid: w.pid});
}
print(tell + JSON.stringify(views));
)";

// Fills the buffer whole or gives false: on timeout, end of input or a read error. The deadline is
// set once for the whole size, so a slow trickle of bytes cannot extend it.
bool ReadAll(int fd, char* data, std::size_t size) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
  for (std::size_t done = 0; done < size;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    const ssize_t n = read(fd, data + done, size - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads byte by byte so that nothing after the newline is taken: a screenshot's raw pixels follow
// its answer line in the same pipe. A line that ends without its newline comes back marked, so it
// cannot equal a plain "ok".
std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (ReadAll(fd, &c, 1) && c != '\n') line += c;
  return c == '\n' ? line : line + " (cut off)";
}

}  // namespace

TKWin::TKWin(const std::string& helper, const std::string& socket, const std::string& bus, pid_t kwin,
             const std::string& log, const std::string& scratch, TDesktopDriver* x, double scale)
    : socket_(socket), log_(log), scratch_(scratch), x_(x), kwin_(kwin), scale_(scale) {
  // KWin's end also stops the wait, and is tested again after it, since a socket file may exist
  // although its process is gone.
  if (!WaitUntil([&] { return access(socket_.c_str(), F_OK) == 0 || HasEnded(kwin_); }, 20s) || HasEnded(kwin_))
    throw std::runtime_error("KWin did not come up:\n" + ReadFile(log_));
  int to[2], from[2];
  // Close-on-exec keeps the pipes' original ends out of the helper, which has just the copies made
  // as its descriptors 0 and 1. If it held the writing end of its own input, closing ours would
  // never give it end of file.
  if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0) throw std::runtime_error("pipe for KWin's helper");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from[1], 1);
  const std::vector<std::string> command = {"env", "WAYLAND_DISPLAY=" + socket_, "DBUS_SESSION_BUS_ADDRESS=" + bus,
                                            "QT_QPA_PLATFORM=offscreen", helper};
  // These pointers lead into the strings of the vector above, which must stay unchanged until the
  // spawn.
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int error = posix_spawnp(&helper_, "env", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The helper's ends are closed here so that a read from it finds end of file once it has died,
  // rather than waiting out the deadline.
  close(to[0]);
  close(from[1]);
  in_ = to[1];
  out_ = from[0];
  if (error != 0) {
    // After a failed spawn the pid has no defined value, and Release must not wait for it. Release
    // is called by hand because a constructor that throws gets no destructor call.
    helper_ = -1;
    Release();
    throw std::runtime_error("cannot start KWin's helper " + helper);
  }
  // The helper greets unasked. This line must be taken now, or the first request would read it as
  // its own answer.
  if (const std::string said = ReadLine(out_); said != "ok") {
    Release();
    throw std::runtime_error("KWin's helper did not come up (" + said + "); KWin's log:\n" + ReadFile(log_));
  }
  // A Wayland client finds the display here; no X server is.
  if (!x_) {
    setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
    unsetenv("DISPLAY");
  }
}

TKWin::~TKWin() { Release(); }

// Resets what it has released, so a second call does nothing. The input is closed before the wait,
// because that is what makes the helper end by itself; it is stopped only if it has not done so in
// three seconds.
void TKWin::Release() {
  if (in_ >= 0) close(in_);  // its end of input, on which it ends
  if (out_ >= 0) close(out_);
  in_ = out_ = -1;
  if (helper_ > 0 && !WaitUntil([&] { return waitpid(helper_, nullptr, WNOHANG) == helper_; }, 3s))
    StopProcess(helper_);
  helper_ = -1;
}

// One request, one answer, in step: whatever follows the answer line must be read before the next
// request. The line is returned whole, "ok" included, for the caller to check what comes after it.
std::string TKWin::Ask(const std::string& line) {
  const std::string text = line + "\n";
  if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("KWin's helper is gone");
  const std::string answer = ReadLine(out_);
  if (!answer.starts_with("ok")) throw std::runtime_error("KWin's helper, asked '" + line + "': " + answer);
  return answer;
}

void TKWin::MovePointer(int x, int y) { Ask("move " + std::to_string(x) + " " + std::to_string(y)); }

// Button 3 sends 273 and button 2 sends 274; any other number counts as the left one, 272.
void TKWin::Button(unsigned button, bool down) {
  // Linux's codes: BTN_LEFT, BTN_MIDDLE, BTN_RIGHT.
  const unsigned code = button == 2 ? 274 : button == 3 ? 273 : 272;
  Ask(std::string("button ") + (down ? "down " : "up ") + std::to_string(code));
}

void TKWin::Key(const std::string& keysym, bool down) { Ask(std::string("key ") + (down ? "down " : "up ") + keysym); }

int TKWin::Scale() {
  if (x_ && scale_ != 1) throw std::logic_error("KWin enlarges an X client's pixels at a scale: they are not read");
  return WholeScale(scale_);
}

// Takes layout coordinates and gives device pixels, row after row. An area of 10 x 5 at scale 2
// must be answered "ok 20 10", followed by 600 bytes, three to a pixel.
std::vector<std::uint32_t> TKWin::Grab(int x, int y, int width, int height) {
  const int scale = Scale();
  const std::string answer = Ask("grab " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) +
                                 " " + std::to_string(height) + " " + std::to_string(scale));
  const int w = width * scale, h = height * scale;
  if (answer != "ok " + std::to_string(w) + " " + std::to_string(h))
    throw std::runtime_error("KWin's screenshot is not of the area asked for: " + answer);
  std::string rgb(3u * static_cast<std::size_t>(w * h), '\0');
  if (!ReadAll(out_, rgb.data(), rgb.size())) throw std::runtime_error("KWin's screenshot was cut off");
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(w * h));
  const auto* p = reinterpret_cast<const unsigned char*>(rgb.data());
  // Bytes 12, 34, 56 (hex) become 0x123456. They are read as unsigned, or a byte above 127 would
  // spread its sign over the higher colours.
  for (int i = 0; i < w * h; ++i, p += 3) pixels.push_back(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
  return pixels;
}

// Runs `action` on the window numbered `target`, which the action calls `c`, then returns the
// windows as KWin lists them after it. An empty action only lists.
std::vector<TView> TKWin::Script(const std::string& action, long target) {
  // The count makes each mark new, so an earlier script's line is not taken for this one's. The
  // closing space keeps script 1's mark from matching script 12's.
  const std::string tell = "tsvetolov-views-" + std::to_string(++scripts_) + " ";
  const std::string file = scratch_ + "/script-" + std::to_string(scripts_) + ".js";
  {
    // The inner block closes the stream, so the file is written out before KWin is told to load
    // it.
    std::ofstream out(file);
    out << "var tell = '" << tell << "';\n";
    if (!action.empty()) {
      std::string uuid;
      // Scripts know a window by KWin's internal id, so the driver's number is looked up backwards
      // here.
      for (const auto& [id, number] : ids_)
        if (number == target) uuid = id;
      out << "var all = workspace.clientList();\nfor (var i = 0; i < all.length; ++i) {\n  var c = all[i];\n"
          << "  if (c.internalId.toString() == '" << uuid << "') { " << action << " }\n}\n";
    }
    out << kTell;
  }
  Ask("script " + file);
  // Its line in the log, once KWin has run it.
  std::string line;
  const bool told = WaitUntil(
      [&] {
        std::ifstream in(log_);
        in.seekg(static_cast<std::streamoff>(log_read_));
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = log.find("js: " + tell);
        const std::size_t end = at == std::string::npos ? at : log.find('\n', at);
        // A line without its newline may still be half written; the next round reads it again from
        // the same offset.
        if (end == std::string::npos) return false;
        line = log.substr(at + 4 + tell.size(), end - at - 4 - tell.size());
        // `end` counts from where this read began, so it is added: an offset of 1000 and a newline
        // at 250 give 1250, and the next search skips what was already read.
        log_read_ += end;
        return true;
      },
      std::chrono::milliseconds(kAnswerMs));
  // Removed only after the wait, since KWin may open the file at any time until its line appears.
  std::remove(file.c_str());
  if (!told) throw std::runtime_error("KWin never ran the driver's script; its log:\n" + ReadFile(log_));
  std::vector<TView> views;
  for (const TJson& w : ParseJson(line).items) {
    TView v;
    const long x_window = static_cast<long>(w["x"].number);
    // An X client's window keeps X's own id, so its number can be handed to the X driver as it is.
    // Others are numbered by the map's size before insertion, from 1. A known window keeps its
    // first number, as emplace leaves an existing entry alone.
    const auto [known, added] = ids_.emplace(w["id"].text, x_window ? x_window : static_cast<long>(ids_.size()) + 1);
    v.id = known->second;
    v.title = w["title"].text;
    v.app_id = w["app"].text;
    v.type = w["normal"].boolean ? "normal" : "other";
    const TJson &frame = w["frame"], &buffer = w["buffer"];
    // An X client's buffer is KWin's whole frame: its client area is where
    // X has it.
    TArea area{buffer["x"].Int(), buffer["y"].Int(), buffer["width"].Int(), buffer["height"].Int()};
    if (x_window && x_) area = x_->Area(static_cast<TWindowId>(x_window));
    // KWin's caption tells copies apart (" <2>"); an X client's window is
    // found by its own title, as X has it.
    if (x_window && x_) v.title = x_->Title(static_cast<TWindowId>(x_window));
    v.x = area.x;
    v.y = area.y;
    v.width = area.width;
    v.height = area.height;
    // What the frame adds to the client area: a frame at y 50, 430 high, round a client at y 80,
    // 400 high, gives a frame_height and a frame_top of 30.
    v.frame_width = frame["width"].Int() - v.width;
    v.frame_height = frame["height"].Int() - v.height;
    v.frame_top = v.y - frame["y"].Int();
    v.focused = w["active"].boolean;
    v.visible = w["shown"].boolean;
    v.full_screen = w["full"].boolean;
    v.placed = w["normal"].boolean;
    v.pid = static_cast<pid_t>(w["pid"].number);
    bordered_[v.id] = w["border"].boolean;
    views.push_back(v);
  }
  return views;
}

// As Script waits for the line printed after the action, KWin has run the statement by the time
// this and the methods below return.
void TKWin::FocusView(const TView& view) { Script("workspace.activeClient = c;", view.id); }

void TKWin::CloseView(const TView& view) { Script("c.closeWindow();", view.id); }

// The size asked for is the client area's, while KWin sets the frame's, so the extra is added
// back: 640 x 480 with a frame_height of 30 sets a frame of 640 x 510. The position stays.
void TKWin::ResizeView(const TView& view, int width, int height) {
  Script("var f = c.frameGeometry; c.frameGeometry = {x: f.x, y: f.y, width: " + std::to_string(width + view.frame_width) +
             ", height: " + std::to_string(height + view.frame_height) + "};",
         view.id);
}

void TKWin::FullScreenView(const TView& view, bool on) {
  Script(std::string("c.fullScreen = ") + (on ? "true;" : "false;"), view.id);
}

void TKWin::MaximizeView(const TView& view) { Script("c.setMaximize(true, true);", view.id); }

TDesktopDriver::TTitleBar TKWin::TitleBar(TWindowId window) {
  // Listing the windows also refreshes bordered_, which the next line reads. A border alone is not
  // enough: the client area must also start below the frame's top.
  for (const TView& v : Views())
    if (static_cast<TWindowId>(v.id) == window) return {bordered_[v.id] && v.frame_top > 0, v.frame_top};
  throw std::runtime_error("the program's window is gone from KWin's windows");
}

std::optional<std::string> TKWin::AppId(TWindowId window) {
  if (x_) return std::nullopt;
  return TCompositor::AppId(window);
}

// With an X driver the window's number goes to it unmapped, which holds because Script numbers X
// windows by their X ids. Without one, this and the methods below fall back to the base class.
std::pair<std::string, std::string> TKWin::TextProperty(TWindowId window, const char* name) {
  if (!x_) return TDesktopDriver::TextProperty(window, name);
  return x_->TextProperty(window, name);
}

void TKWin::SendMessage(TWindowId window, const char* type, const std::vector<long>& data, bool to_window_manager) {
  if (!x_) return TDesktopDriver::SendMessage(window, type, data, to_window_manager);
  x_->SendMessage(window, type, data, to_window_manager);
}

std::vector<std::pair<int, int>> TKWin::IconSizes(TWindowId window) {
  if (!x_) return TDesktopDriver::IconSizes(window);
  return x_->IconSizes(window);
}

void TKWin::Move(TWindowId window, int x, int y) {
  if (!x_) return TDesktopDriver::Move(window, x, y);
  x_->Move(window, x, y);
}

std::size_t TKWin::TopLevelsShown() { return x_ ? x_->TopLevelsShown() : TDesktopDriver::TopLevelsShown(); }

TWindowId TKWin::GoneWindow() { return x_ ? x_->GoneWindow() : TDesktopDriver::GoneWindow(); }

}  // namespace e2e
