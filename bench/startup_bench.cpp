// Start-up of programs side by side: the time from launch to the first frame
// in which the left-hand circle's centre is white, and the resident memory
// then. Each start gets a fresh Xvfb at 96 DPI; the programs take turns.
// Then the press latency of the first program: a click on Start sent
// through XTest until the pixels show a painted circle, over 100 presses,
// each from four white circles (Restart between them).
//
//   startup_bench RUNS NAME=COMMAND... [NAME=COMMAND...]
//
// A COMMAND is split at spaces. The first NAME is the one measured against
// the others.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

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

// One start; false if the circle never showed.
bool Measure(Subject& s, bool record) {
  e2e::TDesktopSession server(96);
  const auto start = std::chrono::steady_clock::now();
  e2e::TProgram program(server, s.command);
  bool white = false;
  const bool shown = e2e::WaitUntil(
      [&] {
        if (!program.FindWindowNow("Цветолов")) return false;
        white = program.Pixel(88, 150) == e2e::MakeRgb(255, 255, 255);
        return white;
      },
      60s);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS NAME=COMMAND [NAME=COMMAND...]\n", argv[0]);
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

  std::printf("%-24s %10s %12s\n", "program", "start ms", "RSS KB");
  for (const Subject& s : subjects) std::printf("%-24s %10.1f %12.0f\n", s.name.c_str(), Median(s.ms), Median(s.rss_kb));
  for (std::size_t i = 1; i < subjects.size(); ++i)
    std::printf("%-24s %10.2f %12.2f\n", (subjects[0].name + " / " + subjects[i].name).c_str(),
                Median(subjects[0].ms) / Median(subjects[i].ms),
                Median(subjects[0].rss_kb) / Median(subjects[i].rss_kb));
  std::printf("(medians of %d starts each, taking turns)\n", runs);
  const std::vector<double> latency = PressLatencies(subjects[0], 100);
  if (latency.empty()) {
    std::fprintf(stderr, "%s did not answer its presses\n", subjects[0].name.c_str());
    return 1;
  }
  std::printf("%-24s %10.2f %12.2f\n", "press latency ms", Median(latency), Percentile(latency, 0.95));
  std::printf("(%s: median and 95th percentile of %zu presses)\n", subjects[0].name.c_str(), latency.size());
  return 0;
}
