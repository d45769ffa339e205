// What the window shows of the game, and the waits on it: every wait is
// for a state that an action must bring, up to a deadline.
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry.h"
#include "window.h"

namespace e2e {

constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);
inline const std::set<Rgb> kMoveColours = {MakeRgb(255, 0, 0), MakeRgb(0, 0, 255), MakeRgb(0, 128, 0),
                                           MakeRgb(255, 255, 0)};

// The move text's pixels and the colour at each circle's centre.
struct TFrame {
  std::vector<Rgb> label;
  std::array<Rgb, 4> circles{};
  bool operator==(const TFrame&) const = default;

  bool Blank() const;  // the move text shows nothing
  bool AllWhite() const { return circles == std::array<Rgb, 4>{kWhite, kWhite, kWhite, kWhite}; }
  // The circles that are not white.
  std::size_t Painted() const;
  // Whether every circle that is not white has a move colour.
  bool InMoveColours() const;
  std::string Describe() const;
};

TFrame FrameOf(const TProgram& program, const TGeometry& geometry);

// A move as the window shows it: the circle it paints and the colour.
using TMove = std::pair<std::size_t, Rgb>;

// The moves seen so far, by the picture of their text.
class TMoves {
 public:
  // The move a text names, if it has been seen.
  std::optional<TMove> Of(const std::vector<Rgb>& label) const;
  // Whether a frame reached by one press of Start from four white circles
  // is whole: one circle in a move colour, and a text that is not blank
  // and, if it was seen before, named that same move.
  bool WholeFromWhite(const TFrame& f) const;
  // Whether a frame reached by one press from `before` is whole: its text
  // a move seen before, and the circles as that move makes them.
  bool WholeAfter(const TFrame& before, const TFrame& f) const;
  void Learn(const TFrame& f);
  std::size_t size() const { return moves_.size(); }
  std::set<TMove> Distinct() const;

 private:
  std::map<std::vector<Rgb>, TMove> moves_;
};

// Whether a button's look differs plainly from `released`: a quarter of it
// or more changes by more than a faint shade (24 levels of a channel).
bool LooksPressed(const std::vector<Rgb>& released, const std::vector<Rgb>& now);

}  // namespace e2e
