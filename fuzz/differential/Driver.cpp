// Differential driver: generates formulas and element settings, runs each
// case through the reference engine and the candidate engine, and reports
// every difference in what the two show outward.
//
//   driver [options] [COUNT [SEED]]
//     --case N      run only case N (of the same SEED) and print it in full
//     --print N     print the first N cases in full, differing or not
//     --report N    print at most N mismatches (default 20)
//     --no-log      leave the argument read logs out of the comparison
//     --formula F   run formula F alone, in a fixed setting (see FixedCase), and print it
//     --backends    the two sides are the two extended arithmetic backends of one
//                   tree (reference portable, candidate x87): a difference is
//                   allowed only in a case whose formulas reach a transcendental
//                   step (a function computed through log2, 2^x - 1, atan2,
//                   sin, cos or tan, or "^", whose non-whole exponents go
//                   through them); those are counted apart, with how many of
//                   them change a printed answer (value text, error kind or
//                   position), and only the others fail the run
//     --identical   with --backends: every difference fails the run, in the
//                   transcendental cases too: the full result bits (what
//                   velmora-eval prints with --fixed 0,60) must be the same
//
// Case i depends only on SEED and i, so a reported case can be run again
// alone with --case i.
#include <cctype>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Case.h"
#include "FuzzCheck.h"

// Builds a Case from a random stream, hands the same Case to two evaluators and compares the two
// Outcomes field by field. Generator fills the settings first and then the formula, because the
// grammar looks at the argument count, FuncArg and source kinds while it picks operands.
// Differences turns two Outcomes into a text that is empty when they agree, and main counts,
// labels and prints from that text. Nothing is carried from one random case to the next except the
// totals, so a single case can be repeated alone. CandidateRealToText serves only the comparison
// of printed answers.
diffcase::Outcome EvalReference(const diffcase::Case& c);
diffcase::Outcome EvalCandidate(const diffcase::Case& c);
std::string CandidateRealToText(double x);

namespace {

using namespace diffcase;

// ---------------------------------------------------------------- random

struct Rng {
    // The whole state of the generator: two Rng objects with equal state give equal sequences from
    // there on.
    std::uint64_t state;
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next() {
        // The step is odd, so the state runs through all 2^64 values before it repeats. The lines
        // below only scramble a copy and never write back to the state.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(((Next() >> 32) * n) >> 32); }
    // lo .. hi inclusive
    int Range(int lo, int hi) { return lo + static_cast<int>(Below(static_cast<std::uint32_t>(hi - lo + 1))); }
    // The top 53 bits scaled by 2^-53 give a number from 0 up to but not including 1, so p = 0
    // never hits and p = 1 always does. One draw is used whatever p is, so adding or removing a
    // call shifts every later choice of the case.
    bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1p-53 < p; }
    template <class T, std::size_t N>
    const T& Pick(const T (&items)[N]) {
        // N comes from the array's type, so a list can grow without a change here. A longer list
        // still changes which item a given draw selects, and with it the content of cases already
        // reported by number.
        return items[Below(N)];
    }
    // An index by weight.
    template <std::size_t N>
    int Weighted(const int (&weights)[N]) {
        // The result is an index into the weights, so callers rely on their order matching an enum
        // or a switch. With {6, 3, 1, 1} the total is 11; a draw of 7 is not below 6, becomes 1,
        // is below 3, and gives index 1. An entry of weight 0 is never chosen, which is how
        // callers switch a choice off.
        int total = 0;
        for (int w : weights) total += w;
        int x = static_cast<int>(Below(static_cast<std::uint32_t>(total)));
        for (std::size_t i = 0; i < N; ++i) {
            if (x < weights[i]) return static_cast<int>(i);
            x -= weights[i];
        }
        // Reached only when the weights add up to 0; otherwise x starts below the total and the
        // loop returns.
        return 0;
    }
};

// ---------------------------------------------------------------- vocabulary

const char* const kOneArgument[] = {"cos",  "sin",   "tg",    "ctg",    "arccos", "arcsin", "arctg",
                                    "arcctg", "ch",  "sh",    "th",     "cth",    "arcch",  "arcsh",
                                    "arcth", "arccth", "lg",  "ln",     "exp",    "sqr",    "sqrt",
                                    "abs",  "sign",  "odd",   "even"};
// These names take one argument or two; Builtin draws the count on that basis.
const char* const kStepped[] = {"frac", "trunc", "round", "floor", "ceil"};
const char* const kTwoArguments[] = {"log", "atan"};
const char* const kMinMax[] = {"min", "max"};
// The order matters: Expression picks from the first three entries only, so "and", "or" and "xor"
// must stay in front.
const char* const kWords[] = {"and", "or", "xor", "not", "div", "mod"};
const char* const kUnknownNames[] = {
    "f",      "x",       "foo",     "g1",        "_",        "_a",       "abc_def", "sinx",     "cos2",
    "sinh",   "arccoss", "pie",     "ee",        "e1",       "e_",       "pi2",     "logx",     "mini",
    "maximum", "notx",   "anda",    "modulo",    "divide",   "ora",      "xor1",    "abcdefgh", "abcdefghi",
    "\xC0\xE1",  "\xF4\xF3\xED\xEA", "a\xFF", "\xE0", "Z",   "q9",       "tan",     "cosec",    "roundx",
    "E1",     "sqrtt",   "sq",      "arc",       "frac_",    "minmax",   "ceiling", "floor1",   "lnn",
};
// Names for calls that an akFunction source may answer. External varies the case of these letters,
// while the names in kUnknownNames go out exactly as written.
const char* const kUnknownForFunctions[] = {"f", "g", "foo", "Bar", "h2", "\xC0\xC1", "q", "r_1", "sum", "avg"};
// Whole formulas and operands chosen for the corners of the tokenizer and parser.
const char* const kSnippets[] = {
    "",        " ",        "\t",        "\r\n",      "\n",       "\r",       "1",        "1e",       "1e+",
    "1e-",     "1E",       "1.",        ".",         ".5",       "..5",      "1..2",     "1.2.3",    "1.e5",
    ".e1",     "1e5.5",    "1e+5",      "1E-05",     "0e999",    "1e2147483648", "1e4294967297", "1e-400",
    "1e308",   "1.7976931348623157e308", "1.7976931348623159e308", "4.9e-324", "2.4e-324",
    "99999999999999999999",  "0000000000000000001",   "000000000000000.1",   "123456789012345",
    "1234567890123456",      "12345678901234567",     "9007199254740993",    "18446744073709551616",
    "0x",      "0X1",      "0x1g",      "0xg",       "$",        "$g",       "$fFfFfFfF", "$100000000",
    "0xFFFFFFFF", "0x7fffffff", "$80000000", "0x0", "00x1",    "0xx1",     "%",        "%0",       "%00",
    "%1",      "%01",      "%001",      "%9",        "%4294967297", "%2147483648", "%2147483647", "%1%2",
    "%1[0]",   "%1[1,1]",  "%1(1)",     "%1()",      "%1[]",     "%1[0,]",   "%1[,1]",   "%1[0,0,0]", "%1(1,2,3)",
    "()",      "(1",       "1)",        "[1]",       "(1))",     "((1)",     "sin",      "sin()",    "sin(1,2)",
    "sin 1",   "min(1)",   "max(1,2,3)", "min()",    "log(2,8)", "log(2)",   "atan(1,1)", "atan(1)", "round(2.5)",
    "round(2.5,0)", "round(1,2,3)", "frac(-0.5)", "trunc(1e30)", "floor(-1e19)", "ceil(9.2e18)",
    "not",     "not 1",    "not not 1", "1 and",     "and 1",    "1 div 0",  "1 mod 0",  "1/0",      "0/0",
    "ln(0)",   "ln(-1)",   "sqrt(-1)",  "1e308*10",  "2^1024",   "0^-1",     "(-8)^(1/3)", "~1e19",  "1<<64",
    "1<<-1",   "1>>200",   "1<<128",    "1<<255",    "-~1",      "~~1",      "~-1",      "--1",      "+-1",
    "-+1",     "1 = 1 = 1", "1 <> 2 < 3", "1<=2",    "1< =2",    "1<>=2",    "1>=<2",    "1=>2",     "1=<2",
    "1><2",    "1<<<2",    "1>>>2",     "1!2",       "1!!2",     "1&&2",     "1||2",     "pi",       "e",
    "E",       "Pi",       "PI",        "ee",        "e1",       "1e1e1",    "2e",       "2 e",      "2E1",
    "tg(pi/2)", "ctg(0)",  "tg(1e19)",  "cos(1e19)", "sin(9.3e18)", "arccos(2)", "arcth(1)", "arccth(1)",
    "arcch(0.5)", "cth(0)", "exp(12000)", "exp(-12000)", "sh(800)", "ch(-800)", "th(1e5)", "sqr(1e200)",
    "odd(1e19)", "even(-0.5)", "sign(-0)", "abs(-0)", "lg(0)",  "log(1,2)", "log(0,2)", "log(2,0)",
    "min(0,-0)", "max(-0,0)", "1 xor 1",  "1 or 0",   "0 and 1/0", "1 or 1/0", "not 1/0", "1 div -1",
    "-9223372036854775808 div -1", "9.3e18 mod 2", "5 mod -3", "-5 mod 3", "-5 div 3", "2.5 div 1",
    "{",       "}",        "#",         ";",         "@",        "?",        "\"",       "'",        ":",
    "\x01",    "1\x01",    "\x00",      "1\x00",     "1\x00+2",  "\x80",     "\xC0",     "\xFF",     "\x7F",
    "\x01+1",  "1 \x01",   "a\x01" "b",    "1\r\n\r\n+",  "1\n\r+",   "\r\r\n)",  "1 +\t\t(",
};
// Texts for akText sources and for text values fired into calc: plain numbers, numbers with
// trailing or leading extras, hex forms, a decimal comma, values beyond the range of a double at
// both ends, and texts that are no number.
const char* const kTexts[] = {"12",   "-3.5", "abc", "",     " 5",    "0x10", "1.2.3", "7e-2", "1e400",
                              "-0",   "1e",   "$1F", "2,5",  "1e308", "+4",   ".5",    "9999999999999999999999",
                              "-1e-400", "3 4", "e5", "1E+2", "\xC0"};
// Several values sit just past an integer range: 2147483648 and -2147483649 miss 32 bits by one,
// 9.3e18 is above 2^63 and 2e19 above 2^64. 1e-310 is a subnormal double, and -0.0 differs from
// 0.0 only in its sign bit.
const double kReals[] = {0.0,  1.0,   2.0,   -1.0,  0.5,    -2.5,   3.0,    10.0,    100.0,     1e300,  -1e300,
                         1e20, 2e19,  -0.0,  1e-310, 0.1,   7.25,   -7.75,  4.5,     9.3e18,    65536.0, 2147483648.0,
                         -2147483649.0, 1.5, 0.3333333333333333};
// Zero is listed three times so that it comes up more often. 3e9 and 4294967297 (2^32 + 1) do not
// fit a 32-bit integer, which matters when the result type is integer.
const double kDefaults[] = {0.0, 0.0, 0.0, 1.5, -2.5, 1e300, 3e9, -0.0, 4294967297.0, 0.5};
const char* const kSpaces[] = {" ", "  ", "\t", "\r", "\n", "\r\n", "\n\r", " \r\n ", "\r\n\t", "\r\r"};
// Replacement tokens for MutateTokens. The entry that starts with a zero byte reads as an empty C
// string; PoolToken turns it back into one zero byte.
const char* const kTokenPool[] = {
    "(",   ")",   "[",   "]",   ",",   "+",   "-",   "*",   "/",   "^",   "~",   "&",    "|",   "!",   "<<",
    ">>",  "=",   "<",   ">",   "<=",  ">=",  "<>",  "and", "OR",  "xor", "Not", "div",  "MOD", "1",   "0",
    "2.5", "1e",  ".",   "$",   "0x",  "%",   "%1",  "%0",  "%2",  "sin", "pi",  "e",    "foo", "f",   "min",
    "\x00", "\x01", "\x80", "\xFF", "\t", "\r\n", ";", "#",  "{",   "}",   "@",   "$1f",  "0x1F", "1e5", "007",
};
// Repeated characters carry more weight: 0 to 5 stand here twice, so digits turn up more often
// than most signs. RandomByte leaves out the terminating zero through sizeof - 1.
const char kRandomAlphabet[] =
    "0123456789012345.eE+-*/^~&|!<>=,[]()()  \t\r\n%$xXaAdDfFnNoOrRsSiImMvVpPlL_";
const char kOddBytes[] = {'\x00', '\x01', '\x80', '\xC0', '\xFF', '\x7F', '\x0B', '\x0C', '{', '}', '#', ';', '"'};

// Bytes from 0xC0 up count as letters, as the Russian letters do in cp1251. Join uses this test to
// see where two neighbouring tokens would run together into one name or number.
bool IsNamePart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0xC0;
}

// ---------------------------------------------------------------- generator

enum Mode { mGrammar, mMutated, mRandom, mSnippet, mDeep, mLong, mModeCount };
// Indexed by Mode, so the order must follow the enum.
const char* const kModeNames[] = {"grammar", "mutated", "random bytes", "snippets", "deep nesting", "long"};

// Fills one Case from one random stream. It keeps references to both, so they must outlive it. The
// formula is built as a token list and joined at the end in the grammar modes, and written
// straight into c_.formula in the others.
class Generator {
public:
    Generator(Rng& rng, Case& c) : r_(rng), c_(c) {}

    Mode Generate() {
        // Must run before any formula is made: Operand, ArgumentNumber and Argument read argCount,
        // funcArg and the source kinds to choose operands that fit.
        Settings();
        // The weights stand in the order of Mode and add up to 992, so about half of the cases are
        // plain grammar and only 2 in 992 are long formulas, which cost far more to build and
        // evaluate.
        const int mode = r_.Weighted({500, 220, 100, 120, 50, 2});
        switch (mode) {
        case mGrammar: Grammar(false); break;
        case mMutated: Grammar(true); break;
        case mRandom: RandomBytes(); break;
        case mSnippet: Snippet(); break;
        case mDeep: Deep(); break;
        default: Long(); break;
        }
        // Comes last because it may repeat the finished formula, and because Deep may still have
        // changed funcArg and the first source.
        if (r_.Chance(0.12)) Between();
        return static_cast<Mode>(mode);
    }

private:
    // ------------------------------------------------ settings
    void Settings() {
        // The index is the count itself, 0 to 6, with 4 the most frequent at 20 in 79. Counts of 5
        // and 6 declare arguments that Arg leaves unlinked.
        c_.argCount = r_.Weighted({6, 14, 16, 16, 20, 4, 3});
        c_.resultType = r_.Chance(0.7) ? 1 : 0;
        c_.defaultResult = r_.Pick(kDefaults);
        if (r_.Chance(0.003)) c_.defaultResult = std::nan("");
        c_.degrees = r_.Chance(0.3);
        // 0 names no argument; 1 to 3 name one by its number in the formula. It has to be set
        // before the loop below, since Arg looks at it.
        c_.funcArg = r_.Weighted({55, 15, 15, 15});
        c_.errorLinked = r_.Chance(0.85);
        for (int k = 0; k < kMaxArgs; ++k) {
            ArgSetup setup = Arg(k);
            c_.args[0][k] = setup;
            // Three times in four the second calculation meets the same source as the first, so a
            // value kept over from the first calculation and one read afresh can both occur.
            c_.args[1][k] = r_.Chance(0.75) ? setup : Arg(k);
        }
        for (auto& in : c_.incoming) in = CalcIn();
    }

    ArgSetup Arg(int k) {
        ArgSetup s;
        if (k >= 4) return s;  // arguments 5 and 6 stay unlinked
        // k counts from 0 and funcArg from 1, so a funcArg of 0 matches no argument. The argument
        // that FuncArg names is made a function source with a chance of 0.8, and can still become
        // one through the weights below.
        if (k + 1 == c_.funcArg && r_.Chance(0.8)) {
            s.kind = akFunction;
        } else {
            // One weight for each ArgKind in the order of the enum, up to akReenter. A new kind
            // needs its weight here at the same place, or it is never generated.
            s.kind = static_cast<std::uint8_t>(r_.Weighted({10, 26, 12, 12, 4, 3, 2, 9, 9, 7, 2, 1}));
        }
        // Drawn for every kind, not just for functions. DescribeArg also reads its lowest bit for
        // arrays and matrices, where an odd mode means text items instead of reals.
        s.mode = static_cast<std::uint8_t>(r_.Weighted({10, 2, 1, 2, 1, 1}));
        s.real = r_.Chance(0.7) ? static_cast<double>(r_.Range(-3, 12)) : r_.Pick(kReals);
        if (r_.Chance(0.003)) s.real = r_.Chance(0.5) ? std::nan("") : INFINITY;
        s.integer = r_.Chance(0.8) ? r_.Range(-5, 20) : static_cast<std::int32_t>(r_.Next());
        // For an error value the integer is the error kind, so it is kept near the known ones: -1
        // stands for no error, 0 for syntax and 1 for calculation, and 2 is one past them.
        if (s.kind == akError) s.integer = r_.Range(-1, 2);
        s.text = r_.Pick(kTexts);
        return s;
    }

    CalcValue CalcIn() {
        CalcValue in;
        in.count = static_cast<std::uint8_t>(r_.Weighted({50, 35, 10, 5}));
        // All three places are filled whatever the count is; the count alone says how many belong
        // to the chain. With count 1, the second and third values are drawn but not part of the
        // case.
        for (int i = 0; i < 3; ++i) {
            in.kinds[i] = static_cast<std::uint8_t>(r_.Weighted({5, 3, 2}));
            in.reals[i] = r_.Chance(0.6) ? r_.Range(-2, 9) + 0.5 * r_.Range(0, 1) : r_.Pick(kReals);
            in.ints[i] = r_.Range(-3, 30);
            in.texts[i] = r_.Pick(kTexts);
        }
        return in;
    }

    // Setting changes between the two calculations, and a second element.
    void Between() {
        // The qualified name is needed: inside this class the plain name finds the method, which
        // hides the struct.
        diffcase::Between& b = c_.between;
        // One pass leaves every flag unset with a chance of about 0.11, so up to four passes are
        // made and the first that sets something ends the loop. Only about 1 or 2 in 10000 calls
        // end with nothing changed.
        for (int tries = 0; tries < 4; ++tries) {
            if (r_.Chance(0.2)) {
                b.setArgCount = true;
                b.argCount = r_.Weighted({6, 14, 16, 16, 20, 4, 3});
            }
            if (r_.Chance(0.45)) {
                b.setFormula = true;
                // Setting the same text again is a case of its own: the formula setter runs
                // although nothing changes. PrintCase marks it as "(the same text)".
                b.formula = r_.Chance(0.3) ? c_.formula : OtherFormula();
            }
            if (r_.Chance(0.2)) {
                b.setResultType = true;
                b.resultType = r_.Chance(0.5) ? 1 : 0;
            }
            if (r_.Chance(0.2)) {
                b.setDefault = true;
                b.defaultResult = r_.Pick(kDefaults);
            }
            if (r_.Chance(0.2)) {
                b.setAngleMode = true;
                b.degrees = r_.Chance(0.5);
            }
            if (r_.Chance(0.25)) {
                b.setFuncArg = true;
                b.funcArg = r_.Range(0, 3);
            }
            if (r_.Chance(0.35)) {
                b.sibling = true;
                b.siblingFormula = OtherFormula();
            }
            if (b.setArgCount || b.setFormula || b.setResultType || b.setDefault || b.setAngleMode || b.setFuncArg ||
                b.sibling) {
                return;
            }
        }
    }

    // Another formula for the same settings; c_.formula is left as it was.
    std::string OtherFormula() {
        // The formula makers write into c_.formula, so the first formula is moved aside and put
        // back afterwards. They also go by the settings of the first calculation: if Between
        // lowers the argument count from 4 to 2, the new formula may still name %4.
        std::string saved = std::move(c_.formula);
        const int mode = r_.Weighted({6, 3, 1, 1});
        if (mode == 0) {
            Grammar(false);
        } else if (mode == 1) {
            Grammar(true);
        } else if (mode == 2) {
            RandomBytes();
        } else {
            Snippet();
        }
        std::string other = std::move(c_.formula);
        c_.formula = std::move(saved);
        return other;
    }

    // ------------------------------------------------ grammar
    void Grammar(bool mutate) {
        toks_.clear();
        // Gives 1 to 40 tokens: index 2 and a range draw of 5 make 2 * 8 + 5 = 21.
        budget_ = r_.Weighted({20, 30, 25, 15, 10}) * 8 + r_.Range(1, 8);
        maxDepth_ = r_.Range(1, 8);
        depth_ = 0;
        // Only a quarter of the grammar formulas may contain snippets; in the others the weight of
        // 0 removes that choice from Operand.
        snippetWeight_ = r_.Chance(0.25) ? 6 : 0;
        Expression();
        if (mutate) {
            // The first weight is 0, so a mutated case gets one to three token changes and never
            // none. A change can still leave the text as it was, for example when a token is
            // replaced by an equal one.
            const int n = r_.Weighted({0, 60, 25, 15});
            for (int i = 0; i < n; ++i) MutateTokens();
        }
        Join();
        // Byte changes work on the finished text, so they have to follow Join. They can cut
        // through the middle of a token, which token changes cannot do.
        if (mutate && r_.Chance(0.4)) {
            const int n = r_.Range(1, 3);
            for (int i = 0; i < n; ++i) MutateBytes();
        }
    }

    void Emit(std::string t) {
        toks_.push_back(std::move(t));
        // The budget is a soft limit and may fall below 0: a construct already begun still emits
        // its closing bracket and missing operands. It only stops new repetitions in More and
        // deeper operands in Operand.
        --budget_;
    }

    // When the budget is used up no random number is drawn, and the loops of the grammar come to
    // an end.
    bool More(double p) { return budget_ > 0 && r_.Chance(p); }

    // expression ::= relation { and|or|xor relation }
    void Expression() {
        // Counts open expressions, including those inside brackets and argument lists. The
        // outermost one runs at depth 1, so with maxDepth_ = 1 Operand never goes deeper and the
        // formula has no generated brackets.
        ++depth_;
        Relation();
        while (More(0.08)) {
            // Below(3) limits the choice to "and", "or" and "xor", the first entries of kWords.
            Emit(Cased(kWords[r_.Below(3)]));
            Relation();
        }
        --depth_;
    }

    // relation ::= [not] sum { compare sum }
    void Relation() {
        if (r_.Chance(0.06)) Emit(Cased("not"));
        Sum();
        while (More(0.1)) {
            static const char* const kCompare[] = {"=", "<", ">", "<=", ">=", "<>"};
            Emit(r_.Pick(kCompare));
            Sum();
        }
    }

    // The levels from Relation down to Operand only decide how often the operators meet. The
    // tokens are emitted flat, without brackets to record the nesting, so how "1+2*3" is grouped
    // is left to the engine that reads it.
    void Sum() {
        if (r_.Chance(0.12)) Emit(r_.Chance(0.7) ? "-" : "+");
        Term();
        while (More(0.3)) {
            Emit(r_.Chance(0.5) ? "+" : "-");
            Term();
        }
    }

    void Term() {
        Power();
        while (More(0.25)) {
            const int op = r_.Weighted({5, 4, 2, 2});
            Emit(op == 0 ? "*" : op == 1 ? "/" : op == 2 ? Cased("div") : Cased("mod"));
            Power();
        }
    }

    void Power() {
        Bits();
        while (More(0.08)) {
            Emit("^");
            Bits();
        }
    }

    void Bits() {
        Factor();
        while (More(0.08)) {
            static const char* const kBits[] = {"&", "|", "!", "<<", ">>"};
            Emit(r_.Pick(kBits));
            Factor();
        }
    }

    void Factor() {
        if (r_.Chance(0.05)) Emit("~");
        Operand();
    }

    void Operand() {
        // False switches off the choices that open a new expression, by giving them weight 0
        // below. This is what ends the recursion, both by depth and by length.
        const bool deeper = depth_ < maxDepth_ && budget_ > 0;
        // External names mostly where FuncArg names a linked argument that answers them.
        const bool external = c_.funcArg >= 1 && c_.funcArg <= c_.argCount;
        // The order of the weights must match the cases of the switch. With four arguments, no
        // FuncArg, no snippets and no deeper level the sum is 26 + 9 + 4 + 14 + 4 + 1 + 3 = 61, so
        // an external name comes up once in 61 operands; with a FuncArg in range its weight rises
        // to 2, or to 6 where nesting is allowed.
        const int kind = r_.Weighted({26, 9, 4, c_.argCount > 0 ? 14 : 2, deeper ? 9 : 0, deeper ? 13 : 0, 4,
                                      external ? (deeper ? 6 : 2) : 1, 3, snippetWeight_});
        switch (kind) {
        case 0: Emit(SmallInteger()); break;
        case 1: Emit(Number()); break;
        case 2: Emit(Hex()); break;
        case 3: Argument(deeper); break;
        case 4:
            Emit("(");
            Expression();
            Emit(")");
            break;
        case 5: Builtin(); break;
        case 6: Emit(Constant()); break;
        case 7: External(deeper); break;
        // The second form has a superfluous zero, to see that both sides read the number in the
        // same way.
        case 8: Emit(r_.Chance(0.8) ? "%0" : "%00"); break;
        // A snippet may hold several tokens, but it counts as one for the budget and for the token
        // changes, and Join looks only at its first and last byte.
        default: Emit(r_.Pick(kSnippets)); break;
        }
    }

    std::string SmallInteger() {
        static const int kWeights[] = {12, 10, 10, 8, 6, 5, 4, 4, 4, 4, 6};
        // The first ten weights give the digits 0 to 9 themselves; the last gives a number from 10
        // to 1000.
        const int n = r_.Weighted(kWeights);
        return n < 10 ? std::to_string(n) : std::to_string(r_.Range(10, 1000));
    }

    std::string Digits(int n, bool leadingZeroAllowed = true) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            char d = static_cast<char>('0' + r_.Below(10));
            // A leading zero becomes 1, which keeps the number of significant digits exact and
            // makes 1 twice as likely as any other first digit. With n = 0 the result is empty.
            if (i == 0 && !leadingZeroAllowed && d == '0') d = '1';
            s += d;
        }
        return s;
    }

    std::string Number() {
        switch (r_.Weighted({10, 6, 6, 4, 2, 3, 14, 10, 3, 3, 3})) {
        case 0: return Digits(r_.Range(1, 6), false);
        // The next few choices straddle the precision of a double. Any whole number of 15 digits
        // is exact, since 2^53 is 9007199254740992; with 16 digits some are not, and from 20
        // digits on the value is beyond a signed 64-bit integer.
        case 1: return Digits(15, false);
        case 2: return Digits(16, false);
        case 3: return Digits(r_.Range(17, 19), false);
        case 4: return Digits(r_.Range(20, 40), false);
        // Leading zeros before up to five more digits: many characters with few or no significant
        // ones, so a digit count by length and one by value come apart.
        case 5: return std::string(static_cast<std::size_t>(r_.Range(1, 18)), '0') + Digits(r_.Range(0, 5));
        case 6: {  // fraction
            const int form = r_.Range(0, 3);
            const std::string whole = Digits(r_.Range(1, 4), false);
            // Drawn even for the form that has no fraction, so the number of draws does not depend
            // on the form. One time in ten the fraction may have up to 25 digits, more than a
            // double can hold.
            const std::string frac = Digits(r_.Range(1, r_.Chance(0.1) ? 25 : 4));
            if (form == 0) return whole + "." + frac;
            if (form == 1) return "." + frac;
            if (form == 2) return whole + ".";
            return "0." + frac;
        }
        case 7: {  // exponent
            std::string m;
            switch (r_.Range(0, 3)) {
            case 0: m = Digits(r_.Range(1, 3), false); break;
            // Digits may return nothing here, which gives a mantissa with a bare point, such as
            // "3.e5".
            case 1: m = Digits(1, false) + "." + Digits(r_.Range(0, 3)); break;
            case 2: m = "." + Digits(r_.Range(1, 3)); break;
            default: m = "0"; break;
            }
            m += r_.Chance(0.5) ? 'e' : 'E';
            const int sign = r_.Range(0, 2);
            if (sign == 1) m += '+';
            if (sign == 2) m += '-';
            // Gathered around the ends of the double range: the largest double is about 1.8e308
            // and the smallest about 4.9e-324, so 308 and 309 or 320 and 324 can fall on different
            // sides, depending on the mantissa and the sign.
            static const int kExp[] = {0, 1, 2, 5, 10, 15, 22, 100, 300, 307, 308, 309, 320, 324, 400, 5000};
            const int e = r_.Chance(0.7) ? r_.Range(0, 12) : r_.Pick(kExp);
            m += (r_.Chance(0.1) ? "0" : "") + std::to_string(e);
            return m;
        }
        case 8: {  // malformed
            static const char* const kBad[] = {"1e",  "1e+",   "1E-", ".",    "1.2.3", "1..2", ".e1",
                                               "1.e", "1e5.5", "2e3e", "..",  "1ee2",  "1e+-2", "0.e"};
            return r_.Pick(kBad);
        }
        case 9: return Digits(r_.Range(300, 330), false);  // beyond the real range from 309 digits
        default: {
            // Values at the edges of common ranges: 2^53 + 1, the last number of 15 digits and the
            // first of 16, 2^64 - 1, 2^63 - 1, 2^63, 2^32 and 2^31.
            static const char* const kEdge[] = {"9007199254740993", "999999999999999", "1000000000000000",
                                                "18446744073709551615", "9223372036854775807",
                                                "9223372036854775808", "4294967296", "2147483648"};
            return r_.Pick(kEdge);
        }
        }
    }

    std::string Hex() {
        static const char kHexDigits[] = "0123456789abcdefABCDEF";
        std::string digits;
        // The index is the number of digits, 1 to 13. Eight digits fill 32 bits and have a raised
        // weight; nine or more can go beyond them.
        const int n = r_.Weighted({0, 6, 6, 3, 3, 2, 2, 2, 4, 2, 2, 1, 1, 1});
        for (int i = 0; i < n; ++i) digits += kHexDigits[r_.Below(sizeof kHexDigits - 1)];
        // Leaves a bare prefix such as "$" or "0x", which the weights above never give.
        if (r_.Chance(0.03)) digits.clear();
        switch (r_.Weighted({6, 5, 1})) {
        case 0: return "$" + digits;
        case 1: return "0x" + digits;
        default: return "0X" + digits;
        }
    }

    std::string Constant() {
        static const char* const kConst[] = {"pi", "PI", "Pi", "pI", "e", "E"};
        return r_.Pick(kConst);
    }

    // Each ASCII letter in capitals with some chance.
    std::string Cased(std::string_view word) {
        std::string s(word);
        // The chance for each letter is 0, 0.33, 0.66 or 0.99; six times in ten the word stays as
        // it is. Bytes outside a to z are left alone, so the cp1251 names do not change.
        const double p = r_.Weighted({6, 2, 1, 1}) * 0.33;
        if (p == 0) return s;
        for (char& ch : s) {
            if (ch >= 'a' && ch <= 'z' && r_.Chance(p)) ch = static_cast<char>(ch - 'a' + 'A');
        }
        return s;
    }

    // A list of n expressions between open and close.
    void List(int n, const char* open, const char* close) {
        // With n = 0 this would emit the two brackets alone. Every item goes through Expression,
        // so the depth limit holds inside lists as well.
        Emit(open);
        for (int i = 0; i < n; ++i) {
            if (i > 0) Emit(",");
            Expression();
        }
        Emit(close);
    }

    int ArgumentNumber() {
        if (r_.Chance(0.95) && c_.argCount > 0) {
            // Looks for an argument other than the one FuncArg names. With argCount 1 and funcArg
            // 1 all four tries fail, and the last line draws from 1 to 9, which may be an argument
            // that was not declared.
            for (int tries = 0; tries < 4; ++tries) {
                const int k = r_.Range(1, c_.argCount);
                if (k != c_.funcArg) return k;
            }
        }
        return r_.Range(1, 9);
    }

    void Argument(bool deeper) {
        const int k = ArgumentNumber();
        std::string t = "%";
        if (r_.Chance(0.03)) t += "0";
        t += std::to_string(k);
        // A number of 10 to 12 digits can be too large for 32 bits. k keeps its old value, so the
        // brackets that may follow are still chosen for the argument drawn first.
        if (r_.Chance(0.005)) t = "%" + Digits(r_.Range(10, 12), false);
        Emit(t);
        if (!deeper) return;
        // k can be as high as 9 while there are only kMaxArgs setups, so the range is checked
        // before indexing. The kind is that of the first calculation; the source of the second may
        // be different.
        const std::uint8_t kind = k <= kMaxArgs ? c_.args[0][k - 1].kind : std::uint8_t{akUnlinked};
        // How often the argument is followed by brackets. Sources that answer to an index or a
        // call mostly get them; for the others brackets are a rare misuse that still has to be
        // treated alike on both sides.
        const double bracket = kind == akArray || kind == akMatrix ? 0.75 : kind == akFunction ? 0.6 : 0.04;
        if (!r_.Chance(bracket)) return;
        int form;
        if (kind == akArray) {
            // Form 0 is one index, 1 is two indices and 2 a call. The fitting form comes up in
            // about 0.9 of the cases, as the free draw can hit it too: 0.85 + 0.15 / 3.
            form = r_.Chance(0.85) ? 0 : r_.Range(0, 2);
        } else if (kind == akMatrix) {
            form = r_.Chance(0.85) ? 1 : r_.Range(0, 2);
        } else if (kind == akFunction) {
            form = r_.Chance(0.85) ? 2 : r_.Range(0, 2);
        } else {
            form = r_.Range(0, 2);
        }
        if (form == 0) {
            List(1, "[", "]");
        } else if (form == 1) {
            List(r_.Chance(0.95) ? 2 : 3, "[", "]");
        } else {
            // One to four arguments; the weight of 0 for the first entry rules out an empty call
            // here.
            List(r_.Weighted({0, 5, 3, 2, 1}), "(", ")");
        }
    }

    void Builtin() {
        // Each group has its own right number of arguments, and with a chance of 0.92 a right one
        // is drawn. The rest mostly get too few or too many, to reach the errors for a wrong
        // argument count.
        const int group = r_.Weighted({25, 8, 4, 5});
        const char* name;
        int n;
        switch (group) {
        case 0:
            name = r_.Pick(kOneArgument);
            n = r_.Chance(0.92) ? 1 : r_.Range(0, 3);
            break;
        case 1:
            name = r_.Pick(kStepped);
            n = r_.Chance(0.92) ? r_.Range(1, 2) : (r_.Chance(0.5) ? 0 : 3);
            break;
        case 2:
            name = r_.Pick(kTwoArguments);
            n = r_.Chance(0.92) ? 2 : (r_.Chance(0.5) ? 1 : 3);
            break;
        default:
            name = r_.Pick(kMinMax);
            n = r_.Chance(0.92) ? r_.Range(2, 5) : r_.Range(0, 1);
            break;
        }
        Emit(Cased(name));
        // The name stands alone or is followed directly by an operand, as in "sin 5". Operand is
        // called without a new Expression, so the depth does not rise.
        if (r_.Chance(0.03)) {  // without brackets
            if (r_.Chance(0.5)) Operand();
            return;
        }
        if (n == 0) {
            Emit("(");
            Emit(")");
            return;
        }
        List(n, "(", ")");
    }

    void External(bool deeper) {
        if (r_.Chance(0.6)) {
            Emit(Cased(r_.Pick(kUnknownForFunctions)));
        } else {
            Emit(r_.Pick(kUnknownNames));
        }
        // Without brackets the name is read like a variable, with them like a function; empty
        // brackets come up once in 13 calls.
        if (deeper && r_.Chance(0.6)) {
            const int n = r_.Weighted({1, 6, 4, 2});
            if (n == 0) {
                Emit("(");
                Emit(")");
            } else {
                List(n, "(", ")");
            }
        }
    }

    // Tokens joined with blanks: mostly none, where needed one, sometimes line breaks.
    void Join() {
        std::string& f = c_.formula;
        f.clear();
        if (r_.Chance(0.05)) f += r_.Pick(kSpaces);
        // The chance of a blank where none is needed: 0, 0.3 or 0.6, fixed once for the whole
        // formula.
        const double spacing = r_.Weighted({5, 3, 2}) * 0.3;
        for (const std::string& t : toks_) {
            if (!f.empty() && !t.empty()) {
                const unsigned char last = static_cast<unsigned char>(f.back());
                const unsigned char next = static_cast<unsigned char>(t[0]);
                // A blank is needed where two tokens would otherwise be read as one: "sin" and "5"
                // would become the name "sin5", "<" and "=" the sign "<=", "1." and "5" the number
                // "1.5", and "%" and "1" an argument.
                bool need = IsNamePart(last) && IsNamePart(next);
                need = need || ((last == '<' || last == '>') && (next == '=' || next == '<' || next == '>'));
                need = need || (last == '=' && (next == '<' || next == '>'));
                need = need || (IsNamePart(last) && next == '.');
                need = need || (last == '.' && IsNamePart(next));
                need = need || (last == '%' && next >= '0' && next <= '9');
                need = need || (last == '$' && IsNamePart(next));
                // Even a needed blank is left out three times in a hundred, so that tokens do run
                // together now and then.
                if (need ? r_.Chance(0.97) : r_.Chance(spacing)) f += r_.Chance(0.85) ? " " : r_.Pick(kSpaces);
            }
            f += t;
        }
        if (r_.Chance(0.05)) f += r_.Pick(kSpaces);
    }

    std::string PoolToken() {
        if (r_.Chance(0.1)) return std::string(1, r_.Pick(kOddBytes));
        const char* t = r_.Pick(kTokenPool);
        // The zero byte has to be built with an explicit length; as a C string the token would be
        // empty and vanish from the formula.
        return t[0] == '\0' ? std::string(1, '\0') : std::string(t);
    }

    void MutateTokens() {
        const std::size_t n = toks_.size();
        switch (r_.Range(0, 4)) {
        case 0:
            if (n > 0) toks_.erase(toks_.begin() + r_.Below(static_cast<std::uint32_t>(n)));
            break;
        // There are n + 1 places, the end included, so this also works on an empty list, where the
        // other changes do nothing.
        case 1: toks_.insert(toks_.begin() + r_.Below(static_cast<std::uint32_t>(n + 1)), PoolToken()); break;
        case 2:
            if (n > 0) toks_[r_.Below(static_cast<std::uint32_t>(n))] = PoolToken();
            break;
        case 3:
            if (n > 1) {
                // Below(n - 1) leaves out the last token, because i + 1 must exist as well.
                const std::size_t i = r_.Below(static_cast<std::uint32_t>(n - 1));
                std::swap(toks_[i], toks_[i + 1]);
            }
            break;
        default:
            if (n > 0) {
                const std::size_t i = r_.Below(static_cast<std::uint32_t>(n));
                // Doubles a token in place. The vector's insert has to cope with a reference to
                // one of its own elements, so no copy is needed first.
                toks_.insert(toks_.begin() + i, toks_[i]);
            }
            break;
        }
    }

    char RandomByte() {
        // The chances apply one after the other: 0.12 for an odd byte, then 0.03 of the remaining
        // 0.88 for any byte at all, and about 0.85 for the alphabet.
        if (r_.Chance(0.12)) return r_.Pick(kOddBytes);
        if (r_.Chance(0.03)) return static_cast<char>(r_.Below(256));
        return kRandomAlphabet[r_.Below(sizeof kRandomAlphabet - 1)];
    }

    void MutateBytes() {
        std::string& f = c_.formula;
        // The length before the change. The checks for n > 0 matter on empty text, where there is
        // no byte to overwrite; inserting works at any length.
        const auto n = static_cast<std::uint32_t>(f.size());
        switch (r_.Range(0, 3)) {
        case 0:
            if (n > 0) f.erase(r_.Below(n), 1);
            break;
        case 1: f.insert(f.begin() + r_.Below(n + 1), RandomByte()); break;
        case 2:
            if (n > 0) f[r_.Below(n)] = RandomByte();
            break;
        default:
            // Cuts the text to 0 to n - 1 bytes, so at least one byte goes and the formula may
            // become empty.
            if (n > 0) f.resize(r_.Below(n));
            break;
        }
    }

    // ------------------------------------------------ other modes
    void RandomBytes() {
        std::string& f = c_.formula;
        f.clear();
        // 0 to 39 steps. A step may add a whole word instead of one byte, so the text can be
        // longer than n.
        const int n = r_.Weighted({1, 10, 10, 5, 2}) * 8 + r_.Range(0, 7);
        for (int i = 0; i < n; ++i) {
            if (r_.Chance(0.06)) {
                f += r_.Chance(0.5) ? Cased(r_.Pick(kWords)) : std::string(r_.Pick(kOneArgument));
            } else {
                f += RandomByte();
            }
        }
    }

    void Snippet() {
        if (r_.Chance(0.4)) {
            c_.formula = r_.Pick(kSnippets);
            // Entries that are empty, or that begin with a zero byte, arrive as an empty string;
            // half of these become blanks or line breaks instead.
            if (c_.formula.empty() && r_.Chance(0.5)) c_.formula = r_.Pick(kSpaces);
            // Snippets with a zero byte inside lose it to the C string; put it back.
            if (r_.Chance(0.1)) c_.formula.insert(c_.formula.begin() + r_.Below(static_cast<std::uint32_t>(c_.formula.size() + 1)), '\0');
            return;
        }
        toks_.clear();
        budget_ = r_.Range(2, 40);
        maxDepth_ = r_.Range(1, 4);
        depth_ = 0;
        // A high weight next to the others: where these add up to 61, a snippet is taken 60 times
        // in 121, so about every second operand is one.
        snippetWeight_ = 60;
        Expression();
        Join();
    }

    void Deep() {
        // Around the nesting limit: 256 levels of brackets, argument lists or indices.
        const int n = r_.Chance(0.7) ? r_.Range(250, 262) : r_.Range(100, 400);
        // open and close are repeated the same number of times, so the brackets balance until
        // MutateBytes disturbs them. Cased runs once, so all levels share one spelling of the
        // name.
        std::string open, close;
        const int form = r_.Range(0, 5);
        switch (form) {
        case 0: open = "("; close = ")"; break;
        case 1: open = Cased("sin") + "("; close = ")"; break;
        case 2: open = "-("; close = ")"; break;
        case 3: open = "min(1,"; close = ")"; break;
        case 4: open = "%1["; close = "]"; break;
        default: open = "f("; close = ")"; break;
        }
        if (form == 4 && c_.argCount >= 1) {
            // Both calculations get an array that starts at 0.0. With "0" innermost, item 0 is 0,
            // which is again a valid index for the next level out, so the chain can be evaluated
            // all the way instead of failing at the first index.
            c_.args[0][0].kind = c_.args[1][0].kind = akArray;
            c_.args[0][0].real = c_.args[1][0].real = 0.0;
        }
        if (form == 5 && c_.argCount >= 1) {
            // Makes %1 the source that answers the name f, in both calculations, and with the sum
            // it gives a real at every level. With argCount 0 nothing is linked and the name stays
            // unanswered.
            c_.funcArg = 1;
            c_.args[0][0].kind = c_.args[1][0].kind = akFunction;
            c_.args[0][0].mode = c_.args[1][0].mode = fmSum;
        }
        std::string& f = c_.formula;
        f.clear();
        for (int i = 0; i < n; ++i) f += open;
        f += r_.Chance(0.5) ? "0" : "1+%0";
        for (int i = 0; i < n; ++i) f += close;
        if (r_.Chance(0.2)) MutateBytes();
    }

    void Long() {
        // Formulas near and beyond the longest one that positions can address.
        std::string& f = c_.formula;
        f.clear();
        const int limit = 32766;
        // One time in five the length is 32767 to 32769, otherwise 32166 to 32766.
        const int length = r_.Chance(0.2) ? limit + r_.Range(1, 3) : limit - r_.Range(0, 600);
        if (r_.Chance(0.5)) {
            // Blanks and line breaks, then a short formula at the far end.
            while (static_cast<int>(f.size()) < length - 12) f += r_.Chance(0.9) ? ' ' : '\r';
            // Three characters after length - 12 blanks. In the second form the formula breaks off
            // after the bracket, so its error lies at the far end.
            f += r_.Chance(0.5) ? "1+2" : "1+(";
        } else {
            // One long sum.
            while (static_cast<int>(f.size()) < length - 10) {
                f += std::to_string(r_.Range(0, 99));
                f += r_.Chance(0.02) ? "\r\n+" : "+";
            }
            // The loop leaves a "+" at the end, so one more term is needed. "1/0" puts a
            // calculation error at the far end of the sum.
            f += r_.Chance(0.7) ? "1" : "1/0";
        }
        // Both branches stop short of length, so this lengthens the text, and resize fills up with
        // zero bytes. After the blanks, for example, "1+2" ends at length - 9 and nine zero bytes
        // follow.
        if (r_.Chance(0.3)) f.resize(static_cast<std::size_t>(length));
    }

    Rng& r_;
    Case& c_;
    // The tokens of the formula being built. Grammar and Snippet clear them before use; the other
    // modes do not touch them.
    std::vector<std::string> toks_;
    // Tokens left before the formula stops growing; Emit counts it down, even below 0.
    int budget_ = 0;
    int depth_ = 0;
    int maxDepth_ = 0;
    // The weight of the snippet choice in Operand. Whoever calls Expression from outside has to
    // set it first, together with budget_, depth_ and maxDepth_.
    int snippetWeight_ = 0;
};

// ---------------------------------------------------------------- comparing and printing

// Texts in a report show their head and tail past 400 bytes.
std::string Quoted(std::string_view bytes, std::size_t limit = 400) { return velmora::fuzz::Quoted(bytes, limit); }

std::string Real(double x) {
    char buffer[64];
    std::uint64_t bits;
    // Copying the bytes is the defined way to see a double's bits. Seventeen digits tell any two
    // finite doubles apart, and the bits also show the sign and payload of a NaN, which the digits
    // do not.
    std::memcpy(&bits, &x, sizeof bits);
    std::snprintf(buffer, sizeof buffer, "%.17g [%016" PRIx64 "]", x, bits);
    return buffer;
}

std::string RealOfBits(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return Real(x);
}

// Indexed by ArgKind, so the order must follow the enum in Case.h; the same holds for the next
// table and FunctionMode.
const char* const kArgKindNames[] = {"unlinked", "real", "integer", "text", "error value", "no data", "null",
                                     "array",    "matrix", "function", "throws", "re-enters calc"};
const char* const kFunctionModeNames[] = {"sum", "null", "no data", "null for odd names", "text", "head kind"};

std::string DescribeArg(const ArgSetup& a) {
    std::string s = kArgKindNames[a.kind];
    switch (a.kind) {
    case akReal: s += " " + Real(a.real); break;
    case akInteger: s += " " + std::to_string(a.integer); break;
    case akText: s += " " + Quoted(a.text); break;
    case akError: s += " " + std::to_string(a.integer); break;
    case akArray:
    case akMatrix:
        // For arrays and matrices an odd mode stands for text items and an even one for reals.
        s += (a.mode & 1) ? " of text " + Quoted(a.text) : " from " + Real(a.real);
        break;
    case akFunction: s += std::string(" (") + kFunctionModeNames[a.mode] + ")"; break;
    case akReenter: s += " then " + Real(a.real); break;
    default: break;
    }
    return s;
}

std::string DescribeCalcValue(const CalcValue& in) {
    if (in.count == 0) return "null";
    std::string s;
    for (int i = 0; i < in.count; ++i) {
        if (i > 0) s += " -> ";
        switch (in.kinds[i]) {
        case 1: s += "integer " + std::to_string(in.ints[i]); break;
        case 2: s += "text " + Quoted(in.texts[i]); break;
        default: s += "real " + Real(in.reals[i]); break;
        }
    }
    return s;
}

void PrintCase(std::FILE* out, const Case& c) {
    std::fprintf(out, "  formula %s (%zu bytes)\n", Quoted(c.formula).c_str(), c.formula.size());
    std::fprintf(out, "  ArgCount %d, ResultType %s, Default %s, %s, FuncArg %d, onError %s\n", c.argCount,
                 c.resultType == 0 ? "integer" : "real", Real(c.defaultResult).c_str(),
                 c.degrees ? "degrees" : "radians", c.funcArg, c.errorLinked ? "linked" : "unlinked (box)");
    const diffcase::Between& b = c.between;
    // Prints in the order in which things happen: the first calculation, then the second element,
    // then the changed settings, then the second calculation.
    for (int round = 0; round < kCalcs; ++round) {
        if (round == 1 && b.sibling) {
            std::fprintf(out, "  then a second element, same settings and sources, calculates %s\n",
                         Quoted(b.siblingFormula).c_str());
        }
        if (round == 1) {
            std::string changes;
            if (b.setArgCount) changes += " ArgCount " + std::to_string(b.argCount) + ",";
            if (b.setFormula) {
                changes += " formula " + (b.formula == c.formula ? std::string("(the same text)") : Quoted(b.formula)) + ",";
            }
            if (b.setResultType) changes += std::string(" ResultType ") + (b.resultType == 0 ? "integer," : "real,");
            if (b.setDefault) changes += " Default " + Real(b.defaultResult) + ",";
            if (b.setAngleMode) changes += std::string(" ") + (b.degrees ? "degrees," : "radians,");
            if (b.setFuncArg) changes += " FuncArg " + std::to_string(b.funcArg) + ",";
            if (!changes.empty()) {
                // Each change ends in a comma, so the last one is dropped.
                changes.pop_back();
                std::fprintf(out, "  then set:%s\n", changes.c_str());
            }
        }
        // The second calculation lists as many sources as the argument count has by then, which
        // may be more or fewer than for the first.
        const int args = round == 1 && b.setArgCount ? b.argCount : c.argCount;
        std::fprintf(out, "  calc %d: fired with %s\n", round + 1, DescribeCalcValue(c.incoming[round]).c_str());
        for (int k = 0; k < args && k < kMaxArgs; ++k) {
            std::fprintf(out, "    %%%d: %s\n", k + 1, DescribeArg(c.args[round][k]).c_str());
        }
    }
}

// The engine's two message heads (cp1251 bytes), 71 bytes each.
const std::string_view kHeads[2] = {
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xF1\xE8\xED\xF2\xE0\xEA\xF1\xE8\xF1\xE0 \xE2 "
    "\xFD\xEB\xE5\xEC\xE5\xED\xF2\xE5 MathParser\r\n"
    "\xCE\xE1\xED\xE0\xF0\xF3\xE6\xE5\xED\xE0 \xE2 \xF1\xF2\xF0\xEE\xEA\xE5:"
    "\xEF\xEE\xE7\xE8\xF6\xE8\xE8 - ",
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xE2\xFB\xF7\xE8\xF1\xEB\xE5\xED\xE8\xFF \xE2 "
    "\xFD\xEB\xE5\xEC\xE5\xED\xF2\xE5 MathParser\r\n"
    "\xCE\xE1\xED\xE0\xF0\xF3\xE6\xE5\xED\xE0 \xE2 \xF1\xF2\xF0\xEE\xEA\xE5:"
    "\xEF\xEE\xE7\xE8\xF6\xE8\xE8 - ",
};

// A message with a known head shows the head by name.
std::string Message(std::string_view m) {
    for (int i = 0; i < 2; ++i) {
        // substr stops at the end of the text, so a message shorter than the head simply fails to
        // match.
        if (m.substr(0, kHeads[i].size()) == kHeads[i]) {
            return std::string(i == 0 ? "<syntax head>" : "<calculation head>") + Quoted(m.substr(kHeads[i].size()));
        }
    }
    return Quoted(m);
}

std::string DescribeCalc(const CalcOutcome& o) {
    std::string s;
    // -1 means that the calculation gave a result. 0 and 1 are the syntax and calculation errors,
    // and any other index, such as the initial -2, is printed as a number.
    if (o.errorIndex == -1) {
        s += "result " + RealOfBits(o.resultBits);
    } else {
        s += (o.errorIndex == 0 ? "syntax error" : o.errorIndex == 1 ? "calculation error" : "error ") +
             std::string(o.errorIndex > 1 || o.errorIndex < -1 ? std::to_string(o.errorIndex) : "") + " at " +
             std::to_string(o.errorPosition) + ", CurrentResult " + RealOfBits(o.resultBits);
    }
    s += "\n      handed on: " + std::to_string(o.results) + " onResult, " + std::to_string(o.errors) +
         " onError, " + std::to_string(o.boxes) + " boxes; last value kind " + std::to_string(o.firedKind) +
         " int " + std::to_string(o.firedInt) + " real " + RealOfBits(o.firedRealBits);
    if (!o.boxText.empty()) {
        // The text holds the caption and the message with a bar between them; the first bar
        // separates them, so a bar inside the message stays part of it.
        const std::size_t bar = o.boxText.find('|');
        s += "\n      box " + Quoted(o.boxText.substr(0, bar)) + " | " +
             Message(std::string_view(o.boxText).substr(bar == std::string::npos ? 0 : bar + 1));
    }
    if (!o.message.empty()) s += "\n      ErrorMessage " + Message(o.message);
    s += "\n      Result answers kind " + std::to_string(o.answerKind) + " int " + std::to_string(o.answerInt) +
         " real " + RealOfBits(o.answerRealBits) + (o.answerText.empty() ? "" : " text " + Quoted(o.answerText));
    if (!o.log.empty()) s += "\n      reads " + Quoted(o.log, 300);
    if (!o.escaped.empty()) s += "\n      ESCAPED " + o.escaped;
    return s;
}

// The names of the fields in which two calcs differ; empty when they agree.
std::string Differences(const CalcOutcome& a, const CalcOutcome& b, bool compareLog) {
    // Reals are compared by their bits, not as doubles: 0.0 and -0.0 count as different, while two
    // NaNs with the same bits count as equal.
    std::string d;
    auto check = [&d](bool same, const char* name) {
        if (!same) {
            if (!d.empty()) d += ", ";
            d += name;
        }
    };
    check(a.errorIndex == b.errorIndex, "error index");
    check(a.errorPosition == b.errorPosition, "error position");
    check(a.resultBits == b.resultBits, "CurrentResult");
    check(a.results == b.results && a.errors == b.errors && a.boxes == b.boxes, "events handed on");
    check(a.firedKind == b.firedKind && a.firedInt == b.firedInt && a.firedRealBits == b.firedRealBits,
          "value handed on");
    check(a.boxText == b.boxText, "message box");
    check(a.message == b.message, "ErrorMessage");
    check(a.answerKind == b.answerKind && a.answerInt == b.answerInt && a.answerRealBits == b.answerRealBits &&
              a.answerText == b.answerText,
          "Result answer");
    if (compareLog) check(a.log == b.log, "argument reads");
    check(a.escaped == b.escaped, "escaped exception");
    return d;
}

std::string Differences(const Outcome& a, const Outcome& b, bool compareLog) {
    std::string d;
    if (a.setFormulaError != b.setFormulaError) d = "SetFormula";
    if (a.betweenError != b.betweenError) d += std::string(d.empty() ? "" : "; ") + "settings between the calcs";
    // Parts that neither side filled in keep their initial values and compare as equal, so no flag
    // is needed to say whether there was a second element.
    const std::string before = Differences(a.beforeSecond, b.beforeSecond, compareLog);
    if (!before.empty()) d += std::string(d.empty() ? "" : "; ") + "state before calc 2: " + before;
    const std::string s = Differences(a.sibling, b.sibling, compareLog);
    if (!s.empty()) d += std::string(d.empty() ? "" : "; ") + "second element: " + s;
    for (int round = 0; round < kCalcs; ++round) {
        const std::string r = Differences(a.calcs[round], b.calcs[round], compareLog);
        if (r.empty()) continue;
        if (!d.empty()) d += "; ";
        d += "calc " + std::to_string(round + 1) + ": " + r;
    }
    return d;
}

void PrintOutcome(std::FILE* out, const char* side, const Outcome& o) {
    std::fprintf(out, "  %s:\n", side);
    if (!o.setFormulaError.empty()) {
        std::fprintf(out, "    SetFormula threw: %s\n", o.setFormulaError.c_str());
        // No calculation is printed after a refused formula, just the reason.
        return;
    }
    for (int round = 0; round < kCalcs; ++round) {
        // -2 is the initial value, so the second element is printed only if it was calculated.
        if (round == 1 && o.sibling.errorIndex != -2) {
            std::fprintf(out, "    second element: %s\n", DescribeCalc(o.sibling).c_str());
        }
        if (round == 1 && !o.betweenError.empty()) {
            std::fprintf(out, "    a setting between the calcs threw: %s\n", o.betweenError.c_str());
            // The second calculation is not printed when a setting before it threw.
            return;
        }
        if (round == 1) {
            const CalcOutcome& s = o.beforeSecond;
            std::fprintf(out, "    before calc 2: error %d at %d, CurrentResult %s, ErrorMessage %s, Result kind %d int %d real %s%s\n",
                         s.errorIndex, s.errorPosition, RealOfBits(s.resultBits).c_str(), Message(s.message).c_str(),
                         s.answerKind, s.answerInt, RealOfBits(s.answerRealBits).c_str(),
                         s.answerText.empty() ? "" : (" text " + Quoted(s.answerText)).c_str());
        }
        std::fprintf(out, "    calc %d: %s\n", round + 1, DescribeCalc(o.calcs[round]).c_str());
    }
}

// The setting of --formula: ArgCount 4, %1 the real 2.5, %2 the text "1e400"
// (beyond the real range), %3 an error value of kind 1, %4 an array whose
// items 0..3 are 10..13; FuncArg 0, ResultType real, Default 0, radians,
// onError linked, calc fired with a null value.
Case FixedCase(const std::string& formula) {
    Case c;
    c.formula = formula;
    c.argCount = 4;
    // Both calculations get the same four sources; whatever is not set here keeps the defaults of
    // Case.
    for (auto& args : c.args) {
        args[0].kind = akReal;
        args[0].real = 2.5;
        args[1].kind = akText;
        args[1].text = "1e400";
        args[2].kind = akError;
        args[2].integer = 1;
        args[3].kind = akArray;
        args[3].real = 10.0;
    }
    return c;
}

std::uint64_t CaseSeed(std::uint64_t seed, std::uint64_t index) {
    // Neighbouring cases differ by only 1 in this state. The two mixing steps spread that over all
    // 64 bits, so that their random streams start far apart.
    Rng mix(seed * 0xD1B54A32D192ED03ULL + index);
    mix.Next();
    return mix.Next();
}

// result / syntax / calculation / other, per calc
struct Mix {
    long counts[kCalcs][4] = {};
    void Add(const Outcome& o) {
        for (int round = 0; round < kCalcs; ++round) {
            // A refused formula counts as -2 in both rounds and so falls into the last column, as
            // does any index other than -1, 0 and 1.
            const int e = o.setFormulaError.empty() ? o.calcs[round].errorIndex : -2;
            counts[round][e == -1 ? 0 : e == 0 ? 1 : e == 1 ? 2 : 3]++;
        }
    }
};

void PrintMix(const char* label, const Mix& m, long total) {
    // Avoids a division by zero for a mode that did not occur, which is usual with --case.
    if (total == 0) return;
    auto pct = [total](long n) { return 100.0 * static_cast<double>(n) / static_cast<double>(total); };
    const long* c = m.counts[0];
    std::printf("  %-14s %8ld cases: result %5.1f%%, syntax %5.1f%%, calculation %5.1f%%", label, total, pct(c[0]),
                pct(c[1]), pct(c[2]));
    if (c[3] != 0) std::printf(", formula refused %ld", c[3]);
    std::printf("\n");
}

// The names whose values pass through a transcendental step of the
// extended arithmetic (log2, 2^x - 1, atan2, sin, cos, tan).
bool IsTranscendentalName(std::string name) {
    static const char* const kNames[] = {"cos", "sin", "tg", "ctg", "arccos", "arcsin", "arctg", "arcctg",
                                         "ch", "sh", "th", "cth", "arcch", "arcsh", "arcth", "arccth",
                                         "lg", "ln", "exp", "log", "atan"};
    // The cast to unsigned char is required, as tolower is undefined for negative values and the
    // formulas hold bytes above 0x7F.
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* n : kNames) {
        if (name == n) return true;
    }
    return false;
}

bool ReachesTranscendental(const std::string& formula) {
    // The loop has no step of its own; each path moves i or returns. In "2*Ln(3)" the "2" and "*"
    // are skipped one by one, then "Ln" is cut out as a whole name, lowered and found.
    for (std::size_t i = 0; i < formula.size();) {
        const auto ch = static_cast<unsigned char>(formula[i]);
        // Any "^" counts, whatever its exponent, because the exponent's value is not known from
        // the text.
        if (ch == '^') return true;
        if (!std::isalpha(ch)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < formula.size() && (std::isalnum(static_cast<unsigned char>(formula[j])) || formula[j] == '_')) ++j;
        if (IsTranscendentalName(formula.substr(i, j - i))) return true;
        i = j;
    }
    return false;
}

bool ReachesTranscendental(const Case& c) {
    // All formulas of the case count, since a difference in any of them shows up in the same
    // comparison. Those not set are empty and give false.
    return ReachesTranscendental(c.formula) || ReachesTranscendental(c.between.formula) ||
           ReachesTranscendental(c.between.siblingFormula);
}

// What a person sees of a calc: the error kind and position, or the result as text.
bool PrintedSame(const CalcOutcome& a, const CalcOutcome& b) {
    if (a.errorIndex != b.errorIndex || a.errorPosition != b.errorPosition) return false;
    double x, y;
    std::memcpy(&x, &a.resultBits, sizeof x);
    std::memcpy(&y, &b.resultBits, sizeof y);
    // Both values go through the same conversion, so a difference here comes from the values and
    // not from two ways of writing them.
    return CandidateRealToText(x) == CandidateRealToText(y);
}

bool PrintedSame(const Outcome& a, const Outcome& b) {
    if (a.setFormulaError != b.setFormulaError || !PrintedSame(a.sibling, b.sibling)) return false;
    for (int round = 0; round < kCalcs; ++round) {
        if (!PrintedSame(a.calcs[round], b.calcs[round])) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long count = 300000;
    std::uint64_t seed = 1;
    long only = -1;
    long printFirst = 0;
    long report = 20;
    bool compareLog = true;
    bool backends = false;
    bool identical = false;
    std::vector<std::string> formulas;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not see it again. Text
        // that is no number gives 0; a missing value ends the program with status 2.
        auto value = [&]() -> long {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "driver: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return std::strtol(argv[++i], nullptr, 10);
        };
        if (a == "--case") {
            only = value();
        } else if (a == "--print") {
            printFirst = value();
        } else if (a == "--report") {
            report = value();
        } else if (a == "--formula") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "driver: --formula needs a value\n");
                return 2;
            }
            formulas.emplace_back(argv[++i]);
        } else if (a == "--no-log") {
            compareLog = false;
        } else if (a == "--backends") {
            backends = true;
        } else if (a == "--identical") {
            identical = true;
        } else if (!a.empty() && a[0] != '-' && positional == 0) {
            count = std::strtol(a.c_str(), nullptr, 10);
            ++positional;
        } else if (!a.empty() && a[0] != '-' && positional == 1) {
            seed = std::strtoull(a.c_str(), nullptr, 10);
            ++positional;
        } else {
            std::fprintf(stderr, "driver: unknown argument %s\n", a.c_str());
            return 2;
        }
    }

    // Given formulas are run instead of random cases, and the count, seed and --backends have no
    // effect on them. Every formula is printed, and one difference is enough for status 1.
    if (!formulas.empty()) {
        long differing = 0;
        for (const std::string& f : formulas) {
            const Case c = FixedCase(f);
            const Outcome ref = EvalReference(c);
            const Outcome cand = EvalCandidate(c);
            const std::string diff = Differences(ref, cand, compareLog);
            if (!diff.empty()) ++differing;
            std::printf("%s%s\n", diff.empty() ? "---- agree" : "MISMATCH: ", diff.c_str());
            PrintCase(stdout, c);
            PrintOutcome(stdout, "reference", ref);
            PrintOutcome(stdout, "candidate", cand);
            std::printf("\n");
        }
        return differing == 0 ? 0 : 1;
    }

    // With --case the range holds that single index; the case comes out the same as in a full run
    // because its seed does not depend on the cases before it.
    const long first = only >= 0 ? only : 0;
    const long last = only >= 0 ? only + 1 : count;
    long mismatches = 0;
    long transcendental = 0, transcendentalPrinted = 0, transcendentalCases = 0;
    long cases = 0;
    Mix total;
    Mix perMode[mModeCount];
    long modeCases[mModeCount] = {};
    long errorAtEnd = 0, errorInside = 0;
    double refSeconds = 0, newSeconds = 0;
    const auto started = std::chrono::steady_clock::now();

    for (long i = first; i < last; ++i) {
        // A new stream and a new Case each time, so nothing is left over from the case before.
        Rng rng(CaseSeed(seed, static_cast<std::uint64_t>(i)));
        Case c;
        Generator gen(rng, c);
        const Mode mode = gen.Generate();

        const auto t0 = std::chrono::steady_clock::now();
        const Outcome ref = EvalReference(c);
        const auto t1 = std::chrono::steady_clock::now();
        const Outcome cand = EvalCandidate(c);
        const auto t2 = std::chrono::steady_clock::now();
        refSeconds += std::chrono::duration<double>(t1 - t0).count();
        newSeconds += std::chrono::duration<double>(t2 - t1).count();

        ++cases;
        total.Add(ref);
        perMode[mode].Add(ref);
        ++modeCases[mode];
        // Leaves out results (-1) and calculations that did not run (-2), whose positions mean
        // nothing here.
        if (ref.setFormulaError.empty() && ref.calcs[0].errorIndex >= 0) {
            // Positions count from 0, so one equal to the length lies just behind the last byte:
            // in "1+" that is position 2.
            if (static_cast<std::size_t>(ref.calcs[0].errorPosition) == c.formula.size()) {
                ++errorAtEnd;
            } else {
                ++errorInside;
            }
        }

        std::string diff = Differences(ref, cand, compareLog);
        const bool show = only >= 0 || i < printFirst;
        const bool reaches = backends && ReachesTranscendental(c);
        if (reaches) ++transcendentalCases;
        // With --identical this is never true, so a difference in a transcendental case is counted
        // as a mismatch like any other.
        const bool allowed = reaches && !identical;
        const char* label = "MISMATCH";
        if (!diff.empty() && allowed) {
            ++transcendental;
            const bool printed = !PrintedSame(ref, cand);
            if (printed) ++transcendentalPrinted;
            label = printed ? "TRANSCENDENTAL (printed answer differs)" : "TRANSCENDENTAL (low bits only)";
            // These reports have their own count against the limit, so they do not use up the
            // places for real mismatches.
            if (transcendental <= report) {
                std::printf("%s case %ld (%s, seed %" PRIu64 "): %s\n", label, i, kModeNames[mode], seed, diff.c_str());
                PrintCase(stdout, c);
                PrintOutcome(stdout, "reference", ref);
                PrintOutcome(stdout, "candidate", cand);
                std::printf("\n");
            }
            // An allowed difference has been counted above; the empty text keeps it out of the
            // mismatches and so out of the exit status.
            diff.clear();
        }
        if (!diff.empty()) ++mismatches;
        // The count has already gone up, so with a limit of 20 the mismatches 1 to 20 are printed.
        // Later ones are still counted.
        if ((!diff.empty() && mismatches <= report) || show) {
            std::printf("%s case %ld (%s, seed %" PRIu64 ")%s%s\n", diff.empty() ? "----" : label, i,
                        kModeNames[mode], seed, diff.empty() ? "" : ": ", diff.c_str());
            PrintCase(stdout, c);
            PrintOutcome(stdout, "reference", ref);
            PrintOutcome(stdout, "candidate", cand);
            std::printf("\n");
        }
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%ld cases (seed %" PRIu64 "), %.1f s (reference engine %.1f s, candidate engine %.1f s)\n", cases,
                seed, seconds, refSeconds, newSeconds);
    // Taken from the reference side only; the candidate's figures can differ where there are
    // mismatches.
    const long* c1 = total.counts[0];
    const long* c2 = total.counts[1];
    std::printf("first calc:  %ld result, %ld syntax error, %ld calculation error", c1[0], c1[1], c1[2]);
    if (c1[3] != 0) std::printf(", %ld formula refused", c1[3]);
    std::printf("\nsecond calc: %ld result, %ld syntax error, %ld calculation error\n", c2[0], c2[1], c2[2]);
    std::printf("errors of the first calc at the end of the formula: %ld, inside it: %ld\n", errorAtEnd,
                errorInside);
    std::printf("by generator mode (first calc, reference):\n");
    for (int m = 0; m < mModeCount; ++m) PrintMix(kModeNames[m], perMode[m], modeCases[m]);
    if (backends && identical) {
        std::printf("cases that reach a transcendental step: %ld, compared in full like the others\n",
                    transcendentalCases);
    } else if (backends) {
        std::printf("cases that reach a transcendental step: %ld; of them differing: %ld, %ld of these in a printed "
                    "answer (value text, error kind or position)\n",
                    transcendentalCases, transcendental, transcendentalPrinted);
    }
    if (mismatches > report) std::printf("(only the first %ld mismatches are shown)\n", report);
    std::printf("%ld mismatches%s\n", mismatches, compareLog ? "" : " (argument reads not compared)");
    // 0 when nothing counted as a mismatch and 1 otherwise; 2 is used for wrong arguments.
    return mismatches == 0 ? 0 : 1;
}
