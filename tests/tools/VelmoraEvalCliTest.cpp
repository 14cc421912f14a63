// velmora-eval as a user runs it: arguments, standard input, output, exit code.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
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

// The command line that starts velmora-eval with `args`.
std::vector<std::string> EvalArgv(std::vector<std::string> args) {
    args.insert(args.begin(), kEvalCommand.begin(), kEvalCommand.end());
    return args;
}

ProgramRun Eval(std::vector<std::string> args, std::string_view input = {}) {
    return RunProgram(EvalArgv(std::move(args)), input);
}

std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += (s.empty() ? "" : " ") + a.substr(0, 40);
    return s;
}

// A result goes to standard output, exit 0; a failed calculation prints
// nothing there and its message on standard error, exit 1.
struct SingleCase {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err = "";
};

const std::vector<SingleCase> kSingle = {
    {{kRange, "1", "-90", "433", "20"}, 0, "0.183447629266578\n"},
    {{"--fixed", "10,3", kRange, "1", "-90", "433", "20"}, 0, "     0.183\n"},
    {{"--fixed=12,5", "1/3"}, 0, "     0.33333\n"},
    {{kRange, "1", "-90", "0", "20"}, 1, "", kCalcHead + "1:36\n"},
    {{"--fixed", "10,3", kRange, "1", "-90", "-5", "20"}, 1, "", kCalcHead + "1:36\n"},
    {{"1 2"}, 1, "", kSyntaxHead + "1:3\n"},
    {{""}, 1, "", kSyntaxHead + "1:1\n"},
    {{"1+\r\n*2"}, 1, "", kSyntaxHead + "2:1\n"},
    {{"1+\n*2"}, 1, "", kSyntaxHead + "1:4\n"},
    {{"%2", "1"}, 1, "", kSyntaxHead + "1:1\n"},  // no second ARG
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
    {{"--default", "1,5", "%0"}, 2, "",
     "velmora-eval: --default wants a number, not '1,5' (see velmora-eval --help)\n"},
    {{"--default", "nan", "%0"}, 2, "",
     "velmora-eval: --default wants a number, not 'nan' (see velmora-eval --help)\n"},
    {{"--integer", "3e9"}, 0, "-1294967296\n"},  // the low 32 bits of the rounded integer
    {{"-2+3"}, 2, "",
     "velmora-eval: '-2+3' is no option: put -- before a FORMULA that starts with -, as in "
     "velmora-eval -- '-2+3'\n"},
    {{"sin(30)", "--degrees"}, 2, "",
     "velmora-eval: options go before FORMULA: '--degrees' (see velmora-eval --help)\n"},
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
        EXPECT_EQ(run.err, c.err);
    }
}

// --fixed W,P takes any two integers and formats as the converter does: W
// above 255 counts as 255 and below 0 as 0, P above 216 as 216, and a
// negative P asks for the scientific form with W - 8 digits (2 to 18).
const std::vector<std::pair<std::string, std::string>> kFixed = {
    {"10,3", "     1.500"},
    {"300,1", std::string(252, ' ') + "1.5"},
    {"99999999999,0", std::string(254, ' ') + "2"},
    {"-5,2", "1.50"},
    {"-2147483648,2", "1.50"},
    {"0,300", "1.5" + std::string(215, '0')},
    {"10,-1", " 1.5E+0000"},
    {"12,-7", " 1.500E+0000"},
    {"30,-1", "     1.50000000000000000E+0000"},
    {"-99999999999,-99999999999", " 1.5E+0000"},
    {"+10,+0", "         2"},
};

TEST(VelmoraEvalCli, FixedClampsAndAsksForTheScientificForm) {
    for (const auto& [fixed, text] : kFixed) {
        SCOPED_TRACE(fixed);
        const ProgramRun run = Eval({"--fixed", fixed, "3/2"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, text + "\n");
        EXPECT_EQ(run.err, "");
    }
    // Magnitudes below 1 in the scientific form count their exponent down;
    // from 10^36 on the form is taken whatever P is.
    EXPECT_EQ(Eval({"--fixed", "11,-1", "--", "-0.000987"}).out, "-9.87E-0004\n");
    EXPECT_EQ(Eval({"--fixed", "10,3", "2*10^40"}).out, " 2.0E+0040\n");
    EXPECT_EQ(Eval({"--batch", "--fixed", "10,-1"}, "%1\t12345\n%1\t0.001\n").out,
              "ok  1.2E+0004\nok  1.0E-0003\n");
}

const std::vector<std::vector<std::string>> kUsageErrors = {
    {},
    {"--bogus"},
    {"--bogus", kRange, "1", "-90", "433", "20"},
    {"-x", "1"},
    {"--fixed", "10", kRange},
    {"--fixed", "10,3.5", "1"},
    {"--fixed", "w,p", "1"},
    {"--fixed", "10,", "1"},
    {"--fixed"},
    {"--default"},
    {"--default", "1e400", "1"},
    {"--batch", "1"},
    {"-i", "1"},  // a session takes no FORMULA
    {"--batch", "--interactive"},
    {"--jobs", "2", "1"},  // --jobs only goes with --batch
    {"--batch", "--jobs", "0"},
    {"--batch", "--jobs", "-1"},
    {"--batch", "--jobs", "two"},
    {"--batch", "--jobs"},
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
    for (const char* word : {"--degrees", "--integer", "--default", "--fixed", "--batch", "--jobs", "--interactive", "--help",
                             "--version", "FORMULA", "ARG", "TAB", "\\t", "\\r", "\\n", "\\\\",
                             "ok ", "syntax ", "calc ", "usage ", "Exit status", "-h, --help",
                             "-V, --version", "low 32 bits", "1000 lines"}) {
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(Eval({"-h"}).out, run.out);
}

// A session fed from a pipe: no prompt, a failed line again above its marker.
// From a pipe: answers alone on standard output, all else on standard
// error; CR LF line ends and a byte-order mark at the start are taken off.
TEST(VelmoraEvalCli, InteractiveFromAPipe) {
    const ProgramRun run = Eval({"--default", "1", "-i"},
                                "\xEF\xBB\xBF" "2+3\r\n%0*2\n\n# a comment\n2+*3\n%0\nquit\n"
                                ":degrees\r\nsin(90)\n:fixed 6,2\n1/3\n:plain\n:fixed 300\n:fixed 300,300\n"
                                ":help me\nДом+中\n:quit\n1+1\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "5\n10\n"
                       "10\n"  // %0 after a failure: the last answer
                       "1\n  0.33\n");
    EXPECT_EQ(run.err, "2+*3\n  ^\n" + kSyntaxHead + "1:3\n"
                       "to end the session, type :quit or press Ctrl-D\n"
                       "angles in degrees\n"
                       "answers with 2 decimals, at least 6 characters wide\n"
                       "answers printed plainly\n"
                       ":fixed wants W,P, two integers\n"
                       "answers with 216 decimals, at least 255 characters wide\n"
                       "this command takes no value (see :help)\n"
                       "Дом+中\n    ^\n"
                       "the engine reads Windows-1251 (Cyrillic), which lacks this character\n");
}

// From a pipe the answers go out in blocks, yet in their place among the
// errors when both go to one file; a line longer than a batch line is said
// and skipped.
TEST(VelmoraEvalCli, InteractiveFromAPipeKeepsAnswersAndErrorsInOrder) {
    TempFile in("1+1\n2+*3\n" + std::string(1024 * 1024 + 1, '1') + "\n3+3\n"), both;
    const int status = WaitProgram(StartProgram(EvalArgv({"-i"}), in.fd(), both.fd(), both.fd()), 20);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(both.ReadAll(), "2\n2+*3\n  ^\n" + kSyntaxHead + "1:3\n"
                              "velmora-eval: the line is longer than 1048576 bytes\n6\n");
}

TEST(VelmoraEvalCli, VersionIsTheProjectVersion) {
    for (const char* option : {"--version", "-V"}) {
        const ProgramRun run = Eval({option});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, "velmora-eval " VELMORA_VERSION "\n");
    }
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
    // On one thread or on several, the same answers.
    EXPECT_EQ(Eval({"--batch", "--jobs", "1"}, input).out, run.out);
    const ProgramRun three = Eval({"--batch", "--jobs", "3"}, input);
    EXPECT_EQ(three.out, run.out);

#if !defined(__SANITIZE_ADDRESS__)
    // Memory stays flat: a hundred times the cases take no more room. Both
    // runs on three threads, which the 1% too has lines enough for: how
    // many threads the default starts depends on the processors and on how
    // many lines a read brings, and each costs room of its own (about a
    // megabyte under an emulator), whatever the length of the input.
    const ProgramRun small = Eval({"--batch", "--jobs", "3"}, input.substr(0, input.size() / 100));
    EXPECT_LT(three.maxRssKiB, small.maxRssKiB + 2048)
        << three.maxRssKiB << " KiB for all cases, " << small.maxRssKiB << " KiB for 1%";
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

// The line limit is 1 MiB exactly, not counting the line end; lines just
// over it are refused even when they arrive whole in one read.
TEST(VelmoraEvalCli, BatchLineLimitIsExactlyOneMebibyte) {
    constexpr std::size_t kMiB = 1024 * 1024;
    // The ARG is spaces and a 1, read by the lenient scanner as 1.
    const auto lineOf = [](std::size_t size) { return "1+%1\t" + std::string(size - 6, ' ') + "1"; };
    const struct {
        std::string line;
        std::string answer;
    } cases[] = {
        {lineOf(kMiB), "ok 2"},
        {lineOf(kMiB) + "\r", "ok 2"},
        {lineOf(kMiB - 1) + "\r\r", "ok 2"},  // one CR is the line's own
        {lineOf(kMiB + 1), "usage line longer than 1048576 bytes"},
        {lineOf(kMiB) + "\r\r", "usage line longer than 1048576 bytes"},
        {lineOf(kMiB + 40000), "usage line longer than 1048576 bytes"},
        {lineOf(kMiB + 65536), "usage line longer than 1048576 bytes"},
    };
    std::string input, expected;
    for (const auto& c : cases) {
        input += c.line + "\n2*3\n";
        expected += c.answer + "\nok 6\n";
    }
    const ProgramRun run = Eval({"--batch"}, input + lineOf(kMiB + 1));  // last, without LF
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expected + "usage line longer than 1048576 bytes\n");
}

// Output that goes to a full device: the write fails, the run ends with 3 and
// says what it was writing and why.
TEST(VelmoraEvalCli, AFailedWriteIsReportedWithItsReason) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string err;
    } cases[] = {
        {{"--help"}, "", "velmora-eval: writing the help failed: No space left on device\n"},
        {{"--version"}, "", "velmora-eval: writing the version failed: No space left on device\n"},
        {{"1+1"}, "", "velmora-eval: writing the result failed: No space left on device\n"},
        {{"--batch"}, "1+1\n", "velmora-eval: writing the answers failed: No space left on device\n"},
        {{"-i"}, "1+1\n2+2\n", "velmora-eval: writing the answer failed: No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempFile in(c.input), err;
        const int status = WaitProgram(StartProgram(EvalArgv(c.args), in.fd(), full, err.fd()), 20);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
        EXPECT_EQ(err.ReadAll(), c.err);
    }
    ::close(full);
}

TEST(VelmoraEvalCli, AFailedReadIsReportedWithItsReason) {
    char dir[] = "/tmp/velmora-test-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const int in = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    TempFile out, err;
    const int status = WaitProgram(StartProgram(EvalArgv({"--batch"}), in, out.fd(), err.fd()), 20);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_EQ(err.ReadAll(), "velmora-eval: reading the cases failed: Is a directory\n");
    EXPECT_EQ(out.ReadAll(), "");
    ::close(in);
    ::rmdir(dir);
}

// A pipe whose ends are closed on exec, so that a started program holds only
// the end it was given.
struct Pipe {
    Pipe() {
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() {
        if (fds[0] >= 0) ::close(fds[0]);
        fds[0] = -1;
    }
    void CloseWrite() {
        if (fds[1] >= 0) ::close(fds[1]);
        fds[1] = -1;
    }
    int read() const { return fds[0]; }
    int write() const { return fds[1]; }
    int fds[2];
};

// Reads from `fd` until its end, or until `enough` bytes came when given.
std::string ReadFrom(int fd, std::size_t enough = std::string::npos) {
    std::string got;
    char buffer[65536];
    while (got.size() < enough) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

// `yes 1+1 | velmora-eval --batch > /dev/full`: endless input, and the first
// failed write ends the run within a second.
TEST(VelmoraEvalCli, BatchStopsAtTheFirstFailedWrite) {
    Pipe cases;
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    TempFile err;
    const pid_t yes = StartProgram({"/usr/bin/yes", "1+1"}, null, cases.write(), err.fd());
    const auto start = std::chrono::steady_clock::now();
    const pid_t eval = StartProgram(EvalArgv({"--batch"}), cases.read(), full, err.fd());
    cases.CloseRead();
    cases.CloseWrite();
    const int status = WaitProgram(eval, 5);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::kill(yes, SIGTERM);
    WaitProgram(yes, 5);
    ::close(full);
    ::close(null);
    ASSERT_NE(status, -1) << "still running after 5 s";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(err.ReadAll(), "velmora-eval: writing the answers failed: No space left on device\n");
}

// Answers as they come out of a run stopped by a signal: whole lines only.
void ExpectWholeAnswers(const std::string& out, std::size_t most) {
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    std::size_t lines = 0;
    for (std::size_t at = 0, lf; (lf = out.find('\n', at)) != std::string::npos; at = lf + 1, ++lines) {
        ASSERT_EQ(out.substr(at, lf - at), "ok 2") << "line " << lines + 1;
    }
    EXPECT_LE(lines, most);
}

// SIGINT and SIGTERM in the middle of a long batch: the line in hand is
// finished, the answers so far are written, and the exit status tells which.
TEST(VelmoraEvalCli, BatchStoppedBySignalWhileBusyLeavesWholeLines) {
    constexpr std::size_t kCases = 3000000;
    std::string input;
    input.reserve(kCases * 4);
    for (std::size_t i = 0; i < kCases; ++i) input += "1+1\n";
    TempFile in(input);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ::lseek(in.fd(), 0, SEEK_SET);
        Pipe answers;
        TempFile err;
        const pid_t pid = StartProgram(EvalArgv({"--batch"}), in.fd(), answers.write(), err.fd());
        answers.CloseWrite();
        std::string out = ReadFrom(answers.read(), 100000);  // it is busy now
        ::kill(pid, signal);
        out += ReadFrom(answers.read());
        const int status = WaitProgram(pid, 20);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << status;
        ExpectWholeAnswers(out, kCases - 1);
        EXPECT_EQ(err.ReadAll(), "");
    }
}

// Waiting for input, it ends at once: every answer is out already, and a part
// of a line that came without its LF is dropped.
TEST(VelmoraEvalCli, BatchStoppedBySignalWhileWaitingEndsAtOnce) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        Pipe cases, answers;
        TempFile err;
        const pid_t pid = StartProgram(EvalArgv({"--batch"}), cases.read(), answers.write(), err.fd());
        cases.CloseRead();
        answers.CloseWrite();
        ASSERT_EQ(::write(cases.write(), "1+1\n1+1\n1+", 10), 10);
        std::string out = ReadFrom(answers.read(), 10);
        ::kill(pid, signal);
        const int status = WaitProgram(pid, 5);
        out += ReadFrom(answers.read());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << status;
        EXPECT_EQ(out, "ok 2\nok 2\n");
        EXPECT_EQ(err.ReadAll(), "");
    }
}

// A reader that goes away: with SIGPIPE at its default action the run is
// ended by it; with SIGPIPE ignored the failed write ends it with 3.
TEST(VelmoraEvalCli, BatchEndsWhenItsReaderGoesAway) {
    std::string input;
    for (int i = 0; i < 2000000; ++i) input += "1+1\n";
    TempFile in(input);
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "SIGPIPE ignored" : "SIGPIPE at its default action");
        ::lseek(in.fd(), 0, SEEK_SET);
        Pipe answers;
        TempFile err;
        const pid_t pid = StartProgram(EvalArgv({"--batch"}), in.fd(), answers.write(), err.fd(), ignore);
        answers.CloseWrite();
        const std::string out = ReadFrom(answers.read(), 1);
        EXPECT_EQ(out.substr(0, 2), "ok");
        answers.CloseRead();
        const int status = WaitProgram(pid, 5);
        ASSERT_NE(status, -1) << "still running after its reader went away";
        if (ignore) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
            EXPECT_EQ(err.ReadAll(), "velmora-eval: writing the answers failed: Broken pipe\n");
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
            EXPECT_EQ(err.ReadAll(), "");
        }
    }
}

}  // namespace
