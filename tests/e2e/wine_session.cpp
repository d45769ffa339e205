#include "wine_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "process.h"

namespace e2e {

using namespace std::chrono_literals;

std::string TWineSession::Wineserver() const {
  return (std::filesystem::path(wine_).parent_path() / "wineserver").string();
}

void TWineSession::End() const {
  RunCommand({Wineserver(), "-k"}, 30s);
  RunCommand({Wineserver(), "-w"}, 30s);
  // A process that had not reached its server when it ended would join
  // the next session's as a second of its kind.
  if (const char* prefix = std::getenv("WINEPREFIX"))
    if (int left = KillProcessesWith(std::string("WINEPREFIX=") + prefix, {"wine", "qemu-i386"}))
      std::printf("killed %d process(es) that outlived their wineserver\n", left);
}

std::optional<std::string> TWineSession::Start(int dpi) {
  if (auto why = SetDpi(dpi)) return why;
  const std::string log = (std::filesystem::temp_directory_path() /
                           ("tsvetolov-wine-session-" + std::to_string(getpid()) + ".log"))
                              .string();
  // Into a file, shown only on failure: what they start outlives them, and
  // must not hold the test's output open.
  const auto logged = [&](std::vector<std::string> command, std::chrono::milliseconds timeout) {
    command.insert(command.begin(), {"sh", "-c", "exec \"$@\" >>\"$0\" 2>&1", log});
    return RunCommand(command, timeout) == 0;
  };
  // The server first, then RpcSs on its own: started by the desktop for a
  // program on a busy machine, it was seen never to come up.
  const struct Step {
    const char* failure;
    std::vector<std::string> command;
    std::chrono::milliseconds timeout;
  } steps[] = {
      {"the prefix's wineserver did not start", {Wineserver(), "-p"}, 30s},
      {"the prefix's Wine did not come up", {wine_, "reg", "query", "HKCU\\Control Panel\\Desktop"}, 60s},
      {"the prefix's RpcSs did not come up", {wine_, "net", "start", "RpcSs"}, 60s},
  };
  // These are Wine's own programs, never the one under test: one more try.
  for (int attempt = 1;; ++attempt) {
    std::filesystem::remove(log);
    const char* failed = nullptr;
    for (const Step& step : steps)
      if (!failed && !logged(step.command, step.timeout)) failed = step.failure;
    const std::string said = ReadFile(log);
    std::filesystem::remove(log);
    if (!failed) return std::nullopt;
    if (attempt == 2) return std::string(failed) + " twice; what the session's commands said:\n" + said;
    std::printf("%s; what the session's commands said:\n%sthe session is ended and brought up again\n", failed,
                said.c_str());
    End();
  }
}

std::optional<std::string> TWineSession::SetDpi(int dpi) {
  if (dpi == dpi_) return std::nullopt;
  std::vector<std::string> reg = {wine_, "reg"};
  const char* key = "HKCU\\Control Panel\\Desktop";
  if (dpi == 96) reg.insert(reg.end(), {"delete", key, "/v", "LogPixels", "/f"});
  else reg.insert(reg.end(), {"add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"});
  if (RunCommand(reg, 60s) != 0) return "could not set the prefix's density";
  // Its server saves the registry as it ends; one killed first loses it.
  if (RunCommand({Wineserver(), "-w"}, 30s) != 0) return "the wineserver that set the density did not end";
  dpi_ = dpi;
  return std::nullopt;
}

}  // namespace e2e
