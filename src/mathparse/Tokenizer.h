// The tokenizer of the formula engine: cuts the formula text into tokens on
// demand, one at a time, and turns a token start into "line:column" text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// nextToken is inlined into every routine of the grammar in an optimised
// build; in an unoptimised one the copies would only widen the stack frames
// of the routines that recurse into each other for a nested formula.
#if defined(__OPTIMIZE__)
#define VELMORA_TOKEN_INLINE [[gnu::always_inline]]
#else
#define VELMORA_TOKEN_INLINE
#endif

namespace velmora::mathparse {

// Kinds and operator codes are int-sized: a store of a one-byte type may
// alias any object, and would make the compiler reload the cursor after it.
enum TokenKind : int {
    tkNone = 0,      // unrecognised byte (end marker included) or malformed number
    tkIdent = 1,     // name
    tkReal = 2,      // decimal number with a fraction point or an exponent
    tkInteger = 3,   // decimal digits only
    tkSymbol = 4,    // ( ) * + , - / [ ] ^ ~
    tkHex = 5,       // $1F or 0x1F; the text holds the digits
    tkArgument = 6,  // %12; the text holds the digits
    tkCompare = 7,   // = < > <= <> >=
    tkBitwise = 8,   // ! & | << >>
};

// What a token means to the grammar when it is an operator or punctuation;
// opNone for operands and everything else. The operators of one precedence
// level have neighbouring codes, so that each level asks one range question.
enum Op : int {
    opNone = 0,
    // Comparisons.
    opEqual, opNotEqual, opLess, opGreater, opLessEqual, opGreaterEqual,
    // The words of the logical level.
    opAnd, opOr, opXor,
    // Sum level.
    opPlus, opMinus,
    // Term level: * / and the words div and mod.
    opTimes, opSlash, opDiv, opMod,
    // Power level.
    opCaret,
    // Bits level: & | ! << >>.
    opBitAnd, opBitOr, opBitXor, opShiftLeft, opShiftRight,
    // The rest: ~ ( ) , [ ] and the word not.
    opTilde, opOpen, opClose, opComma, opOpenIndex, opCloseIndex, opNot,
};

// The precedence level of an operator code.
constexpr bool IsCompareOp(Op op) { return static_cast<unsigned>(op - opEqual) <= opGreaterEqual - opEqual; }
constexpr bool IsLogicalOp(Op op) { return static_cast<unsigned>(op - opAnd) <= opXor - opAnd; }
constexpr bool IsSumOp(Op op) { return static_cast<unsigned>(op - opPlus) <= opMinus - opPlus; }
constexpr bool IsTermOp(Op op) { return static_cast<unsigned>(op - opTimes) <= opMod - opTimes; }
constexpr bool IsBitsOp(Op op) { return static_cast<unsigned>(op - opBitAnd) <= opShiftRight - opBitAnd; }

// How the tokenizer sees a byte: its classes, what it starts as the first
// byte of a token, and the code of a one-byte operator.
namespace bytes {

enum Class : std::uint8_t {
    kNamePart = 1,     // A-Z a-z _ the cp1251 letters 0xC0-0xFF, and the digits
    kDigit = 2,
    kHexDigit = 4,
    kCapital = 8,      // A-Z, the only bytes that folding changes
    kSpace = 16,       // TAB, LF, CR, space
    kNumberTail = 32,  // . e E, the bytes that can follow the leading digits of a number
};

enum Start : std::uint8_t {
    sUnrecognised, sSpace, sSymbol, sDigit, sName, sZero, sPoint, sDollar, sPercent,
    sBitwise, sEqual, sLess, sGreater,
};

struct Tables {
    std::array<std::uint8_t, 256> classes;
    std::array<std::uint8_t, 256> starts;
    std::array<std::uint8_t, 256> ops;
};
extern const Tables kTables;

inline std::uint8_t ClassOf(char c) { return kTables.classes[static_cast<unsigned char>(c)]; }
inline bool Is(char c, Class cls) { return (ClassOf(c) & cls) != 0; }
inline unsigned StartOf(char c) { return kTables.starts[static_cast<unsigned char>(c)]; }
inline Op OpOf(char c) { return static_cast<Op>(kTables.ops[static_cast<unsigned char>(c)]); }
// The value of a digit byte; above 9 for every other byte.
inline unsigned DigitOf(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }
// Sums the decimal digits from `e` on and leaves `e` behind the last of them.
inline std::uint64_t SumDigits(const char*& e) {
    std::uint64_t n = 0;
    for (unsigned digit; (digit = DigitOf(*e)) <= 9; ++e) n = n * 10 + digit;
    return n;
}

}  // namespace bytes

class Tokenizer {
public:
    // Ends every formula text; it belongs to no byte class, so every scan stops there.
    static constexpr char kEndMarker = '\x01';

    Tokenizer();
    // The cursor points into the formula text, which a copy would not share.
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // The longest formula whose every offset, the end marker's included, a
    // 16-bit token start can hold.
    static constexpr std::size_t kMaxLength = 32766;

    // Replaces the formula text (the end marker is appended here). Throws
    // std::length_error for a text longer than kMaxLength.
    void SetFormula(std::string_view formula);
    // The formula without its end marker.
    std::string_view Formula() const { return {text_.get(), size_ - 1}; }
    // Puts the cursor on the first byte; the next nextToken reads the first token.
    void Restart() { cursor_ = text_.get(); }

    // Reads the token at the cursor and makes it the current token. The
    // commonest tokens, a one-byte symbol, a plain integer and an argument,
    // are read here, where the grammar's routines inline them; the rest out of line.
    VELMORA_TOKEN_INLINE void nextToken() {
        using namespace bytes;
        const char* p = cursor_;
        unsigned s;
        while ((s = StartOf(*p)) == sSpace) ++p;
        first_ = p;
        if (s == sSymbol) {
            set(tkSymbol, OpOf(*p), p, p + 1);
            return;
        }
        if (s == sDigit) {
            const char* e = p;
            integer = SumDigits(e);
            if (!Is(*e, kNumberTail)) {
                set(tkInteger, opNone, p, e);
                return;
            }
            numberTail(p, e);
            return;
        }
        if (s == sPercent) {
            const char* e = p + 1;
            integer = SumDigits(e);
            if (e != p + 1) {
                set(tkArgument, opNone, p + 1, e);
                return;
            }
        }
        otherToken(p, s);
    }
    // "line:column" of a byte offset: CR LF and a lone CR break lines, a lone LF
    // is an ordinary byte.
    std::string lineColumn(std::int32_t offset) const;

    // The current token. Only what the grammar asks of every token is set
    // while reading; its texts are made when asked for.
    TokenKind kind = tkNone;
    Op op = opNone;
    // For a tkInteger token of up to kExactDigits digits, its value: summed
    // while the digits are scanned, every step exact below 2^53, so it is
    // the value that TextToReal reads from the digits. For a tkArgument
    // token of up to kExactDigits digits, the number of the argument.
    std::uint64_t integer = 0;
    static constexpr std::size_t kExactDigits = 15;

    // 0-based offset of the token's first byte; -1 when there is no token.
    std::int16_t start() const {
        return first_ == nullptr ? std::int16_t{-1} : static_cast<std::int16_t>(first_ - text_.get());
    }
    // start() while there is a current token.
    std::int16_t offset() const { return static_cast<std::int16_t>(first_ - text_.get()); }
    // Whether the token is the end marker of the formula.
    bool AtEnd() const { return first_ == text_.get() + size_ - 1; }
    // Leaves no current token: start() is -1 until the next nextToken.
    void Forget() { first_ = nullptr; }

    // The token's text as written, without the prefix of a hex number or an
    // argument ("$", "0x", "%"). Valid until the next nextToken or SetFormula.
    std::string_view raw() const { return {at_, length()}; }
    // The same text with ASCII capitals in lower case (names are compared so);
    // valid as long as raw().
    std::string_view text();
    // The length of raw(): the digits of a tkInteger token.
    std::size_t length() const { return static_cast<std::size_t>(cursor_ - at_); }
    // 0-based index of the next byte to read.
    std::int32_t Cursor() const { return static_cast<std::int32_t>(cursor_ - text_.get()); }

private:
    void set(TokenKind k, Op o, const char* at, const char* end) {
        kind = k;
        op = o;
        at_ = at;
        cursor_ = end;
    }
    void decimal(const char* p);
    void numberTail(const char* p, const char* e);
    void otherToken(const char* p, unsigned s);
    void name(const char* p);

    // The formula and its end marker, size_ bytes in a buffer of capacity_,
    // which only grows: setting a formula that fits copies its bytes and
    // does nothing else.
    std::unique_ptr<char[]> text_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::string folded_;   // folded text of the current token, when asked for
    // The token's first byte, the first byte of its text, and the next byte
    // to read, which is the byte after the token. Pointers rather than indices, so that
    // reading one token after another waits on as few steps as possible.
    const char* first_ = nullptr;
    const char* at_ = nullptr;
    const char* cursor_ = nullptr;
};

}  // namespace velmora::mathparse
