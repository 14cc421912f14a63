#include "tools/BatchLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
namespace {

struct LineCase {
    std::string line;
    std::vector<std::string> fields;  // empty when the line is malformed
};

const LineCase kLines[] = {
    {"", {""}},
    {"1+1", {"1+1"}},
    {"10^(%1)\t1\t-90", {"10^(%1)", "1", "-90"}},
    {"\t\t", {"", "", ""}},
    {"a\\tb\\rc\\nd\\\\e", {"a\tb\rc\nd\\e"}},
    {"\\\\t\t\\\\\\t", {"\\t", "\\\t"}},  // escaped backslash, then a plain t
    {"x\r", {"x\r"}},                     // a raw CR is an ordinary byte here
    {"\xC4\xE0\t\xFF", {"\xC4\xE0", "\xFF"}},
    {"1\\", {}},
    {"1\\\t2", {}},
    {"1\\q", {}},
    {"\\0", {}},
};

TEST(BatchLine, SplitsFieldsAndResolvesEscapes) {
    BatchLine line;
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.line);
        const char* error = line.Parse(c.line);
        if (c.fields.empty()) {
            EXPECT_NE(error, nullptr);
            continue;
        }
        ASSERT_EQ(error, nullptr) << error;
        ASSERT_EQ(line.FieldCount(), c.fields.size());
        for (std::size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(line.Field(i), c.fields[i]);
        if (c.fields.size() > 1) {
            EXPECT_EQ(line.Rest()[0], c.fields[1]);
        }
    }
}

// Every field of a long line with escapes, read after the whole line is split.
TEST(BatchLine, FieldsOfALongLineWithEscapesAllHoldTheirText) {
    std::string text;
    std::vector<std::string> expected;
    for (int i = 0; i < 500; ++i) {
        if (i > 0) text += '\t';
        text += "f" + std::to_string(i) + "\\t" + std::string(static_cast<std::size_t>(i % 7), 'x');
        expected.push_back("f" + std::to_string(i) + "\t" + std::string(static_cast<std::size_t>(i % 7), 'x'));
    }
    BatchLine line;
    ASSERT_EQ(line.Parse(text), nullptr);
    ASSERT_EQ(line.FieldCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(line.Field(i), expected[i]) << i;
}

TEST(BatchLine, FewerFieldsThanTheLineBeforeLeaveNoStaleText) {
    BatchLine line;
    ASSERT_EQ(line.Parse("long formula\targ one\targ two"), nullptr);
    ASSERT_EQ(line.Parse("f\tx"), nullptr);
    ASSERT_EQ(line.FieldCount(), 2u);
    EXPECT_EQ(line.Field(0), "f");
    EXPECT_EQ(line.Field(1), "x");
}

// Lines in a row that share, or nearly share, the first field of the line
// before: the rest of each is still split, checked for escapes and for
// bytes above 127, whichever way the line begins.
TEST(BatchLine, LinesThatRepeatTheFirstFieldAreReadWhole) {
    const struct {
        std::string line;
        std::vector<std::string> fields;  // empty when the line is malformed
        bool ascii;
    } rows[] = {
        {"10^(%1)/2\\q\t1", {}, true},
        {"10^(%1)/2\t\\", {}, true},
        {"10^(%1)/2\t1\t2", {"10^(%1)/2", "1", "2"}, true},
        {"10^(%1)/2\t-90", {"10^(%1)/2", "-90"}, true},
        {"10^(%1)/2", {"10^(%1)/2"}, true},
        {"10^(%1)/2\t", {"10^(%1)/2", ""}, true},
        {"10^(%1)/2x\t5", {"10^(%1)/2x", "5"}, true},
        {"10^(%1)/2\t5\t\\q", {}, true},
        {"10^(%1)/2\t5\t\\t", {"10^(%1)/2", "5", "\t"}, true},
        {"10^(%1)/2\t\xC4\xE0", {"10^(%1)/2", "\xC4\xE0"}, false},
        {"10^(%1)/2\t12345678901234567\t8", {"10^(%1)/2", "12345678901234567", "8"}, true},
        {"10^(%1)\t1", {"10^(%1)", "1"}, true},
        {"\t1", {"", "1"}, true},
        {"\t\t", {"", "", ""}, true},
        {"1", {"1"}, true},
        {"1\t\x80", {"1", "\x80"}, false},
    };
    BatchLine line;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const char* error = line.Parse(row.line);
        EXPECT_EQ(line.Ascii(), row.ascii);
        if (row.fields.empty()) {
            EXPECT_NE(error, nullptr);
            continue;
        }
        ASSERT_EQ(error, nullptr) << error;
        ASSERT_EQ(line.FieldCount(), row.fields.size());
        for (std::size_t i = 0; i < row.fields.size(); ++i) EXPECT_EQ(line.Field(i), row.fields[i]);
    }
}

// Equal tags stand for equal first fields: a line that repeats the plain
// first field has its tag whatever follows it; a new first field, even one
// seen before, has a new tag; a first field with escapes or other bytes 0.
TEST(BatchLine, LinesThatRepeatAPlainFirstFieldShareItsTag) {
    enum Tag { New, Same, None };
    const struct {
        std::string line;
        Tag tag;
    } rows[] = {
        {"\t1", None},
        {"f\t1", New},
        {"f\t2", Same},
        {"f\t\\t", Same},
        {"f\t\xC4", Same},
        {"f\t\\q", Same},
        {"g\t1", New},
        {"f\t1", New},
        {"f\\t\t1", None},
        {"f\t1", Same},
        {"\xC4\t1", None},
        {"f\t3", Same},
        {"f", New},
        {"f\t", Same},
    };
    BatchLine line;
    std::vector<std::uint64_t> seen;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        line.Parse(row.line);
        const std::uint64_t tag = line.FirstTag();
        switch (row.tag) {
        case New:
            EXPECT_NE(tag, 0u);
            EXPECT_EQ(std::find(seen.begin(), seen.end(), tag), seen.end());
            seen.push_back(tag);
            break;
        case Same: EXPECT_EQ(tag, seen.back()); break;
        case None: EXPECT_EQ(tag, 0u); break;
        }
    }
}

}  // namespace
}  // namespace velmora
