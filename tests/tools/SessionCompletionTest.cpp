#include "tools/SessionCompletion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mathparse/Builtins.h"

namespace velmora {
namespace {

struct CompletionCase {
    std::string before;  // the line up to the cursor
    bool tab;
    std::string insert;
    std::vector<std::string_view> choices;
};

TEST(SessionCompletion, CompletesNamesAndCommands) {
    const std::vector<CompletionCase> cases = {
        {"sq", false, "r", {}},                      // sqr and sqrt agree that far
        {"sqr", false, "", {"sqr", "sqrt"}},         // then they are listed
        {"1+arcc", false, "", {"arccos", "arcctg", "arcch", "arccth"}},
        {"1+arcco", false, "s", {}},                 // one match
        {"2*P", false, "i", {}},                     // case does not matter
        {"fl", false, "oor", {}},
        {"zz", false, "", {}},                       // nothing matches
        {":de", false, "grees", {}},                 // a command at the start
        {"  :f", false, "ixed", {}},
        {":", false, "", {":degrees", ":exit", ":fixed", ":help", ":plain", ":quit", ":radians"}},
        {"1+:de", false, "", {}},                    // not at the start: no command
        {"", true, "", {}},                          // no name: a TAB
        {"12", true, "", {}},
        {"1+", true, "", {}},
        {"Дом", true, "", {}},
    };
    for (const CompletionCase& c : cases) {
        SCOPED_TRACE(c.before);
        const Completion completion = Complete(c.before);
        EXPECT_EQ(completion.tab, c.tab);
        EXPECT_EQ(completion.insert, c.insert);
        EXPECT_EQ(completion.choices, c.choices);
    }
}

// Every name offered is one the engine knows, and every function and
// constant it knows is offered.
TEST(SessionCompletion, TheNamesAreTheEnginesOwn) {
    int reserved = 0;
    for (const std::string_view name : BuiltinNames()) {
        const mathparse::Name n = mathparse::LookupName(name);
        EXPECT_NE(n, mathparse::Name::Unknown) << name;
        reserved += mathparse::IsReserved(n);
    }
    EXPECT_EQ(reserved, 0);
    // 34 functions and two constants.
    EXPECT_EQ(BuiltinNames().size(), 36u);
}

}  // namespace
}  // namespace velmora
