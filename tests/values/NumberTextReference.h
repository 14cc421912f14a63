// The number text routines as they were first written, step by step in the
// extended format, kept as the reference that the faster routines of
// NumberText.cpp must match character for character and bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "values/FloatFault.h"
#include "values/NumberText.h"
#include "values/arithmetic/Extended.h"

namespace velmora::reference {

constexpr Extended kTen = MakeExtended(10, 0);
constexpr Extended kTenth = MakeExtended(0xCCCCCCCCCCCCCCCDULL, -67);

inline std::uint64_t RoundEvenToInteger(Extended x) {
    return Significand(x + kTwo63) & ~(std::uint64_t{1} << 63);
}

// RealToText: the value is brought to 5e12 .. 1e13 by multiplications or
// divisions by ten, then multiplied by ten until it rounds to an integer of
// at least 1e14; its last 15 digits are laid out in plain notation.
inline std::string RealText(double x) {
    if (x == 0.0) return "0";
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : "INF";

    constexpr Extended kFiveE12 = MakeExtended(5000000000000ULL, 0);
    constexpr Extended kE13 = MakeExtended(10000000000000ULL, 0);
    Extended m = Abs(Extended(x));
    int n = 15;
    if (m < kFiveE12) {
        do {
            m *= kTen;
            --n;
        } while (m < kFiveE12);
    } else {
        while (m >= kE13) {
            m /= kTen;
            ++n;
        }
    }
    std::uint64_t digitsValue;
    for (;;) {
        digitsValue = RoundEvenToInteger(m);
        if (digitsValue >= 100000000000000ull) break;
        m *= kTen;
        --n;
    }
    char digits[15];
    for (int i = 14; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + digitsValue % 10);
        digitsValue /= 10;
    }

    std::string out;
    if (x < 0) out += '-';
    if (n >= 15) {
        out.append(digits, 15);
        out.append(static_cast<std::size_t>(n - 15), '0');
        return out;
    }
    if (n > 0) {
        out.append(digits, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits + n, static_cast<std::size_t>(15 - n));
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out.append(digits, 15);
    }
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

inline double StoreReal(Extended x) {
    const double d = ToDouble(x);
    if (std::isinf(d)) RaiseFloatFault(FloatFault::Overflow);
    return d;
}

inline Extended PowerOfTen(std::uint32_t a) {
    Extended result = kOne;
    Extended base = kTen;
    for (;;) {
        if (a & 1u) result *= base;
        a >>= 1;
        if (a == 0) return result;
        base *= base;
    }
}

// TextToReal: the first 15 integer digits summed as an integer, every
// further digit added in the extended format and stored as a 64-bit real,
// a fraction digit scaled by a tenth that is itself stored each time.
inline double TextReal(std::string_view s) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) i = 1;
    const std::size_t wholeEnd = s.size() < i + 15 ? s.size() : i + 15;
    std::uint64_t whole = 0;
    for (; i < wholeEnd && isDigit(s[i]); ++i) whole = whole * 10 + static_cast<unsigned>(s[i] - '0');
    double value = static_cast<double>(whole);
    double scale = 1.0;
    bool fraction = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (isDigit(c)) {
            const int digit = c - '0';
            if (!fraction) {
                value = StoreReal(Extended(value) * kTen + Extended(digit));
            } else {
                scale = ToDouble(Extended(scale) * kTenth);
                value = StoreReal(Extended(value) + Extended(digit) * Extended(scale));
            }
        } else if (c == '.') {
            if (fraction) break;
            fraction = true;
        } else if (c == 'e' || c == 'E') {
            const std::int32_t n = TextToInt(s.substr(i + 1));
            if (value != 0.0) {
                const std::uint32_t a = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
                Extended power = PowerOfTen(a);
                if (n < 0) power = kOne / power;
                value = StoreReal(Extended(value) * power);
            }
            break;
        }
    }
    return negative ? -value : value;
}

}  // namespace velmora::reference
