// Start-up under sway, which draws title bars: the Linux program as a
// native Wayland client against the same program through an Xwayland
// beside it, and the Qt floor both ways, taking turns on one sway, from
// the start of the process to its first frame on the output (four white
// circles, read back through screencopy), with the resident memory then,
// on the driver's own pieces. Medians, and each run's time.
//
//   wayland_startup KEYBOARD POINTER PROGRAM FLOOR [RUNS]
//
// KEYBOARD and POINTER are the driver's virtual devices, which its sway
// puts on the seat.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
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

// The process's resident memory in KB; 0 if it cannot be read.
double ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6));
  return 0;
}

struct TStart {
  double ms, kb;
};

// From the start to the first frame, the resident memory then, and the
// window closed.
TStart FirstFrame(e2e::TCompositor& sway, const std::vector<std::string>& command,
                  const std::vector<std::string>& env) {
  const auto started = std::chrono::steady_clock::now();
  const pid_t program = e2e::Spawn(command, true, env);
  // The output holds no white but the circles': dark until the window.
  // Read back as fast as screencopy goes, with no pause.
  while (WhiteRuns(sway) <= 1000)
    if (e2e::HasEnded(program) || std::chrono::steady_clock::now() - started > 30s)
      throw std::runtime_error(command.back() + ": no first frame: it ended or took 30 s");
  const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  const double kb = ResidentKb(program);
  e2e::StopProcess(program);
  if (!e2e::WaitUntil([&] { return WhiteRuns(sway) == 0; }, 30s)) throw std::runtime_error("the window stayed");
  return {took, kb};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s KEYBOARD POINTER PROGRAM FLOOR [RUNS]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 5 ? std::stoi(argv[5]) : 9;
  try {
    e2e::TDesktopSession session(96, e2e::TDesktop::Sway, e2e::TClient::Wayland, {argv[1], argv[2]},
                                 {.xwayland_beside = true});
    auto& sway = dynamic_cast<e2e::TCompositor&>(session.driver());
    const std::string x = "DISPLAY=" + session.xwayland_beside();
    const struct Way {
      const char* name;
      std::vector<std::string> command, env;
    } ways[] = {
        {"program, native", {argv[3]}, {}},
        {"program, Xwayland", {"env", "-u", "WAYLAND_DISPLAY", argv[3]}, {x}},
        {"floor, native", {argv[4]}, {}},
        {"floor, Xwayland", {"env", "-u", "WAYLAND_DISPLAY", argv[4]}, {x}},
    };
    constexpr std::size_t kWays = std::size(ways);
    FirstFrame(sway, ways[1].command, ways[1].env);  // Xwayland starts with its first client
    std::vector<double> ms[kWays], kb[kWays];
    for (int r = 0; r < runs; ++r)
      for (std::size_t w = 0; w < kWays; ++w) {
        const TStart start = FirstFrame(sway, ways[w].command, ways[w].env);
        ms[w].push_back(start.ms);
        kb[w].push_back(start.kb);
      }
    std::printf("%-20s %10s %10s   %s\n", "", "start ms", "RSS KB", "each start, ms");
    for (std::size_t w = 0; w < kWays; ++w) {
      std::printf("%-20s %10.1f %10.0f  ", ways[w].name, Median(ms[w]), Median(kb[w]));
      for (double t : ms[w]) std::printf(" %.0f", t);
      std::printf("\n");
    }
    const std::pair<std::size_t, std::size_t> ratios[] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {0, 3}};
    for (const auto& [a, b] : ratios)
      std::printf("%-40s %10.2f %10.2f\n", (std::string(ways[a].name) + " / " + ways[b].name).c_str(),
                  Median(ms[a]) / Median(ms[b]), Median(kb[a]) / Median(kb[b]));
    std::printf("(medians of %d starts each, taking turns)\n", runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
