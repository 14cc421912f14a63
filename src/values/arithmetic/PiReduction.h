// Exact argument reduction by pi for the sine, cosine and tangent: any
// finite extended x, however large, as a whole number of 1024ths of a turn
// plus a small rest, x = 2 pi (n + turn / 1024) + r with |r| <= pi / 1024.
#pragma once

#include <cstdint>

#include "values/arithmetic/DoubleDouble.h"

namespace velmora::trig {

struct Reduced {
    unsigned turn;  // 0 .. 1023: the angle 2 pi turn / 1024 nearest x, modulo 2 pi
    dd::Dd rest;    // r = x - 2 pi (n + turn / 1024), within 2^-94 |r| (relative)
    bool certain;   // false when r is too close to 0 for that bound; then r is not set
};

// x = significand * 2^exponent with the top significand bit set and
// 2^-9 <= x < 2^16384.
Reduced ReduceByTurns(std::uint64_t significand, int exponent);

}  // namespace velmora::trig
