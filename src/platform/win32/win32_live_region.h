// A window whose text screen readers announce when told: a polite live
// region. It is marked through oleacc's Dynamic Annotation, which UI
// Automation's proxy for the window reads on the Windows versions that know
// live regions; older ones ignore the mark. COM and oleacc are loaded at the
// first announcement rather than at start-up, and let go with the window;
// without them (before Active Accessibility 2.0) only the events go.
#pragma once

#include <windows.h>
#include <oleacc.h>

namespace vcl::win32 {

class TLiveRegion {
 public:
  explicit TLiveRegion(HWND hwnd) : hwnd_(hwnd) {}
  TLiveRegion(const TLiveRegion&) = delete;
  TLiveRegion& operator=(const TLiveRegion&) = delete;
  ~TLiveRegion();

  // The window's text is to be said now, whether it changed or not.
  void Announce();

 private:
  void Mark();

  HWND hwnd_;
  bool marked_ = false;
  HMODULE ole32_ = nullptr;
  void(WINAPI* co_uninitialize_)() = nullptr;
  IAccPropServices* services_ = nullptr;
};

}  // namespace vcl::win32
