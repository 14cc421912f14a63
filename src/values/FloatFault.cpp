/*
 * Turns a fault kind into an exception whose what() text is fixed when it is built, while the
 * short name is looked up from the stored kind on request.
 */
#include "values/FloatFault.h"

namespace velmora {

namespace {
const char* NameOf(FloatFault::Kind kind) {
    switch (kind) {
    case FloatFault::InvalidOperation: return "FloatInvalidOperation";
    case FloatFault::DivisionByZero: return "FloatDivisionByZero";
    case FloatFault::Overflow: return "FloatOverflow";
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new kind lacks its case.
    return "FloatFault";
}

const char* MessageOf(FloatFault::Kind kind) {
    switch (kind) {
    case FloatFault::InvalidOperation: return "Invalid floating point operation";
    case FloatFault::DivisionByZero: return "Floating point division by zero";
    case FloatFault::Overflow: return "Floating point overflow";
    }
    return "Floating point fault";
}
}  // namespace

FloatFault::FloatFault(Kind kind) : std::runtime_error(MessageOf(kind)), kind_(kind) {}

const char* FloatFault::kindName() const { return NameOf(kind_); }

void RaiseFloatFault(FloatFault::Kind kind) { throw FloatFault(kind); }

}  // namespace velmora
