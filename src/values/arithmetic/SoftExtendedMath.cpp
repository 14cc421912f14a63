// The transcendental building blocks of the portable backend: the binary128
// functions of the C library (113-bit significand, exact argument reduction)
// of the exact binary128 value of the argument, rounded once to the
// extended format. Built with g++ (clang 14 gets no binary128 functions from
// glibc's headers), so that on x86 the x87 backend can be checked against it.
#include "values/arithmetic/SoftExtended.h"

#if defined(__clang__) && defined(VELMORA_EXTENDED_PORTABLE)
#error "the portable backend needs g++: clang 14 gets no binary128 functions from glibc's headers"
#endif
#if !defined(__clang__)

#include <cmath>
#include <cstring>
#include <math.h>

#include "values/arithmetic/Log2Exp2.h"

namespace velmora {

namespace {

using U128 = unsigned __int128;
using Quad = _Float128;

Quad ToQuad(SoftExtended x) {
    if (x.isNaN()) return __builtin_nanf128("");
    const int field = x.exponentField();
    Quad magnitude;
    if (field == 0x7FFF) magnitude = __builtin_inff128();
    else magnitude = ldexpf128(static_cast<Quad>(x.significand()), (field == 0 ? 1 : field) - SoftExtended::kBias - 63);
    return x.negative() ? -magnitude : magnitude;
}

SoftExtended FromQuad(Quad q) {
    U128 bits;
    std::memcpy(&bits, &q, sizeof bits);
    const bool negative = (bits >> 127) != 0;
    const int field = static_cast<int>((bits >> 112) & 0x7FFF);
    const U128 fraction = bits & ((U128{1} << 112) - 1);
    if (field == 0x7FFF) {
        if (fraction == 0) return SoftExtended::FromBits(negative ? 0xFFFF : 0x7FFF, std::uint64_t{1} << 63);
        return SoftExtended::FromBits(0xFFFF, 0xC000000000000000ULL);
    }
    // Both formats have a 15-bit exponent with the same bias.
    const U128 m = field == 0 ? fraction : fraction | (U128{1} << 112);
    return RoundScaled(negative, (field == 0 ? 1 : field) - SoftExtended::kBias - 112, m);
}

}  // namespace

SoftExtended Log2Times(SoftExtended y, SoftExtended x) { return CorrectLog2Times(y, x); }
SoftExtended Exp2Minus1(SoftExtended f) { return CorrectExp2Minus1(f); }

SoftExtended Atan2(SoftExtended y, SoftExtended x) { return FromQuad(atan2f128(ToQuad(y), ToQuad(x))); }
SoftExtended Sin(SoftExtended x) { return FromQuad(sinf128(ToQuad(x))); }
SoftExtended Cos(SoftExtended x) { return FromQuad(cosf128(ToQuad(x))); }
SoftExtended Tan(SoftExtended x) { return FromQuad(tanf128(ToQuad(x))); }

}  // namespace velmora

#endif
