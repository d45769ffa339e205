/*
 * Starts an X server with the chosen desktop, starts programs on it, and drives and inspects their
 * windows for tests. TXServer brings its processes up in order, connects to the display and puts
 * its name into this process's environment, from which Spawn copies it to the programs started
 * afterwards. TProgram starts one program, finds its window by title, claims it in the server's
 * shared set and gives it the focus; input and queries then go over the server's one connection to
 * that window. The server must outlive its programs, since they hold a reference to it. Waiting is
 * done by polling through WaitUntil, and child processes are reaped here, once each.
 */
#include "xdriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

using namespace std::chrono_literals;

// The condition is tested before the clock, so it is tried at least once even with a timeout of
// zero, and one that comes true during the last sleep still counts.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

namespace {

// A window that went away between two requests is no reason to end the
// test process, which Xlib's default handler would do.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Starts a command with NAME=VALUE settings added to the environment; with
// `quiet`, its standard error goes nowhere.
pid_t Spawn(const std::vector<std::string>& command, bool quiet = false, const std::vector<std::string>& env = {}) {
  // The pointers borrow the strings of the command, which outlives the call; posix_spawnp wants
  // them as char* and a null pointer at the end.
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> settings = env;
  // A setting given by the caller replaces the inherited one of the same name. The comparison
  // includes the '=', so a given DISPLAY=:5 drops DISPLAY=:0 but leaves a variable such as
  // DISPLAY_MODE alone.
  for (char** e = environ; *e; ++e) {
    const std::string name = std::string(*e).substr(0, std::string(*e).find('='));
    if (std::none_of(env.begin(), env.end(), [&](const std::string& s) { return s.rfind(name + "=", 0) == 0; }))
      settings.emplace_back(*e);
  }
  std::vector<char*> envp;
  // Pointers are taken only once settings is complete, because adding to the vector could move its
  // strings.
  for (std::string& s : settings) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  // Looks the command up in PATH and returns the error number itself, rather than setting errno.
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + command[0]);
  return pid;
}

// Asks the process to end, gives it three seconds, then kills it, and reaps it either way. The pid
// must be a child that nobody has reaped yet. Zero or less is turned away, since kill would take
// it as a group of processes or all of them.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!WaitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 3s)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// The title is empty when the property is missing or has another type. The length is counted in
// units of 32 bits, so 1024 reads at most 4096 bytes.
std::string Utf8Title(Display* d, XWindow w) {
  const Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long items, rest;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &items, &rest, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), items);
    XFree(data);
  }
  return title;
}

}  // namespace

// Gives the command's exit status, 0 to 255, or -1 if it could not start, ran out of time or was
// ended by a signal. After a timeout it is stopped and reaped before the return.
int RunCommand(const std::vector<std::string>& command, std::chrono::milliseconds timeout) {
  pid_t pid = -1;
  try {
    pid = Spawn(command);
  } catch (const std::runtime_error&) {
    return -1;
  }
  int status = 0;
  if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout)) {
    Stop(pid);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Tries each desktop against NameOf, so the names are spelled in one place. A new desktop has to
// be added both to this list and to the switch in NameOf.
std::optional<TDesktop> DesktopNamed(const std::string& name) {
  for (TDesktop d : {TDesktop::Bare, TDesktop::Openbox, TDesktop::Weston})
    if (name == NameOf(d)) return d;
  return std::nullopt;
}

const char* NameOf(TDesktop desktop) {
  switch (desktop) {
    case TDesktop::Bare: return "bare";
    case TDesktop::Openbox: return "openbox";
    case TDesktop::Weston: return "weston";
  }
  return "";
}

namespace {
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool HasWindowManagerUp(Display* d) {
  Atom type;
  int format;
  unsigned long items, rest;
  unsigned char* data = nullptr;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  // The call also succeeds when the property is absent, so the single item is what shows that a
  // window manager has announced itself.
  const bool up = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                     &rest, &data) == Success &&
                  items == 1;
  if (data) XFree(data);
  return up;
}
}  // namespace

TXServer::TXServer(int dpi, TDesktop desktop) : desktop_(desktop) {
  char scratch[] = "/tmp/tsvetolov-desktop-XXXXXX";
  // mkdtemp writes the six characters it chose over the X's, in scratch itself, and makes the
  // directory open to its user alone.
  if (!mkdtemp(scratch)) throw std::runtime_error("cannot make a directory for the desktop");
  scratch_ = scratch;
  try {
    if (desktop == TDesktop::Weston) {
      StartWeston();
    } else {
      StartXvfb(dpi);
      Connect();
      if (desktop == TDesktop::Openbox) StartOpenbox();
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so what was started so
    // far is stopped and the directory removed here.
    Stop();
    throw;
  }
}

void TXServer::StartXvfb(int dpi) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  const std::string fd = std::to_string(pipe_fds[1]);
  // Xvfb picks a free display number itself and writes it to the inherited end of the pipe once it
  // is ready, so the read below both waits for the server and learns its name.
  pids_.push_back(Spawn({"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-dpi", std::to_string(dpi),
                         "-nolisten", "tcp", "-noreset"},
                        true));  // it reports every display number it finds taken
  // With our copy of the writing end closed, the read ends with 0 if Xvfb dies before it answers;
  // left open, it would block for good.
  close(pipe_fds[1]);
  char buffer[16] = {};
  const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer - 1);
  close(pipe_fds[0]);
  if (n <= 0) throw std::runtime_error("Xvfb did not start");
  // Drops the newline if there is one: "99\n" is read as 3 bytes, of which 2 are kept, and the
  // name becomes ":99".
  name_ = ":" + std::string(buffer, static_cast<std::size_t>(n - (buffer[n - 1] == '\n')));
}

// Openbox with its own defaults, not the user's. It names itself on the
// root window before it has finished starting, and on a busy machine a
// window mapped in between was never shown (5 starts in 50); it is up once
// it runs its start-up command.
void TXServer::StartOpenbox() {
  const std::string log = scratch_ + "/openbox.log", ready = scratch_ + "/openbox-ready";
  // The shell takes the two arguments after its script as $0, the log, and $1, the ready file.
  // With exec, openbox replaces the shell and keeps its pid, so the signal that Stop sends reaches
  // openbox itself.
  pids_.push_back(Spawn({"sh", "-c", "exec openbox --startup \"touch $1\" >\"$0\" 2>&1", log, ready}, false,
                        {"DISPLAY=" + name_, "XDG_CONFIG_HOME=" + scratch_, "XDG_CACHE_HOME=" + scratch_}));
  if (!WaitUntil([&] { return std::filesystem::exists(ready) && HasWindowManagerUp(display_); }, 20s))
    throw std::runtime_error("openbox did not come up:\n" + ReadFile(log));
}

// Weston's headless backend with Xwayland, in a runtime directory and on a
// socket of its own; its log names the X display, whose server starts with
// the first client.
void TXServer::StartWeston() {
  const std::string log = scratch_ + "/weston.log";
  // The pid and the six characters that end the directory's name make the socket's name: pid 4711
  // and a directory ending in Ab12Cd give wl-tsvetolov-4711-Ab12Cd.
  const std::string socket = "wl-tsvetolov-" + std::to_string(getpid()) + "-" + scratch_.substr(scratch_.size() - 6);
  chmod(scratch_.c_str(), 0700);
  pids_.push_back(Spawn({"weston", "--backend=headless-backend.so", "--xwayland", "--socket=" + socket, "--width=1280",
                         "--height=1024", "--idle-time=0", "--log=" + log},
                        true, {"XDG_RUNTIME_DIR=" + scratch_, "XDG_CONFIG_HOME=" + scratch_}));
  const std::string marker = "xserver listening on display ";
  std::string text;
  if (!WaitUntil(
          [&] {
            text = ReadFile(log);
            // Ended already? Asked without reaping it, which Stop() does.
            siginfo_t ended{};
            waitid(P_PID, static_cast<id_t>(pids_.back()), &ended, WEXITED | WNOHANG | WNOWAIT);
            // An ended weston stops the wait early; si_pid stays 0 as long as it runs. The marker
            // is looked for again after the wait, since only its presence means success.
            return text.find(marker) != std::string::npos || ended.si_pid != 0;
          },
          20s) ||
      text.find(marker) == std::string::npos)
    throw std::runtime_error("weston did not come up:\n" + text);
  // The name runs from the end of the marker to the next space or newline, so "xserver listening
  // on display :1" gives ":1".
  const std::size_t at = text.find(marker) + marker.size();
  name_ = text.substr(at, text.find_first_of(" \n", at) - at);
  // This connection is the first client, which makes Xwayland start, so the window manager can be
  // waited for only after it.
  Connect();
  if (!WaitUntil([&] { return HasWindowManagerUp(display_); }, 20s))
    throw std::runtime_error("weston's X window manager did not come up:\n" + ReadFile(log));
}

void TXServer::Connect() {
  // Changes the environment of the whole test process: a program started later goes to the server
  // that connected last, unless its own settings name another display.
  setenv("DISPLAY", name_.c_str(), 1);
  XSetErrorHandler(IgnoreXError);
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) throw std::runtime_error("cannot open display " + name_);
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor))
    throw std::runtime_error("the X server has no XTest");
}

void TXServer::SetResources(const std::string& resources) {
  // Replaces whatever resources were there. Xlib takes its copy of them as a client opens the
  // display, so they have to be set before the program starts; the XSync makes sure that the
  // server has them by then.
  XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
  XSync(display_, False);
}

TXServer::~TXServer() { Stop(); }

// Runs from the destructor and from a constructor that failed, and leaves everything empty, so a
// second call finds nothing to stop.
void TXServer::Stop() {
  // The connection goes before the server does, because Xlib ends the whole process when it finds
  // a connection broken.
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  // Last started, first stopped: openbox goes before the Xvfb that it is a client of. The
  // qualified name is needed because the member Stop hides the function.
  for (auto pid = pids_.rbegin(); pid != pids_.rend(); ++pid) e2e::Stop(*pid);
  pids_.clear();
  // Taking an error code keeps remove_all from reporting a failure by an exception, which must not
  // leave a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

TProgram::TProgram(TXServer& server, const std::vector<std::string>& command, const std::vector<std::string>& env)
    : server_(server) {
  pid_ = Spawn(command, false, env);
}

// The object counts as constructed once the other constructor has returned, so if no window
// appears and FindWindow throws, the destructor still runs and stops the program.
TProgram::TProgram(TXServer& server, const std::vector<std::string>& command, const std::string& title,
                   const std::vector<std::string>& env)
    : TProgram(server, command, env) {
  FindWindow(title, 60s);
  Focus();
}

TProgram::~TProgram() {
  // Running reaps a program that has ended, and its pid may then belong to another process, so
  // only one that still runs is signalled.
  if (Running()) Stop(pid_);
}

namespace {
// The children of a window that are mapped and shown, in stacking order.
std::vector<XWindow> ViewableChildren(Display* d, XWindow parent) {
  XWindow root_return, parent_return;
  XWindow* children = nullptr;
  unsigned int count = 0;
  std::vector<XWindow> viewable;
  if (!XQueryTree(d, parent, &root_return, &parent_return, &children, &count)) return viewable;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a;
    // A window can vanish after XQueryTree listed it; its attributes then cannot be read and it is
    // left out.
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) viewable.push_back(children[i]);
  }
  if (children) XFree(children);
  return viewable;
}
}  // namespace

bool TProgram::FindWindowNow(const std::string& title) {
  // A window manager puts each top-level window into a frame of its own,
  // so the program's window may be a grandchild of the root.
  Display* d = server_.display();
  std::function<void(XWindow, int)> search = [&](XWindow parent, int depth) {
    for (XWindow child : ViewableChildren(d, parent)) {
      if (window_) return;
      if (!server_.claimed().count(child) && Utf8Title(d, child) == title) window_ = child;
      else if (depth < 2) search(child, depth + 1);
    }
  };
  search(DefaultRootWindow(d), 0);
  // Claimed for as long as the server keeps the set, so that a second program with the same title
  // finds its own window and not this one.
  if (window_) server_.claimed().insert(window_);
  return window_ != 0;
}

void TProgram::FindWindow(const std::string& title, std::chrono::milliseconds timeout) {
  // A program that ends stops the wait at once, so the window has to be checked again to tell
  // success from that.
  if (WaitUntil([&] { return FindWindowNow(title) || !Running(); }, timeout) && window_) return;
  // What there is instead, to tell a program that never showed its window
  // from a window manager that never let it show.
  std::string seen;
  Display* d = server_.display();
  for (XWindow w : ViewableChildren(d, DefaultRootWindow(d)))
    seen += " " + std::to_string(w) + " '" + Utf8Title(d, w) + "'";
  throw std::runtime_error("no window titled " + title + " appeared (" + (Running() ? "running" : "ended") +
                           "); viewable top-level windows:" + (seen.empty() ? " none" : seen));
}

// Under a window manager, waits for it to give the window the focus, as it
// does to a new window, and asks it to if it does not; on a bare server,
// focuses the window as a window manager would. Then gives the program a
// moment to take the focus before any input arrives.
void TProgram::Focus() {
  Display* d = server_.display();
  const auto focused = [&] {
    XWindow focus;
    int revert;
    XGetInputFocus(d, &focus, &revert);
    return focus == window_;
  };
  if (server_.HasWindowManager()) {
    // From a pager: obeyed, not second-guessed.
    if (!WaitUntil(focused, 1s)) SendMessage("_NET_ACTIVE_WINDOW", {2, CurrentTime}, true);
    // Weston's headless backend has no keyboard and focuses nothing.
    WaitUntil(focused, 1s);
  } else {
    // X refuses the focus to a window that is not viewable, so this has to come after the window
    // has been found on show.
    XSetInputFocus(d, window_, RevertToPointerRoot, CurrentTime);
    WaitUntil(focused, 5s);
  }
  std::this_thread::sleep_for(300ms);
}

// Returns once the server has handled every request sent so far. It does not tell whether the
// program has acted on them yet.
void TProgram::Sync() const { XSync(server_.display(), False); }

// Gives the window's inner corner in the root's coordinates, whatever frame it sits in. It is
// asked anew each time, so a window that has moved is still hit.
void TProgram::Origin(int& x, int& y) const {
  XWindow child;
  Display* d = server_.display();
  XTranslateCoordinates(d, window_, DefaultRootWindow(d), 0, 0, &x, &y, &child);
}

int TProgram::client_width() const {
  XWindowAttributes a;
  XGetWindowAttributes(server_.display(), window_, &a);
  return a.width;
}

int TProgram::client_height() const {
  XWindowAttributes a;
  XGetWindowAttributes(server_.display(), window_, &a);
  return a.height;
}

// The position counts from the window's inner corner: for a window at 100, 50 the point 10, 20 is
// 110, 70 on the screen. The -1 keeps the pointer on the screen where it is.
void TProgram::MovePointer(int x, int y) {
  int ox, oy;
  Origin(ox, oy);
  XTestFakeMotionEvent(server_.display(), -1, ox + x, oy + y, CurrentTime);
  Sync();
}

void TProgram::Click(int x, int y, unsigned button) {
  Display* d = server_.display();
  int ox, oy;
  Origin(ox, oy);
  XTestFakeMotionEvent(d, -1, ox + x, oy + y, CurrentTime);
  XTestFakeButtonEvent(d, button, True, CurrentTime);
  XTestFakeButtonEvent(d, button, False, CurrentTime);
  Sync();
}

// Presses the key that carries the keysym, without any Shift it may need, and only queues the
// request; the callers sync.
void TProgram::FakeKey(const char* keysym, bool down) {
  Display* d = server_.display();
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(keysym)), down, CurrentTime);
}

void TProgram::Key(const char* keysym, bool shift) {
  Key(keysym, shift ? std::vector<const char*>{"Shift_L"} : std::vector<const char*>{});
}

// Modifiers go down in the order given and come up in reverse around the key, so Control_L and
// Shift_L with "a" ends with Shift_L let go before Control_L. One Sync at the end covers them all.
void TProgram::Key(const char* keysym, const std::vector<const char*>& modifiers) {
  for (const char* m : modifiers) FakeKey(m, true);
  FakeKey(keysym, true);
  FakeKey(keysym, false);
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) FakeKey(*m, false);
  Sync();
}

// The key stays held for all later input until KeyUp is called with the same name.
void TProgram::KeyDown(const char* keysym) {
  FakeKey(keysym, true);
  Sync();
}

void TProgram::KeyUp(const char* keysym) {
  FakeKey(keysym, false);
  Sync();
}

// Gives the text as UTF-8 with the name of the encoding it was stored in. Several strings in one
// property are joined without a separator, and both parts are empty if the property is missing.
std::pair<std::string, std::string> TProgram::TextProperty(const char* name) const {
  Display* d = server_.display();
  XTextProperty property{};
  if (!XGetTextProperty(d, window_, &property, XInternAtom(d, name, False)) || !property.value) return {};
  char* encoding = XGetAtomName(d, property.encoding);
  std::pair<std::string, std::string> result{{}, encoding ? encoding : ""};
  if (encoding) XFree(encoding);
  char** list = nullptr;
  int count = 0;
  if (Xutf8TextPropertyToTextList(d, &property, &list, &count) >= Success && count > 0) {
    for (int i = 0; i < count; ++i) result.first += list[i];
    XFreeStringList(list);
  }
  XFree(property.value);
  return result;
}

void TProgram::SendMessage(const char* type, const std::vector<long>& data, bool to_window_manager) {
  Display* d = server_.display();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window_;
  e.xclient.message_type = XInternAtom(d, type, False);
  e.xclient.format = 32;
  for (std::size_t i = 0; i < data.size() && i < 5; ++i) e.xclient.data.l[i] = data[i];
  // A window manager takes requests about a window on the root, as EWMH
  // has them sent.
  if (to_window_manager)
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  else
    XSendEvent(d, window_, False, NoEventMask, &e);
  Sync();
}

// This only asks: the program decides whether to close, and WaitExit shows whether it ended.
void TProgram::RequestClose() {
  SendMessage("WM_PROTOCOLS", {static_cast<long>(XInternAtom(server_.display(), "WM_DELETE_WINDOW", False)), CurrentTime});
}

XWindow TProgram::GoneWindow() const {
  Display* d = server_.display();
  const XWindow w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(d, w);
  Sync();
  return w;
}

void TProgram::Maximize() {
  Display* d = server_.display();
  // Add both states, asked for by an application.
  SendMessage("_NET_WM_STATE",
              {1, static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
               static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 1},
              true);
}

std::string TProgram::Title() const { return Utf8Title(server_.display(), window_); }

std::vector<std::pair<int, int>> TProgram::IconSizes() const {
  Display* d = server_.display();
  Atom type;
  int format;
  unsigned long items, rest;
  unsigned char* data = nullptr;
  std::vector<std::pair<int, int>> sizes;
  if (XGetWindowProperty(d, window_, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 20, False, XA_CARDINAL, &type,
                         &format, &items, &rest, &data) == Success &&
      data && format == 32) {
    // Width, height, then width x height pixels, for each icon; Xlib hands
    // 32-bit items over as longs.
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i + 2 <= items;) {
      const unsigned long w = v[i], h = v[i + 1];
      // An icon of 16 x 16 takes 2 + 256 items. With 258 items exactly 256 are left after its
      // header and it is kept; with 257 only 255 are left, and the list ends without it.
      if (w == 0 || h == 0 || w * h > items - i - 2) break;
      sizes.emplace_back(static_cast<int>(w), static_cast<int>(h));
      i += 2 + w * h;
    }
  }
  if (data) XFree(data);
  return sizes;
}

void TProgram::Move(int x, int y) {
  XMoveWindow(server_.display(), window_, x, y);
  Sync();
}

// Under a window manager the request may be handed to it to change or refuse, and Sync waits for
// the server alone, so the new size need not be there on return.
void TProgram::Resize(int width, int height) {
  XResizeWindow(server_.display(), window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  Sync();
}

std::vector<Rgb> TProgram::Pixels(int x, int y, int width, int height) const {
  // From the window itself: under Xwayland the root shows nothing of it.
  XImage* image = XGetImage(server_.display(), window_, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // A rectangle that reaches outside the window is an X error; the handler set in Connect lets it
  // pass, and it shows up here as a null image.
  if (!image)
    throw std::runtime_error("cannot read " + std::to_string(width) + " x " + std::to_string(height) + " pixels at " +
                             std::to_string(x) + ", " + std::to_string(y) + " of a window of " +
                             std::to_string(client_width()) + " x " + std::to_string(client_height()));
  // Row by row from the top, so the pixel at x, y is item y * width + x. The mask keeps the 24
  // bits of colour and drops anything above them.
  std::vector<Rgb> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) pixels.push_back(static_cast<Rgb>(XGetPixel(image, i, j) & 0xFFFFFF));
  XDestroyImage(image);
  return pixels;
}

namespace {
// Writes length, type, data and checksum. The length counts the data alone, while the checksum
// covers the type as well; both go out with the highest byte first, so 1280 is written as 0, 0, 5,
// 0.
void PngChunk(std::ofstream& out, const char* type, const std::string& data) {
  auto be32 = [&](std::uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.write(b, 4);
  };
  be32(static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  be32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}
}  // namespace

void TProgram::SaveScreenshot(const std::string& path) const {
  const int w = client_width(), h = client_height();
  const std::vector<Rgb> pixels = Pixels(0, 0, w, h);
  std::string raw;
  for (int y = 0; y < h; ++y) {
    // Each row starts with its filter byte, so it takes 1 + 3 * w bytes: 7 for a width of 2.
    raw += '\0';  // no filter
    for (int x = 0; x < w; ++x) {
      const Rgb p = pixels[static_cast<std::size_t>(y * w + x)];
      raw += {char(p >> 16), char(p >> 8), char(p)};
    }
  }
  // compressBound gives the most that compress2 can need, so the buffer is large enough; it is cut
  // to the size really used afterwards.
  std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
  uLongf packed_size = static_cast<uLongf>(packed.size());
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(packed_size);
  std::string header;
  for (std::uint32_t v : {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)})
    header += {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  header += {8, 2, 0, 0, 0};  // 8-bit RGB
  std::ofstream out(path, std::ios::binary);
  out.write("\x89PNG\r\n\x1a\n", 8);
  PngChunk(out, "IHDR", header);
  PngChunk(out, "IDAT", packed);
  PngChunk(out, "IEND", "");
  if (!out) throw std::runtime_error("cannot write " + path);
}

Rgb TProgram::Pixel(int x, int y) const { return Pixels(x, y, 1, 1)[0]; }

// Reads a line such as "VmRSS:   12345 kB": stol skips the blanks and stops at the unit, giving
// 12345. An ended process has no such line, and the call throws.
long TProgram::ResidentKb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  throw std::runtime_error("no resident size for process " + std::to_string(pid_));
}

// The program counts as idle when its processor time has not grown for the whole of quiet. The
// timeout must be longer than quiet, or it runs out before that can be seen.
bool TProgram::WaitIdle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) const {
  auto cpu_ticks = [this] {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold blanks or a ')', so the fields
    // are counted from the last ')'. The first one after it is field 3, where the loop starts.
    std::istringstream fields(all.substr(all.rfind(')') + 2));  // after the command name
    std::string field;
    long long ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i)
      if (i >= 14) ticks += std::stoll(field);  // user and system time
    return ticks;
  };
  long long last = cpu_ticks();
  auto still_since = std::chrono::steady_clock::now();
  return WaitUntil(
      [&] {
        const long long now = cpu_ticks();
        if (now != last) {
          last = now;
          still_since = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - still_since >= quiet;
      },
      timeout);
}

bool TProgram::Running() {
  // Tests whether a code is stored, not its value, so an exit with 0 counts as ended too. Once the
  // process is reaped, waitpid must not be asked about it again.
  if (exit_code_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // A program ended by a signal gets 128 plus its number, as a shell reports it: signal 9 gives
  // 137.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

// The code is the one that Running stored; it is empty if the program still ran when the time was
// up.
std::optional<int> TProgram::WaitExit(std::chrono::milliseconds timeout) {
  WaitUntil([this] { return !Running(); }, timeout);
  return exit_code_;
}

}  // namespace e2e
