// Fuzz target: a formula and up to four argument texts through a MathParse
// element, as the calculator wires one: arguments linked to data outputs,
// calc fired through a link, the outcome handed on through onResult or onError.
//
// Input: a settings byte, an argument-kind byte, then the formula and the
// argument texts separated by zero bytes; the number of argument texts (at
// most four) is the element's ArgCount.
//   settings bit 0     AngleMode Degrees
//   settings bit 1     ResultType Integer
//   settings bit 2     onError unlinked: the error goes to the message box
//   settings bits 3-5  FuncArg, modulo ArgCount + 2 (so also one past the end)
//   settings bits 6-7  Default: 0, 1.5, -2.5 or 1e300
//   kind byte, 2 bits per argument: what its data output answers
//     0 the text (dtString), 1 an error value with the text's integer,
//     2 an array, 3 a matrix (items 0..2, and cells (0..2, 0..2), are the text)
//
// Invariants:
// - a calculation ends in exactly one of: onResult, onError, the message box;
// - ErrorIndex is -1 after a result and 0 or 1 after an error, and onError
//   carries it; ErrorPosition is -1 after a result and lies inside the
//   formula after an error, the end marker's offset included, and is a
//   token start (never a blank);
// - the message (box and ErrorMessage) is the head of the error kind followed
//   by the line:column of the error position;
// - a result is finite; with ResultType Integer the fired integer is the
//   result rounded to even, cut to 32 bits; Result answers what was fired,
//   or the error value after an error;
// - a plain argument reference reads its link at most once per calculation;
// - calculating again gives the same outcome when the formula does not use
//   the previous result (%0);
// - a formula that gives a result gives the same one in brackets.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "links/EventLink.h"
#include "links/MessageBox.h"
#include "mathparse/MathParse.h"
#include "values/Cp1251.h"
#include "values/NumberText.h"

namespace velmora::fuzz {
namespace {

constexpr std::string_view kErrorValueText = "MathParse Exception";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An element whose data output answers an argument read.
class ArgumentSource final : public ItemProvider, public CellProvider {
public:
    enum Kind { kText, kErrorValue, kArray, kMatrix };

    std::string text;
    Kind kind = kText;
    int reads = 0;

    void Value(TData& answer, std::uint16_t) {
        ++reads;
        switch (kind) {
        case kText:
            MakeText(answer, text);
            break;
        case kErrorValue:
            MakeNull(answer);
            answer.IntValue = TextToInt(text);
            answer.TextValue = kErrorValueText;
            break;
        case kArray:
            MakeArray(answer, this);
            break;
        case kMatrix:
            MakeMatrix(answer, this);
            break;
        }
    }

    bool Item(const TData& index, TData& answer) override {
        const double i = index.RealValue;
        if (!(i >= 0 && i < 3 && i == std::floor(i))) return false;
        MakeText(answer, text);
        return true;
    }

    void Cell(std::int32_t i, std::int32_t j, TData& answer) override {
        if (i >= 0 && i < 3 && j >= 0 && j < 3) MakeText(answer, text);
    }
};

// Records what the element handed on.
struct OutcomeSink {
    int results = 0;
    int errors = 0;
    std::uint8_t kind = dtNull;
    std::int32_t intValue = 0;
    double realValue = 0.0;

    void Record(const TData& v) {
        kind = v.Kind;
        intValue = v.IntValue;
        realValue = v.RealValue;
    }
    void OnResult(TData& v, std::uint16_t) {
        ++results;
        Record(v);
    }
    void OnError(TData& v, std::uint16_t) {
        ++errors;
        Record(v);
    }
};

class CapturedBoxes : public MessageBoxService {
public:
    int shown = 0;
    std::string caption;
    std::string text;

    void Show(std::string_view c, std::string_view t) override {
        ++shown;
        caption = c;
        text = t;
    }
};

CapturedBoxes& Boxes() {
    static CapturedBoxes boxes;
    return boxes;
}

std::string Cp1251(const char* utf8) {
    std::string out;
    if (!Utf8ToCp1251(utf8, out)) std::abort();
    return out;
}

// The heads of the two error messages, 71 characters each.
const std::string& Head(int errorIndex) {
    static const std::string heads[2] = {
        Cp1251("Ошибка синтаксиса в элементе MathParser\r\nОбнаружена в строке:позиции - "),
        Cp1251("Ошибка вычисления в элементе MathParser\r\nОбнаружена в строке:позиции - "),
    };
    return heads[errorIndex];
}

// line:column of an offset: CR, and CR LF together, break lines; a lone LF
// takes a column like any other byte.
std::string LineColumn(std::string_view formula, std::size_t offset) {
    long line = 1;
    long column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (formula[i] == '\r') {
            ++line;
            column = 1;
            if (i + 1 < formula.size() && formula[i + 1] == '\n') ++i;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// Facts about the formula's argument references, from a plain scan: whether
// one is %0 (the previous result), and whether one is followed by "[" or "("
// (an item, matrix item or call, which read their link on every occurrence).
struct References {
    bool previousResult = false;
    bool bracketed = false;
};

References ScanReferences(std::string_view f) {
    References r;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%' || i + 1 >= f.size() || !IsDigit(f[i + 1])) continue;
        std::size_t j = i + 1;
        bool allZero = true;
        for (; j < f.size() && IsDigit(f[j]); ++j) allZero = allZero && f[j] == '0';
        if (allZero) r.previousResult = true;
        while (j < f.size() && IsBlank(f[j])) ++j;
        if (j < f.size() && (f[j] == '[' || f[j] == '(')) r.bracketed = true;
        i = j - 1;
    }
    return r;
}

// The low 32 bits of an integral value within the 64-bit integers.
std::int32_t RoundedLow32(long double r) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(r))));
}

struct Outcome {
    std::int16_t errorIndex;
    std::int16_t errorPosition;
    double result;
};

// One calc through a link, with every invariant of its outcome checked.
Outcome CalculateAndCheck(MathParse& parser, OutcomeSink& sink, std::string_view formula, bool integerResult,
                          bool errorLinked, std::vector<ArgumentSource>& sources, bool singleReads) {
    sink = OutcomeSink{};
    Boxes().shown = 0;
    for (auto& source : sources) source.reads = 0;

    const EventLink calc = MakeLink<&MathParse::calc>(0, parser);
    TData event;
    Fire(calc, event);

    const std::string shownFormula = Quoted(formula);
    const int outcomes = sink.results + sink.errors + Boxes().shown;
    FUZZ_CHECK(outcomes == 1, "formula " << shownFormula << ": " << sink.results << " results, " << sink.errors
                                         << " errors and " << Boxes().shown << " boxes");

    const std::int16_t errorIndex = parser.ErrorIndex();
    const std::int16_t position = parser.ErrorPosition();
    TData answer;
    parser.Result(answer, 0);

    if (sink.results == 1) {
        FUZZ_CHECK(errorIndex == -1 && position == -1,
                   "formula " << shownFormula << ": a result with error " << errorIndex << " at " << position);
        const double result = parser.CurrentResult();
        FUZZ_CHECK(std::isfinite(result), "formula " << shownFormula << " gives " << result);
        if (integerResult) {
            const long double rounded = std::nearbyintl(static_cast<long double>(result));
            FUZZ_CHECK(rounded >= -0x1p63L && rounded < 0x1p63L,
                       "formula " << shownFormula << " gives " << result << ", beyond the 64-bit integers");
            const std::int32_t expected = RoundedLow32(rounded);
            FUZZ_CHECK(sink.kind == dtInteger && sink.intValue == expected,
                       "formula " << shownFormula << " with result " << result << " fires kind " << int(sink.kind)
                                  << " value " << sink.intValue << ", expected dtInteger " << expected);
            FUZZ_CHECK(answer.Kind == dtInteger && answer.IntValue == expected,
                       "formula " << shownFormula << ": Result answers kind " << int(answer.Kind));
        } else {
            FUZZ_CHECK(sink.kind == dtReal && std::memcmp(&sink.realValue, &result, sizeof result) == 0,
                       "formula " << shownFormula << " with result " << result << " fires kind " << int(sink.kind)
                                  << " value " << sink.realValue);
            FUZZ_CHECK(answer.Kind == dtReal && std::memcmp(&answer.RealValue, &result, sizeof result) == 0,
                       "formula " << shownFormula << ": Result answers kind " << int(answer.Kind) << " value "
                                  << answer.RealValue);
        }
    } else {
        FUZZ_CHECK(errorIndex == 0 || errorIndex == 1, "formula " << shownFormula << ": error index " << errorIndex);
        FUZZ_CHECK(position >= 0 && static_cast<std::size_t>(position) <= formula.size(),
                   "formula " << shownFormula << " of length " << formula.size() << ": error position " << position);
        // Positions are token starts, which blanks never are.
        FUZZ_CHECK(static_cast<std::size_t>(position) == formula.size() || !IsBlank(formula[position]),
                   "formula " << shownFormula << ": error position " << position << " is on a blank");
        const std::string message = Head(errorIndex) + LineColumn(formula, static_cast<std::size_t>(position));
        FUZZ_CHECK(parser.ErrorMessage() == message,
                   "formula " << shownFormula << ": message " << Quoted(parser.ErrorMessage()) << ", expected "
                              << Quoted(message));
        if (errorLinked) {
            FUZZ_CHECK(sink.errors == 1 && sink.kind == dtInteger && sink.intValue == errorIndex,
                       "formula " << shownFormula << ": onError carries kind " << int(sink.kind) << " value "
                                  << sink.intValue << " for error " << errorIndex);
        } else {
            FUZZ_CHECK(Boxes().shown == 1 && Boxes().caption == "String-Debug" && Boxes().text == message,
                       "formula " << shownFormula << ": box " << Quoted(Boxes().caption) << " "
                                  << Quoted(Boxes().text) << ", expected " << Quoted(message));
        }
        FUZZ_CHECK(answer.Kind == dtNull && answer.IntValue == errorIndex && answer.TextValue == kErrorValueText,
                   "formula " << shownFormula << ": Result after error " << errorIndex << " answers kind "
                              << int(answer.Kind) << " value " << answer.IntValue << " "
                              << Quoted(answer.TextValue));
    }

    if (singleReads) {
        for (std::size_t k = 0; k < sources.size(); ++k) {
            FUZZ_CHECK(sources[k].reads <= 1, "formula " << shownFormula << " reads argument " << k + 1 << " "
                                                         << sources[k].reads << " times");
        }
    }
    return Outcome{errorIndex, position, parser.CurrentResult()};
}

// The deepest nesting of brackets in the text.
int BracketDepth(std::string_view f) {
    int depth = 0;
    int deepest = 0;
    for (char c : f) {
        if (c == '(' || c == '[') deepest = std::max(deepest, ++depth);
        if (c == ')' || c == ']') --depth;
    }
    return deepest;
}

void Run(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return;
    const std::uint8_t settings = data[0];
    const std::uint8_t kinds = data[1];
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);

    // Formula, then up to four argument texts.
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t zero = rest.find('\0', from);
        if (zero == std::string_view::npos || parts.size() == 4) {
            parts.push_back(rest.substr(from));
            break;
        }
        parts.push_back(rest.substr(from, zero - from));
        from = zero + 1;
    }
    const std::string_view formula = parts[0];
    const auto argCount = static_cast<std::int32_t>(parts.size() - 1);

    const bool degrees = settings & 1;
    const bool integerResult = settings & 2;
    const bool errorLinked = !(settings & 4);
    const std::int32_t funcArg = ((settings >> 3) & 7) % (argCount + 2);
    static const double kDefaults[4] = {0.0, 1.5, -2.5, 1e300};
    const double defaultResult = kDefaults[settings >> 6];

    std::vector<ArgumentSource> sources(static_cast<std::size_t>(argCount));
    for (std::int32_t k = 0; k < argCount; ++k) {
        sources[k].text = parts[k + 1];
        sources[k].kind = static_cast<ArgumentSource::Kind>((kinds >> (2 * k)) & 3);
    }

    if (formula.size() > MathParse::kMaxFormulaLength) {
        MathParse parser;
        bool refused = false;
        try {
            parser.SetFormula(formula);
        } catch (const std::length_error&) {
            refused = true;
        }
        FUZZ_CHECK(refused, "a formula of " << formula.size() << " bytes is accepted");
        return;
    }

    // An element set up as the calculator sets up its own, over these sources.
    OutcomeSink sink;
    const auto setUp = [&](MathParse& parser, std::string_view text) {
        parser.SetArgCount(argCount);
        parser.SetFormula(text);
        parser.SetResultType(integerResult ? MathParse::rtInteger : MathParse::rtReal);
        parser.SetDefault(defaultResult);
        parser.SetAngleMode(degrees);
        parser.SetFuncArg(funcArg);
        parser.onResult = MakeLink<&OutcomeSink::OnResult>(0, sink);
        if (errorLinked) parser.onError = MakeLink<&OutcomeSink::OnError>(0, sink);
        for (std::int32_t k = 0; k < argCount; ++k) {
            parser.Arg(k + 1) = MakeLink<&ArgumentSource::Value>(0, sources[k]);
        }
    };

    const References refs = ScanReferences(formula);
    const bool singleReads = !refs.bracketed && (funcArg < 1 || funcArg > argCount);
    MathParse parser;
    setUp(parser, formula);
    const Outcome first = CalculateAndCheck(parser, sink, formula, integerResult, errorLinked, sources, singleReads);
    const Outcome second = CalculateAndCheck(parser, sink, formula, integerResult, errorLinked, sources, singleReads);
    // The second calculation starts from the first one's result only when
    // that succeeded, which %0 reads.
    if (!refs.previousResult || first.errorIndex != -1) {
        FUZZ_CHECK(first.errorIndex == second.errorIndex && first.errorPosition == second.errorPosition &&
                       std::memcmp(&first.result, &second.result, sizeof first.result) == 0,
                   "formula " << Quoted(formula) << " gives error " << first.errorIndex << " at "
                              << first.errorPosition << " result " << first.result << ", then error "
                              << second.errorIndex << " at " << second.errorPosition << " result " << second.result);
    }

    // A formula that works gives the same value in brackets, as long as the
    // extra level stays within the engine's nesting limit.
    if (first.errorIndex == -1 && BracketDepth(formula) < 200 && formula.size() + 2 <= MathParse::kMaxFormulaLength) {
        const std::string bracketed = "(" + std::string(formula) + ")";
        MathParse wrapped;
        setUp(wrapped, bracketed);
        const Outcome inBrackets =
            CalculateAndCheck(wrapped, sink, bracketed, integerResult, errorLinked, sources, singleReads);
        FUZZ_CHECK(inBrackets.errorIndex == -1 &&
                       std::memcmp(&first.result, &inBrackets.result, sizeof first.result) == 0,
                   "formula " << Quoted(formula) << " gives " << first.result << ", in brackets error "
                              << inBrackets.errorIndex << " at " << inBrackets.errorPosition << " result "
                              << inBrackets.result);
    }
}

}  // namespace
}  // namespace velmora::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velmora::InstallMessageBoxService(&velmora::fuzz::Boxes());
    velmora::ActivateLinks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmora::fuzz::Run(data, size);
    return 0;
}
