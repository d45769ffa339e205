// The backend object. The windows it makes are each made in the file of
// the layer's unit that they serve (win32_forms, win32_stdctrls,
// win32_extctrls), the message boxes in win32_dialogs, the measure of text
// with the fonts in win32_gdi; start-up and the loop in win32_backend.cpp.
#pragma once

#include <windows.h>

#include "vcl/backend.h"

namespace vcl::win32 {

class TWin32Backend : public TBackend {
 public:
  void Initialize() override;

  std::unique_ptr<TWidget> CreateFormWidget(TForm& form) override;
  std::unique_ptr<TWidget> CreateLabelWidget(TLabel& label, TWidget& parent) override;
  std::unique_ptr<TWidget> CreateButtonWidget(TButton& button, TWidget& parent) override;
  std::unique_ptr<TWidget> CreateMemoWidget(TMemo& memo, TWidget& parent) override;
  std::unique_ptr<TWidget> CreatePanelWidget(TPanel& panel, TWidget& parent) override;

  void Run(TForm& main_form) override;
  void Quit() override;

  void ShowMessage(const std::string& title, const std::string& text) override;
  void ReportStartupError(const std::string& text) override;

  int ScreenDpi() override;
  std::uint32_t ClockReading() override;
  TSize TextExtent(const TFont& font, const std::string& text) override;

 private:
  // The keys of the form's keyboard rule go to it before any window sees
  // them, so that the dialog manager's own rules never apply.
  bool DialogKey(TForm& form, const MSG& msg) const;
  static void Register(const wchar_t* name, HICON icon, HICON small_icon);
  // Maximised or minimised when the starter asked for it; otherwise normal.
  static int StartupShowCommand();

  HWND main_window_ = nullptr;
};

}  // namespace vcl::win32
