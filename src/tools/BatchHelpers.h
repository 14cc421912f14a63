// Threads that answer shares of a block of batch lines beside the thread
// that reads them, each with its own element, so that a long run of cases
// uses the processors it may.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/BatchAnswerer.h"
#include "tools/FdOutput.h"

namespace velmora {

// A line of the input as the reader gave it.
struct BatchInputLine {
    std::string_view text;
    bool tooLong;
};

class BatchHelpers {
public:
    // Up to `count` helpers, whose threads start when a block first has
    // lines enough for them.
    BatchHelpers(const EvalSettings& settings, bool reuse, unsigned count);
    ~BatchHelpers();
    BatchHelpers(const BatchHelpers&) = delete;
    BatchHelpers& operator=(const BatchHelpers&) = delete;

    unsigned Count() const { return count_; }

    // Answers lines[0..n) into `out`, in their order, as `own` answering
    // them one after another would; `first` says that lines[0] is the first
    // line of the input. A block of a few hundred lines or more is shared
    // out: `own` answers the first share, the helpers one each of the rest,
    // into buffers that then follow in turn. An exception from a line's
    // answer comes out after the answers before that line, once no helper
    // is at work any more.
    void AnswerBlock(const BatchInputLine* lines, std::size_t n, bool first, BatchAnswerer& own, FdOutput& out);

private:
    struct Helper;
    void Work(Helper& helper, std::size_t index);
    // Threads for the first `wanted` helpers; fewer when the system gives
    // no more.
    std::size_t Started(std::size_t wanted);
    void WaitForHelpers();

    const EvalSettings settings_;
    const bool reuse_;
    const unsigned count_;
    std::vector<std::unique_ptr<Helper>> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::uint64_t round_ = 0;  // counts the blocks shared out
    std::size_t active_ = 0;   // helpers with a share in this round
    std::size_t busy_ = 0;     // of them, those still at it
    bool quit_ = false;
};

// The helpers a run may use beside its own thread: one less than the
// processors this process may run on, at most 15.
unsigned DefaultBatchHelpers();

}  // namespace velmora
