#include "mathparse/Tokenizer.h"

#include <algorithm>
#include <array>

namespace velmora::mathparse {

namespace {

enum ByteClass : std::uint8_t {
    kSpace = 1,       // TAB, LF, CR, space
    kNameStart = 2,   // A-Z a-z _ and the cp1251 letters 0xC0-0xFF
    kNamePart = 4,    // kNameStart and the digits
    kDigit = 8,
    kHexDigit = 16,
    kCapital = 32,    // A-Z, the only bytes that folding changes
};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> t{};
    t['\t'] = t['\n'] = t['\r'] = t[' '] = kSpace;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = kNameStart | kNamePart;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = kNameStart | kNamePart | kCapital;
    for (int c = 0xC0; c <= 0xFF; ++c) t[c] = kNameStart | kNamePart;
    t['_'] = kNameStart | kNamePart;
    for (int c = '0'; c <= '9'; ++c) t[c] = kNamePart | kDigit | kHexDigit;
    for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHexDigit;
    for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHexDigit;
    return t;
}

constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

inline bool Is(char c, ByteClass cls) { return (kClasses[static_cast<unsigned char>(c)] & cls) != 0; }

// Texts of the comparison tokens; the two-byte forms are stored as one-byte codes.
constexpr std::string_view kLess = "<", kGreater = ">", kEqual = "=";
constexpr std::string_view kLessEqual = "{", kNotEqual = "#", kGreaterEqual = "}";

}  // namespace

Tokenizer::Tokenizer() { SetFormula({}); }

void Tokenizer::SetFormula(std::string_view formula) {
    formula_.assign(formula.data(), formula.size());
    formula_.push_back(kEndMarker);
    // Folding never grows a token beyond the formula, so it never allocates later.
    folded_.reserve(formula_.size());
    kind = tkNone;
    start = -1;
    text = raw = {};
    cursor = 0;
}

// Sets the token [begin, end) with kind k; the text is folded when it has capitals.
void Tokenizer::finish(std::int32_t begin, std::int32_t end, TokenKind k) {
    kind = k;
    raw = std::string_view(formula_.data() + begin, static_cast<std::size_t>(end - begin));
    text = raw;
    cursor = end;
    for (char c : raw) {
        if (Is(c, kCapital)) {
            folded_.assign(raw.data(), raw.size());
            for (char& f : folded_) {
                if (Is(f, kCapital)) f = static_cast<char>(f - 'A' + 'a');
            }
            text = folded_;
            return;
        }
    }
}

void Tokenizer::nextToken() {
    const char* p = formula_.data();
    std::int32_t i = cursor;
    while (Is(p[i], kSpace)) ++i;
    cursor = i;
    start = static_cast<std::int16_t>(i);
    kind = tkNone;
    text = raw = {};

    const char c = p[i];
    std::int32_t j = i + 1;
    if (Is(c, kNameStart)) {
        while (Is(p[j], kNamePart)) ++j;
        finish(i, j, tkIdent);
        return;
    }
    if (c == '$' || (c == '0' && p[i + 1] == 'x')) {
        const std::int32_t digits = c == '$' ? i + 1 : i + 2;
        j = digits;
        while (Is(p[j], kHexDigit)) ++j;
        if (j == digits) {
            cursor = digits;  // a prefix alone: an empty tkNone token
            return;
        }
        finish(digits, j, tkHex);
        return;
    }
    if (c == '.' || Is(c, kDigit)) {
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
            ++j;
            if (p[j] == '+' || p[j] == '-') ++j;
            k = tkNone;
            if (Is(p[j], kDigit)) {
                while (Is(p[j], kDigit)) ++j;
                k = tkReal;
            }
        }
        finish(i, j, k);
        return;
    }
    switch (c) {
    case '%':
        while (Is(p[j], kDigit)) ++j;
        if (j == i + 1) {
            cursor = j;  // "%" without digits: an empty tkNone token
            return;
        }
        finish(i + 1, j, tkArgument);
        return;
    case '(': case ')': case '*': case '+': case ',': case '-':
    case '/': case '[': case ']': case '^': case '~':
        finish(i, j, tkSymbol);
        return;
    case '!': case '&': case '|':
        finish(i, j, tkBitwise);
        return;
    case '=':
        kind = tkCompare;
        text = raw = kEqual;
        cursor = j;
        return;
    case '<':
        if (p[j] == '<') {
            finish(i, j + 1, tkBitwise);
            return;
        }
        kind = tkCompare;
        text = raw = p[j] == '=' ? kLessEqual : p[j] == '>' ? kNotEqual : kLess;
        cursor = text == kLess ? j : j + 1;
        return;
    case '>':
        if (p[j] == '>') {
            finish(i, j + 1, tkBitwise);
            return;
        }
        kind = tkCompare;
        text = raw = p[j] == '=' ? kGreaterEqual : kGreater;
        cursor = text == kGreater ? j : j + 1;
        return;
    default:
        return;  // unrecognised byte: empty tkNone token, the cursor stays on it
    }
}

std::string Tokenizer::lineColumn(std::int32_t offset) const {
    std::int32_t line = 1;
    std::int32_t column = 1;
    const std::int32_t end = std::min<std::int32_t>(offset, static_cast<std::int32_t>(formula_.size()));
    for (std::int32_t i = 0; i < end;) {
        if (formula_[i] == '\r') {
            ++line;
            column = 1;
            ++i;
            if (i < static_cast<std::int32_t>(formula_.size()) && formula_[i] == '\n') ++i;
        } else {
            ++column;
            ++i;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

}  // namespace velmora::mathparse
