/*
 * Feeds formulas to a Tokenizer and compares each token's kind, text, offset, operator code and
 * cursor with expected values. Reading needs a fixed order: SetFormula, then Restart, then one
 * nextToken call per token, after which the fields describe the current token. The kind tkNone has
 * several meanings, namely the end of the formula, a malformed number or prefix, and an
 * unrecognised byte, so tests tell these apart by text, start, cursor or AtEnd.
 */
#include "mathparse/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::mathparse {
namespace {

// Holds its own copy of the text, because the tokenizer it came from is local to ReadTokens and
// gone when the list is compared. The start is a zero-based byte offset.
struct Token {
    TokenKind kind;
    std::string text;
    int start;
};

// EXPECT_EQ on two token vectors needs this comparison.
bool operator==(const Token& a, const Token& b) {
    return a.kind == b.kind && a.text == b.text && a.start == b.start;
}

void PrintTo(const Token& t, std::ostream* os) {
    *os << "{kind " << int(t.kind) << ", \"" << t.text << "\", start " << t.start << "}";
}

// Reads the tokens of a formula up to and including the first tkNone token
// and hands each to `take`.
template <typename Take>
void ReadTokens(std::string_view formula, Take take) {
    Tokenizer tok;
    tok.SetFormula(formula);
    tok.Restart();
    // The bound ends the loop even if a tokenizer never reports tkNone, so that a fault shows as a
    // wrong list instead of a hanging test.
    for (int guard = 0; guard < 100; ++guard) {
        tok.nextToken();
        take(tok);
        if (tok.kind == tkNone) break;
    }
}

std::vector<Token> Scan(std::string_view formula) {
    std::vector<Token> tokens;
    ReadTokens(formula, [&tokens](Tokenizer& tok) { tokens.push_back({tok.kind, std::string(tok.text()), tok.start()}); });
    return tokens;
}

// As scanning stops at the first tkNone, a row with a malformed number says nothing about the
// characters behind it.
struct ScanCase {
    const char* formula;
    std::vector<Token> tokens;  // ending with the first tkNone token
};

class TokenSequence : public ::testing::TestWithParam<ScanCase> {};

TEST_P(TokenSequence, MatchesTable) {
    const ScanCase& c = GetParam();
    EXPECT_EQ(Scan(c.formula), c.tokens) << "formula: " << c.formula;
}

// Names and exponents come out in small letters, so Y_2 becomes y_2. Hexadecimal and argument
// tokens drop their prefix from the text, but start still points at it: 0x1F at offset 4 has the
// text 1f. A second point begins a new number, so 1.2.3 is 1.2 and .3. In the Cyrillic row the "2"
// is a separate literal, since a hex escape would otherwise swallow it as a further digit.
INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenSequence,
    ::testing::Values(
        ScanCase{"x1 + Y_2", {{tkIdent, "x1", 0}, {tkSymbol, "+", 3}, {tkIdent, "y_2", 5}, {tkNone, "", 8}}},
        ScanCase{"1.5E+3", {{tkReal, "1.5e+3", 0}, {tkNone, "", 6}}},
        ScanCase{"7e2", {{tkReal, "7e2", 0}, {tkNone, "", 3}}},
        ScanCase{"12", {{tkInteger, "12", 0}, {tkNone, "", 2}}},
        ScanCase{".5 5.", {{tkReal, ".5", 0}, {tkReal, "5.", 3}, {tkNone, "", 5}}},
        ScanCase{"2.5e-1", {{tkReal, "2.5e-1", 0}, {tkNone, "", 6}}},
        ScanCase{"1.2.3", {{tkReal, "1.2", 0}, {tkReal, ".3", 3}, {tkNone, "", 5}}},
        // Malformed numbers are tkNone tokens holding what was taken.
        ScanCase{".", {{tkNone, ".", 0}}},
        ScanCase{"1e", {{tkNone, "1e", 0}}},
        ScanCase{"1e-", {{tkNone, "1e-", 0}}},
        ScanCase{"2.5E-x", {{tkNone, "2.5e-", 0}}},
        ScanCase{"$1F 0x1F", {{tkHex, "1f", 0}, {tkHex, "1f", 4}, {tkNone, "", 8}}},
        ScanCase{"0X1F", {{tkInteger, "0", 0}, {tkIdent, "x1f", 1}, {tkNone, "", 4}}},
        ScanCase{"$", {{tkNone, "", 0}}},
        ScanCase{"0x", {{tkNone, "", 0}}},
        ScanCase{"%12", {{tkArgument, "12", 0}, {tkNone, "", 3}}},
        ScanCase{"%", {{tkNone, "", 0}}},
        ScanCase{"%a", {{tkNone, "", 0}}},
        ScanCase{"( ) * + , - / [ ] ^ ~",
                 {{tkSymbol, "(", 0}, {tkSymbol, ")", 2}, {tkSymbol, "*", 4}, {tkSymbol, "+", 6},
                  {tkSymbol, ",", 8}, {tkSymbol, "-", 10}, {tkSymbol, "/", 12}, {tkSymbol, "[", 14},
                  {tkSymbol, "]", 16}, {tkSymbol, "^", 18}, {tkSymbol, "~", 20}, {tkNone, "", 21}}},
        ScanCase{"a<=b", {{tkIdent, "a", 0}, {tkCompare, "<=", 1}, {tkIdent, "b", 3}, {tkNone, "", 4}}},
        ScanCase{"a<>b", {{tkIdent, "a", 0}, {tkCompare, "<>", 1}, {tkIdent, "b", 3}, {tkNone, "", 4}}},
        ScanCase{"a>=b", {{tkIdent, "a", 0}, {tkCompare, ">=", 1}, {tkIdent, "b", 3}, {tkNone, "", 4}}},
        ScanCase{"= < >", {{tkCompare, "=", 0}, {tkCompare, "<", 2}, {tkCompare, ">", 4}, {tkNone, "", 5}}},
        ScanCase{"a<<2>>1", {{tkIdent, "a", 0}, {tkBitwise, "<<", 1}, {tkInteger, "2", 3},
                             {tkBitwise, ">>", 4}, {tkInteger, "1", 6}, {tkNone, "", 7}}},
        ScanCase{"! & |", {{tkBitwise, "!", 0}, {tkBitwise, "&", 2}, {tkBitwise, "|", 4}, {tkNone, "", 5}}},
        ScanCase{"a< =b", {{tkIdent, "a", 0}, {tkCompare, "<", 1}, {tkCompare, "=", 3}, {tkIdent, "b", 4},
                           {tkNone, "", 5}}},
        ScanCase{"a=>b", {{tkIdent, "a", 0}, {tkCompare, "=", 1}, {tkCompare, ">", 2}, {tkIdent, "b", 3},
                          {tkNone, "", 4}}},
        // Cyrillic letters (cp1251 0xC0-0xFF) are name bytes and keep their case.
        ScanCase{"\xC4\xE0\xEB\xFC\xED\xEE\xF1\xF2\xFC" "2",
                 {{tkIdent, "\xC4\xE0\xEB\xFC\xED\xEE\xF1\xF2\xFC" "2", 0}, {tkNone, "", 10}}},
        // Only TAB, LF, CR and space separate tokens.
        ScanCase{"\t\r\n 1", {{tkInteger, "1", 4}, {tkNone, "", 5}}},
        ScanCase{"1\v", {{tkInteger, "1", 0}, {tkNone, "", 1}}},
        ScanCase{"", {{tkNone, "", 0}}}));

// The operator code of every token before the first tkNone token.
std::vector<Op> Ops(std::string_view formula) {
    std::vector<Op> ops;
    ReadTokens(formula, [&ops](const Tokenizer& tok) {
        // The closing tkNone token is left out, so the lists below hold operators and operands
        // alone.
        if (tok.kind != tkNone) ops.push_back(tok.op);
    });
    return ops;
}

// The sign "!" and the word "xor" have different codes, opBitXor and opXor. Operands carry opNone,
// and a word is recognised just as a whole name: "andd" and "_or" stay operands.
TEST(Tokenizer, OperatorCodes) {
    struct Case {
        const char* formula;
        std::vector<Op> ops;
    };
    const Case cases[] = {
        {"( ) [ ] , ~ ^", {opOpen, opClose, opOpenIndex, opCloseIndex, opComma, opTilde, opCaret}},
        {"+ - * /", {opPlus, opMinus, opTimes, opSlash}},
        {"& | ! << >>", {opBitAnd, opBitOr, opBitXor, opShiftLeft, opShiftRight}},
        {"= <> < > <= >=", {opEqual, opNotEqual, opLess, opGreater, opLessEqual, opGreaterEqual}},
        // The words of the grammar in any mix of capitals.
        {"and OR Xor dIV mod NOT", {opAnd, opOr, opXor, opDiv, opMod, opNot}},
        // Other names are operands, also those that begin or end like a word.
        {"an andd or2 _or x0r d1v \xC4IV", {opNone, opNone, opNone, opNone, opNone, opNone, opNone}},
        {"1 1.5 $F %1 pi", {opNone, opNone, opNone, opNone, opNone}},
    };
    for (const Case& c : cases) EXPECT_EQ(Ops(c.formula), c.ops) << c.formula;
}

TEST(Tokenizer, UnrecognisedBytesAreEmptyTokensThatDoNotMove) {
    // The bytes 0xA8 and 0xB8 are the cp1251 letters that lie outside the range 0xC0-0xFF, so they
    // are not name bytes. The loop below adds them once more, which merely repeats the check.
    std::string bytes = "@;:?\"'{}#\\`\x7F\xA8\xB8";
    for (int c = 0x80; c <= 0xBF; ++c) bytes += static_cast<char>(c);
    for (int c = 0x00; c < 0x20; ++c) {
        // These three separate tokens and would be skipped, not reported. The zero byte is
        // included, which is why the formula is built as a std::string.
        if (c != '\t' && c != '\n' && c != '\r') bytes += static_cast<char>(c);
    }
    for (char c : bytes) {
        Tokenizer tok;
        tok.SetFormula(std::string("  ") + c + "1");
        tok.Restart();
        // The second read must give the same token again: the cursor stays at offset 2 and never
        // reaches the 1 behind the byte. A caller that waited for progress here would not end.
        for (int read = 0; read < 2; ++read) {
            tok.nextToken();
            EXPECT_EQ(tok.kind, tkNone) << "byte " << int(static_cast<unsigned char>(c));
            EXPECT_TRUE(tok.text().empty());
            EXPECT_EQ(tok.start(), 2);
            EXPECT_EQ(tok.Cursor(), 2);
        }
    }
}

// text() is the lowered form for matching names, while raw() keeps the spelling of the formula.
// Cursor 6 is the offset of the opening bracket, the first byte not taken.
TEST(Tokenizer, RawTextKeepsCaseAndCursorEndsBehindTheToken) {
    Tokenizer tok;
    tok.SetFormula("FooBar(1)");
    tok.Restart();
    tok.nextToken();
    EXPECT_EQ(tok.kind, tkIdent);
    EXPECT_EQ(tok.text(), "foobar");
    EXPECT_EQ(tok.raw(), "FooBar");
    EXPECT_EQ(tok.Cursor(), 6);
}

// Unlike an unrecognised byte, a malformed prefix is consumed: "0x" moves the cursor by 2 although
// its text is empty. In "%a" just the percent sign is taken.
TEST(Tokenizer, MalformedPrefixesLeaveTheCursorBehindThePrefix) {
    struct Case {
        const char* formula;
        int cursor;
    };
    for (const Case& c : {Case{"$", 1}, Case{"0x", 2}, Case{"%", 1}, Case{"%a", 1}, Case{".", 1}, Case{"1e+", 3}}) {
        Tokenizer tok;
        tok.SetFormula(c.formula);
        tok.Restart();
        tok.nextToken();
        EXPECT_EQ(tok.kind, tkNone) << c.formula;
        EXPECT_EQ(tok.Cursor(), c.cursor) << c.formula;
    }
}

// The byte 1 also serves as the end marker, so the byte alone does not mean the end. Here the
// token starts at offset 1 in a formula of 4 bytes, and the size must still count what follows.
TEST(Tokenizer, EndMarkerInsideTheFormulaIsAnOrdinaryUnrecognisedByte) {
    Tokenizer tok;
    tok.SetFormula(std::string("1\x01+2", 4));
    tok.Restart();
    tok.nextToken();
    tok.nextToken();
    EXPECT_EQ(tok.kind, tkNone);
    EXPECT_EQ(tok.start(), 1);
    EXPECT_EQ(tok.Formula().size(), 4u);
}

// The text of a formula set after a longer one, or set again from the
// tokenizer's own text, is exactly that formula with its end marker.
TEST(Tokenizer, FormulaSetAgainReplacesTheWholeText) {
    Tokenizer tok;
    tok.SetFormula("1 + 2 * foo\r\n- 3");
    tok.SetFormula("7\r\n");
    EXPECT_EQ(tok.Formula(), "7\r\n");
    // Source and target are the same text here, so the formula must survive being replaced by
    // itself.
    tok.SetFormula(tok.Formula());
    EXPECT_EQ(tok.Formula(), "7\r\n");
    tok.Restart();
    tok.nextToken();
    EXPECT_EQ(tok.kind, tkInteger);
    EXPECT_EQ(tok.integer, 7u);
    tok.nextToken();
    EXPECT_TRUE(tok.AtEnd());
    EXPECT_EQ(tok.start(), 3);
    EXPECT_EQ(tok.lineColumn(tok.start()), "2:1");
    tok.SetFormula("");
    tok.Restart();
    tok.nextToken();
    EXPECT_TRUE(tok.AtEnd());
    EXPECT_EQ(tok.start(), 0);
}

TEST(Tokenizer, LineColumn) {
    struct Case {
        std::string formula;
        int offset;
        const char* expected;
    };
    const Case cases[] = {
        {"1+2", 0, "1:1"},
        {"1+2", 3, "1:4"},
        {"1+\r\n*2", 4, "2:1"},   // CR LF is one line break
        {"1+\n*2", 3, "1:4"},     // a lone LF takes up a column
        {"1+\r*2", 3, "2:1"},     // a lone CR breaks the line
        {"a\r\rb", 3, "3:1"},
        {"a\r\n\r\n  b", 7, "3:3"},
        {"a\n\r\nb", 4, "2:1"},
        {"x\r\ny\rz", 5, "3:1"},
    };
    for (const Case& c : cases) {
        Tokenizer tok;
        tok.SetFormula(c.formula);
        EXPECT_EQ(tok.lineColumn(c.offset), c.expected) << "offset " << c.offset;
    }
}

// This formula has 32766 bytes, the longest that MathParse accepts. Its last byte has offset 32765
// and column 32766, close to 32767, where a signed 16-bit count would end.
TEST(Tokenizer, PositionsOfTheLongestFormulaDoNotWrap) {
    Tokenizer tok;
    tok.SetFormula(std::string(32765, ' ') + "@");
    tok.Restart();
    tok.nextToken();
    EXPECT_EQ(tok.start(), 32765);
    EXPECT_EQ(tok.lineColumn(tok.start()), "1:32766");
}

}  // namespace
}  // namespace velmora::mathparse
