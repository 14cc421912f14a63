// The history file's format and the safe ways to write it. The file is the
// line editor's own: a "_HiStOrY_V2_" line, then one entry a line in the
// encoding of strvis(3). We write a backslash as "\\" and a control
// character as "\ooo" and leave every other byte as it is, which strunvis(3)
// reads back, as it reads what the line editor itself wrote.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace velmora {

constexpr std::string_view kHistoryHeader = "_HiStOrY_V2_\n";

// Longer entries in a file are skipped when it is read (and are then gone
// from it after its next rewrite).
constexpr std::size_t kMaxHistoryEntry = 4 * 1024 * 1024;

// One entry as a line of the file, its LF included.
std::string EncodeHistoryLine(std::string_view entry);

// Reads the entries of the file open on `fd` into `entries`, keeping the
// newest `keep` of them; `count` gets how many there were in all. Reads in
// blocks from where the file is; false with errno set on a read error.
bool ReadHistory(int fd, std::size_t keep, std::deque<std::string>& entries, long& count);

// Creates a file of a name that no file had in directory `dirFd`, starting
// with `stem`, readable and writable by the owner only: it is made anew
// (O_EXCL), so a link planted in the directory is never followed. Returns
// its descriptor, or -1 with errno set; `name` gets its name.
int CreateUniqueFile(int dirFd, std::string_view stem, std::string& name);

}  // namespace velmora
