/*
 * Writes the report of a broken invariant to stderr and ends the process, and turns raw bytes into
 * printable ASCII for such reports.
 */
#include "FuzzCheck.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace velmora::fuzz {

void Fail(const char* file, int line, const char* condition, const std::string& detail) {
    std::fprintf(stderr, "\n==== broken invariant at %s:%d\n  %s\n  %s\n", file, line, condition, detail.c_str());
    // abort need not flush open streams, so the report goes out first.
    std::fflush(stderr);
    std::abort();
}

std::string Quoted(std::string_view bytes, std::size_t limit) {
    static const char kHex[] = "0123456789abcdef";
    const std::size_t tail = limit / 4;
    // npos is tested first because limit + tail would wrap around. With limit 8 the tail is 2: 10
    // bytes appear whole, 11 lose only index 8.
    const bool cut = limit != std::string_view::npos && bytes.size() > limit + tail;
    std::string text = "\"";
    bool afterHexEscape = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (cut && i >= limit && i < bytes.size() - tail) {
            if (i == limit) {
                text += "\" ... \"";
                afterHexEscape = false;
            }
            continue;
        }
        // Where char is signed, 0xE9 would be negative and c >> 4 would index before kHex.
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool printable = c >= 0x20 && c < 0x7F;
        // A hex escape would swallow a hex digit that follows it.
        if (afterHexEscape && printable && std::isxdigit(c)) text += "\"\"";
        afterHexEscape = false;
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (printable) {
            text += static_cast<char>(c);
        } else {
            text += "\\x";
            text += kHex[c >> 4];
            text += kHex[c & 15];
            // The next byte may need the literal split: 0x01 then 'a' gives \x01""a.
            afterHexEscape = true;
        }
    }
    text += '"';
    return text;
}

}  // namespace velmora::fuzz
