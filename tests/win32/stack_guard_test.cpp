// The stack protector as the program has it, run under Wine.
//   stack_guard_test.exe            prints the guard that protected functions compare with
//   stack_guard_test.exe smash N    writes N bytes into a protected 16-byte buffer
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

__attribute__((noinline)) int Fill(std::size_t bytes) {
  char buffer[16];
  std::memset(buffer, 'x', bytes);
  return buffer[bytes / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "smash") == 0) {
    std::printf("%d\n", Fill(static_cast<std::size_t>(std::atoi(argv[2]))));
    return 0;
  }
  std::printf("%0*llx\n", static_cast<int>(2 * sizeof __stack_chk_guard),
              static_cast<unsigned long long>(__stack_chk_guard));
  return 0;
}
