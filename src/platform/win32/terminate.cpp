// The C++ run-time's default handler for an exception that nothing caught
// prints the exception's demangled type, which links the whole demangler
// into the static executable. No exception gets that far here (commands and
// window procedures catch everything, start-up reports its own failure), and
// a windowed program has nowhere to print; ending at once is all that is left.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
