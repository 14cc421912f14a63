#include "mathparse/Tokenizer.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace velmora::mathparse {

namespace {

enum ByteClass : std::uint8_t {
    kNamePart = 1,   // A-Z a-z _ the cp1251 letters 0xC0-0xFF, and the digits
    kDigit = 2,
    kHexDigit = 4,
    kCapital = 8,    // A-Z, the only bytes that folding changes
    kSpace = 16,     // TAB, LF, CR, space
};

// What a byte starts when it is the first byte of a token.
enum Start : std::uint8_t {
    sUnrecognised, sSpace, sName, sDigit, sZero, sPoint, sDollar, sPercent,
    sSymbol, sBitwise, sEqual, sLess, sGreater,
};

struct Tables {
    std::array<std::uint8_t, 256> classes{};
    std::array<std::uint8_t, 256> starts{};
};

constexpr Tables MakeTables() {
    Tables t;
    for (int c : {'\t', '\n', '\r', ' '}) {
        t.classes[c] = kSpace;
        t.starts[c] = sSpace;
    }
    for (int c = 'a'; c <= 'z'; ++c) t.classes[c] = kNamePart;
    for (int c = 'A'; c <= 'Z'; ++c) t.classes[c] = kNamePart | kCapital;
    for (int c = 0xC0; c <= 0xFF; ++c) t.classes[c] = kNamePart;
    t.classes['_'] = kNamePart;
    for (int c = 0; c < 256; ++c) {
        if (t.classes[c] & kNamePart) t.starts[c] = sName;
    }
    for (int c = '0'; c <= '9'; ++c) {
        t.classes[c] = kNamePart | kDigit | kHexDigit;
        t.starts[c] = sDigit;
    }
    for (int c = 'a'; c <= 'f'; ++c) t.classes[c] |= kHexDigit;
    for (int c = 'A'; c <= 'F'; ++c) t.classes[c] |= kHexDigit;
    t.starts['0'] = sZero;
    t.starts['.'] = sPoint;
    t.starts['$'] = sDollar;
    t.starts['%'] = sPercent;
    for (int c : {'(', ')', '*', '+', ',', '-', '/', '[', ']', '^', '~'}) t.starts[c] = sSymbol;
    for (int c : {'!', '&', '|'}) t.starts[c] = sBitwise;
    t.starts['='] = sEqual;
    t.starts['<'] = sLess;
    t.starts['>'] = sGreater;
    return t;
}

constexpr Tables kTables = MakeTables();

inline std::uint8_t ClassOf(char c) { return kTables.classes[static_cast<unsigned char>(c)]; }
inline bool Is(char c, ByteClass cls) { return (ClassOf(c) & cls) != 0; }
inline Start StartOf(char c) { return static_cast<Start>(kTables.starts[static_cast<unsigned char>(c)]); }

// Texts of the comparison tokens; the two-byte forms are stored as one-byte codes.
constexpr std::string_view kLess = "<", kGreater = ">", kEqual = "=";
constexpr std::string_view kLessEqual = "{", kNotEqual = "#", kGreaterEqual = "}";

}  // namespace

Tokenizer::Tokenizer() { SetFormula({}); }

void Tokenizer::SetFormula(std::string_view formula) {
    if (formula.size() > kMaxLength) throw std::length_error("formula too long for 16-bit positions");
    formula_.assign(formula.data(), formula.size());
    formula_.push_back(kEndMarker);
    // Folding never grows a token beyond the formula, so it never allocates later.
    folded_.reserve(formula_.size());
    kind = tkNone;
    start = -1;
    text = std::string_view();
    raw = std::string_view();
    first = '\0';
    cursor = 0;
}

// Sets the token [begin, end), at least one byte long, with kind k.
inline void Tokenizer::finish(std::int32_t begin, std::int32_t end, TokenKind k) {
    const std::string_view token(formula_.data() + begin, static_cast<std::size_t>(end - begin));
    kind = k;
    raw = token;
    text = token;
    first = token[0];
    cursor = end;
}

// Sets an empty tkNone token at `at`, where the cursor stays.
inline void Tokenizer::finishEmpty(std::int32_t at) {
    const std::string_view none(formula_.data() + at, 0);
    kind = tkNone;
    raw = none;
    text = none;
    first = '\0';
    cursor = at;
}

// A token that holds capitals gets them folded in its text; `classes` is
// the union of the byte classes of its bytes.
void Tokenizer::fold(std::uint8_t classes) {
    if ((classes & kCapital) == 0) return;
    folded_.assign(raw.data(), raw.size());
    for (char& f : folded_) {
        if (Is(f, kCapital)) f = static_cast<char>(f - 'A' + 'a');
    }
    text = folded_;
    first = folded_[0];
}

inline void Tokenizer::setCompare(std::string_view code, std::int32_t end) {
    kind = tkCompare;
    text = code;
    raw = code;
    first = code[0];
    cursor = end;
}

void Tokenizer::nextToken() {
    const char* p = formula_.data();
    std::int32_t i = cursor;
    Start s;
    while ((s = StartOf(p[i])) == sSpace) ++i;
    start = static_cast<std::int16_t>(i);

    std::int32_t j = i + 1;
    switch (s) {
    case sName: {
        std::uint8_t seen = ClassOf(p[i]);
        while (Is(p[j], kNamePart)) seen |= ClassOf(p[j++]);
        finish(i, j, tkIdent);
        fold(seen);
        return;
    }
    case sZero:
        if (p[j] != 'x') break;
        ++j;
        [[fallthrough]];
    case sDollar: {
        const std::int32_t digits = j;
        std::uint8_t seen = 0;
        while (Is(p[j], kHexDigit)) seen |= ClassOf(p[j++]);
        if (j == digits) {
            finishEmpty(digits);  // a prefix alone
            return;
        }
        finish(digits, j, tkHex);
        fold(seen);
        return;
    }
    case sPercent:
        while (Is(p[j], kDigit)) ++j;
        if (j == i + 1) {
            finishEmpty(j);  // "%" alone
        } else {
            finish(i + 1, j, tkArgument);
        }
        return;
    case sSymbol:
        finish(i, j, tkSymbol);
        return;
    case sBitwise:
        finish(i, j, tkBitwise);
        return;
    case sEqual:
        setCompare(kEqual, j);
        return;
    case sLess:
        if (p[j] == '<') {
            finish(i, j + 1, tkBitwise);
        } else if (p[j] == '=') {
            setCompare(kLessEqual, j + 1);
        } else if (p[j] == '>') {
            setCompare(kNotEqual, j + 1);
        } else {
            setCompare(kLess, j);
        }
        return;
    case sGreater:
        if (p[j] == '>') {
            finish(i, j + 1, tkBitwise);
        } else if (p[j] == '=') {
            setCompare(kGreaterEqual, j + 1);
        } else {
            setCompare(kGreater, j);
        }
        return;
    case sDigit:
    case sPoint:
        break;
    default:
        // Unrecognised byte (the end marker too): an empty tkNone token; the
        // cursor stays on it, so reading again gives the same token.
        finishEmpty(i);
        return;
    }

    // Decimal number: digits, then "." and digits, then "e", a sign and digits.
    j = i;
    while (Is(p[j], kDigit)) ++j;
    TokenKind k = tkInteger;
    if (p[j] == '.') {
        ++j;
        while (Is(p[j], kDigit)) ++j;
        if (j - i == 1) {  // "." with no digit on either side
            finish(i, j, tkNone);
            return;
        }
        k = tkReal;
    }
    if (p[j] == 'e' || p[j] == 'E') {
        const bool capital = p[j] == 'E';
        ++j;
        if (p[j] == '+' || p[j] == '-') ++j;
        k = tkNone;
        if (Is(p[j], kDigit)) {
            while (Is(p[j], kDigit)) ++j;
            k = tkReal;
        }
        finish(i, j, k);
        fold(capital ? kCapital : 0);
        return;
    }
    finish(i, j, k);
}

std::string Tokenizer::lineColumn(std::int32_t offset) const {
    std::int32_t line = 1;
    std::int32_t column = 1;
    const auto size = static_cast<std::int32_t>(formula_.size());
    const std::int32_t end = std::min(offset, size);
    for (std::int32_t i = 0; i < end;) {
        if (formula_[i] == '\r') {
            ++line;
            column = 1;
            ++i;
            if (i < size && formula_[i] == '\n') ++i;
        } else {
            ++column;
            ++i;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

}  // namespace velmora::mathparse
