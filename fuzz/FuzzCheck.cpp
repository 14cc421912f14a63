#include "FuzzCheck.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace velmora::fuzz {

void Fail(const char* file, int line, const char* condition, const std::string& detail) {
    std::fprintf(stderr, "\n==== broken invariant at %s:%d\n  %s\n  %s\n", file, line, condition, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string Quoted(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string text = "\"";
    bool afterHexEscape = false;
    for (unsigned char c : bytes) {
        const bool printable = c >= 0x20 && c < 0x7F;
        // A hex escape would swallow a hex digit that follows it.
        if (afterHexEscape && printable && std::isxdigit(c)) text += "\"\"";
        afterHexEscape = false;
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (printable) {
            text += static_cast<char>(c);
        } else {
            text += "\\x";
            text += kHex[c >> 4];
            text += kHex[c & 15];
            afterHexEscape = true;
        }
    }
    text += '"';
    return text;
}

}  // namespace velmora::fuzz
