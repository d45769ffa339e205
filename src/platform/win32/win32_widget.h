// The windows of the layer's controls: the base that every control's window
// is, and the surfaces, windows of our own classes that the layer paints.
// Every window procedure here runs the layer's code guarded: no C++
// exception unwinds into the system.
#pragma once

#include <windows.h>

#include <string>

#include "vcl/controls.h"

namespace vcl::win32 {

// The window classes of the surfaces, whose procedure is SurfaceProc: the
// form's, with the program's icon, and the panel's.
inline constexpr wchar_t kFormClass[] = L"TsvetolovForm";
inline constexpr wchar_t kPanelClass[] = L"TsvetolovPanel";

LRESULT CALLBACK SurfaceProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

inline HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// One window of one control. The window's user data points back here, set
// in one place, as soon as the window exists.
class TWinWidget : public TWidget {
 public:
  explicit TWinWidget(TControl& control) : control_(control) {}
  ~TWinWidget() override;

  void BoundsChanged() override;
  void VisibleChanged() override;
  void Invalidate(const TRect& part) override;
  void SetFocus() override;

  HWND hwnd() const { return hwnd_; }
  TControl& control() const { return control_; }

  // The control paints itself on its window, for the windows that it draws.
  virtual void Draw(HDC, const RECT&) {}

 protected:
  void Create(DWORD ex_style, const wchar_t* window_class, const std::wstring& text, DWORD style, int x, int y,
              int width, int height, HWND parent, HMENU id);
  // Creates a child window at the control's bounds inside `parent`.
  void CreateChild(const wchar_t* window_class, DWORD style, TWidget& parent);
  void ApplyFont();

  TControl& control_;
  HWND hwnd_ = nullptr;

 private:
  // The window's own procedure, ahead of which FocusProc hears where the
  // keyboard focus goes, and tells the form.
  void HearFocus();
  static LRESULT CALLBACK FocusProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

  WNDPROC native_proc_ = nullptr;
};

// A window of our own class that the layer paints: the form and the panel.
// It passes on what the controls on it report.
class TSurfaceWidget : public TWinWidget {
 public:
  explicit TSurfaceWidget(TWinControl& control) : TWinWidget(control), surface_(control) {}

  virtual LRESULT Handle(UINT message, WPARAM wp, LPARAM lp);

 private:
  TWinControl& surface_;
};

}  // namespace vcl::win32
