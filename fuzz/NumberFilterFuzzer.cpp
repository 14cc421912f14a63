// Fuzz target: the input fields' number filter on arbitrary texts.
//
// Invariants:
// - the filter accepts exactly the texts that a regular expression of the
//   same grammar accepts: an optional sign; digits with an optional point and
//   more digits, or a point and digits; spaces and tabs; optionally "e" or
//   "E", spaces and tabs, an optional sign, spaces and tabs, and digits;
//   nothing after that;
// - a text is partial exactly when it is not accepted and the same text with
//   "0" appended is;
// - folding turns "A".."Z" into "a".."z" and leaves every other byte alone;
// - the number of an accepted text, TextToReal of the folded text, can fail
//   only with the overflow fault.
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "calculator/NumberFilter.h"
#include "values/FloatFault.h"
#include "values/NumberText.h"

namespace velmora::fuzz {
namespace {

// The grammar written independently of the filter, on the unfolded text.
bool MatchesGrammar(const std::string& text) {
    static const std::regex grammar("[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)[ \t]*([eE][ \t]*[+-]?[ \t]*[0-9]+)?",
                                    std::regex::ECMAScript | std::regex::optimize);
    return std::regex_match(text, grammar);
}

void Check(std::string_view input) {
    const std::string text(input);
    const bool accepted = IsNumberText(text);
    const bool expected = MatchesGrammar(text);
    FUZZ_CHECK(accepted == expected,
               "text " << Quoted(text) << (accepted ? " is accepted" : " is not accepted") << ", the grammar "
                       << (expected ? "accepts it" : "does not"));

    const bool partialExpected = !expected && MatchesGrammar(text + "0");
    const NumberTextJudgement judgement = JudgeNumberText(text);
    const NumberTextJudgement judgementExpected = expected           ? NumberTextJudgement::Accepted
                                                  : partialExpected ? NumberTextJudgement::Partial
                                                                    : NumberTextJudgement::Rejected;
    FUZZ_CHECK(judgement == judgementExpected, "text " << Quoted(text) << " is judged " << static_cast<int>(judgement)
                                                       << ", expected " << static_cast<int>(judgementExpected));

    const std::string folded = FoldNumberText(text);
    bool foldedRight = folded.size() == text.size();
    for (std::size_t i = 0; foldedRight && i < text.size(); ++i) {
        const char c = text[i];
        foldedRight = folded[i] == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    FUZZ_CHECK(foldedRight, "text " << Quoted(text) << " folds to " << Quoted(folded));

    if (accepted) {
        try {
            (void)TextToReal(folded);
        } catch (const FloatFault& fault) {
            FUZZ_CHECK(fault.kind() == FloatFault::Overflow,
                       "text " << Quoted(text) << ": its number fails with " << fault.kindName());
        }
    }
}

}  // namespace
}  // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A field text is short; the regular expression matcher recurses per
    // character, so very long inputs would only test its stack.
    if (size > 256) return 0;
    velmora::fuzz::Check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
