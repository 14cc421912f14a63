#include "links/If_else.h"

#include <string>

namespace velmora {

namespace {

// Only the ASCII letters fold; every other byte (Cyrillic too) keeps its value.
unsigned char FoldAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// Case-insensitive order of two byte strings: the first differing folded byte
// decides, compared unsigned; a prefix is smaller than the longer text.
int CompareFolded(const std::string& a, const std::string& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = FoldAscii(static_cast<unsigned char>(a[i]));
        const unsigned char cb = FoldAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Applies an ordering operator to the sign of a three-way comparison.
bool OrderHolds(int order, std::uint8_t type) {
    switch (type) {
    case If_else::opLess: return order < 0;
    case If_else::opGreater: return order > 0;
    case If_else::opLessEqual: return order <= 0;
    case If_else::opGreaterEqual: return order >= 0;
    default: return false;
    }
}

template <class T>
bool CompareNumbers(T a, T b, std::uint8_t type) {
    switch (type) {
    case If_else::opEqual: return a == b;
    case If_else::opLess: return a < b;
    case If_else::opGreater: return a > b;
    case If_else::opLessEqual: return a <= b;
    case If_else::opGreaterEqual: return a >= b;
    case If_else::opNotEqual: return a != b;
    default: return false;
    }
}

bool CompareTexts(const std::string& a, const std::string& b, std::uint8_t type) {
    // Equality is exact, byte by byte; only the order ignores ASCII case.
    switch (type) {
    case If_else::opEqual: return a == b;
    case If_else::opNotEqual: return a != b;
    default: return OrderHolds(CompareFolded(a, b), type);
    }
}

}  // namespace

bool CompareOperands(const TData& left, const TData& right, std::uint8_t type) {
    switch (left.Kind) {
    case dtNull:
        // A null left side only asks whether the right side is null, whatever the operator.
        return right.Kind == dtNull;
    case dtInteger:
        return CompareNumbers<std::int32_t>(left.IntValue, AsInteger(right), type);
    case dtString:
        return CompareTexts(left.TextValue, AsText(right), type);
    case dtReal:
        return CompareNumbers<double>(left.RealValue, AsReal(right), type);
    default:
        return false;
    }
}

void If_else::compare(TData& v, std::uint16_t /*index*/) {
    // The chosen output gets the event's value as it arrived, not the operands.
    const TData arrived = v;
    // Op1 reads first: with both unlinked and no defaults it takes the event's value.
    const TData left = ReadValue(v, Op1, &Op1Default);
    const TData right = ReadValue(v, Op2, &Op2Default);
    const bool result = CompareOperands(left, right, Type);
    PassOn(v, result ? onTrue : onFalse, arrived);
}

}  // namespace velmora
