#!/usr/bin/env python3
"""Writes src/values/arithmetic/TrigonometryTables.h: the bits of 1/(2 pi) for
the exact argument reduction, and the double-double tables of the sine,
cosine and arctangent steps, from mpmath at 400 bits.

    python3 scripts/trigonometry-tables.py > src/values/arithmetic/TrigonometryTables.h
"""
from mpmath import mp, mpf, pi, sin, cos, atan, floor

mp.prec = 400

TURN_WORDS = 262   # covers every 64-bit significand up to the largest exponent
SINCOS_STEPS = 256  # a quarter turn in steps of 2 pi / 1024
ATAN_STEPS = 256    # arctangents of k / 256, 0 <= k <= 256


def dd(v):
    hi = float(v)
    lo = float(v - mpf(hi))
    return hi.hex(), lo.hex()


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
    out.append(f"// sin and cos of 2 pi j / {4 * SINCOS_STEPS}, 0 <= j <= {SINCOS_STEPS}: sinHi, sinLo, cosHi, cosLo.")
    out.append(f"constexpr int kSinCosSteps = {SINCOS_STEPS};")
    out.append("constexpr double kSinCos[kSinCosSteps + 1][4] = {")
    for j in range(SINCOS_STEPS + 1):
        a = 2 * pi * j / (4 * SINCOS_STEPS)
        s, c = dd(sin(a)), dd(cos(a))
        out.append(f"    {{{s[0]}, {s[1]}, {c[0]}, {c[1]}}},")
    out.append("};\n")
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
