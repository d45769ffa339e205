// The run-time library's pseudo-random generator, reseeded from a clock;
// and the program's own messages on the standard error.
#pragma once

#include <cstdint>
#include <string_view>

namespace vcl {

// The process-wide seed; Random() advances it.
extern std::uint32_t RandSeed;

// Reseeds from the platform's clock reading (which a test backend sets).
void Randomize();

// An integer in [0, range), each value equally likely for a uniform seed.
int Random(int range);

// Writes `text` on the standard error as the program's message, after the
// program's name, one line: in one write, so that two threads' lines do
// not mix, and without allocating, as it may be saying that memory ran
// out (a text too long for one write goes in three).
void SayOnStderr(std::string_view text);

}  // namespace vcl
