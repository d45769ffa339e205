// Start-up under sway: the Linux program as a native Wayland client
// against the same program through an Xwayland beside it, taking turns on
// one sway, from the start of the process to its first frame on the output
// (four white circles, read back through screencopy), with the driver's
// own pieces. Medians, and each run's time.
//
//   wayland_startup KEYBOARD POINTER PROGRAM [RUNS]
//
// KEYBOARD and POINTER are the driver's virtual devices, which its sway
// puts on the seat.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop.h"
#include "process.h"

using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

// Runs of eight white pixels on the output, which only the circles have.
std::size_t WhiteRuns(e2e::TCompositor& sway) {
  std::size_t runs = 0, run = 0;
  for (std::uint32_t p : sway.Grab(0, 0, kWidth, kHeight)) {
    run = p == 0xFFFFFF ? run + 1 : 0;
    if (run == 8) ++runs, run = 0;
  }
  return runs;
}

// Milliseconds from the start to the first frame, and the window closed.
double FirstFrame(e2e::TCompositor& sway, const std::vector<std::string>& command,
                  const std::vector<std::string>& env) {
  const auto started = std::chrono::steady_clock::now();
  const pid_t program = e2e::Spawn(command, true, env);
  // The output holds no white but the circles': dark until the window.
  // Read back as fast as screencopy goes, with no pause.
  while (WhiteRuns(sway) <= 1000)
    if (e2e::HasEnded(program) || std::chrono::steady_clock::now() - started > 30s)
      throw std::runtime_error("no first frame: the program ended or took 30 s");
  const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  e2e::StopProcess(program);
  if (!e2e::WaitUntil([&] { return WhiteRuns(sway) == 0; }, 30s)) throw std::runtime_error("the window stayed");
  return took;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s KEYBOARD POINTER PROGRAM [RUNS]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 4 ? std::stoi(argv[4]) : 9;
  try {
    e2e::TDesktopSession session(96, e2e::TDesktop::Sway, e2e::TClient::Wayland, {argv[1], argv[2]},
                                 {.xwayland_beside = true});
    auto& sway = dynamic_cast<e2e::TCompositor&>(session.driver());
    const struct Way {
      const char* name;
      std::vector<std::string> command, env;
    } ways[] = {
        {"native Wayland", {argv[3]}, {}},
        {"Xwayland", {"env", "-u", "WAYLAND_DISPLAY", argv[3]}, {"DISPLAY=" + session.xwayland_beside()}},
    };
    FirstFrame(sway, ways[1].command, ways[1].env);  // Xwayland starts with its first client
    std::vector<double> times[2];
    for (int r = 0; r < runs; ++r)
      for (int w = 0; w < 2; ++w) times[w].push_back(FirstFrame(sway, ways[w].command, ways[w].env));
    for (int w = 0; w < 2; ++w) {
      std::printf("%-15s median %6.1f ms   runs:", ways[w].name, Median(times[w]));
      for (double t : times[w]) std::printf(" %.0f", t);
      std::printf("\n");
    }
    std::printf("native / Xwayland: %.2f\n", Median(times[0]) / Median(times[1]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
