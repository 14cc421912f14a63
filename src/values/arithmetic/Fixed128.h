// Unsigned 128-bit fixed-point arithmetic for the first approximations of
// the correctly rounded transcendental steps: a value is an integer M with
// an implied scale 2^-s, and a product keeps the high half.
#pragma once

#include <cstdint>

#include "values/arithmetic/TranscendentalTables.h"

namespace velmora::fixed {

using U128 = unsigned __int128;

constexpr U128 FromWord(tables::Word128 w) { return U128{w.high} << 64 | w.low; }

// floor(a b / 2^128), exact.
inline U128 MulHigh(U128 a, U128 b) {
    const auto a1 = static_cast<std::uint64_t>(a >> 64), a0 = static_cast<std::uint64_t>(a);
    const auto b1 = static_cast<std::uint64_t>(b >> 64), b0 = static_cast<std::uint64_t>(b);
    const U128 low = U128{a0} * b0;
    const U128 cross1 = U128{a1} * b0;
    const U128 cross0 = U128{a0} * b1;
    const U128 middle = (low >> 64) + static_cast<std::uint64_t>(cross1) + static_cast<std::uint64_t>(cross0);
    return U128{a1} * b1 + (cross1 >> 64) + (cross0 >> 64) + (middle >> 64);
}

// a b / 2^128 less than 3 units below it, without the product of the low
// halves: the two cross products lose their fractions (each below 1 unit)
// and the low product adds below 1 unit more.
inline U128 MulHighTruncated(U128 a, U128 b) {
    const auto a1 = static_cast<std::uint64_t>(a >> 64), a0 = static_cast<std::uint64_t>(a);
    const auto b1 = static_cast<std::uint64_t>(b >> 64), b0 = static_cast<std::uint64_t>(b);
    return U128{a1} * b1 + ((U128{a1} * b0) >> 64) + ((U128{a0} * b1) >> 64);
}

// floor(a b / 2^64) for a 64-bit b: the top 128 of the 192 product bits, exact.
inline U128 MulHigh64(U128 a, std::uint64_t b) {
    const U128 low = U128{static_cast<std::uint64_t>(a)} * b;
    return U128{static_cast<std::uint64_t>(a >> 64)} * b + (low >> 64);
}

// The number of leading zero bits of a nonzero value.
inline int LeadingZeros(U128 m) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    return high != 0 ? __builtin_clzll(high) : 64 + __builtin_clzll(static_cast<std::uint64_t>(m));
}

}  // namespace velmora::fixed
