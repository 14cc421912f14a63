// Conversion between UTF-8 and the Cyrillic Windows code page 1251, in which
// the engine's texts and the program's own texts are kept.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Converts UTF-8 to cp1251 bytes. Returns false (and leaves `out` undefined)
// when the text is not valid UTF-8 or holds a character that cp1251 lacks.
bool Utf8ToCp1251(std::string_view utf8, std::string& out);
// Converts cp1251 bytes to UTF-8; the one unassigned byte (0x98) becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view cp1251);

}  // namespace velmora
