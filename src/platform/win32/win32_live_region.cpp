#include "win32_live_region.h"

namespace vcl::win32 {
namespace {

constexpr DWORD kClient = static_cast<DWORD>(OBJID_CLIENT);
constexpr GUID kAccPropServices = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kIAccPropServices = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kLiveSetting = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kPolite = 1;

template <class F>
F Function(HMODULE module, const char* name) {
  // Through void (*)(), which converts to any function type unwarned.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

TLiveRegion::~TLiveRegion() {
  if (services_) {
    MSAAPROPID live = kLiveSetting;
    services_->ClearHwndProps(hwnd_, kClient, CHILDID_SELF, &live, 1);
    services_->Release();
  }
  if (co_uninitialize_) co_uninitialize_();
  if (ole32_) FreeLibrary(ole32_);
}

// A STATIC's name for screen readers is its client object's, of which the
// system itself tells nothing (it tells of the window object's, where it
// tells at all).
void TLiveRegion::Announce() {
  if (!marked_) Mark();
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
  NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

void TLiveRegion::Mark() {
  marked_ = true;
  ole32_ = LoadLibraryW(L"ole32.dll");  // a known DLL: always the system's
  if (!ole32_) return;
  const auto initialize = Function<HRESULT(WINAPI*)(void*, DWORD)>(ole32_, "CoInitializeEx");
  const auto create =
      Function<HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**)>(ole32_, "CoCreateInstance");
  const auto uninitialize = Function<void(WINAPI*)()>(ole32_, "CoUninitialize");
  if (!initialize || !create || !uninitialize) return;
  // The window's thread is the program's one thread, a single-threaded
  // apartment; each successful initialisation is undone once.
  if (FAILED(initialize(nullptr, COINIT_APARTMENTTHREADED))) return;
  co_uninitialize_ = uninitialize;
  void* services = nullptr;
  if (FAILED(create(kAccPropServices, nullptr, CLSCTX_INPROC_SERVER, kIAccPropServices, &services))) return;
  services_ = static_cast<IAccPropServices*>(services);
  VARIANT polite{};
  polite.vt = VT_I4;
  polite.lVal = kPolite;
  services_->SetHwndProp(hwnd_, kClient, CHILDID_SELF, kLiveSetting, polite);
}

}  // namespace vcl::win32
