/*
 * Stands in for a windowing platform by keeping all its state in one shared backend object, which
 * PlatformBackend hands to the rest of the library. Windows of every kind pass through one maker,
 * and focus changes go through that backend's focus pointer, so at most one control holds the
 * focus at a time. Text is measured by arithmetic, without a font.
 */
#include "headless.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace vcl {

TBackend& PlatformBackend() { return headless::Headless(); }

namespace headless {

THeadlessWidget::~THeadlessWidget() {
  // Without this the shared backend would keep pointing at a control whose window is gone. The
  // control is not told that the focus left.
  if (Headless().focus == &control_) Headless().focus = nullptr;
}

// The focus moves at once, and the controls hear of it as from a platform:
// the one that had it first, as on Windows.
void THeadlessWidget::SetFocus() {
  // Asking again for a focus already held sends neither FocusLeft nor FocusEntered.
  if (Headless().focus == &control_) return;
  Headless().FocusAway();
  Headless().focus = &control_;
  static_cast<TWinControl&>(control_).FocusEntered();
}

void THeadlessBackend::FocusAway() {
  // The pointer is cleared before FocusLeft runs, so code called from there already finds no
  // control focused. With nothing focused, nothing happens.
  if (TControl* had = std::exchange(focus, nullptr)) static_cast<TWinControl*>(had)->FocusLeft();
}

TSize THeadlessBackend::TextExtent(const TFont& font, const std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é" counts once
  // and measures 7 pixels.
  const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
  return {kCharWidth * static_cast<int>(characters), font.PixelHeight()};
}

THeadlessBackend& Headless() {
  // Built at the first call, so other static objects may use it while they start up.
  static THeadlessBackend backend;
  return backend;
}

void THeadlessBackend::Initialize() {
  if (on_initialize) on_initialize();
}

std::unique_ptr<TWidget> THeadlessBackend::Created(TControl& control) {
  // The hook runs before the widget exists, so if it throws, no widget is made.
  if (on_create) on_create(control);
  return std::make_unique<THeadlessWidget>(control);
}

std::unique_ptr<TWidget> THeadlessBackend::CreateFormWidget(TForm& form) { return Created(form); }
std::unique_ptr<TWidget> THeadlessBackend::CreateLabelWidget(TLabel& label, TWidget&) { return Created(label); }
std::unique_ptr<TWidget> THeadlessBackend::CreateButtonWidget(TButton& button, TWidget&) { return Created(button); }
std::unique_ptr<TWidget> THeadlessBackend::CreateMemoWidget(TMemo& memo, TWidget&) { return Created(memo); }
std::unique_ptr<TWidget> THeadlessBackend::CreatePanelWidget(TPanel& panel, TWidget&) { return Created(panel); }

void THeadlessBackend::ShowMessage(const std::string& title, const std::string& text) {
  messages.push_back(title + ": " + text);
}

}  // namespace headless
}  // namespace vcl
