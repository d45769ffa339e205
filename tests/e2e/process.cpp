/*
 * Starts child processes, waits on them with deadlines and ends them, and reads /proc to find,
 * describe or kill others by a setting in their environment. Waits with a deadline go through
 * WaitUntil(), which polls a condition. A pid from Spawn() is the caller's to reap: StopProcess()
 * does so, while HasEnded() leaves it to be reaped. The /proc half works on a snapshot from
 * Processes(), which HasSetting() narrows; a process that vanishes midway reads as empty text.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

using namespace std::chrono_literals;

// The condition is asked before the clock, so even a timeout of zero asks it once.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

pid_t Spawn(const std::vector<std::string>& command, bool quiet, const std::vector<std::string>& env) {
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The caller's settings win: an inherited one is added only if none here has its name. With
  // LC_ALL=C given, an inherited LC_ALL=ru_RU.UTF-8 is dropped; the = compared keeps a name from
  // matching a longer one.
  std::vector<std::string> settings = env;
  for (char** e = environ; *e; ++e) {
    const std::string name = std::string(*e).substr(0, std::string(*e).find('='));
    if (std::none_of(env.begin(), env.end(), [&](const std::string& s) { return s.rfind(name + "=", 0) == 0; }))
      settings.emplace_back(*e);
  }
  // The pointers are taken only once settings has stopped growing, since growth would move its
  // strings.
  std::vector<char*> envp;
  for (std::string& s : settings) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + command[0]);
  return pid;
}

void StopProcess(pid_t pid) {
  // To kill(), 0 means the caller's process group and -1 every process it may signal, so a pid
  // never set must not reach it.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // A waitpid() that succeeds also reaps, so the pid must be a child's, not yet reaped. SIGKILL
  // cannot be caught, which is why the last wait needs no deadline.
  if (!WaitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 3s)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

int RunCommand(const std::vector<std::string>& command, std::chrono::milliseconds timeout) {
  pid_t pid = -1;
  try {
    pid = Spawn(command);
  } catch (const std::runtime_error&) {
    return -1;
  }
  int status = 0;
  if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout)) {
    StopProcess(pid);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasEnded(pid_t pid) {
  // Zeroed because si_pid stays 0 while the child runs, and after a failed call, which thus reads
  // as not ended. WNOWAIT leaves the child for a later waitpid().
  siginfo_t ended{};
  waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT);
  return ended.si_pid != 0;
}

// A file of /proc whose process ends while it is read fails the read,
// which the stream throws on: such a process is left out as gone.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  try {
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  } catch (const std::ios_base::failure&) {
    return {};
  }
}

void RemoveTree(const std::string& path) {
  // /proc/self/mounts names each mount point with its blanks as octal
  // escapes, which no directory of the driver's has.
  std::istringstream mounts(ReadFile("/proc/self/mounts"));
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string device, point;
    fields >> device >> point;
    // The slash keeps /tmp/ab mounted when /tmp/a is removed. umount2() needs privileges, so
    // fusermount3 is tried next; both detach lazily, so a mount in use does not block them.
    if (point.starts_with(path + "/") && umount2(point.c_str(), MNT_DETACH) != 0)
      RunCommand({"fusermount3", "-u", "-z", point}, std::chrono::seconds(20));
  }
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

int ConnectToSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

std::optional<std::string> AwaitFile(const std::string& path, pid_t started,
                                     const std::function<bool(const std::string&)>& holds,
                                     std::chrono::milliseconds timeout) {
  std::optional<std::string> found;
  const auto look = [&] {
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) return false;
    if (std::string text = ReadFile(path); holds(text)) found = std::move(text);
    return found.has_value();
  };
  // What a process wrote before it ended is looked at once more.
  WaitUntil([&] { return look() || (HasEnded(started) && (look(), true)); }, timeout);
  return found;
}

namespace {
// Its state and parent are the third and fourth fields of stat, after the
// name in brackets, which may hold anything.
bool ReadStat(const std::string& dir, TProcessEntry& entry) {
  const std::string stat = ReadFile(dir + "/stat");
  // Searching from the end passes over brackets in the name: 42 (a) b) S 7 yields S and 7.
  const auto fields = stat.rfind(')');
  if (fields == std::string::npos) return false;
  std::istringstream rest(stat.substr(fields + 1));
  return static_cast<bool>(rest >> entry.state >> entry.parent);
}
}  // namespace

std::vector<TProcessEntry> Processes() {
  std::vector<TProcessEntry> found;
  for (const auto& process : std::filesystem::directory_iterator("/proc")) {
    const std::string name = process.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    TProcessEntry entry{.pid = static_cast<pid_t>(std::stol(name)), .dir = process.path().string()};
    if (entry.pid != getpid() && ReadStat(entry.dir, entry)) found.push_back(std::move(entry));
  }
  return found;
}

namespace {
bool HasSetting(const TProcessEntry& process, const std::string& setting) {
  // Null bytes separate the settings in environ; one is put in front so that the first can match
  // too. Bounded on both sides, A=1 matches neither BA=1 nor A=12.
  return ('\0' + ReadFile(process.dir + "/environ")).find('\0' + setting + '\0') != std::string::npos;
}
}  // namespace

std::string DescribeProcessesWith(const std::string& setting) {
  const long ticks = sysconf(_SC_CLK_TCK);
  std::string lines;
  for (const TProcessEntry& process : Processes()) {
    if (!HasSetting(process, setting)) continue;
    // utime and stime are the 12th and 13th fields after the state.
    const std::string stat = ReadFile(process.dir + "/stat");
    // If the process has gone, stat is empty and npos + 1 wraps to 0, still a valid start. The
    // state counts as field 1, so utime, the 14th of stat, is the 12th here.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    long long cpu = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
      if (i >= 12) cpu += std::atoll(field.c_str());
    // How long it has waited to be run, in nanoseconds, is the second.
    double queued = 0;
    std::sscanf(ReadFile(process.dir + "/schedstat").c_str(), "%*s %lf", &queued);
    std::string command = ReadFile(process.dir + "/cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    char head[112];
    std::snprintf(head, sizeof head, "%7d %7d %c %7.2f %7.2f %-24s ", process.pid, process.parent, process.state,
                  static_cast<double>(cpu) / static_cast<double>(ticks), queued / 1e9,
                  ReadFile(process.dir + "/wchan").c_str());
    lines += head + command + "\n";
  }
  return lines.empty() ? "none\n" : "    pid  parent S     cpu  queued waits on                 command\n" + lines;
}

int KillProcessesWith(const std::string& setting, const std::vector<std::string>& programs) {
  std::vector<TProcessEntry> killed;
  for (TProcessEntry& process : Processes()) {
    // The driver's own children are left to whoever holds their pid; a zombie has nothing left to
    // kill.
    if (process.parent == getpid() || process.state == 'Z') continue;
    if (!HasSetting(process, setting)) continue;
    std::error_code unreadable;
    const std::string program = std::filesystem::read_symlink(process.dir + "/exe", unreadable).string();
    const bool ours = std::any_of(programs.begin(), programs.end(),
                                  [&](const std::string& p) { return program.find(p) != std::string::npos; });
    if (ours && kill(process.pid, SIGKILL) == 0) killed.push_back(std::move(process));
  }
  WaitUntil(
      [&] {
        // Each poll reads the state anew. A killed process stays a zombie until its parent reaps
        // it, so Z counts as gone. With nothing killed, this holds at once.
        return std::all_of(killed.begin(), killed.end(), [](TProcessEntry& p) {
          return !ReadStat(p.dir, p) || p.state == 'Z';
        });
      },
      10s);
  return static_cast<int>(killed.size());
}

}  // namespace e2e
