// The session's incremental search back through its history (Ctrl-R): the
// lines that hold what was typed, newest first. The lines and the pattern
// are UTF-8 and are compared as such, so any character a line can hold can
// be searched for.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmora {

class HistorySearch {
public:
    // A new search over `lines` (newest first), from the newest line on.
    void Start(std::vector<std::string> lines);
    void Stop() { active_ = false; }
    bool Active() const { return active_; }

    // Adds a character (UTF-8) to the pattern; the line found stays while it
    // still holds the pattern, else an older one is looked for.
    void Type(const std::string& character);
    // Takes the last character off the pattern and looks again from the newest line.
    void Erase();
    // The next older line that holds the pattern.
    void Older();

    const std::string& Pattern() const { return pattern_; }
    // Whether a line holds the pattern; the line and where in it the pattern
    // starts (in bytes).
    bool Found() const { return found_; }
    const std::string& Line() const;
    std::size_t Offset() const { return offset_; }

private:
    void Find(std::size_t from);

    std::vector<std::string> lines_;
    std::string pattern_;
    bool active_ = false;
    bool found_ = false;
    std::size_t index_ = 0;  // of the line found
    std::size_t offset_ = 0;
};

}  // namespace velmora
