/*
 * Splits a block of lines into contiguous shares, runs the first on the calling thread and the
 * others on parked worker threads, then joins the buffers in line order. One mutex guards the
 * round state: AnswerBlock fills the helpers' slots and raises round_, Work runs its slot unlocked
 * and counts busy_ down, and AnswerBlock touches the slots again only once busy_ is 0.
 */
#include "tools/BatchHelpers.h"

#include <algorithm>
#include <sched.h>
#include <system_error>

namespace velmora {

namespace {
// The fewest lines a share is worth a thread's wake-up for.
constexpr std::size_t kMinShare = 256;
constexpr unsigned kMostHelpers = 15;
}  // namespace

struct BatchHelpers::Helper {
    Helper(const EvalSettings& settings, bool reuse) : answerer(settings, reuse), out(-1) {}
    BatchAnswerer answerer;
    FdOutput out;  // held
    const BatchInputLine* lines = nullptr;
    std::size_t n = 0;
    std::exception_ptr error;
    std::thread thread;
};

BatchHelpers::BatchHelpers(const EvalSettings& settings, bool reuse, unsigned count)
    : settings_(settings), reuse_(reuse), count_(count) {}

BatchHelpers::~BatchHelpers() {
    {
        // Set under the mutex, so that a helper between testing its condition and going to sleep
        // cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (const auto& helper : helpers_) helper->thread.join();
}

std::size_t BatchHelpers::Started(std::size_t wanted) {
    while (helpers_.size() < wanted) {
        auto helper = std::make_unique<Helper>(settings_, reuse_);
        const std::size_t index = helpers_.size();
        try {
            // The thread keeps the Helper's address, which stays the same when helpers_
            // reallocates, since the vector holds only pointers.
            helper->thread = std::thread([this, h = helper.get(), index] { Work(*h, index); });
        } catch (const std::system_error&) {
            break;  // no more threads: the ones there are do the work
        }
        helpers_.push_back(std::move(helper));
    }
    return std::min(wanted, helpers_.size());
}

void BatchHelpers::Work(Helper& helper, std::size_t index) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || round_ != seen; });
        if (quit_) return;
        seen = round_;
        // A helper started after earlier rounds sees round_ differ from its 0 at once; its index
        // is not below that round's active_, so it goes back to waiting.
        if (index >= active_) continue;
        lock.unlock();
        try {
            for (std::size_t i = 0; i < helper.n; ++i) {
                helper.answerer.Answer(helper.lines[i].text, helper.lines[i].tooLong, false, helper.out);
            }
        } catch (...) {
            helper.error = std::current_exception();
        }
        lock.lock();
        if (--busy_ == 0) done_.notify_one();
    }
}

void BatchHelpers::WaitForHelpers() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
}

void BatchHelpers::AnswerBlock(const BatchInputLine* lines, std::size_t n, bool first, BatchAnswerer& own,
                               FdOutput& out) {
    // The first `count` lines, by this thread into `out`.
    const auto answerOwn = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) own.Answer(lines[i].text, lines[i].tooLong, first && i == 0, out);
    };
    // Fewer than 512 lines make at most one share, and no helper is woken.
    const std::size_t shares = std::min<std::size_t>(count_ + 1, n / kMinShare);
    const std::size_t helping = shares > 1 ? Started(shares - 1) : 0;
    if (helping == 0) return answerOwn(n);
    // Shares as equal as whole lines allow; the first is this thread's.
    const std::size_t share = n / (helping + 1), extra = n % (helping + 1);
    // With n = 1001 and two helpers, share is 333 and extra 2: this thread takes 334 lines, the
    // helpers 334 and 333.
    std::size_t at = share + (extra > 0 ? 1 : 0);
    const std::size_t ownCount = at;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t k = 0; k < helping; ++k) {
            Helper& h = *helpers_[k];
            h.n = share + (k + 1 < extra ? 1 : 0);
            h.lines = lines + at;
            h.error = nullptr;
            at += h.n;
        }
        active_ = helping;
        busy_ = helping;
        ++round_;
    }
    wake_.notify_all();
    try {
        answerOwn(ownCount);
    } catch (...) {
        // The helpers still read `lines` and write their buffers, so the exception may leave only
        // after they finish.
        WaitForHelpers();
        for (std::size_t k = 0; k < helping; ++k) helpers_[k]->out.Truncate(0);
        throw;
    }
    WaitForHelpers();
    std::exception_ptr error;
    for (std::size_t k = 0; k < helping; ++k) {
        Helper& h = *helpers_[k];
        // The failing helper's answers before its bad line still go out; the buffers after it are
        // only emptied.
        if (!error) out.AppendLines(h.out.Text());
        h.out.Truncate(0);
        if (!error) error = h.error;
        h.error = nullptr;
    }
    if (error) std::rethrow_exception(error);
}

unsigned DefaultBatchHelpers() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // Without a known processor set the run gets no helpers; 4 processors give 3, and 64 give 15.
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 0;
    const int count = CPU_COUNT(&cpus);
    return count <= 1 ? 0 : std::min(static_cast<unsigned>(count - 1), kMostHelpers);
}

}  // namespace velmora
