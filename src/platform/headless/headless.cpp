#include "headless.h"

#include <stdexcept>

#include "vcl/forms.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

namespace vcl {

TBackend& PlatformBackend() { return headless::Headless(); }

namespace headless {

void THeadlessWidget::SetFocus() { Headless().focus = &control_; }

THeadlessBackend& Headless() {
  static THeadlessBackend backend;
  return backend;
}

void THeadlessBackend::Initialize() {
  if (!initialize_error.empty()) throw std::runtime_error(initialize_error);
}

std::unique_ptr<TWidget> THeadlessBackend::CreateFormWidget(TForm& control) {
  return std::make_unique<THeadlessWidget>(control);
}
std::unique_ptr<TWidget> THeadlessBackend::CreateLabelWidget(TLabel& control, TWidget&) {
  return std::make_unique<THeadlessWidget>(control);
}
std::unique_ptr<TWidget> THeadlessBackend::CreateButtonWidget(TButton& control, TWidget&) {
  return std::make_unique<THeadlessWidget>(control);
}
std::unique_ptr<TWidget> THeadlessBackend::CreateMemoWidget(TMemo& control, TWidget&) {
  return std::make_unique<THeadlessWidget>(control);
}
std::unique_ptr<TWidget> THeadlessBackend::CreatePanelWidget(TPanel& control, TWidget&) {
  return std::make_unique<THeadlessWidget>(control);
}
std::unique_ptr<TWidget> THeadlessBackend::CreateShapeWidget(TShape& control, TWidget&) {
  return std::make_unique<THeadlessWidget>(control);
}

void THeadlessBackend::ShowMessage(const std::string& title, const std::string& text) {
  messages.push_back(title + ": " + text);
}

}  // namespace headless
}  // namespace vcl
