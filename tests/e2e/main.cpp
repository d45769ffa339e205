// The scenarios' command line: how the program is started, which program
// it is and on which desktop; or, instead of the scenarios, a screenshot.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "frame.h"
#include "geometry.h"
#include "named.h"
#include "process.h"
#include "run.h"
#include "program.h"

using namespace std::chrono_literals;

namespace e2e {

TRun g_run;

namespace {

// The picture at the top of the README: the real window in a server at 96
// DPI after `presses` presses of Start (with none, the first frame). Each
// press is held until Start looks pressed, so that the next goes in only
// once the program has taken it, and the picture is taken once a move is
// shown and Start looks released again.
int TakeScreenshot(const std::string& path, int presses) {
  TDesktopSession server(96, g_run.desktop, g_run.client, g_run.devices, {.scale = g_run.scale});
  TProgram program(server, g_run.command, "Цветолов");
  const TGeometry geometry(96);
  const auto frame = [&] { return FrameOf(program, geometry); };
  if (!WaitUntil([&] { return FirstFrameShown(frame(), program, geometry); }, 60s)) {
    std::fprintf(stderr, "the window never showed its first frame\n");
    return 1;
  }
  const TBox start = geometry.start;
  const auto look = [&] { return program.Pixels(start.left, start.top, start.width, start.height); };
  const auto released = look();
  for (int n = 0; n < presses; ++n) {
    const bool pressed = HoldUntilPressed(program, start, released, 20s);
    program.ButtonUp();
    if (!pressed || !WaitUntil([&] { return !LooksPressed(released, look()) && frame().Painted() > 0; }, 20s)) {
      std::fprintf(stderr, "press %d of Start showed no move\n", n + 1);
      return 1;
    }
  }
  program.MovePointer(geometry.client_width - 4, geometry.client_height - 4);
  program.SaveScreenshot(path);
  return 0;
}

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
  using e2e::g_run;
  ::testing::InitGoogleTest(&argc, argv);
  int i = 1;
  std::string skip_unless, screenshot, presses = "6", program = "linux", desktop = "bare", client = "x11", scale = "1";
  for (; i < argc && std::string(argv[i]) != "--"; ++i) {
    const std::string arg = argv[i];
    auto option = [&](const char* name, std::string& value) {
      const bool matches = arg.rfind(name, 0) == 0;
      if (matches) value = arg.substr(std::string(name).size());
      return matches;
    };
    if (!(option("--screenshot=", screenshot) || option("--presses=", presses) || option("--wine=", g_run.wine) ||
          option("--helper=", g_run.helper) || option("--skip-unless=", skip_unless) ||
          option("--desktop=", desktop) || option("--program=", program) || option("--client=", client) ||
          option("--keyboard=", g_run.devices.keyboard) || option("--pointer=", g_run.devices.pointer) ||
          option("--scale=", scale) || option("--kwin=", g_run.devices.kwin))) {
      std::fprintf(stderr, "%s: unknown option %s\n", argv[0], arg.c_str());
      return 2;
    }
  }
  for (++i; i < argc; ++i) g_run.command.emplace_back(argv[i]);
  const auto desktop_named = e2e::Named(e2e::kDesktops, desktop);
  const auto program_named = e2e::Named(e2e::kPrograms, program);
  const bool wayland = client == "wayland";
  g_run.scale = scale.size() == 1 && std::isdigit(static_cast<unsigned char>(scale[0])) ? scale[0] - '0' : 0;
  if (g_run.scale < 1 || !desktop_named || !program_named || (client != "x11" && !wayland) ||
      (wayland && desktop == "sway" && (g_run.devices.keyboard.empty() || g_run.devices.pointer.empty())) ||
      (desktop == "kde" && g_run.devices.kwin.empty()) ||
      (g_run.command.empty() && !GTEST_FLAG_GET(list_tests))) {
    std::fprintf(stderr,
                 "usage: %s [--program=linux|wine64|wine32] [--desktop=bare|openbox|weston|sway|kde|gnome] [--wine=WINE] "
                 "[--client=x11|wayland [--keyboard=HELPER --pointer=HELPER]] [--kwin=HELPER] [--scale=N] [--helper=EXE] "
                 "[--skip-unless=CHECK] "
                 "[--screenshot=PNG [--presses=N]] -- COMMAND...\n",
                 argv[0]);
    return 2;
  }
  g_run.desktop = *desktop_named;
  g_run.program = *program_named;
  g_run.client = wayland ? e2e::TClient::Wayland : e2e::TClient::X11;
  // Window titles are decoded from X's encodings into UTF-8.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // A check that says whether this machine can run the program at all; if
  // it cannot, every scenario is skipped with the check's own words.
  if (!skip_unless.empty() && !GTEST_FLAG_GET(list_tests)) {
    std::string output;
    if (FILE* check = popen((skip_unless + " 2>&1").c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, check)) output += buffer;
      if (pclose(check) != 0) g_run.unavailable = output.empty() ? skip_unless + " failed" : output;
    }
  }
  if (!screenshot.empty()) {
    // Caught so that the stack unwinds: uncaught, it would end the driver
    // with its X server and the program still running.
    try {
      return e2e::TakeScreenshot(screenshot, std::stoi(presses));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  return RUN_ALL_TESTS();
}
