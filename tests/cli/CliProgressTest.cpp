// The progress line of the real executable: redrawn in place with a carriage
// return and "erase to the end of the line" when standard error is a
// terminal, and never written into a pipe or a file, where those bytes would
// be litter.

#include "tests/cli/ChildProcess-posix.h"
#include "tests/cli/CliFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace clitest {
namespace {

enum class StandardError {
    Pipe,
    Terminal,  // the slave side of a pseudo-terminal
};

struct ProgressCase
{
    const char* name;
    StandardError standardError;
    bool progressDrawn;
};

void PrintTo(const ProgressCase& c, std::ostream* os)
{
    *os << c.name;
}

const ProgressCase kProgressCases[] = {
    {"OnAPipe", StandardError::Pipe, false},
    {"OnATerminal", StandardError::Terminal, true},
};

// Opens the reading side for the child's standard error: a pipe's, or a
// pseudo-terminal's master. childSide is what the child gets as descriptor 2.
bool OpenStandardError(StandardError kind, int& readSide, int& childSide)
{
    if (kind == StandardError::Pipe) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        readSide = fds[0];
        childSide = fds[1];
        return true;
    }
    readSide = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (readSide < 0 || grantpt(readSide) != 0 || unlockpt(readSide) != 0)
        return false;
    const char* name = ptsname(readSide);
    if (!name)
        return false;
    childSide = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    return childSide >= 0;
}

// Everything the child writes to standard error until it exits, and its exit
// status; -1 when that takes longer than the limit.
int RunAndReadStandardError(const std::vector<std::string>& args, StandardError kind, std::string& err)
{
    int readSide = -1;
    int childSide = -1;
    if (!OpenStandardError(kind, readSide, childSide)) {
        ADD_FAILURE() << "cannot open standard error's " << (kind == StandardError::Pipe ? "pipe" : "terminal")
                      << ": errno " << errno;
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(childSide, STDERR_FILENO);
        ExecOrExit(args);
    }
    // The end of the output shows once the child's side is closed everywhere:
    // end of file on a pipe, EIO on a terminal's master.
    close(childSide);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    (void)ReadUntilClosed(readSide, deadline, err);  // a child that outlasts the deadline is killed below
    close(readSide);
    if (pid < 0)
        return -1;
    if (const int status = WaitForExit(pid, deadline); status >= 0)
        return status;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

class CliProgressTest : public CliFixture, public ::testing::WithParamInterface<ProgressCase>
{
};

TEST_P(CliProgressTest, IsDrawnOnlyOnATerminal)
{
    // The slow camera keeps the run going over several of the line's redraws.
    auto slow = Camera("slow", camsim::Auth::None, camsim::CardState::kMounted);
    slow.delayMs = 1000;
    StartFleet({slow, Camera("second", camsim::Auth::None, camsim::CardState::kInserted)});

    std::string err;
    const int status = RunAndReadStandardError(
        {FENROW_CLI_PATH, "info", "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1033"},
        GetParam().standardError, err);
    EXPECT_EQ(status, CliExit::kOk) << ::testing::PrintToString(err);
    const bool carriageReturn = err.find('\r') != std::string::npos;
    const bool erase = err.find("\x1b[K") != std::string::npos;
    EXPECT_EQ(carriageReturn, GetParam().progressDrawn) << ::testing::PrintToString(err);
    EXPECT_EQ(erase, GetParam().progressDrawn) << ::testing::PrintToString(err);
    if (GetParam().progressDrawn) {
        EXPECT_NE(err.find("\r\x1b[K1 / 2 cameras"), std::string::npos) << ::testing::PrintToString(err);
    }
}

INSTANTIATE_TEST_SUITE_P(StandardErrors, CliProgressTest, ::testing::ValuesIn(kProgressCases),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) { return info.param.name; });

}  // namespace
}  // namespace clitest
