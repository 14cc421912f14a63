/*
 * Throws the engine's failures as typed exceptions and gives each kind its fixed message.
 */
#include "mathparse/EngineError.h"

namespace velmora::mathparse {

const char* EngineError::what() const noexcept {
    return kind_ == ErrorKind::Syntax ? "syntax error in formula" : "calculation error in formula";
}

void Raise(ErrorKind kind, std::int16_t tokenStart) {
    if (kind == ErrorKind::Syntax) throw SyntaxError(tokenStart);
    // Every kind but Syntax ends here, so no path returns, as [[noreturn]] requires.
    throw CalcError(tokenStart);
}

}  // namespace velmora::mathparse
