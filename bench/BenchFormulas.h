// The formulas and inputs that every engine is measured on.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace velmora::bench {

// The range formula (R) and a longer one with more operators and functions (L), with
// %1..%4 for the arguments, and the same formulas in the peers' notation.
inline const char* const kRange = "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )";
inline const char* const kLong = "sqrt((%1 - %2)^2 + (%3 - %4)^2) * sin((%1 + 1.5) / %4) - (%2 - 2*%3)/7";
inline const char* const kPeerRange = "10^( (a - b - d - 33)/20 - log10(c) )";
inline const char* const kPeerLong = "sqrt((a - b)^2 + (c - d)^2) * sin((a + 1.5) / d) - (b - 2*c)/7";
// Twelve plain operators (A), where the cost of the engine itself shows most.
inline const char* const kPlain = "%1 + %2 - %3 * %4 / 7 + %1 * 2 - %2 / 3 + %3 - %4 * 5 + 11";
inline const char* const kPeerPlain = "a + b - c * d / 7 + a * 2 - b / 3 + c - d * 5 + 11";

inline constexpr double kArgs[4] = {1, -90, 433, 20};
inline constexpr int kVariants = 1024;

// 1,024 texts of one formula that differ in one constant, which gets four
// more decimals: "33" becomes "33.0000", "33.0001", ... "33.1023", and "1.5"
// becomes "1.50000" ... "1.51023". The texts are all of one length and their
// values stay realistic, so that no engine can reuse a parse and every
// variant costs the same.
inline std::vector<std::string> Variants(const std::string& formula, const std::string& constant) {
    std::vector<std::string> out;
    const auto at = formula.find(constant);
    const bool hasPoint = constant.find('.') != std::string::npos;
    for (int i = 0; i < kVariants; ++i) {
        char decimals[8];
        std::snprintf(decimals, sizeof decimals, "%04d", i);
        std::string text = formula;
        text.replace(at, constant.size(), constant + (hasPoint ? "" : ".") + decimals);
        out.push_back(text);
    }
    return out;
}

// Argument 1 in the repeated runs: 1, 1.25, ... 30, then 1 again (in the
// number type of the engine that takes it).
template <class T>
inline T NextPower(T a) {
    return a < 30 ? a + T(0.25) : T(1);
}

}  // namespace velmora::bench
