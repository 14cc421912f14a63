#include "values/arithmetic/PiReduction.h"

#include "values/arithmetic/TrigonometryTables.h"

namespace velmora::trig {

namespace {

using U128 = unsigned __int128;

// The quick form for 2^-9 <= x < 2^63 (exponent -72 <= E <= -1), where the
// first three words of 1/(2 pi) suffice: P = sig (w0 w1 w2), 256 bits, and
// x / (2 pi) = P 2^(E - 192) + tail, tail below x 2^-192 < 2^(E - 128) <=
// 2^-129. F = the top 128 bits of its fraction, within 2^-128 + 2^-129 <
// 2^-127. Where |s| has more than 40 leading zeros (|s| < 2^-50, so near a
// multiple of pi/512 that this error would be more than 2^-78 of it), false.
bool ReduceQuickly(std::uint64_t sig, int E, Reduced& out) {
    const U128 t0 = U128{sig} * kTurnReciprocal[0], t1 = U128{sig} * kTurnReciprocal[1],
               t2 = U128{sig} * kTurnReciprocal[2];
    // P = high 2^128 + low.
    const U128 mid = (t2 >> 64) + static_cast<std::uint64_t>(t1);
    const U128 low = mid << 64 | static_cast<std::uint64_t>(t2);
    const U128 carry = (t1 >> 64) + (mid >> 64);
    const U128 high = t0 + carry;
    // F: bits 64 - E .. 191 - E of P (65 <= 64 - E <= 136).
    const int shift = 64 - E;
    const U128 f = shift < 128 ? high << (128 - shift) | low >> shift : high >> (shift - 128);
    const auto f1 = static_cast<std::uint64_t>(f >> 64);
    // The turn: the top 10 bits, rounded on the 11th; s = F - turn/1024.
    const bool up = (f1 >> 53) & 1;
    const U128 rest = f & ((U128{1} << 118) - 1);
    const bool negative = up;  // s = rest - 2^118 below 0, its magnitude 2^118 - rest
    const U128 magnitude = up ? (U128{1} << 118) - rest : rest;
    const auto mHigh = static_cast<std::uint64_t>(magnitude >> 64);
    if ((mHigh >> 23) == 0) return false;  // more than 40 leading zeros
    const int lead = __builtin_clzll(mHigh);
    out.turn = static_cast<unsigned>((f1 >> 54) + up) & 1023;
    out.negative = negative;
    out.fraction = magnitude << lead;
    out.lead = lead;
    out.errorExponent = -127;
    out.certain = true;
    return true;
}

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
// 128-bit significand after its leading zeros. Its error stays below 2^-191
// absolute; a |s| below 2^-96 (x within 2^-93 of a multiple of pi / 512; no
// extended value comes that near a multiple of pi / 2) is left to the
// certain step.
Reduced ReduceByTurns(std::uint64_t sig, int E) {
    Reduced out{};
    if (E < 0 && ReduceQuickly(sig, E, out)) return out;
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
    // The top 128 bits of |s| and its scale.
    const int lead = s2 != 0 ? __builtin_clzll(s2) : 64 + __builtin_clzll(s1);
    const U128 top = U128{s2} << 64 | s1;
    const int up2 = lead - 64 >= 0 ? lead - 64 : 0;
    out.fraction = lead < 64 ? (lead == 0 ? top : top << lead | U128{s0} >> (64 - lead))
                             : (U128{s1} << 64 | s0) << up2;
    out.lead = lead;
    out.negative = negative;
    out.errorExponent = -191;
    out.certain = true;
    return out;
}

}  // namespace velmora::trig
