#include "tools/ErrorMarker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

namespace velmora {
namespace {

class ErrorMarkerTest : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

struct MarkerCase {
    std::string line;
    std::size_t index;
    int column;  // of the "^", the prompt being 2 columns wide
};

// The line fits on the row: the marker alone, under the character as the
// editor showed it behind the prompt.
TEST_F(ErrorMarkerTest, StandsUnderTheCharacterOnTheTypedLine) {
    const std::vector<MarkerCase> cases = {
        {"2+*3", 2, 4},
        {"2+", 2, 4},                 // behind the last character
        {"", 0, 2},                   // an empty formula
        {"1+Дальность", 2, 4},        // two bytes of UTF-8 are one column
        {"Дом+中", 4, 6},             // after Cyrillic letters
        {"\t1 2", 3, 10},             // the TAB runs from column 2 to 8
        {"1\t\t2", 3, 16},
        {std::string("\x01") + "1 2", 3, 6},  // shown as ^A
        {"1 2", 99, 5},               // an index past the end is the end
        {"1+е\u0301+2", 3, 4},        // a combining mark: under the letter it marks
        {"1+е\u0301+2", 4, 5},        // and it takes no column of its own
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ErrorMarker(c.line, c.index, 2, 80), std::string(c.column, ' ') + "^\n");
    }
}

// The column that a text shows its "^" in, and the character of `shown` in
// that column (every character of these texts is one column wide).
std::string CharacterAbove(const std::string& marker) {
    const std::size_t eol = marker.find('\n');
    const std::string shown = marker.substr(0, eol);
    const std::string below = marker.substr(eol + 1);
    const std::size_t column = below.find('^');
    std::size_t i = 0;
    for (std::size_t c = 0; c < column && i < shown.size(); ++c) {
        do ++i;
        while (i < shown.size() && (static_cast<unsigned char>(shown[i]) & 0xC0) == 0x80);
    }
    std::size_t n = 1;
    while (i + n < shown.size() && (static_cast<unsigned char>(shown[i + n]) & 0xC0) == 0x80) ++n;
    return i < shown.size() ? shown.substr(i, n) : std::string();
}

// A line that wrapped on the terminal: the part around the character is
// shown again, cut with "…", and the marker stands under it.
TEST_F(ErrorMarkerTest, RepeatsAnExcerptOfAWrappedLine) {
    const std::string line = "1234567890+ДДДДДДДДДД*/5+1234567890";
    const std::string marker = ErrorMarker(line, 22, 2, 20);
    EXPECT_EQ(CharacterAbove(marker), "/") << marker;
    EXPECT_EQ(marker.rfind("…", 0), 0u) << marker;  // cut in front
    EXPECT_NE(marker.find("…\n"), std::string::npos) << marker;  // and behind
    const std::size_t eol = marker.find('\n');
    EXPECT_EQ(std::count(marker.begin(), marker.end(), '\n'), 2) << marker;
    EXPECT_LT(eol, 20u * 2);  // one row of the terminal (Д is two bytes)

    // At the start the excerpt begins with the line itself; at the end the
    // marker stands behind its last character.
    EXPECT_EQ(CharacterAbove(ErrorMarker(line, 0, 2, 20)), "1");
    const std::string atEnd = ErrorMarker(line, 35, 2, 20);
    EXPECT_EQ(CharacterAbove(atEnd), "") << atEnd;
    EXPECT_EQ(atEnd.substr(atEnd.find('\n') - 1, 1), "0") << atEnd;

    // A TAB in the excerpt is shown as spaces, so the marker still fits it.
    const std::string tabs = "1\t\t\t\t\t\t\t\t\t\t\t2 3";
    EXPECT_EQ(CharacterAbove(ErrorMarker(tabs, 14, 2, 40)), "3");
}

}  // namespace
}  // namespace velmora
