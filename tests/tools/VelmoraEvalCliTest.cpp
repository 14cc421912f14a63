// velmora-eval as a user runs it: arguments, standard input, output, exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RunProgram.h"

namespace {

const std::string kRange = "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )";
const std::string kSyntaxHead =
    "Ошибка синтаксиса в элементе MathParser\nОбнаружена в строке:позиции - ";
const std::string kCalcHead =
    "Ошибка вычисления в элементе MathParser\nОбнаружена в строке:позиции - ";

// The program's path, after the emulator's when the tests run on another
// architecture.
const std::vector<std::string> kEvalCommand = {VELMORA_EVAL_COMMAND};

ProgramRun Eval(std::vector<std::string> args, std::string_view input = {}) {
    args.insert(args.begin(), kEvalCommand.begin(), kEvalCommand.end());
    return RunProgram(args, input);
}

std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += (s.empty() ? "" : " ") + a.substr(0, 40);
    return s;
}

struct SingleCase {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
};

const std::vector<SingleCase> kSingle = {
    {{kRange, "1", "-90", "433", "20"}, 0, "0.183447629266578\n"},
    {{"--fixed", "10,3", kRange, "1", "-90", "433", "20"}, 0, "     0.183\n"},
    {{"--fixed=12,5", "1/3"}, 0, "     0.33333\n"},
    {{kRange, "1", "-90", "0", "20"}, 1, kCalcHead + "1:36\n"},
    {{"--fixed", "10,3", kRange, "1", "-90", "-5", "20"}, 1, kCalcHead + "1:36\n"},
    {{"1 2"}, 1, kSyntaxHead + "1:3\n"},
    {{""}, 1, kSyntaxHead + "1:1\n"},
    {{"1+\r\n*2"}, 1, kSyntaxHead + "2:1\n"},
    {{"1+\n*2"}, 1, kSyntaxHead + "1:4\n"},
    {{"%2", "1"}, 1, kSyntaxHead + "1:1\n"},  // no second ARG
    {{"--integer", "%1/2", "5"}, 0, "2\n"},   // ties to even
    {{"--integer", "%1/2", "7"}, 0, "4\n"},
    {{"--integer", "--", "-7/2"}, 0, "-4\n"},
    {{"--integer", "--fixed", "6,1", "7/2"}, 0, "   4.0\n"},
    {{"sin(90)"}, 0, "0.893996663600558\n"},
    {{"--degrees", "sin(90)"}, 0, "1\n"},
    {{"--degrees", "arctg(1)"}, 0, "45\n"},
    {{"%0"}, 0, "0\n"},
    {{"--default", "2.5", "%0"}, 0, "2.5\n"},
    {{"--default=-1e3", "%0*2"}, 0, "-2000\n"},
    {{"--default", "1,5", "%0"}, 0, "15\n"},  // read with the lenient scanner
    {{"%1", "1,5"}, 0, "15\n"},               // ARGs reach the engine as texts
    {{"%1", "5 км"}, 0, "5\n"},
    {{"%2 - %1", "1", "-90"}, 0, "-91\n"},
    {{"--", "-2^2"}, 0, "-4\n"},
    {{"1" + std::string(32765, ' ')}, 0, "1\n"},  // the longest formula
};

TEST(VelmoraEvalCli, SingleMode) {
    for (const SingleCase& c : kSingle) {
        SCOPED_TRACE(Joined(c.args));
        const ProgramRun run = Eval(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

const std::vector<std::vector<std::string>> kUsageErrors = {
    {},
    {"--bogus"},
    {"--bogus", kRange, "1", "-90", "433", "20"},
    {"-x", "1"},
    {"--fixed", "10", kRange},
    {"--fixed", "10,300", "1"},
    {"--fixed"},
    {"--default"},
    {"--default", "1e400", "1"},
    {"--batch", "1"},
    {"1" + std::string(32766, ' ')},  // one byte too long
    {"%1", "😀"},                      // no such character in cp1251
    {"1+😀"},
    {"--default", "😀", "1"},
    {"\xff"},  // not UTF-8
};

TEST(VelmoraEvalCli, UsageErrorsExit2WithOneLineOnStderr) {
    for (const auto& args : kUsageErrors) {
        SCOPED_TRACE(Joined(args));
        const ProgramRun run = Eval(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
}

TEST(VelmoraEvalCli, HelpListsEveryOptionAndTheBatchFormat) {
    const ProgramRun run = Eval({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    for (const char* word : {"--degrees", "--integer", "--default", "--fixed", "--batch", "--help",
                             "--version", "FORMULA", "ARG", "TAB", "\\t", "\\r", "\\n", "\\\\",
                             "ok ", "syntax ", "calc ", "usage ", "Exit status"}) {
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
}

TEST(VelmoraEvalCli, VersionIsTheProjectVersion) {
    const ProgramRun run = Eval({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "velmora-eval " VELMORA_VERSION "\n");
}

// One input line per case, the expected answer line beside it; "usage " alone
// stands for any usage line.
const std::vector<std::pair<std::string, std::string>> kBatch = {
    {"1+%1\t2", "ok 3"},
    {"%1\t\\t5", "ok 5"},
    {"1+\\r\\n*2", "syntax 2:1"},
    {"1+\\n*2", "syntax 1:4"},
    {"\\\\", "syntax 1:1"},
    {"1/0", "calc 1:4"},
    {"lg(%1)\t0", "calc 1:6"},
    {"", "syntax 1:1"},
    {"5", "ok 5"},
    {"%0", "ok 0"},  // every case starts afresh
    {"%2\t1\t2", "ok 2"},
    {"%2\t1", "syntax 1:1"},
    {"%1\t1e400", "calc 1:3"},
    {"1\\q", "usage "},
    {"1\\", "usage "},
    {"\xff", "usage "},
    {"😀", "usage "},
    {"1" + std::string(32766, ' '), "usage "},
    {"2*3\r", "ok 6"},  // CR LF line end
    {"1 2", "syntax 1:3"},
    {"%0", "ok 0"},
    {kRange + "\t1\t-90\t433\t20", "ok 0.183447629266578"},
    {kRange + "\t1\t-90\t0\t20", "calc 1:36"},
};

TEST(VelmoraEvalCli, BatchAnswersEveryLine) {
    std::string input;
    for (const auto& c : kBatch) input += c.first + '\n';
    input += "7";  // a last line without LF is a case too
    const ProgramRun run = Eval({"--batch"}, input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");

    std::vector<std::string> lines;
    for (std::size_t at = 0, lf; (lf = run.out.find('\n', at)) != std::string::npos; at = lf + 1) {
        lines.push_back(run.out.substr(at, lf - at));
    }
    ASSERT_EQ(lines.size(), kBatch.size() + 1) << run.out;
    for (std::size_t i = 0; i < kBatch.size(); ++i) {
        SCOPED_TRACE(kBatch[i].first.substr(0, 40));
        if (kBatch[i].second == "usage ") {
            EXPECT_EQ(lines[i].rfind("usage ", 0), 0u) << lines[i];
            EXPECT_GT(lines[i].size(), 6u);
        } else {
            EXPECT_EQ(lines[i], kBatch[i].second);
        }
    }
    EXPECT_EQ(lines.back(), "ok 7");
}

TEST(VelmoraEvalCli, BatchUsesTheOptions) {
    const ProgramRun run = Eval({"--batch", "--integer", "--fixed", "6,1", "--default", "4"},
                                "7/2\n%0\n1/0\n%0\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "ok    4.0\nok    4.0\ncalc 1:4\nok    4.0\n");
    EXPECT_EQ(Eval({"--degrees", "--batch"}, "sin(90)\tx\n").out, "ok 1\n");
    EXPECT_EQ(Eval({"--batch"}, "").out, "");
}

TEST(VelmoraEvalCli, BatchOfAHundredThousandCases) {
    constexpr int kCases = 100000;
    std::string input;
    std::string expectedKinds;
    for (int i = 0; i < kCases; ++i) {
        if (i % 10 == 3) {
            input += "lg(%1)\t0\n";
            expectedKinds += 'c';
        } else if (i % 10 == 7) {
            input += "%1 + " + std::to_string(i) + " +\t1\n";  // distinct formulas
            expectedKinds += 's';
        } else {
            input += kRange + '\t' + std::to_string(i % 40) + "\t-90\t" + std::to_string(100 + i) +
                     "\t20\n";
            expectedKinds += 'o';
        }
    }
    const ProgramRun run = Eval({"--batch"}, input);
    EXPECT_EQ(run.exitCode, 0);

    int line = 0;
    std::size_t at = 0;
    for (std::size_t lf; (lf = run.out.find('\n', at)) != std::string::npos; at = lf + 1, ++line) {
        if (line >= kCases) break;
        const char kind = run.out[at];
        if (kind != expectedKinds[line]) {
            ADD_FAILURE() << "line " << line + 1 << ": " << run.out.substr(at, lf - at);
            break;
        }
    }
    EXPECT_EQ(line, kCases);
    EXPECT_EQ(at, run.out.size());
    // The first case: 10^((0 + 90 - 20 - 33)/20 - lg(100))
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "ok 0.707945784384138");

#if !defined(__SANITIZE_ADDRESS__)
    // Memory stays flat: a hundred times the cases take no more room.
    const ProgramRun small = Eval({"--batch"}, input.substr(0, input.size() / 100));
    EXPECT_LT(run.maxRssKiB, small.maxRssKiB + 2048)
        << run.maxRssKiB << " KiB for all cases, " << small.maxRssKiB << " KiB for 1%";
#endif
}

// Used as a coprocess, the tool answers each line before it waits for the next.
TEST(VelmoraEvalCli, BatchAnswersALineBeforeReadingTheNext) {
    std::vector<std::string> command = kEvalCommand;
    command.push_back("--batch");
    const std::vector<char*> argv = ArgvOf(command);
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);

    const auto answer = [&](const std::string& line) {
        EXPECT_EQ(::write(toChild[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
        std::string got;
        pollfd p{fromChild[0], POLLIN, 0};
        while (got.find('\n') == std::string::npos && ::poll(&p, 1, 20000) == 1) {
            char buf[256];
            const ssize_t n = ::read(fromChild[0], buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    };
    EXPECT_EQ(answer("1+1\n"), "ok 2\n");
    EXPECT_EQ(answer("2*3\n"), "ok 6\n");
    ::close(toChild[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fromChild[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
