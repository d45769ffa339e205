// What the class layer asks of a platform. Each platform folder implements
// it once; the build links exactly one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vcl/graphics.h"

namespace vcl {

class TForm;
class TLabel;
class TButton;
class TMemo;
class TPanel;

// What changed of a control with a window of its own.
// Announce: a label that announces its changes had its text set, perhaps to
// the same text again.
enum class TChange { Caption, Bounds, Visible, Down, Announce };

// The native window of one control. The control keeps the state; the
// widget is told of each change, one at a time, and shows it.
class TWidget {
 public:
  virtual ~TWidget() = default;
  // The control's bounds, in its parent's client pixels; for a form, the
  // size of its client area (the window system keeps the window's place).
  virtual void BoundsChanged() = 0;
  // Shown or hidden. A form's widget is told only of hiding: the backend's
  // Run shows the main form.
  virtual void VisibleChanged() = 0;
  virtual void CaptionChanged() {}
  // A button's pressed look.
  virtual void DownChanged() {}
  // A label that announces its changes had its text set by a command: a
  // screen reader is to say it now, unasked. It comes after CaptionChanged
  // when the text changed, and alone when it was the same text again: a
  // move called twice is still a move called.
  virtual void Announce() {}
  // A part of the control's surface, in its client pixels, is to be painted
  // again: where a graphic control on it changed.
  virtual void Invalidate(const TRect& part) = 0;
  virtual void SetFocus() = 0;
};

class TBackend {
 public:
  virtual ~TBackend() = default;

  // Prepares the platform before any window exists.
  virtual void Initialize() = 0;

  virtual std::unique_ptr<TWidget> CreateFormWidget(TForm& form) = 0;
  virtual std::unique_ptr<TWidget> CreateLabelWidget(TLabel& label, TWidget& parent) = 0;
  virtual std::unique_ptr<TWidget> CreateButtonWidget(TButton& button, TWidget& parent) = 0;
  virtual std::unique_ptr<TWidget> CreateMemoWidget(TMemo& memo, TWidget& parent) = 0;
  virtual std::unique_ptr<TWidget> CreatePanelWidget(TPanel& panel, TWidget& parent) = 0;

  // Shows the main form's window and dispatches input until Quit().
  virtual void Run(TForm& main_form) = 0;
  virtual void Quit() = 0;

  // A modal message box, as for an exception that escaped a command.
  virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
  // Start-up failed before any window exists.
  virtual void ReportStartupError(const std::string& text) = 0;

  // Vertical pixels per inch of the screen, rounded to a whole number.
  virtual int ScreenDpi() = 0;
  // The clock that reseeds the random generator.
  virtual std::uint32_t ClockReading() = 0;
  // The size that one line of text takes in a font: the one measure of
  // text, for what the canvas draws and for the labels that size themselves.
  virtual TSize TextExtent(const TFont& font, const std::string& text) = 0;
};

// The platform's backend, made once; the application object holds it, and
// everything else reaches it through Application->Backend().
TBackend& PlatformBackend();

}  // namespace vcl
