/*
 * Turns pixels of the program's window into frames, the move text's pixels with the colours of
 * four circles, and judges them. Waiting reads frame after frame until a predicate accepts one. A
 * table learns which text goes with which move, from frames already accepted, and later frames are
 * checked against it, so its answers depend on what was learnt before. Buttons are judged apart
 * from frames, by comparing their pixels with an earlier released look.
 */
#include "frame.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "process.h"

namespace e2e {

// An empty label counts as blank too: the predicate, and with it front(), never runs on an empty
// range.
bool TFrame::Blank() const {
  return std::all_of(label.begin(), label.end(), [&](Rgb p) { return p == label.front(); });
}

std::size_t TFrame::Painted() const {
  return static_cast<std::size_t>(std::count_if(circles.begin(), circles.end(), [](Rgb c) { return c != kWhite; }));
}

bool TFrame::InMoveColours() const {
  return std::all_of(circles.begin(), circles.end(), [](Rgb c) { return c == kWhite || kMoveColours.count(c); });
}

std::string TFrame::Describe() const {
  std::ostringstream out;
  out << "circles {" << std::hex;
  for (std::size_t i = 0; i < 4; ++i) out << (i ? ", " : " ") << "0x" << circles[i];
  out << " }, move text " << (Blank() ? "blank" : "shown");
  return out.str();
}

// One read of the box that holds the move text and the circles' centres:
// a frame of one moment, and one screencopy where each waits for a frame
// of the compositor's.
TFrame FrameOf(const TProgram& program, const TGeometry& geometry) {
  const TBox& b = geometry.label;
  int left = b.left, top = b.top, right = b.left + b.width, bottom = b.top + b.height;
  for (const TBox& c : geometry.circles) {
    left = std::min(left, c.cx()), top = std::min(top, c.cy());
    // Right and bottom are exclusive, hence the 1: a centre at x = 300 needs right = 301 to be
    // among the pixels read.
    right = std::max(right, c.cx() + 1), bottom = std::max(bottom, c.cy() + 1);
  }
  const int width = right - left;
  const auto pixels = program.Pixels(left, top, width, bottom - top);
  const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>((y - top) * width + (x - left))]; };
  TFrame f;
  for (int y = b.top; y < b.top + b.height; ++y)
    for (int x = b.left; x < b.left + b.width; ++x) f.label.push_back(at(x, y));
  for (std::size_t i = 0; i < 4; ++i) f.circles[i] = at(geometry.circles[i].cx(), geometry.circles[i].cy());
  return f;
}

// A text names a move only once it was learnt at least twice, and with that move alone. A second,
// different move makes it name none from then on.
std::optional<TMove> TMoves::Of(const std::vector<Rgb>& label) const {
  const auto it = seen_.find(label);
  if (it == seen_.end() || it->second.size() != 1 || it->second.begin()->second < 2) return std::nullopt;
  return it->second.begin()->first;
}

std::optional<TMove> OnePainted(const TFrame& f) {
  if (f.Painted() != 1 || !f.InMoveColours()) return std::nullopt;
  // Exactly one circle is not white here, so the search cannot run off the end.
  const auto at = static_cast<std::size_t>(
      std::find_if(f.circles.begin(), f.circles.end(), [](Rgb c) { return c != kWhite; }) - f.circles.begin());
  return TMove{at, f.circles[at]};
}

// The text learnt last, beside another move, is refused: the circle may have changed before the
// text. A text that names no move yet passes only while fewer than 16 texts name one.
bool TMoves::Fits(const std::vector<Rgb>& label, TMove move) const {
  if (label == shown_ && shown_move_ != move) return false;
  const auto named = Of(label);
  return named ? *named == move : size() < 16;
}

bool TMoves::WholeFromWhite(const TFrame& f) const {
  const auto painted = OnePainted(f);
  return painted && !f.Blank() && Fits(f.label, *painted);
}

// Repainting a circle in the colour it already has leaves the expected circles equal to those
// before, so a repeated move passes too.
bool TMoves::WholeAfter(const TFrame& before, const TFrame& f) const {
  const auto named = Of(f.label);
  if (!named) return false;
  auto expected = before.circles;
  expected[named->first] = named->second;
  return f.circles == expected;
}

void TMoves::Learn(const std::vector<Rgb>& label, TMove move) {
  ++seen_[label][move];
  shown_ = label;
  shown_move_ = move;
}

// Counts texts, not moves: two texts naming the same move count twice here and once in Distinct().
std::size_t TMoves::size() const {
  return static_cast<std::size_t>(
      std::count_if(seen_.begin(), seen_.end(), [this](const auto& s) { return Of(s.first).has_value(); }));
}

std::set<TMove> TMoves::Distinct() const {
  std::set<TMove> distinct;
  for (const auto& [label, moves] : seen_)
    if (const auto move = Of(label)) distinct.insert(*move);
  return distinct;
}

bool FirstFrameShown(const TFrame& f, const TProgram& program, const TGeometry& geometry) {
  // The panel's middle, between its four circles and captions, is bare.
  const Rgb face = program.Pixel(geometry.panel.mid_x(), geometry.panel.mid_y());
  if (!f.AllWhite() || face == kBlack || program.Pixel(5, 5) != face) return false;
  if (std::any_of(f.label.begin(), f.label.end(), [&](Rgb p) { return p != face; })) return false;
  constexpr int kBorder = 5;
  for (const TBox& b : {geometry.start, geometry.restart, geometry.exit}) {
    const auto inside = program.Pixels(b.left + kBorder, b.top + kBorder, b.width - 2 * kBorder, b.height - 2 * kBorder);
    // A caption is some dark pixels but less than half: of 1000 inside the border, 1 to 499 pass,
    // while 0 or 500 fail.
    const auto strokes = static_cast<std::size_t>(std::count_if(inside.begin(), inside.end(), IsDark));
    if (strokes == 0 || strokes * 2 >= inside.size()) return false;
  }
  return true;
}

// A pixel counts once, however many of its channels moved by more than 24, and a quarter must
// count: 100 of 400. Pixels beyond the shorter look count as unchanged.
bool LooksPressed(const std::vector<Rgb>& released, const std::vector<Rgb>& now) {
  std::size_t changed = 0;
  for (std::size_t i = 0; i < now.size() && i < released.size(); ++i)
    for (int shift : {0, 8, 16})
      if (std::abs(int(now[i] >> shift & 0xFF) - int(released[i] >> shift & 0xFF)) > 24) {
        ++changed;
        break;
      }
  return changed * 4 >= now.size();
}

bool WaitForFrame(const TProgram& program, const TGeometry& geometry,
                  const std::function<bool(const TFrame&)>& whole, std::chrono::milliseconds timeout,
                  TFrame& last) {
  return WaitUntil([&] { return whole(last = FrameOf(program, geometry)); }, timeout);
}

// The button stays down on return, even after a timeout, so the caller has to let it go.
bool HoldUntilPressed(TProgram& program, const TBox& button, const std::vector<Rgb>& released,
                      std::chrono::milliseconds timeout) {
  program.MovePointer(button.mid_x(), button.mid_y());
  program.ButtonDown();
  return WaitUntil(
      [&] { return LooksPressed(released, program.Pixels(button.left, button.top, button.width, button.height)); },
      timeout);
}

}  // namespace e2e
