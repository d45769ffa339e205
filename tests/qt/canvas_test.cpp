// The Qt canvas at a device pixel ratio, as a Wayland output's scale gives
// it: every line the layer draws is as many of the device's pixels wide
// as the layer's rule makes it at that ratio, and stays inside the box it
// is drawn in, so that the window is the design's window at that size.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <string>

#include "qt/qt_graphics.h"

namespace {

constexpr QRgb kInk = 0xff000000, kPaper = 0xffffffff;

// The run of ink that starts at (x, y) and goes (dx, dy) a step; 0 if
// there is no ink there.
int InkFrom(const QImage& image, int x, int y, int dx, int dy) {
  int run = 0;
  while (image.valid(x, y) && image.pixel(x, y) == kInk) {
    ++run;
    x += dx;
    y += dy;
  }
  return run;
}

TEST(QtCanvas, LinesAreTheLayersWidthInTheDevicesPixelsAndStayInTheirBox) {
  const struct {
    qreal ratio;
    int pen;     // in the layout's pixels
    int device;  // in the device's
    int line;    // the canvas's line, one pixel of the layout's wide whatever the pen
  } cases[] = {
      {1, 1, 1, 1}, {2, 1, 2, 2}, {3, 1, 3, 3}, {1.5, 1, 2, 2}, {1.25, 1, 1, 1}, {2, 2, 4, 2}, {1, 3, 3, 1},
  };
  // A figure's box, in the layout's pixels: its edges fall on the
  // device's pixels at every ratio here.
  const vcl::TRect box{8, 8, 80, 80};
  for (const auto& c : cases) {
    SCOPED_TRACE("a pen of " + std::to_string(c.pen) + " at a ratio of " + std::to_string(c.ratio));
    const int left = static_cast<int>(box.left * c.ratio), right = static_cast<int>(box.Right() * c.ratio) - 1;
    const int middle = static_cast<int>((box.top + box.height / 2) * c.ratio);
    for (const char* figure : {"Ellipse", "Rectangle", "Line"}) {
      SCOPED_TRACE(figure);
      QImage image(static_cast<int>(std::lround(96 * c.ratio)), static_cast<int>(std::lround(96 * c.ratio)),
                   QImage::Format_RGB32);
      image.setDevicePixelRatio(c.ratio);
      image.fill(kPaper);
      {
        QPainter painter(&image);
        vcl::qt::TQtCanvas canvas(painter, {0, 0, 96, 96});
        canvas.brush.color = vcl::clWhite;
        canvas.pen = {vcl::clBlack, c.pen};
        if (figure == std::string("Ellipse")) canvas.Ellipse(box);
        else if (figure == std::string("Rectangle")) canvas.Rectangle(box);
        else canvas.Line(box.left, box.top, box.left, box.Bottom() - 1);
      }
      const int width = figure == std::string("Line") ? c.line : c.device;
      EXPECT_EQ(InkFrom(image, left, middle, 1, 0), width) << "across the left edge";
      EXPECT_NE(image.pixel(left - 1, middle), kInk) << "ink outside the box, left";
      if (figure == std::string("Line")) continue;
      EXPECT_EQ(InkFrom(image, right, middle, -1, 0), width) << "across the right edge";
      EXPECT_NE(image.pixel(right + 1, middle), kInk) << "ink outside the box, right";
      const int centre = static_cast<int>((box.left + box.width / 2) * c.ratio);
      EXPECT_EQ(InkFrom(image, centre, left, 0, 1), width) << "across the top edge";
      EXPECT_EQ(InkFrom(image, centre, right, 0, -1), width) << "across the bottom edge";
    }
  }
}

}  // namespace
