#include "tools/BatchMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "links/EventLink.h"

namespace velmora {
namespace {

std::string Batch(const std::string& input, const EvalSettings& settings, bool reuse, unsigned helpers = 0) {
    TempFile in(input), out;
    EXPECT_EQ(RunBatch(in.fd(), out.fd(), settings, reuse, nullptr, helpers), 0);
    return out.ReadAll();
}

// Cases chosen to meet whatever an element keeps from one calculation to the
// next: the result (%0), the error state, the argument cache and count, the
// formula, the last calc value.
const char* const kCases[] = {
    "5",
    "%0",
    "%0 + 1",
    "1/0",
    "%0",
    "1 2",
    "%0",
    "%1\t3",
    "%1",
    "%1\t7",
    "%1 + %1 * %1\t2",
    "%2 - %1\t1",
    "%2 - %1\t1\t4",
    "%2 - %1\t1\t4\t9",
    "%3\t1\t4\t9",
    "%3\t1\t4",
    "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )\t1\t-90\t433\t20",
    "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )\t1\t-90\t0\t20",
    "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )\t2\t-90\t433\t20",
    "%0",
    "round(%0 + 2.5)",
    "sin(%1) + cos(%1)\t90",
    "arctg(%1)\t1",
    "max(%1, %2, %3)\t1\t9\t3",
    "%1[1]\t2",
    "%1[1, 2]\t2",
    "%1(2)\t3",
    "foo(1)",
    "7 div 2 + 7 mod 2",
    "(%1 < %2) and not (%2 < %1)\t1\t2",
    "%1\t1e400",
    "%0",
    "",
    "2.5",
};

TEST(BatchMode, OneElementForAllCasesAnswersAsAFreshElementPerCase) {
    ActivateLinks();
    std::string input;
    for (const char* c : kCases) input += std::string(c) + '\n';

    EvalSettings integer;
    integer.integer = true;
    EvalSettings degrees;
    degrees.degrees = true;
    degrees.defaultResult = 2.5;
    EvalSettings fixed;
    fixed.fixed = true;
    fixed.width = 10;
    fixed.decimals = 3;
    for (const EvalSettings& settings : {EvalSettings(), integer, degrees, fixed}) {
        const std::string fresh = Batch(input, settings, false);
        EXPECT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), std::size(kCases));
        EXPECT_EQ(Batch(input, settings, true), fresh);
    }
    DeactivateLinks();
}

// Runs of lines with one formula, broken by lines with escapes, with other
// bytes, malformed ones, ones that are refused before or while the formula
// is set: every line still answers with its own formula, as a fresh
// element does.
TEST(BatchMode, LinesThatRepeatAFormulaAnswerWithTheirOwn) {
    ActivateLinks();
    const std::string tooLong(32767, '1');
    const std::string tooManyArgs(65536, '\t');
    const std::vector<std::string> lines = {
        "%1 * 2\t3",
        "%1 * 2\t4",
        "%1 * 2\t\\t5",              // an escape after the formula
        "%1 * 2\t\xD0\x90",           // a Cyrillic letter after it
        "%1 * 2\t\xFF",               // not UTF-8: no case
        "%1 * 2\t6",
        "%1 * 3\t6",
        "%1 * 2\t6",
        "%1 * 2\\q\t1",              // unknown escape: no case
        "%1 * 2\\t\t7",              // the formula itself with an escape
        "%1 * 2\t7",
        tooLong,
        tooLong + "\t1",
        "%1 * 2\t8",
        "%1 * 4" + tooManyArgs,       // refused before the formula is set
        "%1 * 4\t1",
        "%1 * 2\t9",
        "%1 * 4" + tooManyArgs,
        "%1 * 2\t9",
        "\t1",
        "\t2",
        "%1 * 2\t10",
    };
    std::string input;
    for (const std::string& line : lines) input += line + '\n';
    const std::string fresh = Batch(input, EvalSettings{}, false);
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), static_cast<long>(lines.size()));
    EXPECT_EQ(Batch(input, EvalSettings{}, true), fresh);
    EXPECT_EQ(fresh,
              "ok 6\nok 8\nok 10\nok 0\nusage not UTF-8, or a character that Windows-1251 lacks\n"
              "ok 12\nok 18\nok 12\nusage unknown escape (the known ones are \\t \\r \\n \\\\)\n"
              "ok 14\nok 14\nusage formula longer than 32766 bytes\nusage formula longer than 32766 bytes\n"
              "ok 16\nusage more than 65535 ARGs\nok 4\nok 18\nusage more than 65535 ARGs\nok 18\n"
              "syntax 1:1\nsyntax 1:1\nok 20\n");
    DeactivateLinks();
}

// A byte-order mark at the very start of the input is skipped; anywhere
// else it is a character like any other, which Windows-1251 lacks.
TEST(BatchMode, SkipsAByteOrderMarkAtTheStart) {
    ActivateLinks();
    EXPECT_EQ(Batch("\xEF\xBB\xBF" "1+1\r\n" "\xEF\xBB\xBF" "2\n", EvalSettings{}, true),
              "ok 2\nusage not UTF-8, or a character that Windows-1251 lacks\n");
}

// Helpers answer shares of the lines read, each with an element of its own:
// the output is the same bytes as one thread gives, for every kind of line,
// formulas that change inside a share and across shares, a byte-order mark
// at the start, a last line without LF, blocks of every size up to the most
// that is shared at once, and more helpers than a block has shares for.
TEST(BatchMode, HelpersGiveTheSameAnswersInTheSameOrder) {
    ActivateLinks();
    std::vector<std::string> kinds(std::begin(kCases), std::end(kCases));
    kinds.insert(kinds.end(), {"%1 * 2\t\\t7", "%1 * 2\\q\t1", "%1 * 2\tq", "%1\t\xD0\x90", "%1\t\xFF", "1+1\r",
                               "sqrt(-1)", "(1", "%1 * 4" + std::string(70000, '\t')});
    const std::string longLines[] = {std::string(32767, '1'), std::string(kMaxBatchLine + 1, '2')};
    std::mt19937 random(7);
    std::string input = "\xEF\xBB\xBF";
    constexpr int kLines = 120000;
    for (int i = 0; i < kLines; ++i) {
        if (i % 40000 == 39999) {
            input += longLines[i / 40000 % 2] + '\n';
        } else if (random() % 8 != 0) {
            // Mostly runs of one formula with new arguments, as a sweep has them.
            input += "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )\t" + std::to_string(int(random() % 60) - 10) + "\t-" +
                     std::to_string(random() % 130) + '\t' + std::to_string(random() % 6000) + '\t' +
                     std::to_string(random() % 10) + '\n';
        } else {
            input += kinds[random() % kinds.size()] + '\n';
        }
    }
    input += "1+1";
    const std::string alone = Batch(input, EvalSettings{}, true);
    EXPECT_EQ(std::count(alone.begin(), alone.end(), '\n'), kLines + 1);
    for (const unsigned helpers : {1u, 3u, 200u}) {
        SCOPED_TRACE(helpers);
        EXPECT_EQ(Batch(input, EvalSettings{}, true, helpers), alone);
    }
    EvalSettings fixed;
    fixed.fixed = true;
    fixed.width = 12;
    fixed.decimals = 4;
    EXPECT_EQ(Batch(input, fixed, true, 2), Batch(input, fixed, true));
    DeactivateLinks();
}

}  // namespace
}  // namespace velmora
