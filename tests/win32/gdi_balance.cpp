// Run under Windows (here: wine64). Presses Start a thousand times, with
// Restart after every tenth, painting the window after each press, and
// checks with the backend's tally that painting freed every GDI object it
// made.
#include <windows.h>

#include "Unit1.h"
#include "win32/gdi_tally.h"

#include <cstdio>

namespace {

int failures = 0;

void Check(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok     " : "FAILED ", what);
  if (!ok) ++failures;
}

void CALLBACK Soak(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  const HWND window = FindWindowW(L"TsvetolovForm", nullptr);
  const UINT paint_now = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN;
  RedrawWindow(window, nullptr, nullptr, paint_now);
  const vcl::win32::TGdiTally before = vcl::win32::GdiTally();
  for (int i = 0; i < 1000; ++i) {
    Form1->Button1->Click();
    if (i % 10 == 9) Form1->Button3->Click();
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  const vcl::win32::TGdiTally after = vcl::win32::GdiTally();
  std::printf("GDI objects: %ld made and %ld freed while painting, %ld live before and after\n",
              after.created - before.created, after.deleted - before.deleted, after.Live());
  Check(after.created - before.created >= 2000, "each press painted its circle with a brush and a pen of its own");
  Check(after.Live() == before.Live(), "painting freed every GDI object it made");
  Form1->Close();
}

}  // namespace

int main() {
  vcl::Application->Initialize();
  vcl::Application->CreateForm(Form1);
  SetTimer(nullptr, 0, 10, Soak);
  const int code = vcl::Application->Run();
  return failures || code ? 1 : 0;
}
