// Values made in one expression, and a comparison of what a value holds, for
// the tests of every part that passes values along.
#pragma once

#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "values/TData.h"

namespace velmora::testing {

inline TData Integer(std::int32_t n) {
    TData v;
    MakeInteger(v, n);
    return v;
}
inline TData Real(double x) {
    TData v;
    MakeReal(v, x);
    return v;
}
inline TData Text(std::string_view s) {
    TData v;
    MakeText(v, s);
    return v;
}
inline TData Null() { return TData{}; }
inline TData NoData() {
    TData v;
    v.Kind = dtNoData;
    return v;
}

// Equality of the payload that Kind names (what every consumer looks at).
inline ::testing::AssertionResult SameValue(const TData& actual, const TData& expected) {
    if (actual.Kind != expected.Kind)
        return ::testing::AssertionFailure() << "kind " << int(actual.Kind) << ", expected " << int(expected.Kind);
    bool same = true;
    switch (expected.Kind) {
    case dtInteger: same = actual.IntValue == expected.IntValue; break;
    case dtString: same = actual.TextValue == expected.TextValue; break;
    case dtReal: same = actual.RealValue == expected.RealValue; break;
    default: break;
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "payload differs: int " << actual.IntValue << " text \""
                                         << actual.TextValue << "\" real " << actual.RealValue;
}

}  // namespace velmora::testing
