#include "tools/BatchLine.h"

#include <cstdint>
#include <cstring>

namespace velmora {

namespace {

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
constexpr std::uint64_t kTabs = 0x0909090909090909ULL;
constexpr std::uint64_t kBackslashes = 0x5C5C5C5C5C5C5C5CULL;

// The top bit of each byte of w that is zero, and of no other.
inline std::uint64_t ZeroBytes(std::uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); }

// Eight bytes from p, the first one lowest.
inline std::uint64_t LoadWord(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

// The last 1..7 bytes from p, zeros after them: a zero is neither TAB nor
// backslash nor a high byte.
inline std::uint64_t LoadTail(const char* p, std::size_t count) {
    char bytes[8] = {};
    std::memcpy(bytes, p, count);
    return LoadWord(bytes);
}

}  // namespace

// One pass over the line, eight bytes at a time: the TABs it meets end the
// fields, and whether a backslash or a byte above 127 came by is noted (and
// which of them, in a second look at a line that has any). A line that
// begins with the plain first field of the line before it and a TAB, as the
// lines of one formula do, is scanned from that TAB on.
const char* BatchLine::Parse(std::string_view line) {
    const char* const data = line.data();
    const std::size_t size = line.size();
    // The fields go to `field`; room for them up to fieldsEnd is made
    // before a word's TABs are taken, eight at most.
    std::string_view* field = fields_.data();
    std::string_view* fieldsEnd = field + fields_.size();
    const auto makeRoom = [&](std::ptrdiff_t count) {
        if (fieldsEnd - field < count) {
            field = GrowFields(static_cast<std::size_t>(field - fields_.data()));
            fieldsEnd = fields_.data() + fields_.size();
        }
    };
    std::uint64_t special = 0;  // the top bit of a byte above 127 or of a backslash
    std::size_t start = 0, at = 0;
    const std::size_t known = plainFirst_.size();
    const bool sameFirst = size > known && data[known] == '\t' && std::memcmp(data, plainFirst_.data(), known) == 0;
    if (sameFirst) {
        makeRoom(1);
        *field++ = std::string_view(data, known);
        start = at = known + 1;
    }
    const auto scan = [&](std::uint64_t w, std::size_t from) {
        special |= w | ZeroBytes(w ^ kBackslashes);
        std::uint64_t tabs = ZeroBytes(w ^ kTabs);
        if (tabs == 0) return;
        makeRoom(8);
        do {
            const std::size_t tab = from + (static_cast<std::size_t>(__builtin_ctzll(tabs)) >> 3);
            *field++ = std::string_view(data + start, tab - start);
            start = tab + 1;
            tabs &= tabs - 1;
        } while (tabs != 0);
    };
    for (; size - at >= 8; at += 8) scan(LoadWord(data + at), at);
    if (at < size) {
        // The last bytes: the word that ends the line, less those already seen.
        const std::size_t rest = size - at;
        const std::uint64_t w = size >= 8 ? LoadWord(data + size - 8) >> (8 * (8 - rest)) : LoadTail(data + at, rest);
        scan(w, at);
    }
    makeRoom(1);
    *field++ = std::string_view(data + start, size - start);
    count_ = static_cast<std::size_t>(field - fields_.data());
    bool backslashes = false;
    ascii_ = true;
    if ((special & kHigh) != 0) {
        for (std::size_t i = 0; i < size && ascii_; ++i) ascii_ = static_cast<unsigned char>(data[i]) < 128;
        backslashes = std::memchr(data, '\\', size) != nullptr;
    }
    // A line that begins with the plain first field and a TAB has that
    // field whatever follows, escapes or not: its tag is that field's.
    firstTag_ = sameFirst ? plainTag_ : 0;
    if (backslashes) {
        count_ = 0;
        return Resolve(line);
    }
    if (!sameFirst && ascii_) {
        plainFirst_.assign(fields_[0].data(), fields_[0].size());
        firstTag_ = ++plainTag_;
    }
    return nullptr;
}

std::string_view* BatchLine::GrowFields(std::size_t count) {
    fields_.resize(2 * count + 8);
    return fields_.data() + count;
}

// A line with escapes: the fields are resolved into resolved_, whose
// storage is reserved for the whole line first, so that the views taken
// of it afterwards are not moved by a reallocation.
const char* BatchLine::Resolve(std::string_view line) {
    resolved_.clear();
    resolved_.reserve(line.size());
    ends_.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        // Plain bytes are copied a run at a time.
        const std::size_t start = i;
        while (i < line.size() && line[i] != '\t' && line[i] != '\\') ++i;
        resolved_.append(line.data() + start, i - start);
        if (i == line.size()) break;

        if (line[i++] == '\t') {
            ends_.push_back(resolved_.size());
            continue;
        }
        if (i == line.size() || line[i] == '\t') return "backslash at the end of a field";
        switch (line[i++]) {
        case 't': resolved_.push_back('\t'); break;
        case 'r': resolved_.push_back('\r'); break;
        case 'n': resolved_.push_back('\n'); break;
        case '\\': resolved_.push_back('\\'); break;
        default: return "unknown escape (the known ones are \\t \\r \\n \\\\)";
        }
    }
    ends_.push_back(resolved_.size());
    const std::string_view all = resolved_;
    std::size_t start = 0;
    for (const std::size_t end : ends_) {
        AddField(all.data() + start, end - start);
        start = end;
    }
    return nullptr;
}

}  // namespace velmora
