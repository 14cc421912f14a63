// The commands of velmora-eval's interactive session: a line that begins
// with ":" and names one of them. Every other line is a formula.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

enum class SessionCommandKind { Formula, Help, Degrees, Radians, Fixed, Plain, Quit };

struct SessionCommand {
    SessionCommandKind kind = SessionCommandKind::Formula;
    std::string_view argument;  // what follows the command's name, trimmed
};

// Reads a line (without its line break). Spaces and TABs around the command
// and between it and its argument do not matter.
SessionCommand ParseSessionCommand(std::string_view line);

// What ":fixed W,P" says it applied, with W and P as given: W is held
// between 0 and 255, P at most 216, and a negative P is the scientific form
// with W-8 digits (2 to 18). Ends with a line break.
std::string FixedNotice(int width, int decimals);

}  // namespace velmora
