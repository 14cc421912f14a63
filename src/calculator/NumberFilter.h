// The number filter of the input fields: which texts a field accepts as a
// number, which it lets stand while the user is still typing one, and which
// it undoes. Plain C++, no toolkit, so that it can be tested on its own.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

enum class NumberTextJudgement {
    Accepted,  // a complete number text
    Partial,   // not a number yet, but a "0" appended would make it one
    Rejected,  // neither: the field puts its last accepted text back
};

// The text with the ASCII letters A-Z folded to lower case, other bytes unchanged.
std::string FoldNumberText(std::string_view text);

// Whether the text is a number text: an optional sign, a mantissa ("12",
// "12.", "12.5" or ".5"), optional spaces or tabs, then optionally "e", an
// optional sign and digits, with spaces or tabs allowed around the sign, and
// nothing after the exponent's digits. Letters are judged folded.
bool IsNumberText(std::string_view text);

NumberTextJudgement JudgeNumberText(std::string_view text);

}  // namespace velmora
