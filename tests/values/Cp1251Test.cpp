#include "values/Cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

struct RoundTrip {
    const char* utf8;
    const char* cp1251;
};

TEST(Cp1251, ConvertsBothWays) {
    const RoundTrip cases[] = {
        {"", ""},
        {"10^( (%1 - %2) )", "10^( (%1 - %2) )"},
        {"\xD0\x90\xD1\x8F", "\xC0\xFF"},                       // А я: the ends of the letter block
        {"\xD0\x81\xD1\x91", "\xA8\xB8"},                       // Ё ё
        {"\xE2\x84\x96 \xE2\x82\xAC", "\xB9 \x88"},             // № €
        {"\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0", "\xCE\xF8\xE8\xE1\xEA\xE0"},  // Ошибка
        {"\xC2\xA0\xC2\xBB", "\xA0\xBB"},                       // no-break space, »
    };
    for (const RoundTrip& c : cases) {
        std::string cp;
        ASSERT_TRUE(Utf8ToCp1251(c.utf8, cp)) << c.utf8;
        EXPECT_EQ(cp, c.cp1251) << c.utf8;
        EXPECT_EQ(Cp1251ToUtf8(c.cp1251), c.utf8);
    }
}

TEST(Cp1251, RefusesWhatItCannotHold) {
    const char* cases[] = {
        "\xC3\xA9",          // é: not in the code page
        "\xF0\x9F\x93\xA1",  // a four-byte character
        "\xEF\xBF\xBD",      // U+FFFD, which stands for the unassigned byte only when decoding
        "\xD0",              // truncated sequence
        "\x80",              // stray continuation byte
        "\xC0\xAF",          // overlong form of "/"
        "\xED\xA0\x80",      // a surrogate
        "\xE2\x82",          // truncated three-byte sequence
    };
    for (const char* c : cases) {
        std::string cp;
        EXPECT_FALSE(Utf8ToCp1251(c, cp)) << testing::PrintToString(std::string(c));
    }
}

TEST(Cp1251, UnassignedByteDecodesToReplacementCharacter) {
    EXPECT_EQ(Cp1251ToUtf8("a\x98z"), "a\xEF\xBF\xBDz");
}

}  // namespace
}  // namespace velmora
