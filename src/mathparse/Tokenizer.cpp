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
    kNumberTail = 32,  // . e E, the bytes that can follow the leading digits of a number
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
    for (int c : {'.', 'e', 'E'}) t.classes[c] |= kNumberTail;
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
// The value of a digit byte; above 9 for every other byte.
inline unsigned DigitOf(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }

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
    cursor_ = formula_.data();
}

// Sets the token [begin, end), at least one byte long, with kind k; the
// cursor goes to its end.
inline void Tokenizer::finish(const char* begin, const char* end, TokenKind k) {
    const std::string_view token(begin, static_cast<std::size_t>(end - begin));
    kind = k;
    raw = token;
    text = token;
    first = *begin;
    cursor_ = end;
}

// Sets an empty tkNone token at `at`, where the cursor stays.
inline void Tokenizer::finishEmpty(const char* at) {
    const std::string_view none(at, 0);
    kind = tkNone;
    raw = none;
    text = none;
    first = '\0';
    cursor_ = at;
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

// A comparison token: its one-byte code as text; the cursor goes to `end`.
inline void Tokenizer::setCompare(std::string_view code, const char* end) {
    kind = tkCompare;
    text = code;
    raw = code;
    first = code[0];
    cursor_ = end;
}

// Decimal number at p: digits, then "." and digits, then "e", a sign and
// digits. The leading digits are summed on the way (see `integer`).
[[gnu::always_inline]] inline void Tokenizer::number(const char* p) {
    std::uint64_t n = 0;
    const char* e = p;
    for (unsigned digit; (digit = DigitOf(*e)) <= 9; ++e) n = n * 10 + digit;
    integer = n;
    if (Is(*e, kNumberTail)) {
        numberTail(p, e);
    } else {
        finish(p, e, tkInteger);  // digits only, the common case
    }
}

// The rest of the decimal number at p after its leading digits, which end
// at e: ["." digits] ["e" [sign] digits].
void Tokenizer::numberTail(const char* p, const char* e) {
    TokenKind k = tkInteger;
    if (*e == '.') {
        ++e;
        while (Is(*e, kDigit)) ++e;
        if (e == p + 1) {  // "." with no digit on either side
            finish(p, e, tkNone);
            return;
        }
        k = tkReal;
    }
    if (*e == 'e' || *e == 'E') {
        const bool capital = *e == 'E';
        ++e;
        if (*e == '+' || *e == '-') ++e;
        k = tkNone;
        if (Is(*e, kDigit)) {
            while (Is(*e, kDigit)) ++e;
            k = tkReal;
        }
        finish(p, e, k);
        fold(capital ? kCapital : 0);
        return;
    }
    finish(p, e, k);
}

void Tokenizer::nextToken() {
    const char* p = cursor_;
    Start s;
    while ((s = StartOf(*p)) == sSpace) ++p;
    start = static_cast<std::int16_t>(p - formula_.data());

    const char* e = p + 1;  // the end of the token, as far as it is known
    // The two commonest starts in a formula are taken before the switch.
    if (s == sSymbol) {
        finish(p, e, tkSymbol);
        return;
    }
    if (s == sDigit) {
        number(p);
        return;
    }
    switch (s) {
    case sName: {
        std::uint8_t seen = ClassOf(*p);
        while (Is(*e, kNamePart)) seen |= ClassOf(*e++);
        finish(p, e, tkIdent);
        fold(seen);
        return;
    }
    case sZero:
        if (*e != 'x') {
            number(p);
            return;
        }
        ++e;
        [[fallthrough]];
    case sDollar: {
        const char* const digits = e;
        std::uint8_t seen = 0;
        while (Is(*e, kHexDigit)) seen |= ClassOf(*e++);
        if (e == digits) {
            finishEmpty(digits);  // a prefix alone
            return;
        }
        finish(digits, e, tkHex);
        fold(seen);
        return;
    }
    case sPercent:
        while (Is(*e, kDigit)) ++e;
        if (e == p + 1) {
            finishEmpty(e);  // "%" alone
        } else {
            finish(p + 1, e, tkArgument);
        }
        return;
    case sBitwise:
        finish(p, e, tkBitwise);
        return;
    case sEqual:
        setCompare(kEqual, e);
        return;
    case sLess:
        if (*e == '<') {
            finish(p, e + 1, tkBitwise);
        } else if (*e == '=') {
            setCompare(kLessEqual, e + 1);
        } else if (*e == '>') {
            setCompare(kNotEqual, e + 1);
        } else {
            setCompare(kLess, e);
        }
        return;
    case sGreater:
        if (*e == '>') {
            finish(p, e + 1, tkBitwise);
        } else if (*e == '=') {
            setCompare(kGreaterEqual, e + 1);
        } else {
            setCompare(kGreater, e);
        }
        return;
    case sPoint:
        number(p);
        return;
    default:
        // Unrecognised byte (the end marker too): an empty tkNone token; the
        // cursor stays on it, so reading again gives the same token.
        finishEmpty(p);
        return;
    }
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
