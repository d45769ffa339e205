// Crashes on purpose, as a program with a fault would: a call through a
// null pointer. Under the suite's Wine prefix, such a crash must end the
// process at once rather than wait for a debugger.
#include <cstdio>

int main() {
  void (*volatile nowhere)() = nullptr;
  std::puts("calling through a null pointer");
  std::fflush(stdout);
  nowhere();
  return 0;
}
