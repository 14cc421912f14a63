// Invariant checks for the fuzz targets: a broken invariant prints what was
// expected and what came out, then aborts, which libFuzzer records as a
// finding together with the input that caused it.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace velmora::fuzz {

[[noreturn]] void Fail(const char* file, int line, const char* condition, const std::string& detail);

// A byte string as a C literal, so that any input can be shown on one line.
// Past `limit` bytes only the head and a tail of a quarter of the limit are shown.
std::string Quoted(std::string_view bytes, std::size_t limit = std::string_view::npos);

}  // namespace velmora::fuzz

// FUZZ_CHECK(condition, stream-expression): the detail is built only on failure.
#define FUZZ_CHECK(condition, detail)                                                 \
    do {                                                                              \
        if (!(condition)) {                                                           \
            std::ostringstream fuzzDetail_;                                           \
            fuzzDetail_.precision(17);                                                \
            fuzzDetail_ << detail;                                                    \
            ::velmora::fuzz::Fail(__FILE__, __LINE__, #condition, fuzzDetail_.str()); \
        }                                                                             \
    } while (false)
