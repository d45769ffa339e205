#include "process_guard.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

#include "vcl/system.h"

namespace vcl::qt {
namespace {

std::atomic<bool> shown = false;

}  // namespace

void ReopenClosedStandardFiles() {
  // The next file opened would take it, the X connection among them, and
  // messages meant for stderr would go into the protocol.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

// Memory short in one of Qt's own threads (its bus connection's) ends the
// process through std::terminate, as an abort.
void SayShortMemoryAtTerminate() {
  std::set_terminate([] {
    try {
      if (const std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      SayLastAndEnd(shown ? "not enough memory to go on" : "not enough memory to start");
    } catch (...) {
    }
    std::abort();
  });
}

void WindowShown() { shown = true; }

// Fontconfig parses its configuration recursively; on a small stack it
// would overflow. The soft limit goes up as far as the hard one allows.
void RaiseStackLimit() {
  constexpr rlim_t kWanted = 8u << 20, kNeeded = 256u << 10;
  rlimit stack{};
  if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur >= kWanted) return;
  stack.rlim_cur = std::min(kWanted, stack.rlim_max);
  setrlimit(RLIMIT_STACK, &stack);
  if (stack.rlim_cur < kNeeded)
    throw std::runtime_error("a stack of " + std::to_string(stack.rlim_cur >> 10) + " KB is too small to start in; " +
                             "it needs " + std::to_string(kNeeded >> 10) + " KB (ulimit -s)");
}

// Qt as this program uses it, whatever the environment asks of it: scaled
// once, by the layer to the desktop's density or on Wayland by the
// output's buffer scale, never by Qt's factors besides; with no theme or
// style of the desktop's; with no warning made fatal, which would end the
// program over what it only reports; and on Qt's own event loop rather
// than GLib's, whose allocator ends the process when memory is short.
void SettleEnvironment() {
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                           "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_DEVICE_PIXEL_RATIO", "QT_FONT_DPI",
                           "QT_USE_PHYSICAL_DPI", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_FATAL_WARNINGS",
                           "QT_FATAL_CRITICALS"})
    unsetenv(name);
  setenv("QT_NO_GLIB", "1", 1);
}

void SayLastAndEnd(const std::string& text) {
  static std::atomic_flag said = ATOMIC_FLAG_INIT;
  if (said.test_and_set())
    for (;;) pause();
  SayOnStderr(text);
  std::_Exit(1);
}

namespace {

// An address-space limit (ulimit -v) that leaves too little to start in
// is found before any library's initialiser runs. When an allocation of
// theirs fails, several end the process their own way: Qt's with an
// exception thrown before main, libgomp's with its own words, fontconfig
// and Qt's threads with a crash. By now the loader has mapped every
// library; the start needs about 27 MB more beside them, and the window
// comes up with nothing short only where that much is free, with room to
// spare for other desktops' libraries and themes.
void RefuseTooLittleAddressSpace(int, char**, char**) {
  constexpr std::size_t kNeeded = 48u << 20;
  void* room = mmap(nullptr, kNeeded, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) {
    SayOnStderr("not enough memory to start");
    std::_Exit(1);
  }
  munmap(room, kNeeded);
}

// Run by the loader once it has mapped the libraries and before any of
// their initialisers: only an executable's .preinit_array runs that early.
[[gnu::used, gnu::section(".preinit_array")]] void (*refuse_too_little_address_space)(int, char**, char**) =
    RefuseTooLittleAddressSpace;

}  // namespace
}  // namespace vcl::qt
