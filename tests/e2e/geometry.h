// Where the program's window has its controls at a density, in client
// pixels: read from the program's own layout by its own class layer, on
// the headless backend, so that no coordinate is written down twice.
#pragma once

#include <algorithm>
#include <array>

namespace e2e {

struct TBox {
  int left, top, width, height;
  // A circle sits across its box's shorter side, from the box's corner.
  int cx() const { return left + std::min(width, height) / 2; }
  int cy() const { return top + std::min(width, height) / 2; }
  int mid_x() const { return left + width / 2; }
  int mid_y() const { return top + height / 2; }
};

struct TGeometry {
  explicit TGeometry(int dpi);

  int dpi;
  int client_width, client_height;
  std::array<TBox, 4> circles;  // limb order: left hand, right hand, left foot, right foot
  int outline;                  // how many pixels wide the circles' outline is
  TBox label, panel, start, restart, exit;
  TBox caption;  // the first of the panel's captions, which name the limbs
};

}  // namespace e2e
