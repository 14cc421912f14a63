#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are cases of the unit tests, in each target's input format. Files
are named by the SHA-1 of their content, as libFuzzer names its own; running
this again rewrites the same files. Usage: python3 fuzz/make_seeds.py
"""
import hashlib
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write_corpus(target, seeds):
    directory = os.path.join(HERE, "corpus", target)
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    for seed in seeds:
        name = hashlib.sha1(seed).hexdigest()
        with open(os.path.join(directory, name), "wb") as f:
            f.write(seed)


# Texts read by TextToInt, HexToInt and TextToReal in their tests.
NUMBER_TEXTS = [
    "", "0", "433", "-90", "+5", " 5", "-", "12abc", "1 2", "--5", "2147483647",
    "2147483648", "-2147483648", "4294967297", "$FF", "ff", "aBcD", "FFFFFFFF",
    "123456789", "1G", "$$1", " 1.5", "1,5", "abc", "1.2.3", "12abc34", "5-3",
    " -5", "+7", ".5", "-.5", "1e3", "2.5E-1", "1e+2", "1e", "1e 2", "e5",
    "1e2x5", "1.5e1.9", "1e-320", "1e-400", "1e-5000", "0e5000", "1e400",
    "1.8e308", "0.0000001e2147483647", "6.02214076e23",
    "17976931348623157e292", "2.2250738585072014e-308",
    "4.9406564584124654e-324", "9007199254740993", "1" + "0" * 309,
]

# Reals, widths and decimals of the RealToText and RealToFixedText tests.
REALS = [
    433.0, -90.0, 20.0, 0.0, -0.0, 0.5, 0.1, 1 / 3, 2 / 3, 12.3456, 0.001, 1e-5,
    0.1 + 0.2, 1e10, 1e14, 1e20, 1e-20, 99999999999999.9, 123456789012345678.0,
    500000000000.0625, 1.7976931348623157e308, 5e-324, 2.2250738585072014e-308,
]
FIXED = [
    (12.3456, 10, 3), (-5.0, 10, 3), (1e10, 10, 3), (1.6e36, 10, 3), (0.0005, 10, 3),
    (0.00025, 10, 3), (-0.0004, 10, 3), (9.9995, 10, 3), (2.0005, 10, 3),
    (99999.9996, 10, 3), (2e36, 10, 3), (-5.55e40, 10, 3), (9.9996, 10, 3),
    (9.96e40, 10, 3), (1.2e36, 10, 3), (2.5, 0, 0), (0.125, 0, 2),
    (1.000003814697265625, 0, 17), (1 / 3, 0, 20), (1.0, 1000, 0), (1.0, 0, 300),
    (-0.5, 400, 400), (2.5e50, 26, 2), (12345.0, 10, -1), (0.001, 10, -1),
    (0.996, 10, -1), (5e-324, 12, -1),
]
# Short decimal fractions (mode 1): numerator, power of ten, width, decimals.
FRACTIONS = [(25, 1, 0, 0), (125, 3, 0, 2), (-5, 1, 0, 0), (99995, 4, 10, 3), (183, 3, 10, 3)]


def real_seed(x, width, decimals):
    return bytes([0]) + struct.pack("<dhh", x, max(-32768, min(32767, width)), decimals)


def fraction_seed(n, power, width, decimals):
    return bytes([1]) + struct.pack("<iBxxxhh", n, power, width, decimals)


# Formulas of the engine's tests: (settings, argument kinds, formula, arguments).
RANGE = "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )"
FORMULAS = [
    (0, 0, RANGE, ["1", "-90", "433", "20"]),
    (0, 0, RANGE, ["1", "-90", "0", "20"]),
    (0, 0, RANGE, ["15", "-1000", "433", "20"]),
    (4, 0, RANGE, ["1", "-90", "-", "20"]),
    (0, 0, "1+2*3", []), (0, 0, "2^3^2", []), (0, 0, "-2^2", []), (0, 0, "2^1<<2", []),
    (0, 0, "not 1 < 2", []), (0, 0, "1<2<3", []), (0, 0, "1<=1>=1 and 1<>2", []),
    (0, 0, "7 div 2 + 7 mod (-2)", []), (0, 0, "(-2^63) div (-1)", []),
    (0, 0, "1<<(-1) ! 5 | 3 & ~2.5", []), (0, 0, "(-1)>>60", []),
    (0, 0, "0^0 + (-2)^(-2) + 4^0.5", []), (0, 0, "(-8)^(1/3)", []), (0, 0, "10^400", []),
    (0, 0, "$FF + 0xff + $FFFFFFFF", []), (0, 0, ".5 + 5. + 0.25e+1", []),
    (0, 0, "0X1F", []), (0, 0, "1e", []), (0, 0, "", []), (0, 0, "1 2", []),
    (0, 0, "1/0 +", []), (0, 0, "1 +\r\n  *2", []), (0, 0, "1 +\n  *2", []),
    (0, 0, "1\x01+1", []), (0, 0, "%0", []), (0, 0, "%0[1]", []),
    (0, 0, "pi(1)", []), (0, 0, "cos(0) + sin(pi/2) + tg(pi/4) + ctg(pi/4)", []),
    (1, 0, "sin(90) + arcsin(1) + arctg(1) + atan(1, 0)", []),
    (0, 0, "arccos(-1) + arcctg(-1) + arcsin(2)", []),
    (0, 0, "ch(1) + sh(1) + th(1) + cth(1)", []), (0, 0, "arcch(2) + arcsh(1) + arcth(0.5) + arccth(2)", []),
    (0, 0, "lg(1000) + ln(e) + exp(1) + log(2, 8)", []), (0, 0, "exp(710)", []),
    (0, 0, "sqr(3) + sqrt(2) + abs(-3) + sign(-7) + odd(3) + even(-1)", []),
    (0, 0, "min(3, 1, 2) + max(3, 1, 2)", []), (0, 0, "log(2, 8, 3)", []),
    (0, 0, "round(2.5) + round(1234.5678, 0.01) + trunc(-2.7) + floor(-2.5) + ceil(-2.5)", []),
    (0, 0, "frac(7, 2) + frac(5, 0) + floor(2.5, -1)", []), (0, 0, "trunc(1e19)", []),
    (0, 0, "cos(1, 2)", []), (0, 0, "and(1)", []), (0, 0, "\xF1\xE8\xED(0)", []),
    (2, 0, "2.5 + %1", ["0"]), (2, 0, "-3.5", []), (2, 0, "1e19", []),
    (0, 0, "%1 + %1 * %1", ["3"]), (0, 0, "%2 - %1", ["5", "7"]), (0, 0, "%5", ["1", "2", "3", "4"]),
    (0, 0x01, "%1 + 1", ["1"]), (0, 0x01, "%1 + 1", ["0"]),
    (0, 0x02, "%1[2] + %1[0]", ["4"]), (0, 0x02, "%1[5]", ["4"]),
    (0, 0x03, "%1[1, 2] * 2", ["1.5"]), (0, 0x03, "%1[1, 7]", ["1.5"]),
    (0, 0, "%1(2, 3) + %1(1)", ["8"]), (0, 0, "%1()", ["8"]),
    (1 << 3, 0, "Foo(2, 3) + bar", ["9"]), (2 << 3, 0, "Foo(2, 3)", ["9", "1"]),
    (0, 0, "%1", ["1e400"]), (0, 0, "%1 + %2", ["abc", "1,5"]),
    (0x40, 0, "%0 + 1", []), (0xC0, 0, "%0 / 0", []),
    (0, 0, "(((((((((1)))))))))", []),
]


def formula_seed(settings, kinds, formula, arguments):
    parts = [formula] + arguments
    return bytes([settings, kinds]) + b"\0".join(p.encode("latin-1") for p in parts)


# Field texts of the number filter's cases.
FIELD_TEXTS = [
    "1", "-90", "433", "20", "15", "-5", "0", "07", "00", "-0", "+5", "1.", ".5", "2E3",
    "1e5", "1E5", "1 ", "1e5 ", "1 e 5", "1e 5", "1e -5", "1\t", "", "+", "-", ".", "-.",
    "5e", "5e-", "5 e", "a", ",", " 1", "1,5", "1.2.3", "1e5e5", "--1", "+-1", "1e+",
    "e5", "1 2", "20.", "1e400", "-1000",
]


def main():
    write_corpus("text_to_number", [t.encode("latin-1") for t in NUMBER_TEXTS])
    write_corpus("real_to_text",
                 [real_seed(x, 10, 3) for x in REALS] + [real_seed(*f) for f in FIXED] +
                 [fraction_seed(*f) for f in FRACTIONS])
    write_corpus("mathparse", [formula_seed(*f) for f in FORMULAS])
    write_corpus("number_filter", [t.encode("latin-1") for t in FIELD_TEXTS])


if __name__ == "__main__":
    main()
