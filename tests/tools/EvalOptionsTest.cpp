/*
 * Pins down how a velmora-eval command line becomes an EvalOptions, or a refusal with an error
 * text. Nearly all tests send a list of arguments through the Parse helper into a fresh
 * EvalOptions and then look at the fields, the positional list or a part of the message. The
 * running theme is where the options end: at the first argument that is not one, or at "--". One
 * test calls ParseFixedValue directly, with no command line around it.
 */
#include "tools/EvalOptions.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Puts a program name in front, so the callers list just what follows it, as in argv. The vector
// is a copy that ends with the call, while positional holds string_views, which own no characters.
// The callers pass string literals, so views into the argument texts stay valid for the checks
// afterwards.
bool Parse(std::vector<const char*> args, EvalOptions& options, std::string& error) {
    args.insert(args.begin(), "velmora-eval");
    return ParseEvalOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(EvalOptions, ReadsEveryOptionBeforeTheFormula) {
    EvalOptions o;
    std::string error;
    // The "-2.5" starts with a minus but is taken as the value of --default, not as an option. The
    // "f" ends the options, so "1" follows it into positional.
    ASSERT_TRUE(Parse({"--degrees", "--integer", "--default", "-2.5", "--fixed", "10,3", "f", "1"},
                      o, error))
        << error;
    EXPECT_TRUE(o.degrees);
    EXPECT_TRUE(o.integer);
    EXPECT_TRUE(o.hasDefault);
    EXPECT_EQ(o.defaultText, "-2.5");
    EXPECT_TRUE(o.fixed);
    EXPECT_EQ(o.width, 10);
    EXPECT_EQ(o.decimals, 3);
    EXPECT_FALSE(o.batch);
    EXPECT_EQ(o.positional, (std::vector<std::string_view>{"f", "1"}));
}

TEST(EvalOptions, EqualsFormAndEndOfOptions) {
    EvalOptions o;
    std::string error;
    // The "--" itself does not land in positional, and the --degrees behind it is plain text, so
    // the flag stays false.
    ASSERT_TRUE(Parse({"--fixed=0,216", "--default=7", "--", "-1", "--degrees"}, o, error)) << error;
    EXPECT_EQ(o.width, 0);
    EXPECT_EQ(o.decimals, 216);
    EXPECT_EQ(o.defaultText, "7");
    EXPECT_FALSE(o.degrees);
    EXPECT_EQ(o.positional, (std::vector<std::string_view>{"-1", "--degrees"}));
}

// --fixed takes any two integers as they are; the formatting routine limits
// them (and a value beyond the int range stands at its end).
TEST(EvalOptions, FixedTakesAnyTwoIntegers) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    // Signs and leading zeros are accepted: "007,-0" gives 7 and 0. The last row has 23 digits,
    // too many for 64 bits as well, so reading through a wider integer and clamping afterwards
    // would not be enough.
    const struct {
        const char* text;
        int width;
        int decimals;
    } cases[] = {
        {"10,3", 10, 3},
        {"256,217", 256, 217},
        {"-1,-1", -1, -1},
        {"+12,+0", 12, 0},
        {"007,-0", 7, 0},
        {"2147483647,-2147483648", kMax, kMin},
        {"2147483648,-2147483649", kMax, kMin},
        {"99999999999999999999999,-99999999999999999999999", kMax, kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EvalOptions o;
        std::string error;
        ASSERT_TRUE(Parse({"--fixed", c.text, "f"}, o, error)) << error;
        EXPECT_TRUE(o.fixed);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.decimals, c.decimals);
    }
}

TEST(EvalOptions, ArgumentsAfterTheFormulaAreNeverOptions) {
    EvalOptions o;
    std::string error;
    // Four arguments follow the formula, and a leading minus, even a lone "-", does not make them
    // options.
    ASSERT_TRUE(Parse({"f", "1", "-90", "-", "-1e5"}, o, error)) << error;
    EXPECT_EQ(o.positional.size(), 5u);
}

// An ARG that spells an option was meant as one, and is refused rather than
// read as a number; after "--" it is an ARG like any other.
TEST(EvalOptions, AnOptionAfterTheFormulaIsAUsageError) {
    for (const char* option : {"--degrees", "--integer", "-i", "--fixed=10,3", "-V", "--help"}) {
        EvalOptions o;
        std::string error;
        EXPECT_FALSE(Parse({"sin(30)", option}, o, error)) << option;
        EXPECT_NE(error.find("options go before FORMULA"), std::string::npos) << error;
        // Matters for the "--degrees" row: a refused option must not have set its field.
        EXPECT_FALSE(o.degrees);
    }
    EvalOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--", "f", "--degrees"}, o, error)) << error;
    EXPECT_EQ(o.positional.size(), 2u);
}

TEST(EvalOptions, AFormulaThatStartsWithMinusWantsTheEndOfOptions) {
    for (const char* formula : {"-2+3", "-.5", "-(1)", "-%1"}) {
        EvalOptions o;
        std::string error;
        EXPECT_FALSE(Parse({formula}, o, error)) << formula;
        EXPECT_NE(error.find("put -- before a FORMULA"), std::string::npos) << error;
        EXPECT_TRUE(Parse({"--", formula}, o, error)) << formula;
    }
}

TEST(EvalOptions, ShortFormsOfHelpAndVersion) {
    EvalOptions o;
    std::string error;
    // Succeeds without a formula, and -h does not stop the parse, since -V behind it is still
    // read.
    ASSERT_TRUE(Parse({"-h", "-V"}, o, error)) << error;
    EXPECT_TRUE(o.help);
    EXPECT_TRUE(o.version);
}

TEST(EvalOptions, DefaultMustBeANumber) {
    // Digits on one side of the point are enough, as in ".5" and "5.".
    for (const char* good : {"0", "-2.5", "+7", ".5", "5.", "1e3", "1E-3", "-0.25e+2"}) {
        EvalOptions o;
        std::string error;
        EXPECT_TRUE(Parse({"--default", good}, o, error)) << good << ": " << error;
    }
    // Several of these, such as "nan", "inf", " 1" and "0x10", would pass strtod, so a successful
    // conversion alone is no proof of a good value. "1e" lacks exponent digits and "1 " has a rest
    // behind the number.
    for (const char* bad : {"nan", "inf", "-inf", "abc", "", " 1", "1 ", "1e", "e3", ".", "-",
                            "1.2.3", "0x10", "1,5", "NaN"}) {
        EvalOptions o;
        std::string error;
        EXPECT_FALSE(Parse({"--default", bad}, o, error)) << bad;
        EXPECT_NE(error.find("--default wants a number"), std::string::npos) << error;
    }
}

TEST(EvalOptions, InteractiveLongAndShort) {
    for (const char* name : {"--interactive", "-i"}) {
        EvalOptions o;
        std::string error;
        ASSERT_TRUE(Parse({"--degrees", name}, o, error)) << error;
        EXPECT_TRUE(o.interactive);
        EXPECT_TRUE(o.degrees);
        EXPECT_TRUE(o.positional.empty());
    }
    EvalOptions o;
    std::string error;
    EXPECT_FALSE(Parse({"--interactive=1"}, o, error));
}

TEST(EvalOptions, FixedValueAsTheSessionReadsIt) {
    // Both start at -1, so the checks below show that the call wrote them.
    int width = -1, decimals = -1;
    EXPECT_TRUE(ParseFixedValue("12,4", width, decimals));
    EXPECT_EQ(width, 12);
    EXPECT_EQ(decimals, 4);
    for (const char* bad : {"", "12", "12,", "1,2,3", "a,b", "1.5,2"}) {
        EXPECT_FALSE(ParseFixedValue(bad, width, decimals)) << bad;
    }
}

TEST(EvalOptions, JobsTakesAWholeNumberOfAtLeastOne) {
    // Without --jobs the field reads 0, which no accepted value can produce because "--jobs 0" is
    // refused. The last row shows that --jobs is accepted without --batch.
    const struct {
        std::vector<const char*> args;
        int jobs;
    } cases[] = {
        {{"--batch"}, 0},
        {{"--jobs", "1", "--batch"}, 1},
        {{"--batch", "--jobs=16"}, 16},
        {{"--jobs", "007"}, 7},
    };
    for (const auto& c : cases) {
        EvalOptions o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        EXPECT_EQ(o.jobs, c.jobs) << c.args[0];
    }
}

TEST(EvalOptions, UsageErrorsGiveOneLine) {
    // A sign needs digits behind it, so "-,3" and "10,+" fail. --jobs takes no sign at all: "+2"
    // is refused here, though --fixed accepts "+12".
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},          {"-x", "f"},           {"--degrees=1"},      {"--default"},
        {"--fixed"},          {"--fixed", "10"},     {"--fixed", "10,"},   {"--fixed", ",3"},
        {"--fixed", "a,3"},   {"--fixed", "10,3x"},  {"--fixed", "1,2,3"},  {"--fixed", "-,3"},
        {"--fixed", "10,+"},  {"--fixed", " 10,3"},  {"--fixed", "10, 3"},  {"--fixed", "--1,3"},
        {"--fixed", "1.5,3"}, {"--fixed", "10;3"},   {"--fixed", ""},
        {"--jobs"},           {"--jobs", "0"},       {"--jobs", "-2"},     {"--jobs", "+2"},
        {"--jobs", "1.5"},    {"--jobs", "x"},       {"--jobs", ""},       {"--jobs=0"},
    };
    for (const auto& args : bad) {
        // Some rows hold one argument, so args[1] is read only after the size check.
        SCOPED_TRACE(args[0] + std::string(" ") + (args.size() > 1 ? args[1] : ""));
        EvalOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace velmora
