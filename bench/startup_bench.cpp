// Start-up of programs side by side: the time from launch to the first frame
// in which the left-hand circle's centre is white, and the resident memory
// then. Each start gets a fresh Xvfb at 96 DPI; the programs take turns.
// Then the press latency of the first program: a click on Start sent
// through XTest until the pixels show a painted circle, over 100 presses,
// each from four white circles (Restart between them).
//
//   startup_bench RUNS NAME=COMMAND... [NAME=COMMAND...]
//   startup_bench --portals RUNS PROGRAM
//
// A COMMAND is split at spaces. The first NAME is the one measured against
// the others. With --portals, the program alone, on a session bus whose
// desktop portal (GNOME's, in its dark style) is running, is started on
// demand by the program's question (a fresh bus for each start), or never
// answers, against no session bus at all.
#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "portal_session.h"
#include "process.h"
#include "program.h"

using namespace std::chrono_literals;

namespace {

struct Subject {
  std::string name;
  std::vector<std::string> command;
  std::vector<double> ms;
  std::vector<long> rss_kb;
};

template <class T>
double Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? double(v[n / 2]) : (double(v[n / 2 - 1]) + double(v[n / 2])) / 2;
}

// One start; false if the circle never showed. The screen is looked at
// every `poll`.
bool Measure(Subject& s, bool record, std::chrono::microseconds poll = 5ms) {
  e2e::TDesktopSession server(96);
  const auto start = std::chrono::steady_clock::now();
  e2e::TProgram program(server, s.command);
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() - start < 60s) {
    shown = program.FindWindowNow("Цветолов") && program.Pixel(88, 150) == e2e::MakeRgb(255, 255, 255);
    if (!shown) std::this_thread::sleep_for(poll);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (!shown) return false;
  if (record) {
    s.ms.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
    s.rss_kb.push_back(program.ResidentKb());
  }
  return true;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * double(v.size() - 1) + 0.5)];
}

// Milliseconds from each click on Start until a circle shows a colour.
std::vector<double> PressLatencies(const Subject& s, int presses) {
  e2e::TDesktopSession server(96);
  e2e::TProgram program(server, s.command, "Цветолов");
  const int circles[][2] = {{88, 150}, {287, 145}, {88, 293}, {287, 293}};
  auto all_white = [&] {
    for (const auto& c : circles)
      if (program.Pixel(c[0], c[1]) != e2e::MakeRgb(255, 255, 255)) return false;
    return true;
  };
  std::vector<double> ms;
  if (!e2e::WaitUntil(all_white, 60s)) return ms;
  for (int n = 0; n < presses; ++n) {
    const auto start = std::chrono::steady_clock::now();
    program.Click(416, 79);
    while (all_white()) {
      if (std::chrono::steady_clock::now() - start > 10s) return {};
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    program.Click(416, 316);
    if (!e2e::WaitUntil(all_white, 10s)) return {};
  }
  return ms;
}

void PrintStarts(const std::vector<Subject>& subjects, int runs) {
  std::printf("%-24s %10s %12s\n", "program", "start ms", "RSS KB");
  for (const Subject& s : subjects) std::printf("%-24s %10.1f %12.0f\n", s.name.c_str(), Median(s.ms), Median(s.rss_kb));
  for (std::size_t i = 1; i < subjects.size(); ++i)
    std::printf("%-24s %10.2f %12.2f\n", (subjects[0].name + " / " + subjects[i].name).c_str(),
                Median(subjects[0].ms) / Median(subjects[i].ms),
                Median(subjects[0].rss_kb) / Median(subjects[i].rss_kb));
  std::printf("(medians of %d starts each, taking turns)\n", runs);
}

// The first frame beside the desktop's portal, healthy, cold and silent.
int Portals(int runs, const std::string& program) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("tsvetolov-bench-" + std::to_string(getpid())))
                              .string();
  const auto on = [&](const std::string& address) {
    return std::vector<std::string>{"env", "-u", "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS=" + address, program};
  };
  // Neither named nor at the session's place: the program asks no bus.
  const std::vector<std::string> no_bus = {"env", "-u", "AT_SPI_BUS_ADDRESS", "-u", "DBUS_SESSION_BUS_ADDRESS",
                                           "XDG_RUNTIME_DIR=/nonexistent", program};
  const e2e::TPortalSession healthy(dir + "-healthy", e2e::TPortalSession::kGnome);
  healthy.SetGnome(true, false);
  if (!healthy.Warm()) {
    std::fprintf(stderr, "the portal did not answer\n");
    return 1;
  }
  const e2e::TPortalSession silent(dir + "-silent", e2e::TPortalSession::kSilent);
  std::unique_ptr<e2e::TPortalSession> cold;
  std::vector<Subject> subjects = {{"no session bus", no_bus, {}, {}},
                                   {"portal running", on(healthy.address()), {}, {}},
                                   {"portal started on demand", {}, {}, {}},
                                   {"portal never answering", on(silent.address()), {}, {}}};
  for (int r = -1; r < runs; ++r)
    for (Subject& s : subjects) {
      if (&s == &subjects[2]) {
        cold.reset();
        cold = std::make_unique<e2e::TPortalSession>(dir + "-cold", e2e::TPortalSession::kGnome);
        cold->SetGnome(true, false);
        s.command = on(cold->address());
      }
      // The first round warms the file cache. A finer look than the other
      // rows', for a difference of milliseconds.
      if (!Measure(s, r >= 0, 500us)) {
        std::fprintf(stderr, "%s never showed its circle\n", s.name.c_str());
        return 1;
      }
    }
  std::printf("%-26s %10s %12s %14s\n", "first frame", "start ms", "RSS KB", "ms beyond none");
  for (const Subject& s : subjects)
    std::printf("%-26s %10.1f %12.0f %14.1f\n", s.name.c_str(), Median(s.ms), Median(s.rss_kb),
                Median(s.ms) - Median(subjects[0].ms));
  std::printf("(medians of %d starts each, taking turns)\n", runs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--portals") return Portals(std::stoi(argv[2]), argv[3]);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS NAME=COMMAND [NAME=COMMAND...] | --portals RUNS PROGRAM\n", argv[0]);
    return 2;
  }
  const int runs = std::stoi(argv[1]);
  std::vector<Subject> subjects;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    Subject s{arg.substr(0, eq), {}, {}, {}};
    std::istringstream words(arg.substr(eq + 1));
    for (std::string w; words >> w;) s.command.push_back(w);
    subjects.push_back(s);
  }
  for (Subject& s : subjects)  // warm the file cache (and a wineserver) first
    if (!Measure(s, false)) {
      std::fprintf(stderr, "%s never showed its circle\n", s.name.c_str());
      return 1;
    }
  for (int r = 0; r < runs; ++r)
    for (Subject& s : subjects)
      if (!Measure(s, true)) return 1;

  PrintStarts(subjects, runs);
  const std::vector<double> latency = PressLatencies(subjects[0], 100);
  if (latency.empty()) {
    std::fprintf(stderr, "%s did not answer its presses\n", subjects[0].name.c_str());
    return 1;
  }
  std::printf("%-24s %10.2f %12.2f\n", "press latency ms", Median(latency), Percentile(latency, 0.95));
  std::printf("(%s: median and 95th percentile of %zu presses)\n", subjects[0].name.c_str(), latency.size());
  return 0;
}
