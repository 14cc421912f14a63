#!/usr/bin/env python3
"""Writes src/values/arithmetic/TrigonometryTables.h: the bits of 1/(2 pi) for
the exact argument reduction, the 128-bit fixed-point tables and series
coefficients of the sine and cosine, and the double-double tables of the
arctangent, from mpmath at 400 bits.

    python3 scripts/trigonometry-tables.py > src/values/arithmetic/TrigonometryTables.h
"""
from mpmath import mp, mpf, pi, sin, cos, atan, floor, factorial

mp.prec = 400

TURN_WORDS = 262   # covers every 64-bit significand up to the largest exponent
SINCOS_STEPS = 256  # a quarter turn in steps of 2 pi / 1024
ATAN_STEPS = 256    # arctangents of k / 256, 0 <= k <= 256


def dd(v):
    hi = float(v)
    lo = float(v - mpf(hi))
    return hi.hex(), lo.hex()


M64 = (1 << 64) - 1


def fixed(v, bits):
    return int(floor(v * mpf(2) ** bits + mpf(1) / 2))


def turn_words():
    mp.prec = 64 * TURN_WORDS + 200
    f = 1 / (2 * pi)
    words = []
    for _ in range(TURN_WORDS):
        f *= 2 ** 64
        w = int(floor(f))
        words.append(w)
        f -= w
    mp.prec = 400
    return words


def main():
    out = []
    out.append("// Written by scripts/trigonometry-tables.py (mpmath at 400 bits); do not edit.")
    out.append("// Double-double entries: hi is the value rounded to a 64-bit real, lo the")
    out.append("// rest rounded again, together within 2^-107 of the value (relative).")
    out.append("#pragma once\n")
    out.append("#include <cstdint>\n")
    out.append("namespace velmora::trig {\n")
    out.append("// 1/(2 pi) = sum of kTurnReciprocal[k] * 2^(-64 (k + 1)).")
    out.append(f"constexpr int kTurnWords = {TURN_WORDS};")
    out.append("constexpr std::uint64_t kTurnReciprocal[kTurnWords] = {")
    words = turn_words()
    for i in range(0, len(words), 4):
        out.append("    " + " ".join(f"0x{w:016x}ULL," for w in words[i:i + 4]))
    out.append("};\n")
    out.append(f"// sin and cos of 2 pi j / {4 * SINCOS_STEPS}, 1 <= j < {SINCOS_STEPS}, times 2^128 and rounded to")
    out.append("// whole numbers (within half a unit), as sinHigh, sinLow, cosHigh, cosLow; j = 0 is not used.")
    out.append(f"constexpr int kSinCosSteps = {SINCOS_STEPS};")
    out.append("constexpr std::uint64_t kSinCos[kSinCosSteps][4] = {")
    out.append("    {0, 0, 0, 0},")
    for j in range(1, SINCOS_STEPS):
        a = 2 * pi * j / (4 * SINCOS_STEPS)
        sw, cw = fixed(sin(a), 128), fixed(cos(a), 128)
        out.append("    {" + ", ".join(f"0x{w:016x}ULL" for w in (sw >> 64, sw & M64, cw >> 64, cw & M64)) + "},")
    out.append("};\n")
    out.append("// 2 pi times 2^125, and the series coefficients 1/n! times 2^128, rounded to whole")
    out.append("// numbers (within half a unit), as high and low words.")
    consts = [("kTwoPi125", 2 * pi * mpf(2) ** 125)]
    for n in (2, 3, 4, 5, 6, 7, 8, 9, 10, 11):
        consts.append((f"kByFactorial{n}", mpf(2) ** 128 / factorial(n)))
    for name, v in consts:
        w = int(floor(v + mpf(1) / 2))
        out.append(f"constexpr std::uint64_t {name}[2] = {{0x{w >> 64:016x}ULL, 0x{w & M64:016x}ULL}};")
    out.append("")
    out.append(f"// atan(k / {ATAN_STEPS}), 0 <= k <= {ATAN_STEPS}: hi, lo.")
    out.append(f"constexpr int kAtanSteps = {ATAN_STEPS};")
    out.append("constexpr double kAtan[kAtanSteps + 1][2] = {")
    for k in range(ATAN_STEPS + 1):
        a = dd(atan(mpf(k) / ATAN_STEPS))
        out.append(f"    {{{a[0]}, {a[1]}}},")
    out.append("};\n")
    for name, v in (("kTwoPi", 2 * pi), ("kPi", pi), ("kHalfPi", pi / 2)):
        h, l = dd(v)
        out.append(f"constexpr double {name}Hi = {h}, {name}Lo = {l};")
    out.append("\n}  // namespace velmora::trig")
    print("\n".join(out))


main()
