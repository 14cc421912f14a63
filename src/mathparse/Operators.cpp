#include "mathparse/Operators.h"

#include <cstring>
#include <limits>

#include "values/FloatFault.h"
#include "values/arithmetic/Log2Exp2.h"

namespace velmora::mathparse {

double IntegerDivide(double a, double b) {
    const std::int64_t n = RoundToInt64(a);
    const std::int64_t d = RoundToInt64(b);
    if (d == 0) RaiseFloatFault(FloatFault::DivisionByZero);
    // The one quotient that does not fit wraps around to itself.
    if (d == -1) return static_cast<double>(static_cast<std::int64_t>(0ULL - static_cast<std::uint64_t>(n)));
    return static_cast<double>(n / d);
}

double IntegerModulo(double a, double b) {
    const std::int64_t n = RoundToInt64(a);
    const std::int64_t d = RoundToInt64(b);
    if (d == 0) RaiseFloatFault(FloatFault::DivisionByZero);
    if (d == -1) return 0.0;
    return static_cast<double>(n % d);
}

std::int64_t Shift(Op op, std::int64_t a, std::int64_t b) {
    const unsigned c = static_cast<unsigned>(static_cast<std::uint64_t>(b) & 0xFF);
    unsigned count;
    if (c < 64) {
        count = c;
    } else if (c < 128) {
        return 0;
    } else {
        count = c % 32;
    }
    const std::uint64_t u = static_cast<std::uint64_t>(a);
    return static_cast<std::int64_t>(op == opShiftLeft ? u << count : u >> count);
}

double Bitwise(Op op, double a, double b) {
    const std::int64_t x = RoundToInt64(a);
    const std::int64_t y = RoundToInt64(b);
    switch (op) {
    case opBitAnd: return static_cast<double>(x & y);
    case opBitOr: return static_cast<double>(x | y);
    case opBitXor: return static_cast<double>(x ^ y);
    default: return static_cast<double>(Shift(op, x, y));
    }
}

double Complement(double x) { return static_cast<double>(~RoundToInt64(x)); }

Extended IntPower(Extended x, std::int32_t k) {
    if (k == 0) return kOne;
    std::uint32_t n = static_cast<std::uint32_t>(k);
    if (k < 0) {
        x = Quotient(kOne, x);
        n = 0U - n;
    }
    Extended result = kOne;
    for (;;) {
        if (n & 1U) result *= x;
        n >>= 1;
        if (n == 0) break;
        x *= x;
    }
    return result;
}

namespace {

// ln x for a power of base x, kept for the next power of the same base: a
// formula such as 10^(...) asks for ln 10 on every calculation. Only a
// logarithm that was computed without a fault is kept.
Extended BaseLog(double x) {
    struct Last {
        std::uint64_t bits = 0;
        bool valid = false;
        Extended log{};
    };
    thread_local Last last;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if (last.valid && last.bits == bits) return last.log;
    const Extended log = NaturalLog(x);
    last.bits = bits;
    last.log = log;
    last.valid = true;
    return log;
}

// e^(y ln x). On the portable build the usual case goes through
// ExpOfProduct, the steps of Exp with less around them (n and f cut out of
// u's bits, no general rounding to a whole number or scaling); on the x87
// the processor's own steps are as fast, and run beside the integer work
// around them.
double ExpOfLogProduct(double y, double x) {
    const Extended log = BaseLog(x);
#if defined(VELMORA_EXTENDED_PORTABLE)
    double power;
    if (ExpOfProduct(y, log, power)) return power;
#endif
    return StoreReal(Exp(Extended(y) * log));
}

}  // namespace

double Power(double x, double y) {
    // The square, the commonest power, as the one product it is (IntPower
    // gives 1 * (x * x), the same value).
    if (y == 2.0) {
        double square;
        StoreProduct(square, x, x);
        if (__builtin_expect(!std::isfinite(square), 0)) RaiseNotFinite(square);
        return square;
    }
    // The exponent is taken as a whole number when the low 32 bits of its
    // rounding to a 64-bit integer equal it. Within 32 bits that is when it
    // is whole, seen without the rounding, which cannot fault there.
    if (y >= -0x1p31 && y < 0x1p31) {
        const auto whole = static_cast<std::int32_t>(y);
        if (whole == y) return StoreReal(IntPower(x, whole));
    } else {
        const std::int64_t n = RoundToInt64(y);
        const std::int32_t low = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
        if (static_cast<double>(low) == y) return StoreReal(IntPower(x, low));
    }
    if (x == 0 && y > 0) return 0.0;
    return ExpOfLogProduct(y, x);
}

bool Compare(Op op, double a, double b) {
    switch (op) {
    case opEqual: return a == b;
    case opNotEqual: return a != b;
    case opLess: return a < b;
    case opGreater: return a > b;
    case opLessEqual: return a <= b;
    default: return a >= b;
    }
}

}  // namespace velmora::mathparse
