// A backend without a display, for tests: widgets record the changes they
// are told of, the parts of their surface they are asked to paint again and
// where the focus went; a canvas records what is drawn on it; text has a
// simple measure; message boxes are recorded; the density and the clock are
// settable.
#pragma once

#include <functional>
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
  ~THeadlessWidget() override;
  void BoundsChanged() override { changes.push_back(TChange::Bounds); }
  void VisibleChanged() override { changes.push_back(TChange::Visible); }
  void CaptionChanged() override { changes.push_back(TChange::Caption); }
  void DownChanged() override { changes.push_back(TChange::Down); }
  void Announce() override { changes.push_back(TChange::Announce); }
  void Invalidate(const TRect& part) override { invalidated.push_back(part); }
  void SetFocus() override;

  std::vector<TChange> changes;
  std::vector<TRect> invalidated;

 private:
  TControl& control_;
};

// One figure or text drawn, with the tools it was drawn with, in the
// surface's pixels; or a clip rectangle taken (Clip) and given back (Unclip).
struct TDrawn {
  std::string what;  // FillRect, Ellipse, Rectangle, Line, TextAt, Clip or Unclip
  TRect rect{};      // a line's ends as left, top and right, bottom
  TColor color = 0;  // the brush's, the pen's (Line) or the font's (TextAt)
  TPen pen{};        // Ellipse and Rectangle
  std::string text{};  // TextAt: the text; its clip rectangle is `clip`
  TRect clip{};
  bool operator==(const TDrawn&) const = default;
};

// A canvas that records what is drawn on it.
class THeadlessCanvas : public TCanvas {
 public:
  using TCanvas::TCanvas;

  std::vector<TDrawn> drawn;

 protected:
  void DrawFillRect(const TRect& r) override { drawn.push_back({"FillRect", r, brush.color, {}, {}, {}}); }
  void DrawEllipse(const TRect& r) override { drawn.push_back({"Ellipse", r, brush.color, pen, {}, {}}); }
  void DrawRectangle(const TRect& r) override { drawn.push_back({"Rectangle", r, brush.color, pen, {}, {}}); }
  void DrawLine(int x1, int y1, int x2, int y2) override {
    drawn.push_back({"Line", {x1, y1, x2, y2}, pen.color, {}, {}, {}});
  }
  void DrawTextAt(int x, int y, const std::string& text, const TRect& clip) override {
    const TSize size = TextExtent(text);
    drawn.push_back({"TextAt", {x, y, size.width, size.height}, font.color, {}, text, clip});
  }
  void PushClip(const TRect& r) override { drawn.push_back({"Clip", r}); }
  void PopClip() override { drawn.push_back({"Unclip"}); }
};

class THeadlessBackend : public TBackend {
 public:
  void Initialize() override;
  std::unique_ptr<TWidget> CreateFormWidget(TForm&) override;
  std::unique_ptr<TWidget> CreateLabelWidget(TLabel&, TWidget&) override;
  std::unique_ptr<TWidget> CreateButtonWidget(TButton&, TWidget&) override;
  std::unique_ptr<TWidget> CreateMemoWidget(TMemo&, TWidget&) override;
  std::unique_ptr<TWidget> CreatePanelWidget(TPanel&, TWidget&) override;
  void Run(TForm&) override { ++runs; }
  void Quit() override { ++quits; }
  void ShowMessage(const std::string& title, const std::string& text) override;
  void ReportStartupError(const std::string& text) override { startup_errors.push_back(text); }
  int ScreenDpi() override { return dpi; }
  std::uint32_t ClockReading() override { return clock; }
  // Text is 7 pixels wide a character and as high as the font, so that tests
  // can tell where text goes and how large a label makes itself.
  static constexpr int kCharWidth = 7;
  TSize TextExtent(const TFont& font, const std::string& text) override;

  // The keyboard focus leaves for another window: the control that had it
  // hears that it left.
  void FocusAway();

  std::function<void()> on_initialize;  // called by Initialize; may throw
  std::function<void(TControl&)> on_create;  // called as each window is made; may throw
  int dpi = 96;
  TControl* focus = nullptr;  // the control that has the focus
  std::uint32_t clock = 0;
  int runs = 0;
  int quits = 0;
  std::vector<std::string> messages;  // "title: text"
  std::vector<std::string> startup_errors;

 private:
  // Every kind of window is made alike, each heard of through on_create.
  std::unique_ptr<TWidget> Created(TControl& control);
};

THeadlessBackend& Headless();

}  // namespace vcl::headless
