// The process's defences: what it was started with (closed descriptors, a
// reader gone from its stderr, a small stack, Qt's variables) must not
// break it before its window is up, and its last words are its own.
#pragma once

#include <string>

namespace vcl::qt {

// A closed standard descriptor opened again, on /dev/null.
void ReopenClosedStandardFiles();
// A message to a stderr whose reader has gone must not end the process.
void IgnoreBrokenPipes();
// Memory short in any thread is said as the program says it, not as an
// abort; "to go on" once WindowShown() has been called, "to start" before.
void SayShortMemoryAtTerminate();
void WindowShown();
// Throws where even the hard limit leaves too small a stack to start in.
void RaiseStackLimit();
// Qt's variables set aside, where they would change how Qt is used.
void SettleEnvironment();

// The program's last words: said once, whichever of the threads that
// reach them comes first; the others wait for the end.
[[noreturn]] void SayLastAndEnd(const std::string& text);

}  // namespace vcl::qt
