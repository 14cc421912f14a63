#!/usr/bin/env python3
"""Writes src/values/DecimalPowers.h: 10^k for k = -294 .. 338 as 64-bit
significands (top bit set, rounded to nearest, ties to even) with their
binary exponents, computed with exact rational arithmetic.

    scripts/make-decimal-powers.py > src/values/DecimalPowers.h
"""
from fractions import Fraction

LEAST, MOST = -294, 338


def significand_and_exponent(k):
    value = Fraction(10) ** k
    # value = m * 2^e with 2^63 <= m < 2^64 before rounding.
    e = value.numerator.bit_length() - value.denominator.bit_length() - 64
    while value / Fraction(2) ** e >= 2 ** 64:
        e += 1
    while value / Fraction(2) ** e < 2 ** 63:
        e -= 1
    scaled = value / Fraction(2) ** e
    m, rest = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * rest
    if twice > scaled.denominator or (twice == scaled.denominator and m % 2 == 1):
        m += 1
    if m == 2 ** 64:
        m, e = 2 ** 63, e + 1
    return m, e


print(f"""// 10^k for k = kLeastDecimalPower .. kLeastDecimalPower + {MOST - LEAST}, each as a
// 64-bit significand with its top bit set and a binary exponent:
// 10^k ~ significand * 2^exponent, the significand rounded to nearest
// (ties to even). Made by scripts/make-decimal-powers.py with exact rational
// arithmetic; 10^0 .. 10^27 are exact. The range is what writing a 64-bit
// real with 15 digits needs: from 10^-294 for the largest one to 10^338
// for the smallest subnormal.
#pragma once

#include <cstdint>

namespace velmora {{

struct DecimalPower {{
    std::uint64_t significand;
    int exponent;
}};

constexpr int kLeastDecimalPower = {LEAST};

constexpr DecimalPower kDecimalPowers[] = {{""")
for k in range(LEAST, MOST + 1):
    m, e = significand_and_exponent(k)
    print(f"    {{0x{m:016X}ULL, {e}}},  // 1e{k}")
print("""};

}  // namespace velmora""")
