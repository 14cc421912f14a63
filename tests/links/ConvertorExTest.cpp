/*
 * Checks the text that ConvertorEx makes from a value and what it answers when asked for its last
 * result. A test fires a value into convert through the fixture's Convert helper, and the linked
 * sink collects what the element sends out. Value then answers from what that conversion left in
 * the element, in a kind chosen by Mode. Element, sink and settings live in the fixture, so steps
 * within one test build on each other and loops have to reset what they reuse.
 */
#include "links/ConvertorEx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "LinkTestSupport.h"

namespace velmora {
namespace {

using namespace velmora::testing;

class ConvertorExTest : public LiveLinksTest {
protected:
    // Mode 15 is one of the modes for which Value answers with text. The output is linked here,
    // before a test body can fire anything.
    ConvertorExTest() {
        element.Mode = 15;
        element.Width = 10;
        element.Decimals = 3;
        element.onResult = result.Link();
    }
    // Fire works on the record itself, so the value is first put into a member. Afterwards
    // incoming holds whatever the element left there, while the caller's constant is untouched.
    void Convert(TData v) {
        incoming = v;
        Fire(MakeLink<&ConvertorEx::convert>(0, element), incoming);
    }

    Sink result{"result"};
    ConvertorEx element;
    TData incoming;
};

// The calculator's settings: width 10, 3 decimals.
TEST_F(ConvertorExTest, FormatsTheIncomingRealAsFixedText) {
    // Width pads on the left and does not cut: 12.346 has six characters and gets four blanks,
    // while 1e10 with three decimals takes 15 characters and comes out whole. -0.0004 rounds to
    // zero but keeps its minus sign. Integers, text and null are converted as reals, null counting
    // as 0.
    const struct {
        TData value;
        const char* text;
    } cases[] = {
        {Real(12.3456), "    12.346"},
        {Real(0.001), "     0.001"},
        {Real(1e10), "10000000000.000"},
        {Real(-5), "    -5.000"},
        {Real(-0.0004), "    -0.000"},
        {Real(0.18344735), "     0.183"},
        {Integer(7), "     7.000"},
        {Text("2.5"), "     2.500"},
        {Null(), "     0.000"},
    };
    for (const auto& c : cases) {
        // Without this, the size check would count earlier cases and Received[0] would still be
        // the first case's text.
        result.Received.clear();
        Convert(c.value);
        ASSERT_EQ(result.Received.size(), 1u) << c.text;
        EXPECT_TRUE(SameValue(result.Received[0], Text(c.text)));
        EXPECT_EQ(element.StoredText(), c.text);
        EXPECT_EQ(result.Received[0].Next, nullptr);
    }
}

TEST_F(ConvertorExTest, LinkedDataIsReadInsteadOfTheEvent) {
    // The link offers -90 and the event 433, so the text alone shows which one was converted.
    Source data(Integer(-90));
    element.Data = data.Link();
    Convert(Real(433));
    EXPECT_EQ(data.Calls, 1);
    EXPECT_TRUE(SameValue(result.Received.at(0), Text("   -90.000")));
}

// Width and Decimals are 32-bit settings handed on unchecked: any value
// gives a text, never a failure.
TEST_F(ConvertorExTest, AnyWidthAndDecimalsGiveAText) {
    constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
    // A negative Decimals selects the exponent form, and so does 2e36 despite its three decimals;
    // a positive number then starts with a blank where the minus sign would stand. The huge
    // settings end at limits: width stops at 255 characters (254 blanks and the 1), and decimals
    // stop at 216 (the 5 and 215 zeros).
    const struct {
        std::int32_t width;
        std::int32_t decimals;
        double x;
        std::string text;
    } cases[] = {
        {kLowest, 3, 12.3456, "12.346"},
        {kLowest, 3, 2e36, " 2.0E+0036"},
        {kLowest, -1, -0.001, "-1.0E-0003"},
        {kLowest, kLowest, 5.0, " 5.0E+0000"},
        {kHighest, 0, 1.0, std::string(254, ' ') + "1"},
        {0, kHighest, 0.5, "0.5" + std::string(215, '0')},
    };
    for (const auto& c : cases) {
        element.Width = c.width;
        element.Decimals = c.decimals;
        result.Received.clear();
        Convert(Real(c.x));
        ASSERT_EQ(result.Received.size(), 1u) << c.width << "," << c.decimals;
        EXPECT_TRUE(SameValue(result.Received[0], Text(c.text))) << c.width << "," << c.decimals;
    }
}

TEST_F(ConvertorExTest, StoredOnlySettingsDoNotChangeTheText) {
    // Had these been used, the padding or the number of decimals would differ from the plain width
    // 10, 3 decimals result expected below.
    element.Digits = 2;
    element.FillChar = "*";
    element.CurrencyWords[0] = "\xF0\xF3\xE1\xEB\xFC";
    Convert(Real(1.5));
    EXPECT_TRUE(SameValue(result.Received.at(0), Text("     1.500")));
}

// Value answers the last result in the kind that Mode selects. convert writes
// only the text, so the integer and real slots stay 0.
TEST_F(ConvertorExTest, ValueAnswersByModeGroup) {
    // One conversion serves all four loops: changing Mode afterwards changes only how Value
    // reports the stored result.
    Convert(Real(12.3456));
    // The three lists together cover 0 to 16 with no overlap; the last loop takes the remaining
    // values of the byte.
    const std::uint8_t realModes[] = {10};
    const std::uint8_t integerModes[] = {1, 2, 3, 5, 7, 12};
    const std::uint8_t textModes[] = {0, 4, 6, 8, 9, 11, 13, 14, 15, 16};
    for (std::uint8_t mode : realModes) {
        element.Mode = mode;
        TData answer;
        element.Value(answer, 0);
        EXPECT_TRUE(SameValue(answer, Real(0))) << "Mode " << int(mode);
    }
    for (std::uint8_t mode : integerModes) {
        element.Mode = mode;
        TData answer;
        element.Value(answer, 0);
        EXPECT_TRUE(SameValue(answer, Integer(0))) << "Mode " << int(mode);
    }
    for (std::uint8_t mode : textModes) {
        element.Mode = mode;
        TData answer;
        element.Value(answer, 0);
        EXPECT_TRUE(SameValue(answer, Text("    12.346"))) << "Mode " << int(mode);
    }
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
    // end.
    for (int mode = 17; mode <= 255; ++mode) {
        element.Mode = static_cast<std::uint8_t>(mode);
        TData answer;
        element.Value(answer, 0);
        EXPECT_EQ(answer.Kind, dtNull) << "Mode " << mode;
    }
}

TEST_F(ConvertorExTest, ValueIsEmptyTextBeforeAnyConversion) {
    TData event = Integer(1);
    const TData answer = ReadValue(event, MakeLink<&ConvertorEx::Value>(0, element));
    EXPECT_TRUE(SameValue(answer, Text("")));
    EXPECT_TRUE(SameValue(event, Integer(1))) << "a linked read leaves the event alone";
}

TEST_F(ConvertorExTest, ValueThroughALinkFollowsTheLastConversion) {
    // The link is made before the first conversion, so both reads prove that the element is asked
    // at the time of the read.
    const EventLink value = MakeLink<&ConvertorEx::Value>(0, element);
    TData none;
    Convert(Real(1));
    EXPECT_EQ(ReadAsText(none, value, ""), "     1.000");
    Convert(Real(2));
    EXPECT_EQ(ReadAsText(none, value, ""), "     2.000");
}

}  // namespace
}  // namespace velmora
