/*
 * Splits a session line into its first word and the rest, looks the word up in a fixed table, and
 * puts a number format into words; no state is kept between calls.
 */
#include "tools/SessionCommand.h"

#include <algorithm>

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
        // The whole word must match, case included: ":fixed 10,3" gives Fixed with "10,3", while
        // ":fix" falls through to the default, Formula. The argument is a view into the line and
        // lasts no longer than the line's text.
        if (word == name.text) return {name.kind, Trim(text.substr(end))};
    }
    return {};
}

std::string FixedNotice(int width, int decimals) {
    width = std::clamp(width, 0, 255);
    if (decimals < 0) {
        // Width 12 is reported as 4 digits, width 5 as 2 and width 255 as 18.
        return "answers in the scientific form with " + std::to_string(std::clamp(width - 8, 2, 18)) +
               " digits, at least " + std::to_string(width) + " characters wide\n";
    }
    return "answers with " + std::to_string(std::min(decimals, 216)) + " decimals, at least " +
           std::to_string(width) + " characters wide\n";
}

}  // namespace velmora
