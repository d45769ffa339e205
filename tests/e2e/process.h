// Processes the driver starts and waits on, and waiting itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Polls `done` until it holds or the time runs out.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Starts a command with NAME=VALUE settings added to the environment; with
// `quiet`, its standard error goes nowhere. Throws if it cannot start.
pid_t Spawn(const std::vector<std::string>& command, bool quiet = false, const std::vector<std::string>& env = {});

// Ends a started process: asked first, then killed, and reaped.
void StopProcess(pid_t pid);

// Runs a command to its end; its exit code, or -1 if it could not start or
// took longer than `timeout` (and was stopped).
int RunCommand(const std::vector<std::string>& command, std::chrono::milliseconds timeout);

// Whether a started child has ended, asked without reaping it.
bool HasEnded(pid_t pid);

std::string ReadFile(const std::string& path);

// Removes a directory and all it holds, if it is there. What is mounted
// inside first comes off: the document portal that a session bus starts on
// demand mounts itself in the session's runtime directory, and stays
// mounted, unreadable, once its helper has gone.
void RemoveTree(const std::string& path);

// A stream connected to the Unix socket at `path`, closed on exec; -1 if
// nothing takes the connection (yet).
int ConnectToSocket(const std::string& path);

// A process as /proc has it: its parent and its state (R, S, Z...).
struct TProcessEntry {
  pid_t pid = 0, parent = 0;
  char state = 0;
  std::string dir;  // its directory in /proc
};
// Every process but the driver itself, as it is now; one that ends while
// it is read is left out.
std::vector<TProcessEntry> Processes();

// Kills every process, other than the driver and its children, that runs
// with `setting` (NAME=VALUE) in its environment and whose program's path
// holds one of `programs`; waits until each is gone or a zombie. How many
// there were.
int KillProcessesWith(const std::string& setting, const std::vector<std::string>& programs);

// A line for each process with `setting` (NAME=VALUE) in its environment:
// its pid, parent, state, processor time and time waited to be run, in
// seconds, what it waits on in the kernel, and its command line; for a
// failure to say where a start stopped.
std::string DescribeProcessesWith(const std::string& setting);

// Waits until the file at `path` exists and `holds` accepts its text; that
// text, or nullopt if `started` ends first or the time runs out.
std::optional<std::string> AwaitFile(const std::string& path, pid_t started,
                                     const std::function<bool(const std::string&)>& holds,
                                     std::chrono::milliseconds timeout);

}  // namespace e2e
