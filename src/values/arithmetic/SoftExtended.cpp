#include "values/arithmetic/SoftExtended.h"

#include <cmath>
#include <cstring>

namespace velmora {

namespace {

using U128 = unsigned __int128;

constexpr int kMaxField = 0x7FFF;
// value = significand * 2^(field - kShift) for a normal number; a subnormal
// (field 0) has the scale of field 1.
constexpr int kShift = SoftExtended::kBias + 63;
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

constexpr std::uint16_t SignBit(bool negative) { return negative ? 0x8000 : 0; }

SoftExtended Infinity(bool negative) { return SoftExtended::FromBits(SignBit(negative) | kMaxField, kTop); }
SoftExtended Zero(bool negative) { return SoftExtended::FromBits(SignBit(negative), 0); }
// The x87 default NaN (the "real indefinite"); which NaN arises is not observed.
SoftExtended DefaultNaN() { return SoftExtended::FromBits(0xFFFF, 0xC000000000000000ULL); }
SoftExtended Quiet(SoftExtended x) {
    return SoftExtended::FromBits(x.signExponent(), x.significand() | 0xC000000000000000ULL);
}

bool IsInfinity(SoftExtended x) { return x.exponentField() == kMaxField && (x.significand() << 1) == 0; }

// A pseudo-denormal (exponent field 0 with the integer bit set) has the
// value of the normal number with field 1 and the same significand, which
// the x87 gives back from an operation; other values stay as they are.
SoftExtended Canonical(SoftExtended x) {
    if (x.exponentField() == 0 && (x.significand() & kTop) != 0)
        return SoftExtended::FromBits(static_cast<std::uint16_t>(x.signExponent() | 1), x.significand());
    return x;
}

// The x87 treats an operand it does not support (see isUnsupported) as an
// invalid operation: its default NaN, never a number.
bool EitherUnsupported(SoftExtended a, SoftExtended b) { return a.isUnsupported() || b.isUnsupported(); }

int BitLength(U128 m) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    if (high != 0) return 128 - __builtin_clzll(high);
    const auto low = static_cast<std::uint64_t>(m);
    return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

// A finite number as significand * 2^exponent.
struct Unpacked {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

Unpacked Unpack(SoftExtended x) {
    const int field = x.exponentField();
    return {x.negative(), (field == 0 ? 1 : field) - kShift, x.significand()};
}

// Shifts a nonzero significand up to its top bit.
void Normalise(Unpacked& u) {
    const int z = __builtin_clzll(u.significand);
    u.significand <<= z;
    u.exponent -= z;
}

// The number (m + s) * 2^exponent, where 0 < s < 1 when `sticky` (bits were
// lost below m) and s = 0 otherwise, rounded to nearest, ties to even, into
// the format: subnormal below the normal range, infinite above it. `sticky`
// needs m to reach past the 64 bits kept.
[[gnu::always_inline]] inline SoftExtended Pack(bool negative, int exponent, U128 m, bool sticky) {
    // The usual case first, a normal result.
    SoftExtended out;
    if (SoftExtended::PackNormal(negative, exponent, m, sticky, out)) return out;
    if (m == 0) return Zero(negative);
    int shift = BitLength(m) - 64;
    int field = exponent + shift + kShift;
    if (field < 1) {
        shift += 1 - field;
        field = 1;
    }
    std::uint64_t sig;
    if (shift <= 0) {
        sig = static_cast<std::uint64_t>(m << -shift);
    } else {
        U128 kept, rest, half;
        if (shift >= 128) {
            kept = 0;
            rest = m;
            half = shift == 128 ? U128{1} << 127 : 0;
            if (shift > 128) sticky = true;  // everything lies below the half
        } else {
            kept = m >> shift;
            rest = m & ((U128{1} << shift) - 1);
            half = U128{1} << (shift - 1);
        }
        bool up;
        if (half == 0) up = false;
        else up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
        if (up) ++kept;
        if (kept >> 64) {  // carried out of the top bit
            kept >>= 1;
            ++field;
        }
        sig = static_cast<std::uint64_t>(kept);
    }
    if (field >= kMaxField) return Infinity(negative);
    if (!(sig & kTop)) field = 0;  // subnormal (or zero after rounding)
    return SoftExtended::FromBits(static_cast<std::uint16_t>(SignBit(negative) | field), sig);
}

// The sum of magnitudes or the difference, |a| >= |b|, both finite and nonzero.
SoftExtended AddMagnitudes(Unpacked a, Unpacked b, bool subtract) {
    // Both significands normalised and lifted by 62 bits, so that the smaller
    // one can be shifted right with its lost bits jammed into the lowest bit:
    // that bit lies far below the rounding position, also after a
    // cancellation, which shifts by at most one bit when bits were lost.
    const int d = a.exponent - b.exponent;
    if (d < 64) {  // the exact sum or difference fits in 128 bits
        const U128 A = U128{a.significand} << d;
        const U128 m = subtract ? A - b.significand : A + b.significand;
        return Pack(subtract && m == 0 ? false : a.negative, b.exponent, m, false);
    }
    const U128 A = U128{a.significand} << 62;
    U128 B = U128{b.significand} << 62;
    if (d >= 126) {
        B = 1;
    } else if (d > 0) {
        const bool lost = (B & ((U128{1} << d) - 1)) != 0;
        B = (B >> d) | (lost ? 1 : 0);
    }
    const U128 m = subtract ? A - B : A + B;
    // An exact zero difference is +0 when rounding to nearest.
    return Pack(subtract && m == 0 ? false : a.negative, a.exponent - 62, m, false);
}

// Rounds a finite x to a whole number: to nearest with ties to even, or toward zero.
SoftExtended ToWhole(SoftExtended x, bool nearest) {
    if (x.isUnsupported()) return DefaultNaN();
    if (x.isNaN() || IsInfinity(x) || x.isZero()) return x;
    Unpacked u = Unpack(x);
    if (u.exponent >= 0) return x;
    if (u.exponent < -64) {
        // Below 2^-1 in magnitude: 0 (of the same sign) either way.
        return Zero(u.negative);
    }
    const int shift = -u.exponent;
    const U128 m = u.significand;
    U128 kept = m >> shift;
    const U128 rest = m & ((U128{1} << shift) - 1);
    const U128 half = U128{1} << (shift - 1);
    if (nearest && (rest > half || (rest == half && (kept & 1) != 0))) ++kept;
    return Pack(u.negative, 0, kept, false);
}

}  // namespace

SoftExtended SoftExtended::FromSpecialDouble(std::uint64_t bits) {
    const bool negative = bits >> 63;
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (field == 0x7FF) {
        return fraction == 0 ? Infinity(negative) : FromBits(SignBit(negative) | kMaxField, kTop | (fraction << 11) | (kTop >> 1));
    }
    return Pack(negative, 1 - 1075, fraction, false);  // zero or subnormal
}

SoftExtended SoftExtended::FromInteger(std::int64_t n) {
    const bool negative = n < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return Pack(negative, 0, magnitude, false);
}

double SoftExtended::SpecialToDouble() const {
    const bool negative = this->negative();
    std::uint64_t bits = negative ? std::uint64_t{1} << 63 : 0;
    double result;
    if (isUnsupported()) {  // the x87 gives its default NaN, negative
        bits = std::uint64_t{0xFFF8} << 48;
        std::memcpy(&result, &bits, sizeof result);
        return result;
    }
    if (exponentField() == kMaxField) {
        bits |= std::uint64_t{0x7FF} << 52;
        if (isNaN()) bits |= (std::uint64_t{1} << 51) | ((sig_ << 1) >> 12);
        std::memcpy(&result, &bits, sizeof result);
        return result;
    }
    if (isZero()) {
        std::memcpy(&result, &bits, sizeof result);
        return result;
    }
    const int own = exponentField();
    if (own > kBias - 1022 && own < kBias + 1023) {
        // A normal result (unless rounding carries it past the largest
        // double): the top 53 of the 64 significand bits, rounded on the 11 below.
        std::uint64_t kept = sig_ >> 11;
        const std::uint64_t rest = sig_ & 0x7FF;
        if (rest > 0x400 || (rest == 0x400 && (kept & 1) != 0)) ++kept;
        int field = own - kBias + 1023;
        if (kept >> 53) {
            kept >>= 1;
            ++field;
        }
        bits |= field >= 0x7FF ? std::uint64_t{0x7FF} << 52
                               : static_cast<std::uint64_t>(field) << 52 | (kept & ((std::uint64_t{1} << 52) - 1));
        std::memcpy(&result, &bits, sizeof result);
        return result;
    }
    Unpacked u = Unpack(*this);
    Normalise(u);
    // The double's biased exponent for a significand rounded to 53 bits.
    int field = u.exponent + 63 + 1023;
    int shift = 11;
    if (field < 1) {
        shift += 1 - field;
        field = 1;
    }
    const U128 m = u.significand;
    U128 kept = shift >= 128 ? 0 : m >> shift;
    bool up = false;
    if (shift <= 64) {
        const U128 rest = m & ((U128{1} << shift) - 1);
        const U128 half = U128{1} << (shift - 1);
        up = rest > half || (rest == half && (kept & 1) != 0);
    }
    if (up) ++kept;
    if (kept >> 53) {
        kept >>= 1;
        ++field;
    }
    if (field >= 0x7FF) {
        bits |= std::uint64_t{0x7FF} << 52;
    } else {
        const auto k = static_cast<std::uint64_t>(kept);
        if (k >> 52) bits |= static_cast<std::uint64_t>(field) << 52 | (k & ((std::uint64_t{1} << 52) - 1));
        else bits |= k;  // subnormal
    }
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

SoftExtended SoftExtended::Sum(SoftExtended a, SoftExtended b) {
    if (BothNormal(a, b)) {  // a zero difference, a result outside the normal range, or far apart
        if (a.exponentField() < b.exponentField() ||
            (a.exponentField() == b.exponentField() && a.significand() < b.significand()))
            std::swap(a, b);
        return AddMagnitudes(Unpack(a), Unpack(b), a.negative() != b.negative());
    }
    if (EitherUnsupported(a, b)) return DefaultNaN();
    if (a.isNaN()) return Quiet(a);
    if (b.isNaN()) return Quiet(b);
    const bool infA = IsInfinity(a), infB = IsInfinity(b);
    if (infA || infB) {
        if (infA && infB && a.negative() != b.negative()) return DefaultNaN();
        return infA ? a : b;
    }
    if (b.isZero()) {
        if (a.isZero()) return Zero(a.negative() && b.negative());
        return Canonical(a);
    }
    if (a.isZero()) return Canonical(b);
    Unpacked ua = Unpack(a), ub = Unpack(b);
    Normalise(ua);
    Normalise(ub);
    const bool aLarger = ua.exponent > ub.exponent || (ua.exponent == ub.exponent && ua.significand >= ub.significand);
    if (!aLarger) std::swap(ua, ub);
    return AddMagnitudes(ua, ub, ua.negative != ub.negative);
}

SoftExtended SoftExtended::Product(SoftExtended a, SoftExtended b) {
    if (BothNormal(a, b))  // a result outside the normal range
        return Pack(a.negative() != b.negative(), a.exponentField() + b.exponentField() - 2 * kShift,
                    U128{a.significand()} * b.significand(), false);
    if (EitherUnsupported(a, b)) return DefaultNaN();
    if (a.isNaN()) return Quiet(a);
    if (b.isNaN()) return Quiet(b);
    const bool negative = a.negative() != b.negative();
    if (IsInfinity(a) || IsInfinity(b)) {
        if (a.isZero() || b.isZero()) return DefaultNaN();
        return Infinity(negative);
    }
    if (a.isZero() || b.isZero()) return Zero(negative);
    const Unpacked ua = Unpack(a), ub = Unpack(b);
    return Pack(negative, ua.exponent + ub.exponent, U128{ua.significand} * ub.significand, false);
}

SoftExtended SoftExtended::Divided(SoftExtended a, SoftExtended b) {
    if (EitherUnsupported(a, b)) return DefaultNaN();
    if (a.isNaN()) return Quiet(a);
    if (b.isNaN()) return Quiet(b);
    const bool negative = a.negative() != b.negative();
    const bool normal = BothNormal(a, b);
    if (!normal) {
        const bool infA = IsInfinity(a), infB = IsInfinity(b);
        if (infA) return infB ? DefaultNaN() : Infinity(negative);
        if (infB) return Zero(negative);
        if (b.isZero()) return a.isZero() ? DefaultNaN() : Infinity(negative);
        if (a.isZero()) return Zero(negative);
    }
    Unpacked ua = Unpack(a), ub = Unpack(b);
    if (!normal) {
        Normalise(ua);
        Normalise(ub);
    }
    const QuotientBits q = DivideSignificands(ua.significand, ub.significand);
    return Pack(negative, ua.exponent - ub.exponent - 65, q.m, q.sticky);
}

SoftExtended RoundScaled(bool negative, int exponent, unsigned __int128 m, bool sticky) {
    return Pack(negative, exponent, m, sticky);
}

SoftExtended RoundToWhole(SoftExtended x) { return ToWhole(x, true); }
SoftExtended TruncToWhole(SoftExtended x) { return ToWhole(x, false); }

std::int64_t WholeToInt64(SoftExtended whole) {
    if (whole.isZero()) return 0;
    const Unpacked u = Unpack(whole);
    const std::uint64_t magnitude = u.exponent >= 0 ? u.significand << u.exponent : u.significand >> -u.exponent;
    return static_cast<std::int64_t>(u.negative ? 0 - magnitude : magnitude);
}

SoftExtended ScaleByTwo(SoftExtended x, int n) {
    if (x.isUnsupported()) return DefaultNaN();
    if (x.isNaN() || IsInfinity(x) || x.isZero()) return x;
    if (n > 40000) n = 40000;
    if (n < -40000) n = -40000;
    const Unpacked u = Unpack(x);
    return Pack(u.negative, u.exponent + n, u.significand, false);
}

SoftExtended SquareRoot(SoftExtended x) {
    if (x.isUnsupported()) return DefaultNaN();
    if (x.isNaN()) return Quiet(x);
    if (x.isZero()) return x;
    if (x.negative()) return DefaultNaN();
    if (IsInfinity(x)) return x;
    Unpacked u = Unpack(x);
    Normalise(u);
    // n = significand * 2^k in [2^126, 2^128) with exponent - k even.
    const int k = (u.exponent & 1) != 0 ? 63 : 64;
    const U128 n = U128{u.significand} << k;
    // A double estimate from the bits above the lowest 65: sqrt(n) within 2^12.6 units
    // (the conversion, the root and the scaling each within 2^-53 of their
    // value, the low 65 bits 2^-61 of n). One Newton step on the remainder
    // n - q^2 (below 2^78 in magnitude), in double with 1/(2 estimate)
    // computed beside it, lands within 2^-37 of the root; rounded to a whole
    // number, that is the root's integer part or one more. The exact integer
    // root and remainder follow by adjusting one unit at a time.
    // (Conversions go through signed integers, which the processor converts
    // in one instruction, without a branch.)
    const double root = std::sqrt(static_cast<double>(static_cast<std::int64_t>(n >> 65)) * 2);
    const double estimate = root * 0x1p32, halfInverse = 0x1p-33 / root;
    const double above = estimate - 0x1p63;  // exact: estimate lies in [2^63, 2^64]
    U128 q = above >= 0x1p63 ? ~std::uint64_t{0}
                             : (std::uint64_t{1} << 63) + static_cast<std::uint64_t>(static_cast<std::int64_t>(above));
    const double step = static_cast<double>(static_cast<std::int64_t>(static_cast<__int128>(n - q * q) >> 16)) * 0x1p16 * halfInverse;
    const __int128 better = static_cast<__int128>(q) + static_cast<std::int64_t>(step + std::copysign(0.5, step));
    q = better > ~std::uint64_t{0} ? ~std::uint64_t{0} : static_cast<U128>(better);
    auto rest = static_cast<__int128>(n - q * q);
    // One more than the integer part half the time: corrected without a
    // branch; the loops below only guard the bound.
    const bool over = rest < 0;
    q -= over;
    rest += over ? static_cast<__int128>(2 * q + 1) : 0;
    while (rest < 0) rest += static_cast<__int128>(2 * --q + 1);
    while (rest > static_cast<__int128>(2 * q)) rest -= static_cast<__int128>(2 * q++ + 1);
    // The root is q + f, 0 <= f < 1; f >= 1/2 exactly when rest > q, and
    // f = 1/2 never happens.
    const bool guard = rest > static_cast<__int128>(q);
    return Pack(false, (u.exponent - k) / 2 - 1, (q << 1) | (guard ? 1 : 0), rest != 0);
}

}  // namespace velmora
