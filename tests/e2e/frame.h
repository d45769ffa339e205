// What the window shows of the game, and the waits on it: every wait is
// for a state that an action must bring, up to a deadline.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry.h"
#include "program.h"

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

// The moves seen so far, by the picture of their text. A press often
// shows its circle before its text, so a frame with the text from before
// and the new circle is common: the text shown before a press is whole
// only with the move it came with. A picture is known once it has been
// seen twice, both times with one move, since a text may also be caught on
// its way to the screen, neither blank nor whole, and such a picture is
// seen once.
class TMoves {
 public:
  // The move a known text names.
  std::optional<TMove> Of(const std::vector<Rgb>& label) const;
  // Whether a frame reached by one press of Start from four white circles
  // is whole: one circle in a move colour, and a text that is not blank,
  // not the text from before with another move, and if known, names that
  // same move. Once every move is known, the text must be one of them.
  bool WholeFromWhite(const TFrame& f) const;
  // Whether a frame reached by one press from `before` is whole: its text
  // a known move, and the circles as that move makes them.
  bool WholeAfter(const TFrame& before, const TFrame& f) const;
  // Whether a text that is not blank may be the one that a press showing
  // `move` brought: not the text from before with another move; if known,
  // naming that move; once every move is known, one of them.
  bool Fits(const std::vector<Rgb>& label, TMove move) const;
  // The text a press showed, seen once its move was whole, with that move.
  void Learn(const std::vector<Rgb>& label, TMove move);
  // The known texts, and the moves they name.
  std::size_t size() const;
  std::set<TMove> Distinct() const;

 private:
  std::map<std::vector<Rgb>, std::map<TMove, int>> seen_;  // each picture, with each move seen with it
  std::vector<Rgb> shown_;                                  // the text shown now
  std::optional<TMove> shown_move_;                         // and the move it came with
};

// The one circle that a frame from four white circles shows painted, in a
// move colour; nullopt if it shows none, or more.
std::optional<TMove> OnePainted(const TFrame& f);

// Whether `f` is the first frame, whole, with every window of the program
// painted, so that what it shows may be taken as a reference: four white
// circles; the form, the panel and the empty move text in the face colour
// where nothing is drawn on them; the three buttons showing their captions
// (inside each one's border, where only the caption is drawn, and drawn
// last: some dark pixels, but fewer than half). Under Wine each window is
// black until its first paint.
bool FirstFrameShown(const TFrame& f, const TProgram& program, const TGeometry& geometry);

// Whether a button's look differs plainly from `released`: a quarter of it
// or more changes by more than a faint shade (24 levels of a channel).
bool LooksPressed(const std::vector<Rgb>& released, const std::vector<Rgb>& now);

// Waits for a frame that `whole` accepts; the last frame read, which is the
// one accepted unless the time ran out, is kept in `last`.
bool WaitForFrame(const TProgram& program, const TGeometry& geometry,
                  const std::function<bool(const TFrame&)>& whole, std::chrono::milliseconds timeout,
                  TFrame& last);

// Holds the primary mouse button down on a button until it looks pressed
// (`released` is its look, not pressed), which it does only once the
// program has taken the press; whether it did in time. The button is held
// either way, for the caller to let go where it chooses.
bool HoldUntilPressed(TProgram& program, const TBox& button, const std::vector<Rgb>& released,
                      std::chrono::milliseconds timeout);

}  // namespace e2e
