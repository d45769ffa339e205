// The stack protector's guard and its failure, in place of the toolchain's
// library. That library seeds the guard with CryptGenRandom, which loads a
// cryptographic service provider at every start, a tenth of the start-up
// time under Wine. RtlGenRandom (advapi32's SystemFunction036, in every
// Windows from XP on) gives the same system randomness without it.
//
// The guard is seeded by the first constructor of all, before any of the
// program's own: only the C run-time's start-up code, which is built
// without the protector, is on the stack then, so no protected function
// returns across the change.
#include <windows.h>

#include <cstdint>

extern "C" {

// What every protected function's canary is copied from and compared with.
// Until it is seeded, and if the system gives no random bytes, it is a
// terminator canary: a zero, a line feed and 0xFF end every string copy
// that would overwrite it.
std::uintptr_t __stack_chk_guard = static_cast<std::uintptr_t>(0xFF0A00) << (8 * (sizeof(std::uintptr_t) - 3));

// A protected function found its canary overwritten: the stack is not to be
// trusted, so nothing more runs in the process. The exit code is the one
// Windows gives such a failure.
[[noreturn]] void __stack_chk_fail() {
  TerminateProcess(GetCurrentProcess(), 0xC0000409);  // STATUS_STACK_BUFFER_OVERRUN
  __builtin_unreachable();
}

BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);  // RtlGenRandom

}  // extern "C"

namespace {

__attribute__((constructor(101), no_stack_protector)) void SeedStackGuard() {
  std::uintptr_t seed = 0;
  if (SystemFunction036(&seed, sizeof seed) && seed != 0) __stack_chk_guard = seed;
}

}  // namespace
