// The names a formula can use without an argument link: the constants "pi"
// and "e", the 34 built-in functions and the six reserved words.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora::mathparse {

// Table positions: 1-25 take one argument, 26-30 an optional step, 31-32
// exactly two, 33-34 two or more; 35-40 are reserved words.
enum class Name : std::uint8_t {
    Unknown = 0,
    Cos, Sin, Tg, Ctg, Arccos, Arcsin, Arctg, Arcctg, Ch, Sh, Th, Cth, Arcch, Arcsh,
    Arcth, Arccth, Lg, Ln, Exp, Sqr, Sqrt, Abs, Sign, Odd, Even,          // 1-25
    Frac, Trunc, Round, Floor, Ceil,                                      // 26-30
    Log, Atan,                                                            // 31-32
    Min, Max,                                                             // 33-34
    And, Or, Xor, Not, Div, Mod,                                          // 35-40
    Pi, E,                                                                // constants
};

inline bool IsOneArgument(Name n) { return n >= Name::Cos && n <= Name::Even; }
inline bool IsStepped(Name n) { return n >= Name::Frac && n <= Name::Ceil; }
inline bool IsTwoArguments(Name n) { return n == Name::Log || n == Name::Atan; }
inline bool IsReserved(Name n) { return n >= Name::And && n <= Name::Mod; }

// The 64-bit reals nearest to pi, e and pi/180.
constexpr double kPi = 0x1.921FB54442D18p+1;
constexpr double kE = 0x1.5BF0A8B145769p+1;
constexpr double kDegree = 0x1.1DF46A2529D39p-6;

// Looks up a folded name; Name::Unknown when it is none of the above.
Name LookupName(std::string_view name);

// A function of positions 1-25 of x; k is the angle factor.
double OneArgument(Name f, double x, double k);
// frac, trunc, round, floor, ceil of x with step s.
double Stepped(Name f, double x, double s);
// log(x, s) is the logarithm of s to base x; atan(x, s) the angle of (s, x).
double TwoArguments(Name f, double x, double s, double k);

}  // namespace velmora::mathparse
