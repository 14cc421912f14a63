#include "tools/BatchMode.h"

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>

#include "tools/BatchAnswerer.h"
#include "tools/BatchHelpers.h"
#include "tools/FdOutput.h"
#include "tools/LineReader.h"
#include "tools/StopSignals.h"

namespace velmora {

namespace {
// The bytes a read asks for: the reader's own size, and with helpers one
// that brings about five thousand lines of a typical sweep at once (larger
// reads would cost more in first touches of their pages than they save).
constexpr std::size_t kPlainRead = 64 * 1024;
constexpr std::size_t kHelpedRead = 256 * 1024;
// The most lines shared out at once: a stop signal or a failed write waits
// for the block in hand.
constexpr std::size_t kMostBlockLines = 32768;

// Exit status 3 for a failed read or write, with what failed and why.
int Failure(std::string* failure, const char* what, int error) {
    if (failure != nullptr) *failure = std::string(what) + " failed: " + std::strerror(error);
    return 3;
}
}  // namespace

int RunBatch(int inFd, int outFd, const EvalSettings& settings, bool reuse, std::string* failure,
             unsigned helpers) {
    FdOutput out(outFd);
    // Before a wait for input every answer goes out, after which a stop
    // signal may end the program at once; one that came just before stops
    // the reading here. With helpers, reads are larger, so that a block of
    // the lines at hand gives each of them a fair share.
    LineReader reader(
        inFd, kMaxBatchLine + 1,
        [&out] {
            out.Flush();
            if (out.Failed()) return false;
            SetIdle(true);
            return StopSignal() == 0;
        },
        helpers > 0 ? kHelpedRead : kPlainRead);
    // A pipe holds 64 KiB unless asked for more: room for a read's worth
    // lets a fast writer fill whole blocks (refused or not a pipe: no harm).
    if (helpers > 0) ::fcntl(inFd, F_SETPIPE_SZ, static_cast<int>(kHelpedRead));
    BatchAnswerer own(settings, reuse);
    BatchHelpers helping(settings, reuse, helpers);
    std::vector<BatchInputLine> block;
    // Room for the most lines of a block at once: growing it block by
    // block would copy it, each time onto pages not yet used.
    if (helpers > 0) block.reserve(kMostBlockLines);

    std::string_view line;
    bool tooLong = false, first = true;
    // A failed write or a stop signal ends the run before the next line, or
    // the next block of lines read already when helpers share them.
    while (!out.Failed() && StopSignal() == 0 && reader.Next(line, tooLong)) {
        SetIdle(false);
        if (helpers == 0) {
            own.Answer(line, tooLong, first, out);
        } else {
            block.clear();
            block.push_back({line, tooLong});
            while (block.size() < kMostBlockLines && reader.NextBuffered(line, tooLong)) {
                block.push_back({line, tooLong});
            }
            helping.AnswerBlock(block.data(), block.size(), first, own, out);
        }
        first = false;
    }
    out.Flush();
    SetIdle(false);
    if (out.Failed()) return Failure(failure, "writing the answers", out.Error());
    if (reader.Failed()) return Failure(failure, "reading the cases", reader.Error());
    if (StopSignal() != 0) return 128 + StopSignal();
    return 0;
}

}  // namespace velmora
