#include "tools/SessionCommand.h"

namespace velmora {

namespace {

struct Name {
    std::string_view text;
    SessionCommandKind kind;
};

constexpr Name kNames[] = {
    {":help", SessionCommandKind::Help},       {":degrees", SessionCommandKind::Degrees},
    {":radians", SessionCommandKind::Radians}, {":fixed", SessionCommandKind::Fixed},
    {":plain", SessionCommandKind::Plain},     {":quit", SessionCommandKind::Quit},
    {":q", SessionCommandKind::Quit},          {":exit", SessionCommandKind::Quit},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

SessionCommand ParseSessionCommand(std::string_view line) {
    const std::string_view text = Trim(line);
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string_view word = text.substr(0, end);
    for (const Name& name : kNames) {
        if (word == name.text) return {name.kind, Trim(text.substr(end))};
    }
    return {};
}

}  // namespace velmora
