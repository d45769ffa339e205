// The run-time library's pseudo-random generator, reseeded from a clock.
#pragma once

#include <cstdint>
#include <functional>

namespace vcl {

// The process-wide seed; Random() advances it.
extern std::uint32_t RandSeed;

// Reseeds from the current clock reading.
void Randomize();

// An integer in [0, range), each value equally likely for a uniform seed.
int Random(int range);

// Replaces the clock that Randomize reads; an empty function restores the
// platform's own clock. Tests use it to make presses repeatable.
using TClockSource = std::function<std::uint32_t()>;
void SetClockSource(TClockSource clock);

}  // namespace vcl
