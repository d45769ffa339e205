// The run-time library's pseudo-random generator, reseeded from a clock.
#pragma once

#include <cstdint>

namespace vcl {

// The process-wide seed; Random() advances it.
extern std::uint32_t RandSeed;

// Reseeds from the platform's clock reading (which a test backend sets).
void Randomize();

// An integer in [0, range), each value equally likely for a uniform seed.
int Random(int range);

}  // namespace vcl
