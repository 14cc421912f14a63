// The numeric meaning of the formula operators. Each takes 64-bit reals,
// computes in the extended format and rounds its result to a 64-bit real;
// faults leave as FloatFault.
#pragma once

#include <cstdint>

#include "mathparse/ExtendedMath.h"
#include "mathparse/Tokenizer.h"

namespace velmora::mathparse {

inline double Add(double a, double b) { return StoreReal(Extended(a) + Extended(b)); }
inline double Subtract(double a, double b) { return StoreReal(Extended(a) - Extended(b)); }
inline double Multiply(double a, double b) { return StoreReal(Extended(a) * Extended(b)); }
// A zero divisor (0/0 included) is a fault.
inline double Divide(double a, double b) { return StoreReal(Quotient(Extended(a), Extended(b))); }

// Integer operators: both operands rounded to 64-bit integers (ties to even).
// div truncates toward zero; mod has the sign of the dividend; a divisor that
// rounds to 0 is a fault.
double IntegerDivide(double a, double b);
double IntegerModulo(double a, double b);
// op is one of the bits level: & | ! (exclusive or) << >>.
double Bitwise(Op op, double a, double b);
// Shifts a by the count in b: c = b mod 256; 0-63 by c bits, 64-127 gives 0,
// 128-255 by c mod 32 bits. >> shifts logically (zeros from the left).
std::int64_t Shift(Op op, std::int64_t a, std::int64_t b);
// ~x: the complement of the rounded integer, -n - 1.
double Complement(double x);

// x^y: intPower for a whole y within 32 bits, else e^(y ln x).
double Power(double x, double y);
// x^k by squaring in the extended format; k < 0 works on 1/x.
Extended IntPower(Extended x, std::int32_t k);

// The comparisons of the relation chain: = <> < > <= >=.
bool Compare(Op op, double a, double b);

}  // namespace velmora::mathparse
