// The message boxes: an exception that escaped a command, over the main
// form, and a start-up that failed before any window existed.
#include "vcl/system.h"
#include "win32_backend.h"
#include "win32_wide.h"

namespace vcl::win32 {

void TWin32Backend::ShowMessage(const std::string& title, const std::string& text) {
  MessageBoxW(main_window_, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_ICONERROR);
}

void TWin32Backend::ReportStartupError(const std::string& text) {
  SayOnStderr(text);
  MessageBoxW(nullptr, Wide(text).c_str(), L"tsvetolov", MB_OK | MB_ICONERROR);
}

}  // namespace vcl::win32
