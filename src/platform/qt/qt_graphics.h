// Colours, faces and the canvas over QPainter: what every widget of the Qt
// backend paints with.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <string>

#include "desktop_scheme.h"
#include "vcl/graphics.h"

namespace vcl::qt {

class TAppearanceWatch;

// A colour as it is painted now: a system colour from the application's
// palette, which the desktop may change while the program runs.
QColor ToQColor(TColor color);

// The palette of a scheme, or the toolkit's own where there is none; set
// only where it changes, and the windows repaint in it.
void UseScheme(const std::optional<TScheme>& scheme);
// The desktop's colours for the first frame, as far as the desktop has
// answered within a few milliseconds, and every later answer and change
// as it comes.
void FollowDesktopColours(TAppearanceWatch& watch);

// The face that draws a font, at its pixel height and weight; made once.
const QFont& FontFor(const TFont& font);

// The layer's canvas on a widget being painted, in the widget's pixels:
// `x`, `y` is where the surface's client area starts there.
class TQtCanvas : public TCanvas {
 public:
  TQtCanvas(QPainter& painter, const TRect& clip, int x = 0, int y = 0);

 protected:
  void DrawFillRect(const TRect& r) override;
  void DrawEllipse(const TRect& r) override;
  void DrawRectangle(const TRect& r) override;
  void DrawLine(int x1, int y1, int x2, int y2) override;
  void DrawTextAt(int x, int y, const std::string& text, const TRect& clip) override;
  void PushClip(const TRect& r) override;
  void PopClip() override;

 private:
  // The pen for an outline inside the figure's edges, or none for a width
  // of 0; then the rectangle that its middle runs along.
  bool UsePen(const TRect& r, QRectF& path);
  // How many of the device's pixels a line of `width` is at its ratio.
  int DeviceWidth(int width) const;

  QPainter& painter_;
};

}  // namespace vcl::qt
