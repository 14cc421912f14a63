// Values made in one expression, and a comparison of what a value holds, for
// the tests of every part that passes values along.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "values/TData.h"
#include "values/arithmetic/SoftExtended.h"

namespace velmora::testing {

inline TData Integer(std::int32_t n) {
    TData v;
    MakeInteger(v, n);
    return v;
}
inline TData Real(double x) {
    TData v;
    MakeReal(v, x);
    return v;
}
inline TData Text(std::string_view s) {
    TData v;
    MakeText(v, s);
    return v;
}
inline TData Null() { return TData{}; }
inline TData NoData() {
    TData v;
    v.Kind = dtNoData;
    return v;
}

// Equality of the payload that Kind names (what every consumer looks at).
inline ::testing::AssertionResult SameValue(const TData& actual, const TData& expected) {
    if (actual.Kind != expected.Kind)
        return ::testing::AssertionFailure() << "kind " << int(actual.Kind) << ", expected " << int(expected.Kind);
    bool same = true;
    switch (expected.Kind) {
    case dtInteger: same = actual.IntValue == expected.IntValue; break;
    case dtString: same = actual.TextValue == expected.TextValue; break;
    case dtReal: same = actual.RealValue == expected.RealValue; break;
    default: break;
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "payload differs: int " << actual.IntValue << " text \""
                                         << actual.TextValue << "\" real " << actual.RealValue;
}

// An extended value's encoding, sign and exponent then significand
// ("3FFF:8000000000000000"), for the messages of the arithmetic tests.
inline std::string Hex(std::uint16_t signExponent, std::uint64_t significand) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", signExponent, static_cast<unsigned long long>(significand));
    return text;
}
inline std::string Hex(SoftExtended x) { return Hex(x.signExponent(), x.significand()); }

// Equal encodings; any NaN equals any NaN, since which NaN arises is never observed.
inline bool SameBits(SoftExtended a, SoftExtended b) {
    if (a.isNaN() || b.isNaN()) return a.isNaN() && b.isNaN();
    return a.signExponent() == b.signExponent() && a.significand() == b.significand();
}

// The encoding of a 64-bit real.
inline std::uint64_t DoubleBits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}
inline double DoubleFromBits(std::uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// A small random generator (SplitMix64) whose sequence is the same on every
// platform, for the random sweeps of the arithmetic tests.
struct Rng {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
};

}  // namespace velmora::testing
