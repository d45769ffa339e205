// What the class layer asks of a platform. Each platform folder implements
// it once; the build links exactly one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vcl/graphics.h"

namespace vcl {

class TForm;
class TLabel;
class TButton;
class TMemo;
class TPanel;
class TShape;

// A platform widget mirroring one control. The control keeps the state; the
// widget reads it back from the control whenever it is told of a change.
class TWidget {
 public:
  virtual ~TWidget() = default;
  // Text, colour or visibility of the control changed; repaint as needed.
  virtual void Changed() = 0;
  virtual void SetFocus() = 0;
};

struct TSize {
  int width = 0;
  int height = 0;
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
  virtual std::unique_ptr<TWidget> CreateShapeWidget(TShape& shape, TWidget& parent) = 0;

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
  // The size that a single line of text takes in a font, where the
  // platform can measure it.
  virtual std::optional<TSize> TextExtent(const TFont& font, const std::string& text) = 0;
};

TBackend& PlatformBackend();

}  // namespace vcl
