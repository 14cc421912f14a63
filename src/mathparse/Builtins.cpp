/*
 * Maps function names to Name codes and computes functions from such a code and its arguments.
 * LookupName supplies the code; OneArgument, Stepped and TwoArguments then cover one value, a
 * value with a step, and a pair. Most formulas run in the Extended format and are rounded to a
 * 64-bit real once at the end, where a result that isn't finite is caught. Some names, such as min
 * and div, are recognised here but have no formula in these functions. Nothing is kept between
 * calls.
 */
#include "mathparse/Builtins.h"

#include <cmath>

#include "mathparse/ExtendedMath.h"
#include "values/FloatFault.h"

namespace velmora::mathparse {

namespace {

// Up to eight bytes of a name as one number, so that lookup is one switch.
constexpr std::uint64_t Key(std::string_view s) {
    // The first character lands in the lowest byte, so "pi" gives 0x6970. The cast to unsigned
    // char keeps a byte above 127 from sign-extending over the other positions.
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < s.size(); ++i) key |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    return key;
}

// The argument of a trigonometric function in radians, in the extended
// format; in radians mode (k = 1) x itself, which the product would give.
Extended Radians(double x, double k) { return k == 1.0 ? Extended(x) : Extended(x) * Extended(k); }

// Written as a negated less-than, so that a NaN, which fails every ordered comparison, counts as
// out of range too.
bool OutOfTrigRange(Extended t) { return !(Abs(t) < kTwo63); }

// e^x stored as a 64-bit real, the base of the hyperbolic functions.
double StoredExp(Extended x) { return StoreReal(Exp(x)); }

Extended Ln80(Extended y) { return LogBaseE80(y); }

// A function of a 64-bit real that is one step of the arithmetic
// (StoreSquareRoot, StoreSine ...), with StoreReal's check of its result.
template <void (*store)(double&, double)>
double Stored(double x) {
    double value;
    store(value, x);
    if (__builtin_expect(!std::isfinite(value), 0)) RaiseNotFinite(value);
    return value;
}

// StoreReal(CheckedSquareRoot(x)) in one step of the arithmetic.
double StoredSquareRoot(double x) {
    if (x < 0) RaiseFloatFault(FloatFault::InvalidOperation);
    return Stored<StoreSquareRoot>(x);
}

}  // namespace

Name LookupName(std::string_view name) {
    // The longest known names, such as arccos, have six characters. The limit also protects Key,
    // where a ninth byte would be shifted by 64 bits, which is undefined.
    if (name.empty() || name.size() > 6) return Name::Unknown;
    switch (Key(name)) {
    case Key("pi"): return Name::Pi;
    case Key("e"): return Name::E;
    case Key("cos"): return Name::Cos;
    case Key("sin"): return Name::Sin;
    case Key("tg"): return Name::Tg;
    case Key("ctg"): return Name::Ctg;
    case Key("arccos"): return Name::Arccos;
    case Key("arcsin"): return Name::Arcsin;
    case Key("arctg"): return Name::Arctg;
    case Key("arcctg"): return Name::Arcctg;
    case Key("ch"): return Name::Ch;
    case Key("sh"): return Name::Sh;
    case Key("th"): return Name::Th;
    case Key("cth"): return Name::Cth;
    case Key("arcch"): return Name::Arcch;
    case Key("arcsh"): return Name::Arcsh;
    case Key("arcth"): return Name::Arcth;
    case Key("arccth"): return Name::Arccth;
    case Key("lg"): return Name::Lg;
    case Key("ln"): return Name::Ln;
    case Key("exp"): return Name::Exp;
    case Key("sqr"): return Name::Sqr;
    case Key("sqrt"): return Name::Sqrt;
    case Key("abs"): return Name::Abs;
    case Key("sign"): return Name::Sign;
    case Key("odd"): return Name::Odd;
    case Key("even"): return Name::Even;
    case Key("frac"): return Name::Frac;
    case Key("trunc"): return Name::Trunc;
    case Key("round"): return Name::Round;
    case Key("floor"): return Name::Floor;
    case Key("ceil"): return Name::Ceil;
    case Key("log"): return Name::Log;
    case Key("atan"): return Name::Atan;
    case Key("min"): return Name::Min;
    case Key("max"): return Name::Max;
    case Key("and"): return Name::And;
    case Key("or"): return Name::Or;
    case Key("xor"): return Name::Xor;
    case Key("not"): return Name::Not;
    case Key("div"): return Name::Div;
    case Key("mod"): return Name::Mod;
    default: return Name::Unknown;
    }
}

double OneArgument(Name f, double x, double k) {
    const Extended X = x;
    switch (f) {
    case Name::Cos: {
        // An argument out of range gives 0 for cosine and sine, whereas Tg and Ctg raise
        // InvalidOperation for it.
        if (k == 1.0) return OutOfTrigRange(X) ? 0.0 : Stored<StoreCosine>(x);
        const Extended t = Radians(x, k);
        return OutOfTrigRange(t) ? 0.0 : StoreReal(Cos(t));
    }
    case Name::Sin: {
        if (k == 1.0) return OutOfTrigRange(X) ? 0.0 : Stored<StoreSine>(x);
        const Extended t = Radians(x, k);
        return OutOfTrigRange(t) ? 0.0 : StoreReal(Sin(t));
    }
    case Name::Tg: {
        const Extended t = Radians(x, k);
        if (OutOfTrigRange(t)) RaiseFloatFault(FloatFault::InvalidOperation);
        if (k == 1.0) return Stored<StoreTangent>(x);
        return StoreReal(Tan(t));
    }
    case Name::Ctg: {
        const Extended t = Radians(x, k);
        if (OutOfTrigRange(t)) RaiseFloatFault(FloatFault::InvalidOperation);
        return StoreReal(Quotient(Cos(t), Sin(t)));
    }
    // Uses the two-argument arctangent of sine and cosine: x = 0.5 gives Atan2(0.8660, 0.5) =
    // 1.0472, or 60 degrees. Beyond 1 in magnitude the radicand is negative.
    case Name::Arccos: return StoreReal(Atan2(CheckedSquareRoot(kOne - X * X), X) / Extended(k));
    case Name::Arcsin: return StoreReal(Atan2(X, CheckedSquareRoot(kOne - X * X)) / Extended(k));
    case Name::Arctg: return StoreReal(Atan2(X, kOne) / Extended(k));
    // Swapping the operands keeps the result between 0 and pi: x = -1 gives 3pi/4, not -pi/4.
    case Name::Arcctg: return StoreReal(Atan2(kOne, X) / Extended(k));
    case Name::Ch: {
        // The exponential is rounded to a 64-bit real before the formula uses it; keeping it in
        // the extended format could change the last digits of the result.
        const Extended e = StoredExp(X);
        return StoreReal((e + Quotient(kOne, e)) / kTwo);
    }
    case Name::Sh: {
        const Extended e = StoredExp(X);
        return StoreReal((e - Quotient(kOne, e)) / kTwo);
    }
    case Name::Th: {
        const Extended e2 = StoredExp(kTwo * X);
        return StoreReal(Quotient(e2 - kOne, e2 + kOne));
    }
    case Name::Cth: {
        const Extended e2 = StoredExp(kTwo * X);
        return StoreReal(Quotient(e2 + kOne, e2 - kOne));
    }
    case Name::Arcch: return StoreReal(Ln80(X + CheckedSquareRoot(X * X - kOne)));
    case Name::Arcsh: return StoreReal(Ln80(X + CheckedSquareRoot(X * X + kOne)));
    // For x = 0.5 this is ln(1.5 / 0.5) / 2 = 0.5493.
    case Name::Arcth: return StoreReal(Ln80(Quotient(kOne + X, kOne - X)) / kTwo);
    case Name::Arccth: return StoreReal(Ln80(Quotient(X + kOne, X - kOne)) / kTwo);
    case Name::Lg: return StoreReal(LogBaseTen(X));
    case Name::Ln: return StoreReal(Ln80(X));
    case Name::Exp: return StoreReal(Exp(X));
    case Name::Sqr: return StoreReal(X * X);
    case Name::Sqrt: return StoredSquareRoot(x);
    case Name::Abs: return x < 0 ? -x : x;
    // Zero passes both tests and comes back as it was, with its sign.
    case Name::Sign: return x < 0 ? -1.0 : x > 0 ? 1.0 : x;
    // Parity is that of the rounded value, so 2.7 counts as 3 and is odd. The bit test also works
    // for negative numbers, where a remainder by 2 would be -1.
    case Name::Odd: return (RoundToInt64(X) & 1) != 0 ? 1.0 : 0.0;
    case Name::Even: return (RoundToInt64(X) & 1) == 0 ? 1.0 : 0.0;
    default: return x;
    }
}

// Works in units of the step s: Round of 7.3 with step 0.5 takes 14.6 to 15 and returns 7.5, and
// Frac returns 0.6 * 0.5 = 0.3. A zero step is answered first, because the division below needs a
// nonzero s.
double Stepped(Name f, double x, double s) {
    if (s == 0) return f == Name::Frac ? 0.0 : x;
    const Extended y = Extended(x) / Extended(s);
    Extended r;
    switch (f) {
    case Name::Frac: r = y - TruncToWhole(y); break;
    case Name::Trunc: r = static_cast<Extended>(TruncToInt64(y)); break;
    case Name::Round: r = static_cast<Extended>(RoundToInt64(y)); break;
    case Name::Floor:
        // Adjusted in the extended format, where one more than the largest
        // 64-bit integer still has a value.
        r = static_cast<Extended>(TruncToInt64(y));
        // Truncation goes towards zero, so only a negative quotient with a fraction needs
        // correcting: -14.6 becomes -14, then -15. The quotient is what is floored, so a negative
        // step turns the direction round: 7.3 with step -0.5 gives 7.5.
        if (y - TruncToWhole(y) < Extended(0.0)) r -= kOne;
        break;
    default:  // Ceil
        r = static_cast<Extended>(TruncToInt64(y));
        if (y - TruncToWhole(y) > Extended(0.0)) r += kOne;
        break;
    }
    return StoreReal(r * Extended(s));
}

// Every code other than Log is computed as the arctangent of x and s, so callers must pass only
// Log or Atan.
double TwoArguments(Name f, double x, double s, double k) {
    if (f == Name::Log) return StoreReal(LogBase(x, s));
    return StoreReal(Atan2(x, s) / Extended(k));
}

}  // namespace velmora::mathparse
