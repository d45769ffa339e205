#include "frame.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace e2e {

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

TFrame FrameOf(const TProgram& program, const TGeometry& geometry) {
  TFrame f;
  const TBox& b = geometry.label;
  f.label = program.Pixels(b.left, b.top, b.width, b.height);
  for (std::size_t i = 0; i < 4; ++i) f.circles[i] = program.Pixel(geometry.circles[i].cx(), geometry.circles[i].cy());
  return f;
}

std::optional<TMove> TMoves::Of(const std::vector<Rgb>& label) const {
  const auto it = moves_.find(label);
  if (it == moves_.end()) return std::nullopt;
  return it->second;
}

namespace {
std::optional<TMove> OnePainted(const TFrame& f) {
  if (f.Painted() != 1 || !f.InMoveColours()) return std::nullopt;
  const auto at = static_cast<std::size_t>(
      std::find_if(f.circles.begin(), f.circles.end(), [](Rgb c) { return c != kWhite; }) - f.circles.begin());
  return TMove{at, f.circles[at]};
}
}  // namespace

bool TMoves::WholeFromWhite(const TFrame& f) const {
  const auto painted = OnePainted(f);
  if (!painted || f.Blank()) return false;
  const auto named = Of(f.label);
  return !named || *named == *painted;
}

bool TMoves::WholeAfter(const TFrame& before, const TFrame& f) const {
  const auto named = Of(f.label);
  if (!named) return false;
  auto expected = before.circles;
  expected[named->first] = named->second;
  return f.circles == expected;
}

void TMoves::Learn(const TFrame& f) {
  if (const auto painted = OnePainted(f)) moves_.try_emplace(f.label, *painted);
}

std::set<TMove> TMoves::Distinct() const {
  std::set<TMove> distinct;
  for (const auto& [label, move] : moves_) distinct.insert(move);
  return distinct;
}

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

}  // namespace e2e
