// Exact argument reduction by pi for the sine, cosine and tangent: any
// finite extended x, however large, as a whole number of 1024ths of a turn
// plus a small rest, x = 2 pi (n + turn / 1024) + r with |r| <= pi / 1024.
#pragma once

#include <cstdint>

namespace velmora::trig {

// x / (2 pi) = n + turn / 1024 + s, |s| <= 1/2048, so that
// x = 2 pi (n + turn / 1024) + r with r = 2 pi s.
struct Reduced {
    unsigned turn;  // 0 .. 1023: the angle 2 pi turn / 1024 nearest x, modulo 2 pi
    bool negative;  // the sign of s
    // |s| = fraction 2^-(128 + lead) with the top bit of `fraction` set,
    // 10 <= lead <= 95, within 2^errorExponent (absolute): -127 or -191.
    unsigned __int128 fraction;
    int lead;
    int errorExponent;
    bool certain;  // false when |s| < 2^-96, too close to 0 for that bound; then s is not set
};

// x = significand * 2^exponent with the top significand bit set and
// 2^-9 <= x < 2^16384.
Reduced ReduceByTurns(std::uint64_t significand, int exponent);

}  // namespace velmora::trig
