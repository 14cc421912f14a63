// The line under a formula typed at the session's prompt that points at the
// character where the engine failed, as compilers point at a column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Returns what to print right after the typed line so that a "^" stands
// under character `index` of `line` (UTF-8 as typed; the index counts
// characters, so the engine's offset, one cp1251 byte per character, can be
// used as it is; an index at the end points just behind the last character;
// a combining mark is pointed at under the character it combines with).
// The line was shown behind a prompt `promptWidth` columns wide on a terminal
// `columns` wide, the way a line editor shows it: a TAB runs to the next
// multiple of 8, a control character takes two columns (^X), any other its
// width on the terminal. When prompt and line did not fit on one row, the
// text first repeats the part of the line around the character (with "…"
// where it was cut), and the marker goes under that. Ends with a line break.
// The first column behind `text` (UTF-8) shown from `column` on, by the
// rules above.
int ColumnAfter(std::string_view text, int column);

std::string ErrorMarker(std::string_view line, std::size_t index, int promptWidth, int columns);

}  // namespace velmora
