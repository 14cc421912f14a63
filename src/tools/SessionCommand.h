// The commands of velmora-eval's interactive session: a line that begins
// with ":" and names one of them. Every other line is a formula.
#pragma once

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

}  // namespace velmora
