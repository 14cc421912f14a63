// The tokenizer of the formula engine: cuts the formula text into tokens on
// demand, one at a time, and turns a token start into "line:column" text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::mathparse {

enum TokenKind : std::uint8_t {
    tkNone = 0,      // unrecognised byte (end marker included) or malformed number
    tkIdent = 1,     // name
    tkReal = 2,      // decimal number with a fraction point or an exponent
    tkInteger = 3,   // decimal digits only
    tkSymbol = 4,    // ( ) * + , - / [ ] ^ ~
    tkHex = 5,       // $1F or 0x1F; the text holds the digits
    tkArgument = 6,  // %12; the text holds the digits
    tkCompare = 7,   // = < > and the codes { (<=) # (<>) } (>=)
    tkBitwise = 8,   // ! & | << >>
};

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
    std::string_view Formula() const { return {formula_.data(), formula_.size() - 1}; }
    // Puts the cursor on the first byte; the next nextToken reads the first token.
    void Restart() { cursor_ = formula_.data(); }

    // Reads the token at the cursor and makes it the current token.
    void nextToken();
    // "line:column" of a byte offset: CR LF and a lone CR break lines, a lone LF
    // is an ordinary byte.
    std::string lineColumn(std::int32_t offset) const;

    // The current token. `text` is folded (ASCII letters in lower case) and
    // `raw` is as written; both view the formula or a buffer of the tokenizer
    // and stay valid until the next nextToken or SetFormula.
    TokenKind kind = tkNone;
    std::int16_t start = -1;  // 0-based offset of the token's first byte
    std::string_view text;
    std::string_view raw;
    // First byte of `text`, or '\0' when it is empty.
    char first = '\0';
    // For a tkInteger token of up to kExactDigits digits, its value: summed
    // while the digits are scanned, every step exact below 2^53, so it is
    // the value that TextToReal reads from the digits.
    std::uint64_t integer = 0;
    static constexpr std::size_t kExactDigits = 15;
    // 0-based index of the next byte to read.
    std::int32_t Cursor() const { return static_cast<std::int32_t>(cursor_ - formula_.data()); }

private:
    void finish(const char* begin, const char* end, TokenKind k);
    void finishEmpty(const char* at);
    void fold(std::uint8_t classes);
    void setCompare(std::string_view code, const char* end);
    void number(const char* p);
    void numberTail(const char* p, const char* e);

    std::string formula_;  // the formula and its end marker
    std::string folded_;   // folded text of the current token, when it had capitals
    // The next byte to read. A pointer rather than an index, so that reading
    // one token after another waits on as few steps as possible.
    const char* cursor_ = nullptr;
};

}  // namespace velmora::mathparse
