/*
 * Checks how a typed line is split into a command and its argument, and what the notice for :fixed
 * says for a given width and precision. Both tests walk a table of inputs and expected results.
 * Parsing does not judge an argument: text after a known name is passed on as it is, and an
 * unrecognised line comes back as a formula with an empty argument.
 */
#include "tools/SessionCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using K = SessionCommandKind;

TEST(SessionCommand, NamesAndTheirArguments) {
    // A name must match whole and in case, with a blank between it and any argument; blanks around
    // either are dropped.
    const std::vector<std::pair<std::string, SessionCommand>> cases = {
        {":help", {K::Help, ""}},
        {"  :degrees ", {K::Degrees, ""}},
        {":radians", {K::Radians, ""}},
        {":fixed 10,3", {K::Fixed, "10,3"}},
        {":fixed\t 10,3  ", {K::Fixed, "10,3"}},
        {":fixed", {K::Fixed, ""}},
        {":plain", {K::Plain, ""}},
        {":quit", {K::Quit, ""}},
        {":q", {K::Quit, ""}},
        {":exit", {K::Quit, ""}},
        {":degrees now", {K::Degrees, "now"}},  // the session refuses the value
        // Anything else is a formula.
        {"2+3", {K::Formula, ""}},
        {":deg", {K::Formula, ""}},
        {":Help", {K::Formula, ""}},
        {"help", {K::Formula, ""}},
        {": help", {K::Formula, ""}},
        {":fixed10,3", {K::Formula, ""}},
        {"", {K::Formula, ""}},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        const SessionCommand command = ParseSessionCommand(line);
        EXPECT_EQ(command.kind, expected.kind);
        EXPECT_EQ(command.argument, expected.argument);
    }
}

// What :fixed says is what the formatting applies.
TEST(SessionCommand, FixedSaysWhatItApplies) {
    // Each pair is the width, then the decimals. These rows hold the width to 0 through 255 and
    // cut 300 decimals to 216. With -1 the digits are the width less 8, at most 18: 10 gives 2, 20
    // gives 12.
    const std::vector<std::pair<std::pair<int, int>, std::string>> cases = {
        {{10, 3}, "answers with 3 decimals, at least 10 characters wide\n"},
        {{300, 300}, "answers with 216 decimals, at least 255 characters wide\n"},
        {{-5, 2}, "answers with 2 decimals, at least 0 characters wide\n"},
        {{10, -1}, "answers in the scientific form with 2 digits, at least 10 characters wide\n"},
        {{20, -1}, "answers in the scientific form with 12 digits, at least 20 characters wide\n"},
        {{300, -1}, "answers in the scientific form with 18 digits, at least 255 characters wide\n"},
    };
    for (const auto& [value, notice] : cases) {
        EXPECT_EQ(FixedNotice(value.first, value.second), notice);
    }
}

}  // namespace
}  // namespace velmora
