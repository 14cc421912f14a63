#include "values/arithmetic/PiReduction.h"

#include "values/arithmetic/RoundingTest.h"
#include "values/arithmetic/TrigonometryTables.h"

namespace velmora::trig {

namespace {
using U128 = unsigned __int128;
}  // namespace

// x / (2 pi) modulo 1 in fixed point (Payne and Hanek): x = sig 2^E times the
// bits of 1/(2 pi). Bits of 1/(2 pi) whose product with x is a whole number
// do not matter, so the product starts at word k0 = E / 64 of the table
// (its weights 2^-(64 k0 + 1) and below times 2^E leave at most 63 bits of
// whole number). Five words of it, times the 64-bit significand, give a
// 384-bit P with x / (2 pi) = P 2^(E - 64 k0 - 320) + tail, where the words
// left out make the tail below x 2^(-64 k0 - 320) < 2^(E - 64 k0 - 256),
// at most 2^-193.
//
// F = the 192 bits of fraction of that product (weights 2^-1 .. 2^-192),
// within 2^-192 + 2^-193 of x / (2 pi) modulo 1. The turn is F rounded to
// 1024ths; s = F - turn / 1024 (|s| <= 2^-11) is converted to a
// double-double after its leading zeros. Its error stays below 2^-191
// absolute; where |s| >= 2^-96 that is within 2^-95 of s, and the product
// with 2 pi (a double-double within 2^-107) and the conversion (2^-106) keep
// r within 2^-94 of its value. A smaller |s| (x within 2^-93 of a multiple of
// pi / 512; no extended value comes that near a multiple of pi / 2) is left
// to the certain step.
Reduced ReduceByTurns(std::uint64_t sig, int E) {
    const int k0 = E >= 0 ? E / 64 : 0;
    std::uint64_t p[9] = {};
    U128 carry = 0;
    for (int limb = 0; limb < 5; ++limb) {
        const U128 t = U128{sig} * kTurnReciprocal[k0 + 4 - limb] + carry;
        p[limb] = static_cast<std::uint64_t>(t);
        carry = t >> 64;
    }
    p[5] = static_cast<std::uint64_t>(carry);
    // The fraction starts at bit b - 192 of P, b = 320 - (E - 64 k0): bit 65
    // to 128 for E >= 0, up to bit 200 for the smallest x taken here.
    const int shift = 128 - (E - 64 * k0);
    const int word = shift / 64, bit = shift % 64;
    std::uint64_t f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = bit == 0 ? p[word + i] : p[word + i] >> bit | p[word + i + 1] << (64 - bit);
    // The turn: the top 10 bits of F, rounded on the 11th.
    const bool up = (f[2] >> 53) & 1;
    Reduced out{};
    out.turn = static_cast<unsigned>((f[2] >> 54) + up) & 1023;
    // s = F - turn / 1024 as a signed 192-bit number, then its magnitude.
    const std::uint64_t low54 = f[2] & ((std::uint64_t{1} << 54) - 1);
    std::uint64_t s2 = up ? low54 - (std::uint64_t{1} << 54) : low54;
    std::uint64_t s1 = f[1], s0 = f[0];
    const bool negative = (s2 >> 63) != 0;
    if (negative) {  // two's complement negation over the three words
        s0 = ~s0 + 1;
        s1 = ~s1 + (s0 == 0);
        s2 = ~s2 + (s0 == 0 && s1 == 0);
    }
    // |s| >= 2^-96 (in 2^-192 units: at least 97 bits), else uncertain.
    if (s2 == 0 && (s1 >> 32) == 0) return out;
    // The top 128 bits of |s| (A above B) and its scale.
    int lead = s2 != 0 ? __builtin_clzll(s2) : 64 + __builtin_clzll(s1);
    std::uint64_t a, b;
    if (lead < 64) {
        a = lead == 0 ? s2 : s2 << lead | s1 >> (64 - lead);
        b = lead == 0 ? s1 : s1 << lead | s0 >> (64 - lead);
    } else {
        const int l = lead - 64;
        a = l == 0 ? s1 : s1 << l | s0 >> (64 - l);
        b = l == 0 ? s0 : s0 << l;
    }
    // |s| = (A 2^64 + B + below) 2^(-128 - lead) turns: hi from A's top 53
    // bits (exact), lo from the 64 bits after them (rounded once).
    const double hi = static_cast<double>(a >> 11) * PowerOfTwo(-53 - lead);
    const double lo = static_cast<double>((a & 0x7FF) << 53 | b >> 11) * PowerOfTwo(-117 - lead);
    const dd::Dd turns = negative ? dd::Dd{-hi, -lo} : dd::Dd{hi, lo};
    out.rest = dd::Multiply(turns, {kTwoPiHi, kTwoPiLo});
    out.certain = true;
    return out;
}

}  // namespace velmora::trig
