#include "tools/ErrorMarker.h"

#include <cwchar>
#include <vector>

namespace velmora {

namespace {

constexpr int kTabStop = 8;
constexpr std::string_view kEllipsis = "…";

// The UTF-8 characters of a line; a malformed byte is a character of its own.
std::vector<std::string_view> Characters(std::string_view line) {
    std::vector<std::string_view> chars;
    std::size_t i = 0;
    while (i < line.size()) {
        const auto lead = static_cast<unsigned char>(line[i]);
        std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        for (std::size_t k = 1; k < n; ++k) {
            if (i + k >= line.size() || (static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) {
                n = 1;
                break;
            }
        }
        chars.push_back(line.substr(i, n));
        i += n;
    }
    return chars;
}

bool IsControl(std::string_view ch) {
    const auto c = static_cast<unsigned char>(ch[0]);
    return ch.size() == 1 && (c < 0x20 || c == 0x7F);
}

// The column after `ch` when it starts at `column`.
int Advance(std::string_view ch, int column) {
    if (ch == "\t") return (column / kTabStop + 1) * kTabStop;
    if (IsControl(ch)) return column + 2;
    std::mbstate_t state{};
    wchar_t wc;
    const std::size_t n = std::mbrtowc(&wc, ch.data(), ch.size(), &state);
    if (n != ch.size()) return column + 1;
    const int width = wcwidth(wc);
    return column + (width < 0 ? 1 : width);
}

// A character as the excerpt shows it, starting at `column`: a TAB as spaces,
// a control character as ^X.
void Show(std::string_view ch, int column, std::string& out) {
    if (ch == "\t") {
        out.append(Advance(ch, column) - column, ' ');
    } else if (IsControl(ch)) {
        out += '^';
        out += static_cast<char>(ch[0] ^ 0x40);
    } else {
        out += ch;
    }
}

// Spaces up to `column`, then the marker.
std::string MarkerAt(int column) {
    std::string s(column, ' ');
    s += "^\n";
    return s;
}

}  // namespace

int ColumnAfter(std::string_view text, int column) {
    for (const std::string_view ch : Characters(text)) column = Advance(ch, column);
    return column;
}

std::string ErrorMarker(std::string_view line, std::size_t index, int promptWidth, int columns) {
    const std::vector<std::string_view> chars = Characters(line);
    if (index > chars.size()) index = chars.size();
    // A mark that combines with the character before it takes no column of
    // its own: the marker goes under that character.
    while (index > 0 && index < chars.size() && Advance(chars[index], 0) == 0) --index;

    int column = promptWidth, markerColumn = promptWidth;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (i == index) markerColumn = column;
        column = Advance(chars[i], column);
    }
    if (index == chars.size()) markerColumn = column;
    // The marker behind the last character needs a column of its own too.
    if (columns <= 0 || column < columns) return MarkerAt(markerColumn);

    // The excerpt: up to half a row before the character, then what fits.
    const int room = columns - 2;  // leaves room for the "…" at either end
    std::size_t first = index;
    int before = 0;
    while (first > 0 && before < room / 2) before += Advance(chars[--first], 0);
    std::string excerpt;
    int at = 0;
    if (first > 0) {
        excerpt += kEllipsis;
        at = 1;
    }
    int marker = at;
    std::size_t i = first;
    for (; i < chars.size(); ++i) {
        if (i == index) marker = at;
        const int next = Advance(chars[i], at);
        if (next > room && i > index) break;
        Show(chars[i], at, excerpt);
        at = next;
    }
    if (i == index) marker = at;
    if (i < chars.size()) excerpt += kEllipsis;
    excerpt += '\n';
    return excerpt + MarkerAt(marker);
}

}  // namespace velmora
