/*
 * Steps through a newest-first list for lines that contain the pattern. Typing, erasing and asking
 * for an older match differ only in where they let Find begin; it records the first match at or
 * after that index.
 */
#include "tools/HistorySearch.h"

namespace velmora {

void HistorySearch::Start(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    pattern_.clear();
    active_ = true;
    found_ = false;
    index_ = 0;
    offset_ = 0;
}

void HistorySearch::Find(std::size_t from) {
    for (std::size_t i = from; i < lines_.size(); ++i) {
        const std::size_t at = lines_[i].find(pattern_);
        if (at != std::string::npos) {
            found_ = true;
            index_ = i;
            offset_ = at;
            return;
        }
    }
    found_ = false;
}

void HistorySearch::Type(const std::string& character) {
    pattern_ += character;
    // Starts at the present line, not after it, so a match at 3 stays at 3 if it still fits.
    Find(found_ ? index_ : 0);
}

void HistorySearch::Erase() {
    if (pattern_.empty()) return;
    // Steps back over UTF-8 continuation bytes to the lead byte: for C3 A9 both go.
    std::size_t n = pattern_.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(pattern_[n]) & 0xC0) == 0x80) --n;
    pattern_.resize(n);
    // An empty pattern would match the newest line at offset 0.
    if (pattern_.empty()) {
        found_ = false;
        return;
    }
    Find(0);
}

void HistorySearch::Older() {
    if (pattern_.empty()) return;
    if (!found_) {
        Find(0);
        return;
    }
    // With nothing older the line found stays.
    const std::size_t index = index_, offset = offset_;
    Find(index_ + 1);
    if (!found_) {
        found_ = true;
        index_ = index;
        offset_ = offset;
    }
}

const std::string& HistorySearch::Line() const {
    // Static, since the reference returned must outlive the call.
    static const std::string none;
    return found_ ? lines_[index_] : none;
}

}  // namespace velmora
