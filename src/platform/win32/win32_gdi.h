// The layer's graphics on GDI: fonts, and the canvas on which the layer
// paints everything it draws; the one measure of text is here too
// (TWin32Backend::TextExtent). Every GDI object is
// made and freed here, and counted (gdi_tally.h).
#pragma once

#include <windows.h>

#include <string>

#include "vcl/graphics.h"

namespace vcl::win32 {

// Made once per face, height, weight, style and character set, and kept as
// long as the program runs.
HFONT FontFor(const TFont& font);

// GDI, on a surface's device context, clipped to the part being painted.
// Every brush and pen is made for one figure and freed after it.
class TGdiCanvas : public TCanvas {
 public:
  TGdiCanvas(HDC dc, const TRect& clip) : TCanvas(clip), dc_(dc) {}

 protected:
  void DrawFillRect(const TRect& r) override;
  void DrawEllipse(const TRect& r) override;
  void DrawRectangle(const TRect& r) override;
  void DrawLine(int x1, int y1, int x2, int y2) override;
  void DrawTextAt(int x, int y, const std::string& text, const TRect& clip) override;
  void PushClip(const TRect& r) override;
  void PopClip() override;

 private:
  // A figure with the brush inside and the pen along its inner edge.
  template <class F>
  void Figure(F&& draw);

  HDC dc_;
};

}  // namespace vcl::win32
