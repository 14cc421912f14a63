/*
 * Takes the name that ends at the cursor, picks the table it belongs to and compares it with the
 * entries there. The outcome is a TAB character, text to insert, a list of choices, or an empty
 * result when there is nothing to add. Both tables are static, so the views handed out as choices
 * outlive the call.
 */
#include "tools/SessionCompletion.h"

#include <algorithm>

namespace velmora {

namespace {

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool StartsWith(std::string_view name, std::string_view prefix) {
    if (prefix.size() > name.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(prefix[i]) != Lower(name[i])) return false;
    }
    return true;
}

}  // namespace

const std::vector<std::string_view>& BuiltinNames() {
    static const std::vector<std::string_view> names = {
        "abs",   "arccos", "arcctg", "arcch", "arccth", "arcsh", "arcsin", "arcth", "arctg",
        "atan",  "ceil",   "ch",     "cos",   "ctg",    "cth",   "e",      "even",  "exp",
        "floor", "frac",   "lg",     "ln",    "log",    "max",   "min",    "odd",   "pi",
        "round", "sh",     "sign",   "sin",   "sqr",    "sqrt",  "tg",     "th",    "trunc",
    };
    return names;
}

const std::vector<std::string_view>& SessionCommandNames() {
    static const std::vector<std::string_view> names = {
        ":degrees", ":exit", ":fixed", ":help", ":plain", ":quit", ":radians",
    };
    return names;
}

Completion Complete(std::string_view before) {
    std::size_t start = before.size();
    while (start > 0 && IsNameCharacter(before[start - 1])) --start;
    bool command = false;
    // A colon starts a command only when nothing but blanks stands before it: " :he" gives the
    // word ":he", but "1:he" gives "he", which is looked up among the built-in names.
    if (start > 0 && before[start - 1] == ':' &&
        before.find_first_not_of(" \t") == start - 1) {
        command = true;
        --start;
    }
    const std::string_view word = before.substr(start);
    Completion completion;
    if (!command && (word.empty() || (word[0] >= '0' && word[0] <= '9'))) {
        completion.tab = true;
        return completion;
    }
    std::vector<std::string_view> matches;
    for (const std::string_view name : command ? SessionCommandNames() : BuiltinNames()) {
        if (StartsWith(name, word)) matches.push_back(name);
    }
    if (matches.empty()) return completion;
    // As far as every match agrees.
    std::size_t common = matches[0].size();
    // "sq" matches "sqr" and "sqrt", which agree on 3 characters, so "r" goes in; another Tab at
    // "sqr" can add nothing and lists both.
    for (const std::string_view m : matches) {
        std::size_t k = 0;
        while (k < common && k < m.size() && m[k] == matches[0][k]) ++k;
        common = k;
    }
    if (common > word.size()) {
        // Only the missing end goes in, so what was typed keeps its case: "FL" becomes "FLoor".
        completion.insert = std::string(matches[0].substr(word.size(), common - word.size()));
    } else if (matches.size() > 1) {
        completion.choices = matches;
    }
    return completion;
}

}  // namespace velmora
