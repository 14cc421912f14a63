// What Tab does in the session: completes the name in front of the cursor,
// one of the engine's built-in functions and constants, or at the start of
// the line one of the session's commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The engine's built-in constants and functions, as they are spelt.
const std::vector<std::string_view>& BuiltinNames();
// The session's commands, ":" included.
const std::vector<std::string_view>& SessionCommandNames();

struct Completion {
    // No name stands in front of the cursor (a number, an operator, nothing):
    // Tab is then a TAB character.
    bool tab = false;
    std::string insert;                     // what goes in at the cursor
    std::vector<std::string_view> choices;  // to list: several match and none is longer
};

// Completes `before`, the line up to the cursor (UTF-8). Names match
// without regard to the case of ASCII letters, as the engine reads them.
// One match is completed; several are completed as far as they agree, and
// listed when they agree no further; no match gives nothing.
Completion Complete(std::string_view before);

}  // namespace velmora
