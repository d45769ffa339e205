#include "headless.h"

namespace vcl {

TBackend& PlatformBackend() { return headless::Headless(); }

namespace headless {

THeadlessBackend& Headless() {
  static THeadlessBackend backend;
  return backend;
}

std::unique_ptr<TWidget> THeadlessBackend::CreateFormWidget(TForm&) { return std::make_unique<THeadlessWidget>(); }
std::unique_ptr<TWidget> THeadlessBackend::CreateLabelWidget(TLabel&, TWidget&) {
  return std::make_unique<THeadlessWidget>();
}
std::unique_ptr<TWidget> THeadlessBackend::CreateButtonWidget(TButton&, TWidget&) {
  return std::make_unique<THeadlessWidget>();
}
std::unique_ptr<TWidget> THeadlessBackend::CreateMemoWidget(TMemo&, TWidget&) {
  return std::make_unique<THeadlessWidget>();
}
std::unique_ptr<TWidget> THeadlessBackend::CreatePanelWidget(TPanel&, TWidget&) {
  return std::make_unique<THeadlessWidget>();
}
std::unique_ptr<TWidget> THeadlessBackend::CreateShapeWidget(TShape&, TWidget&) {
  return std::make_unique<THeadlessWidget>();
}

void THeadlessBackend::ShowMessage(const std::string& title, const std::string& text) {
  messages.push_back(title + ": " + text);
}

}  // namespace headless
}  // namespace vcl
