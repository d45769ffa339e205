// A backend without a display, for tests: widgets count the changes they
// are told of and record where the focus went, message boxes are recorded,
// the density is settable.
#pragma once

#include <string>
#include <vector>

#include "vcl/backend.h"

namespace vcl {
class TControl;
}

namespace vcl::headless {

class THeadlessWidget : public TWidget {
 public:
  explicit THeadlessWidget(TControl& control) : control_(control) {}
  void Changed() override { ++changes; }
  void SetFocus() override;
  int changes = 0;

 private:
  TControl& control_;
};

class THeadlessBackend : public TBackend {
 public:
  void Initialize() override;
  std::unique_ptr<TWidget> CreateFormWidget(TForm&) override;
  std::unique_ptr<TWidget> CreateLabelWidget(TLabel&, TWidget&) override;
  std::unique_ptr<TWidget> CreateButtonWidget(TButton&, TWidget&) override;
  std::unique_ptr<TWidget> CreateMemoWidget(TMemo&, TWidget&) override;
  std::unique_ptr<TWidget> CreatePanelWidget(TPanel&, TWidget&) override;
  std::unique_ptr<TWidget> CreateShapeWidget(TShape&, TWidget&) override;
  void Run(TForm&) override { ++runs; }
  void Quit() override { ++quits; }
  void ShowMessage(const std::string& title, const std::string& text) override;
  void ReportStartupError(const std::string& text) override { startup_errors.push_back(text); }
  int ScreenDpi() override { return dpi; }
  std::uint32_t ClockReading() override { return clock; }
  std::optional<TSize> TextExtent(const TFont&, const std::string&) override { return std::nullopt; }

  std::string initialize_error;  // when set, Initialize fails with it
  int dpi = 96;
  TControl* focus = nullptr;  // the control last given the focus
  std::uint32_t clock = 0;
  int runs = 0;
  int quits = 0;
  std::vector<std::string> messages;  // "title: text"
  std::vector<std::string> startup_errors;
};

THeadlessBackend& Headless();

}  // namespace vcl::headless
