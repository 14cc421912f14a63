#include "mathparse/Tokenizer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velmora::mathparse {

namespace bytes {

namespace {

constexpr Tables MakeTables() {
    Tables t{};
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
    const struct {
        char c;
        Op op;
    } symbols[] = {{'(', opOpen},  {')', opClose},      {'*', opTimes},       {'+', opPlus},
                   {',', opComma}, {'-', opMinus},      {'/', opSlash},       {'[', opOpenIndex},
                   {']', opCloseIndex}, {'^', opCaret}, {'~', opTilde}};
    for (const auto& s : symbols) {
        t.starts[static_cast<unsigned char>(s.c)] = sSymbol;
        t.ops[static_cast<unsigned char>(s.c)] = static_cast<std::uint8_t>(s.op);
    }
    t.starts['!'] = sBitwise;
    t.ops['!'] = opBitXor;
    t.starts['&'] = sBitwise;
    t.ops['&'] = opBitAnd;
    t.starts['|'] = sBitwise;
    t.ops['|'] = opBitOr;
    t.starts['='] = sEqual;
    t.starts['<'] = sLess;
    t.starts['>'] = sGreater;
    return t;
}

}  // namespace

// Constant-initialised: no code runs to fill it.
const Tables kTables = MakeTables();

}  // namespace bytes

namespace {

using namespace bytes;

// Up to three bytes of a name, ASCII capitals in lower case, as one number.
// Setting bit 5 of a name byte turns a capital into its small letter and
// leaves digits as they are; it makes an ASCII letter of no other name byte.
constexpr std::uint32_t WordKey(const char* p, std::size_t n) {
    std::uint32_t key = 0;
    for (std::size_t i = 0; i < n; ++i) key |= (static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) | 0x20U) << (8 * i);
    return key;
}

// The operator code of a name: the words of the grammar, else opNone.
Op WordOp(const char* p, std::size_t n) {
    if (n < 2 || n > 3) return opNone;
    switch (WordKey(p, n)) {
    case WordKey("and", 3): return opAnd;
    case WordKey("or", 2): return opOr;
    case WordKey("xor", 3): return opXor;
    case WordKey("div", 3): return opDiv;
    case WordKey("mod", 3): return opMod;
    case WordKey("not", 3): return opNot;
    default: return opNone;
    }
}

}  // namespace

Tokenizer::Tokenizer() { SetFormula({}); }

void Tokenizer::SetFormula(std::string_view formula) {
    if (formula.size() > kMaxLength) throw std::length_error("formula too long for 16-bit positions");
    const std::size_t size = formula.size() + 1;
    if (size > capacity_) {
        text_ = std::make_unique<char[]>(size);
        capacity_ = size;
        // Folding never grows a token beyond the formula, so it never allocates later.
        folded_.reserve(size);
    }
    // memmove: the text may be this formula's own (Formula() set again).
    if (!formula.empty()) std::memmove(text_.get(), formula.data(), formula.size());
    text_[formula.size()] = kEndMarker;
    size_ = size;
    kind = tkNone;
    op = opNone;
    first_ = nullptr;
    at_ = text_.get();
    cursor_ = text_.get();
}

std::string_view Tokenizer::text() {
    const std::string_view r = raw();
    std::size_t i = 0;
    while (i < r.size() && !Is(r[i], kCapital)) ++i;
    if (i == r.size()) return r;
    folded_.assign(r.data(), r.size());
    for (; i < folded_.size(); ++i) {
        if (Is(folded_[i], kCapital)) folded_[i] = static_cast<char>(folded_[i] - 'A' + 'a');
    }
    return folded_;
}

// The decimal number at p that nextToken does not read itself: one that
// starts with "0" or ".".
void Tokenizer::decimal(const char* p) {
    const char* e = p;
    integer = SumDigits(e);
    numberTail(p, e);
}

// The rest of the decimal number at p after its leading digits, which end
// at e: ["." digits] ["e" [sign] digits].
void Tokenizer::numberTail(const char* p, const char* e) {
    TokenKind k = tkInteger;  // digits only, when neither part follows
    if (*e == '.') {
        ++e;
        while (Is(*e, kDigit)) ++e;
        if (e == p + 1) {  // "." with no digit on either side
            set(tkNone, opNone, p, e);
            return;
        }
        k = tkReal;
    }
    if (*e == 'e' || *e == 'E') {
        ++e;
        if (*e == '+' || *e == '-') ++e;
        k = tkNone;
        if (Is(*e, kDigit)) {
            while (Is(*e, kDigit)) ++e;
            k = tkReal;
        }
    }
    set(k, opNone, p, e);
}

// A name at p; the words of the grammar get their operator code.
void Tokenizer::name(const char* p) {
    const char* e = p + 1;
    while (Is(*e, kNamePart)) ++e;
    set(tkIdent, WordOp(p, static_cast<std::size_t>(e - p)), p, e);
}

// Every other token, starting at p, whose first byte starts `s`.
void Tokenizer::otherToken(const char* p, unsigned s) {
    const char* e = p + 1;  // the end of the token, as far as it is known
    switch (s) {
    case sName:
        name(p);
        return;
    case sZero:
        if (*e != 'x') {
            decimal(p);
            return;
        }
        ++e;
        [[fallthrough]];
    case sDollar: {
        const char* const digits = e;
        while (Is(*e, kHexDigit)) ++e;
        // A prefix alone is an empty tkNone token behind the prefix.
        set(e == digits ? tkNone : tkHex, opNone, digits, e);
        return;
    }
    case sPercent:
        integer = SumDigits(e);
        // "%" alone is an empty tkNone token behind it.
        set(e == p + 1 ? tkNone : tkArgument, opNone, p + 1, e);
        return;
    case sBitwise:
        set(tkBitwise, OpOf(*p), p, e);
        return;
    case sEqual:
        set(tkCompare, opEqual, p, e);
        return;
    case sLess:
        if (*e == '<') {
            set(tkBitwise, opShiftLeft, p, e + 1);
        } else if (*e == '=') {
            set(tkCompare, opLessEqual, p, e + 1);
        } else if (*e == '>') {
            set(tkCompare, opNotEqual, p, e + 1);
        } else {
            set(tkCompare, opLess, p, e);
        }
        return;
    case sGreater:
        if (*e == '>') {
            set(tkBitwise, opShiftRight, p, e + 1);
        } else if (*e == '=') {
            set(tkCompare, opGreaterEqual, p, e + 1);
        } else {
            set(tkCompare, opGreater, p, e);
        }
        return;
    case sPoint:
        decimal(p);
        return;
    default:
        // Unrecognised byte (the end marker too): an empty tkNone token; the
        // cursor stays on it, so reading again gives the same token.
        set(tkNone, opNone, p, p);
        return;
    }
}

std::string Tokenizer::lineColumn(std::int32_t offset) const {
    std::int32_t line = 1;
    std::int32_t column = 1;
    const auto size = static_cast<std::int32_t>(size_);
    const std::int32_t end = std::min(offset, size);
    for (std::int32_t i = 0; i < end;) {
        if (text_[i] == '\r') {
            ++line;
            column = 1;
            ++i;
            if (i < size && text_[i] == '\n') ++i;
        } else {
            ++column;
            ++i;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

}  // namespace velmora::mathparse
