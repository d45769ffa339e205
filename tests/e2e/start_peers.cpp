// Nothing outside the program holds its window back: a bus, a screen
// reader's daemons or a compositor that is there but does not answer, or
// answers what no desktop says. Each ends in the window, within a bound
// far under the 25 s of a single call that Qt waits for, or in the
// program's own message and code 1; and each thing it could not use is
// said, once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "peers.h"
#include "process.h"

using namespace std::chrono_literals;
using namespace e2e;

namespace {

// What a row starts: the peers, held for the length of the row, and the
// settings that lead the program to them.
struct TSetting {
  std::shared_ptr<void> peers = {};
  std::vector<std::string> env = {};
  std::vector<std::string> unset = {};  // taken out of the environment
};

// The program's words for a bus it went without.
std::string WentWithout(const std::string& bus) {
  return "tsvetolov: " + bus + " does not answer within 2 s; the window goes without a screen reader\n";
}

// A shell's single quotes around `text`, which holds none.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

TEST_F(Program, NothingOutsideHoldsTheWindowBack) {
  if (auto why = Cannot({TNeed::OwnStart})) GTEST_SKIP() << *why;
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tsvetolov-peers-" + std::to_string(getpid()));
  const std::string runtime = (dir / "runtime").string(), silent = runtime + "/silent",
                    wayland = runtime + "/wayland-hostile";
  const auto accessibility = [&](TAccessibilitySession::TPart part) {
    return [&, part] {
      auto session = std::make_shared<TAccessibilitySession>(runtime);
      session->Stop(part);
      return TSetting{session, {"DBUS_SESSION_BUS_ADDRESS=" + session->address()}};
    };
  };
  const auto compositor = [&](int scale) {
    return [&, scale] {
      return TSetting{std::make_shared<THostileCompositor>(wayland, scale), {"WAYLAND_DISPLAY=" + wayland}};
    };
  };
  const auto silent_socket = [&](std::vector<std::string> env) {
    return [&, env] { return TSetting{std::make_shared<TSilentSocket>(silent), env}; };
  };
  const std::string no_display = "tsvetolov: no display to show the window on: DISPLAY is not set, and ";
  const std::string scale_outside = " gives its screen a scale of ";
  const struct {
    const char* what;
    std::function<TSetting()> set;
    bool window;        // the window, or else the program's message and code 1, without an X display
    std::string said;   // all that the program says, or the start of it where the end is libwayland's
    const char* bare;   // what a bare Qt program does, for the table to show what is ours
  } rows[] = {
      {"a session bus that takes the connection and says nothing",
       silent_socket({"DBUS_SESSION_BUS_ADDRESS=unix:path=" + silent}), true,
       WentWithout("the session bus unix:path=" + silent), "no window in 300 s"},
      {"the same at the session's own place, $XDG_RUNTIME_DIR/bus",
       [&] { return TSetting{std::make_shared<TSilentSocket>(runtime + "/bus"), {}}; }, true,
       WentWithout("the session bus unix:path=" + runtime + "/bus"), "no window in 300 s"},
      {"a session bus that answers Hello and then nothing",
       [&] {
         auto bus = std::make_shared<TStallingBus>(runtime + "/stalling");
         return TSetting{bus, {"DBUS_SESSION_BUS_ADDRESS=" + bus->address()}};
       },
       true, WentWithout("the session bus unix:path=" + runtime + "/stalling"), "the window after 25 s"},
      {"a session bus whose socket is gone, as an ended session leaves its address",
       [&] { return TSetting{nullptr, {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/gone"}}; }, true, "",
       "the window, without a screen reader, and nothing said"},
      {"AT_SPI_BUS_ADDRESS at a socket that is gone",
       [&] { return TSetting{nullptr, {"AT_SPI_BUS_ADDRESS=unix:path=" + runtime + "/gone"}}; }, true, "",
       "the window, without a screen reader, and nothing said"},
      {"the accessibility bus's launcher stopped", accessibility(TAccessibilitySession::kLauncher), true,
       WentWithout("the accessibility bus"), "the window after 50 s"},
      {"the accessibility registry stopped", accessibility(TAccessibilitySession::kRegistry), true,
       WentWithout("the accessibility bus"), "the window after 50 s"},
      {"the accessibility bus itself stopped", accessibility(TAccessibilitySession::kBus), true,
       WentWithout("the accessibility bus"), "no window in 120 s"},
      {"AT_SPI_BUS_ADDRESS at a socket that says nothing", silent_socket({"AT_SPI_BUS_ADDRESS=unix:path=" + silent}),
       true, WentWithout("the accessibility bus unix:path=" + silent), "no window in 120 s"},
      {"a Wayland socket that says nothing, and an X display", silent_socket({"WAYLAND_DISPLAY=" + silent}), true,
       "tsvetolov: the Wayland display " + silent + " does not answer within 2 s; the window goes on X11\n",
       "no window: Qt's first round trip waits for ever"},
      {"a Wayland socket that says nothing, and no X display", silent_socket({"WAYLAND_DISPLAY=" + silent}), false,
       no_display + "the Wayland display " + silent + " does not answer within 2 s\n", "waits for ever"},
      {"QT_QPA_PLATFORM=wayland, with a Wayland socket that says nothing",
       silent_socket({"WAYLAND_DISPLAY=" + silent, "QT_QPA_PLATFORM=wayland"}), false,
       "tsvetolov: QT_QPA_PLATFORM asks for wayland, and the Wayland display " + silent +
           " does not answer within 2 s\n",
       "waits for ever"},
      {"QT_QPA_PLATFORM naming a platform that the program does not take",
       [] { return TSetting{nullptr, {"QT_QPA_PLATFORM=eglfs"}}; }, true,
       "tsvetolov: QT_QPA_PLATFORM=eglfs names no platform that the program can take (wayland or xcb), and is "
       "set aside\n",
       "Qt's eglfs finds no DRM device, and aborts"},
      {"a compositor whose screen has a scale of 1000, and an X display", compositor(1000), true,
       "tsvetolov: the Wayland display " + wayland + scale_outside + "1000, where a desktop sets 1 to 8; the window " +
           "goes on X11\n",
       "a crash in Qt's buffer code"},
      {"a compositor whose screen has a scale of 0, and no X display", compositor(0), false,
       no_display + "the Wayland display " + wayland + scale_outside + "0, where a desktop sets 1 to 8\n",
       "libwayland's own line, then Qt's"},
      {"a compositor that ends the connection over a protocol error", compositor(1), false,
       "tsvetolov: the Wayland display " + wayland + " ended the connection over a protocol error: wl_compositor@",
       "libwayland's own line, then Qt's"},
      {"QT_FATAL_WARNINGS=1, and no runtime directory to warn of",
       [] { return TSetting{nullptr, {"QT_FATAL_WARNINGS=1"}, {"XDG_RUNTIME_DIR"}}; }, true, "",
       "Qt's warning, then an abort"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SCOPED_TRACE(std::string("a bare Qt program: ") + row.bare);
    RemoveTree(dir);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const std::string said = (dir / "said").string();
    try {
      const TSetting setting = row.set();
      // The test's own buses and compositor are set aside first, and the
      // row's settings come after.
      std::string shell = "exec env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS -u WAYLAND_DISPLAY";
      if (!row.window) shell += " -u DISPLAY";
      for (const std::string& name : setting.unset) shell += " -u " + name;
      if (setting.unset.empty()) shell += " XDG_RUNTIME_DIR=" + Quoted(runtime);
      for (const std::string& env : setting.env) shell += " " + Quoted(env);
      shell += " \"$@\" 2>" + Quoted(said);
      const auto started = std::chrono::steady_clock::now();
      if (row.window) {
        ASSERT_NO_FATAL_FAILURE(Start(96, {.shell = shell}));
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_LT(waited, kDeadline) << "the window came only after "
                                     << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
        EXPECT_TRUE(program->Running());
        program.reset();
        EXPECT_EQ(ReadFile(said), row.said);
      } else {
        std::vector<std::string> command = {"sh", "-c", shell, "sh"};
        command.insert(command.end(), g_run.command.begin(), g_run.command.end());
        EXPECT_EQ(RunCommand(command, kDeadline), 1) << "not the program's code 1 within " << kDeadline.count() << " s";
        const std::string text = ReadFile(said);
        EXPECT_TRUE(text.starts_with(row.said) && text.ends_with("\n") &&
                    text.find('\n') == text.size() - 1)
            << "said: " << text;
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    program.reset();
  }
  RemoveTree(dir);
}

// A screen reader's buses that answer are the program's: it comes up on
// the accessibility bus of a session whose launcher and registry run, and
// says nothing of them.
TEST_F(Program, AnAccessibilityBusThatAnswersIsTaken) {
  if (auto why = Cannot({TNeed::OwnStart})) GTEST_SKIP() << *why;
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tsvetolov-peers-" + std::to_string(getpid()));
  RemoveTree(dir);
  fs::create_directories(dir);
  const std::string said = (dir / "said").string();
  {
    const TAccessibilitySession session(dir.string());
    const std::string none = session.Applications();
    ASSERT_NO_FATAL_FAILURE(Start(96, {.env = {"DBUS_SESSION_BUS_ADDRESS=" + session.address()},
                                       .shell = "exec env -u AT_SPI_BUS_ADDRESS \"$@\" 2>" + Quoted(said)}));
    std::string now;
    EXPECT_TRUE(WaitUntil([&] { return (now = session.Applications()) != none; }, kDeadline))
        << "the registry holds no more than before the program: " << now;
    program.reset();
  }
  EXPECT_EQ(ReadFile(said), "");
  RemoveTree(dir);
}

}  // namespace
