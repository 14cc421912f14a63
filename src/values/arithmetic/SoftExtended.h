// The portable backend of Extended: the x87 extended format computed with
// integer arithmetic on the 64-bit significand, bit for bit as the x87
// processor rounds (to nearest, ties to even, with subnormals; NaN for an
// invalid operation, infinity for an overflow or a division by zero).
// Always built, so that it can be checked against the x87 backend on x86.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace velmora {

class SoftExtended {
public:
    constexpr SoftExtended() = default;
    // From a 64-bit real: exact. A normal one is the same value with 11 more
    // zero bits, and a zero the zero of its sign, here; the others go
    // through FromSpecialDouble.
    SoftExtended(double x) {  // NOLINT: implicit, like the conversion of long double
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        const auto field = static_cast<unsigned>((bits >> 52) & 0x7FF);
        if (field - 1 < 0x7FE) {
            sig_ = std::uint64_t{1} << 63 | (bits << 12) >> 1;
            se_ = static_cast<std::uint16_t>((bits >> 63) << 15 | (field - 1023 + kBias));
        } else if ((bits << 1) == 0) {
            se_ = static_cast<std::uint16_t>((bits >> 63) << 15);
        } else {
            *this = FromSpecialDouble(bits);
        }
    }
    // From an integer: exact for every 64-bit integer.
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    explicit SoftExtended(I n) : SoftExtended(FromInteger(static_cast<std::int64_t>(n))) {}

    // The value significand * 2^exponent for a significand that is not 0 and a
    // normal result; exact.
    static constexpr SoftExtended Make(std::uint64_t significand, int exponent) {
        int shift = 0;
        while (!(significand >> 63)) {
            significand <<= 1;
            ++shift;
        }
        return FromBits(static_cast<std::uint16_t>(exponent - shift + 63 + kBias), significand);
    }
    static constexpr SoftExtended FromBits(std::uint16_t signExponent, std::uint64_t significand) {
        SoftExtended x;
        x.sig_ = significand;
        x.se_ = signExponent;
        return x;
    }
    static SoftExtended FromInteger(std::int64_t n);

    // Rounded to a 64-bit real, ties to even, subnormal range included: a
    // normal result here (the top 53 of the 64 significand bits, rounded on
    // the 11 below), the others through SpecialToDouble.
    explicit operator double() const {
        const int own = exponentField();
        if (own > kBias - 1022 && own < kBias + 1022 && (sig_ >> 63) != 0) {
            // Up when the 11 bits below are above the half, or at it with
            // an odd 53rd bit.
            const std::uint64_t kept = (sig_ >> 11) + (((sig_ & 0x7FF) + 0x3FF + ((sig_ >> 11) & 1)) >> 11);
            // A carry out of the 53 bits lands in the exponent, as it must.
            const std::uint64_t bits = std::uint64_t{negative()} << 63 |
                                       ((static_cast<std::uint64_t>(own - kBias + 1022) << 52) + kept);
            double result;
            std::memcpy(&result, &bits, sizeof result);
            return result;
        }
        return SpecialToDouble();
    }

    constexpr std::uint64_t significand() const { return sig_; }
    constexpr std::uint16_t signExponent() const { return se_; }
    constexpr bool negative() const { return se_ >> 15; }
    constexpr int exponentField() const { return se_ & 0x7FFF; }
    constexpr bool isNaN() const { return exponentField() == 0x7FFF && (sig_ << 1) != 0; }
    constexpr bool isZero() const { return exponentField() == 0 && sig_ == 0; }
    // An exponent field that is not 0 with the integer bit clear (pseudo-zero,
    // unnormal, pseudo-infinity, pseudo-NaN): the x87 treats every such
    // operand as an invalid operation.
    constexpr bool isUnsupported() const { return exponentField() != 0 && !(sig_ >> 63); }

    constexpr SoftExtended operator-() const { return FromBits(static_cast<std::uint16_t>(se_ ^ 0x8000), sig_); }
    // Sums and products of two normal numbers with a normal result are
    // rounded here, inline; the rest out of line (Sum, Product).
    friend SoftExtended operator+(SoftExtended a, SoftExtended b) {
        if (BothNormal(a, b)) {
            // The exponent fields order the magnitudes of normal numbers.
            // Compared as one 128-bit key, and swapped without a branch.
            const bool swap = (static_cast<unsigned __int128>(a.exponentField()) << 64 | a.sig_) <
                              (static_cast<unsigned __int128>(b.exponentField()) << 64 | b.sig_);
            const SoftExtended larger = swap ? b : a;
            b = swap ? a : b;
            a = larger;
            const unsigned d = static_cast<unsigned>(a.exponentField() - b.exponentField());
            if (d < 64) {  // the exact sum or difference fits in 128 bits
                const bool subtract = a.negative() != b.negative();
                const unsigned __int128 A = static_cast<unsigned __int128>(a.sig_) << d;
                const unsigned __int128 m = subtract ? A - b.sig_ : A + b.sig_;
                SoftExtended out;
                if (PackNormal(a.negative(), b.exponentField() - kShift, m, false, out)) return out;
            }
        }
        return Sum(a, b);
    }
    friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return a + (-b); }
    friend SoftExtended operator*(SoftExtended a, SoftExtended b) {
        SoftExtended out;
        if (BothNormal(a, b) && PackNormal(a.negative() != b.negative(), a.exponentField() + b.exponentField() - 2 * kShift,
                                           static_cast<unsigned __int128>(a.sig_) * b.sig_, false, out))
            return out;
        return Product(a, b);
    }
    // Quotients of two normal numbers with a normal result inline too; the
    // rest out of line (Divided).
    friend SoftExtended operator/(SoftExtended a, SoftExtended b) {
        SoftExtended out;
        if (BothNormal(a, b)) {
            const QuotientBits q = DivideSignificands(a.sig_, b.sig_);
            if (PackNormal(a.negative() != b.negative(), a.exponentField() - b.exponentField() - 65, q.m, q.sticky, out))
                return out;
        }
        return Divided(a, b);
    }
    SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    // -1, 0 or 1; 2 when either is NaN or unsupported (unordered). -0 equals 0.
    friend int Order(SoftExtended a, SoftExtended b) {
        if (a.isNaN() || b.isNaN() || a.isUnsupported() || b.isUnsupported()) return 2;
        if (a.isZero() && b.isZero()) return 0;
        if (a.negative() != b.negative()) return a.negative() ? -1 : 1;
        // Same sign: the magnitudes order like (exponent field, significand).
        int o = 0;
        if (a.exponentField() != b.exponentField()) o = a.exponentField() < b.exponentField() ? -1 : 1;
        else if (a.sig_ != b.sig_) o = a.sig_ < b.sig_ ? -1 : 1;
        return a.negative() ? -o : o;
    }
    friend bool operator==(SoftExtended a, SoftExtended b) { return Order(a, b) == 0; }
    friend bool operator!=(SoftExtended a, SoftExtended b) { return Order(a, b) != 0; }
    friend bool operator<(SoftExtended a, SoftExtended b) { return Order(a, b) == -1; }
    friend bool operator>(SoftExtended a, SoftExtended b) { return Order(a, b) == 1; }
    friend bool operator<=(SoftExtended a, SoftExtended b) {
        const int o = Order(a, b);
        return o == -1 || o == 0;
    }
    friend bool operator>=(SoftExtended a, SoftExtended b) {
        const int o = Order(a, b);
        return o == 1 || o == 0;
    }

    static constexpr int kBias = 16383;

    // The number (m + s) * 2^exponent, where 0 < s < 1 when `sticky` (bits
    // were lost below m, which then reaches past 64 bits) and s = 0
    // otherwise, rounded to nearest with ties to even into `out` when the
    // result is normal and nonzero (true); false otherwise, out untouched.
    static bool PackNormal(bool negative, int exponent, unsigned __int128 m, bool sticky, SoftExtended& out) {
        const auto high = static_cast<std::uint64_t>(m >> 64);
        const auto low = static_cast<std::uint64_t>(m);
        if (high != 0) {
            const int lead = __builtin_clzll(high);
            int field = exponent + 64 - lead + kShift;
            if (field < 1 || field >= kMaxField) return false;
            // The top 64 bits, and the rest lifted so that its top bit is the half.
            std::uint64_t kept = high << lead | (low >> 1) >> (63 - lead);
            const std::uint64_t rest = low << lead;
            // Up (without a branch, the direction being as good as random):
            // above the half, or at it with something lost below m or an odd last bit.
            kept += static_cast<std::uint64_t>(rest > kTop) | (static_cast<std::uint64_t>(rest == kTop) & (static_cast<std::uint64_t>(sticky) | (kept & 1)));
            if (kept == 0) {  // carried out of the top bit
                kept = kTop;
                if (++field >= kMaxField) return false;
            }
            out = FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field), kept);
            return true;
        }
        if (low == 0) return false;
        // At most 64 bits: shifted up exactly.
        const int lead = __builtin_clzll(low);
        const int field = exponent - lead + kShift;
        if (field < 1 || field >= kMaxField) return false;
        out = FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field), low << lead);
        return true;
    }

    // The quotient a 2^65 / d of two significands with their top bit set, in
    // 65 or 66 bits (the last from the remainder), and whether anything is
    // left below it. The quotient's bit 64 is whether a >= d, the rest a 128
    // by 64-bit division whose high word is below the divisor: one
    // instruction on x86-64, a 128-bit division elsewhere.
    struct QuotientBits {
        unsigned __int128 m;
        bool sticky;
    };
    static QuotientBits DivideSignificands(std::uint64_t a, std::uint64_t d) {
        const bool carry = a >= d;
        const std::uint64_t high = carry ? a - d : a;
        std::uint64_t q, r;
#if defined(__x86_64__)
        __asm__("divq %4" : "=a"(q), "=d"(r) : "0"(std::uint64_t{0}), "1"(high), "rm"(d) : "cc");
#else
        const unsigned __int128 n = static_cast<unsigned __int128>(high) << 64;
        q = static_cast<std::uint64_t>(n / d);
        r = static_cast<std::uint64_t>(n % d);
#endif
        const bool guard = r >= d - r;  // 2r >= d
        const bool sticky = (guard ? r - (d - r) : r) != 0;
        return {static_cast<unsigned __int128>(carry) << 65 | static_cast<unsigned __int128>(q) << 1 | guard, sticky};
    }

private:
    // value = significand * 2^(field - kShift) for a normal number.
    static constexpr int kShift = kBias + 63;
    static constexpr int kMaxField = 0x7FFF;
    static constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

    // Both finite, nonzero and normal: an exponent field of 1 to 0x7FFE and
    // the top significand bit set.
    static bool BothNormal(SoftExtended a, SoftExtended b) {
        return static_cast<unsigned>(a.exponentField() - 1) < kMaxField - 1 &&
               static_cast<unsigned>(b.exponentField() - 1) < kMaxField - 1 && (a.sig_ & b.sig_ & kTop) != 0;
    }
    static SoftExtended Sum(SoftExtended a, SoftExtended b);
    static SoftExtended Product(SoftExtended a, SoftExtended b);
    static SoftExtended Divided(SoftExtended a, SoftExtended b);

    static SoftExtended FromSpecialDouble(std::uint64_t bits);
    double SpecialToDouble() const;

    std::uint64_t sig_ = 0;
    std::uint16_t se_ = 0;
};

inline double ToDouble(SoftExtended x) { return static_cast<double>(x); }
inline void StoreDouble(double& out, SoftExtended x) { out = ToDouble(x); }
inline SoftExtended Abs(SoftExtended x) { return SoftExtended::FromBits(x.signExponent() & 0x7FFF, x.significand()); }
inline bool IsNaN(SoftExtended x) { return x.isNaN(); }
SoftExtended RoundToWhole(SoftExtended x);
SoftExtended TruncToWhole(SoftExtended x);
std::int64_t WholeToInt64(SoftExtended whole);
SoftExtended ScaleByTwo(SoftExtended x, int n);
inline int BinaryExponent(SoftExtended x) { return x.exponentField() - SoftExtended::kBias; }
inline std::uint64_t Significand(SoftExtended x) { return x.significand(); }
SoftExtended SquareRoot(SoftExtended x);
// The number (m + s) * 2^exponent, with the sign, rounded like every
// operation; 0 < s < 1 when `sticky` (m then reaching past 66 bits), else s = 0.
SoftExtended RoundScaled(bool negative, int exponent, unsigned __int128 m, bool sticky = false);

// The transcendental steps, correctly rounded (Log2Exp2.h, Trigonometry.h).
SoftExtended Log2Times(SoftExtended y, SoftExtended x);
SoftExtended Exp2Minus1(SoftExtended f);
SoftExtended Atan2(SoftExtended y, SoftExtended x);
SoftExtended Sin(SoftExtended x);
SoftExtended Cos(SoftExtended x);
SoftExtended Tan(SoftExtended x);

}  // namespace velmora
