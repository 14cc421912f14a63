// Number text routines: how numbers are read from text and written as text.
// Every character they produce and every number they read is part of the
// program's behaviour. Real arithmetic inside runs in the extended format
// (values/Extended.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Decimal digits of n, "-" in front when negative.
std::string IntToText(std::int32_t n);
// Optional sign, then decimal digits up to the first non-digit; wraps in 32 bits.
std::int32_t TextToInt(std::string_view s);
// Optional "$", then hex digits up to the first other character; 32 bits.
std::int32_t HexToInt(std::string_view s);
// The lenient scanner: skips what it does not know. Throws FloatFault
// (Overflow) when the value lies beyond the 64-bit real range.
double TextToReal(std::string_view s);
// 15 significant digits, plain notation, never an exponent.
std::string RealToText(double x);
// The same text, put into `text` (whose storage is used again).
void RealToText(double x, std::string& text);
// The same text, appended to `text`.
void AppendRealText(double x, std::string& text);
// The most characters of that text: "-0." + 323 zeros + 15 digits, or
// "-" + 15 digits + 294 zeros, with room to spare.
constexpr std::size_t kRealTextRoom = 360;
// The same text written into `buffer` (kRealTextRoom bytes); returns its end.
char* WriteRealText(double x, char* buffer);
// Fixed-point with P decimals, left-filled with spaces to at least W
// characters; scientific form for magnitudes of about 1e36 and more.
std::string RealToFixedText(double x, int width, int decimals);

}  // namespace velmora
