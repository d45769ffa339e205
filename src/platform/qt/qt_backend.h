// The backend object. The windows it makes are each made in the file of
// the layer's unit that they serve (qt_forms, qt_stdctrls, qt_extctrls),
// the message box in qt_dialogs, the measure of text with the faces in
// qt_graphics; start-up, the loop, the density and the clock in
// qt_backend.cpp, the process's defences in process_guard.
#pragma once

#include <memory>

#include "vcl/backend.h"

class QApplication;

namespace vcl::qt {

class TAppearanceWatch;

class TQtBackend : public TBackend {
 public:
  TQtBackend();
  ~TQtBackend() override;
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
  int argc_ = 1;
  char name_[10] = "tsvetolov";
  char* argv_[2] = {name_, nullptr};
  // Left to the end of the process: at exit, Qt's own globals go before
  // the program's statics, and the application would outlive what it uses.
  QApplication* app_ = nullptr;
  // The desktop's colours, asked for from the start on (qt_graphics).
  std::unique_ptr<TAppearanceWatch> appearance_;
};

}  // namespace vcl::qt
