// If_else: compares a left with a right operand and hands the event on to
// onTrue or onFalse, unchanged.
#pragma once

#include <cstdint>

#include "links/EventLink.h"

namespace velmora {

class If_else {
public:
    // Operator codes of Type.
    enum : std::uint8_t { opEqual = 0, opLess = 1, opGreater = 2, opLessEqual = 3, opGreaterEqual = 4, opNotEqual = 5 };

    std::uint8_t Type = 0;
    TData Op1Default;
    TData Op2Default;

    void compare(TData& v, std::uint16_t index);

    EventLink onTrue;
    EventLink onFalse;
    EventLink Op1;
    EventLink Op2;
};

// The comparison of If_else on its own: `left` decides how `right` is taken.
bool CompareOperands(const TData& left, const TData& right, std::uint8_t type);

}  // namespace velmora
