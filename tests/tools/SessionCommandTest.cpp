#include "tools/SessionCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using K = SessionCommandKind;

TEST(SessionCommand, NamesAndTheirArguments) {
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

}  // namespace
}  // namespace velmora
