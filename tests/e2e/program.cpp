/*
 * Runs one program on a desktop session and drives its main window. A constructor spawns the
 * process, a search by title settles window_, and input and queries then go to the session's
 * driver, with client coordinates made screen ones by adding Position(). Apart from the
 * destructor, Running() is the one place that reaps the process, and the exit code it stores is
 * what WaitExit() returns.
 */
#include "program.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "png.h"
#include "process.h"

namespace e2e {

using namespace std::chrono_literals;

TProgram::TProgram(TDesktopSession& server, const std::vector<std::string>& command,
                   const std::vector<std::string>& env)
    : server_(server), desktop_(server.driver()) {
  pid_ = Spawn(command, false, env);
}

TProgram::TProgram(TDesktopSession& server, const std::vector<std::string>& command, const std::string& title,
                   const std::vector<std::string>& env)
    : TProgram(server, command, env) {
  // The delegated constructor has finished, so the object counts as built: if FindWindow() throws,
  // the destructor still runs and stops the process.
  FindWindow(title, 60s);
  desktop_.Focus(window_);
}

TProgram::~TProgram() {
  // Once Running() has reaped the process, its pid may pass to another, so StopProcess() must not
  // be given it.
  if (Running()) StopProcess(pid_);
}

bool TProgram::FindWindowNow(const std::string& title) {
  // Once found, the window is kept and later titles are not looked at. The set of claimed windows
  // is shared through the session and handed to each search, which matters when two copies have
  // the same title.
  if (!window_) window_ = desktop_.FindWindow(title, server_.claimed());
  if (window_) server_.claimed().insert(window_);
  return window_ != 0;
}

void TProgram::FindWindow(const std::string& title, std::chrono::milliseconds timeout) {
  // A program that ends cuts the wait short; window_ then tells a window found from an exit.
  if (WaitUntil([&] { return FindWindowNow(title) || !Running(); }, timeout) && window_) return;
  // What there is instead, to tell a program that never showed its window
  // from a desktop that never let it show.
  const std::string seen = desktop_.DescribeWindows();
  // Under Wine, which of its processes were there, and how far each had
  // come, says where the start stopped.
  std::string processes;
  if (const char* prefix = std::getenv("WINEPREFIX"))
    processes = "\nthe processes of its Wine prefix:\n" + DescribeProcessesWith(std::string("WINEPREFIX=") + prefix);
  throw std::runtime_error("no window titled " + title + " appeared (" + (Running() ? "running" : "ended") +
                           "); viewable top-level windows:" + (seen.empty() ? " none" : seen) + processes);
}

std::size_t TProgram::TopLevelsShown() const { return desktop_.TopLevelsShown(); }

std::pair<int, int> TProgram::Position() const {
  const auto area = desktop_.Area(window_);
  return {area.x, area.y};
}

int TProgram::client_width() const { return desktop_.Area(window_).width; }

int TProgram::client_height() const { return desktop_.Area(window_).height; }

void TProgram::MovePointer(int x, int y) {
  // The position is read anew each time, so a moved window is still hit: with its client area at
  // 640, 300, the point 5, 5 is 645, 305 on the screen.
  const auto [ox, oy] = Position();
  desktop_.MovePointer(ox + x, oy + y);
  desktop_.Sync();
}

void TProgram::Click(int x, int y, unsigned button) {
  const auto [ox, oy] = Position();
  desktop_.MovePointer(ox + x, oy + y);
  desktop_.Button(button, true);
  desktop_.Button(button, false);
  desktop_.Sync();
}

void TProgram::ButtonDown(unsigned button) {
  desktop_.Button(button, true);
  desktop_.Sync();
}

void TProgram::ButtonUp(unsigned button) {
  desktop_.Button(button, false);
  desktop_.Sync();
}

void TProgram::Key(const char* keysym, const std::vector<const char*>& modifiers) {
  for (const char* m : modifiers) desktop_.Key(m, true);
  desktop_.Key(keysym, true);
  desktop_.Key(keysym, false);
  // Released in reverse, so that the modifiers nest around the key: Alt_L down, F4 down, F4 up,
  // Alt_L up.
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) desktop_.Key(*m, false);
  desktop_.Sync();
}

void TProgram::KeyDown(const char* keysym) {
  desktop_.Key(keysym, true);
  desktop_.Sync();
}

void TProgram::KeyUp(const char* keysym) {
  desktop_.Key(keysym, false);
  desktop_.Sync();
}

std::pair<std::string, std::string> TProgram::TextProperty(const char* name) const {
  return desktop_.TextProperty(window_, name);
}

void TProgram::SendMessage(const char* type, const std::vector<long>& data, bool to_window_manager) {
  desktop_.SendMessage(window_, type, data, to_window_manager);
}

void TProgram::RequestClose() { desktop_.Close(window_); }

TWindowId TProgram::GoneWindow() const { return desktop_.GoneWindow(); }

void TProgram::FullScreen(bool on) { desktop_.FullScreen(window_, on); }

bool TProgram::IsFullScreen() const { return desktop_.IsFullScreen(window_); }

void TProgram::Maximize() { desktop_.Maximize(window_); }

std::string TProgram::Title() const { return desktop_.Title(window_); }

std::optional<std::string> TProgram::AppId() const { return desktop_.AppId(window_); }

TDesktopDriver::TTitleBar TProgram::TitleBar() const { return desktop_.TitleBar(window_); }

std::vector<std::pair<int, int>> TProgram::IconSizes() const { return desktop_.IconSizes(window_); }

void TProgram::Move(int x, int y) { desktop_.Move(window_, x, y); }

void TProgram::Resize(int width, int height) { desktop_.Resize(window_, width, height); }

std::vector<Rgb> TProgram::DevicePixels(int x, int y, int width, int height) const {
  return desktop_.Pixels(window_, x, y, width, height);
}

std::vector<Rgb> TProgram::Pixels(int x, int y, int width, int height) const {
  const auto device = DevicePixels(x, y, width, height);
  const auto s = static_cast<std::size_t>(scale());
  if (s == 1) return device;
  std::vector<Rgb> pixels;
  pixels.reserve(device.size() / (s * s));
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // A row of device holds width times s pixels, and each layout pixel is a block of s by s, of
  // which the top-left is taken. With s 2 and width 3, row 1, column 2 is index 2 * 3 * 2 + 2 * 2
  // = 16.
  for (std::size_t row = 0; row < h; ++row)
    for (std::size_t column = 0; column < w; ++column) pixels.push_back(device[row * s * w * s + column * s]);
  return pixels;
}

void TProgram::SaveScreenshot(const std::string& path) const {
  const int w = client_width(), h = client_height();
  WritePng(path, w * scale(), h * scale(), DevicePixels(0, 0, w, h));
}

Rgb TProgram::Pixel(int x, int y) const { return Pixels(x, y, 1, 1)[0]; }

long TProgram::ResidentKb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  // stol() skips the blanks and stops at the unit, so VmRSS: 5120 kB gives 5120. A process that
  // has ended has no such line, and the call throws.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  throw std::runtime_error("no resident size for process " + std::to_string(pid_));
}

bool TProgram::Running() {
  // waitpid() reports an end only once; asked again it fails, which the test below would take for
  // still running. The stored code prevents that.
  if (exit_code_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // An end by a signal is given as shells give it, 128 plus the signal's number: SIGKILL, 9,
  // becomes 137.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

std::optional<int> TProgram::WaitExit(std::chrono::milliseconds timeout) {
  WaitUntil([this] { return !Running(); }, timeout);
  return exit_code_;
}

}  // namespace e2e
