// Ctrl+C on the real executable: the camera in progress finishes, then 003,
// exit status 130.

#include "tests/cli/CliFixture.h"
#include "tests/cli/MiniJson.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace clitest {
namespace {

using Clock = std::chrono::steady_clock;

// A child process with its standard output on a pipe.
class CChild
{
public:
    explicit CChild(const std::vector<std::string>& args)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            std::vector<char*> argv;
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        m_nOut = fds[0];
    }

    ~CChild()
    {
        if (m_pid > 0 && !m_bReaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_nOut >= 0)
            close(m_nOut);
    }

    bool Started() const { return m_pid > 0 && m_nOut >= 0; }

    // The reader goes away: further writes of the child fail.
    void CloseOutput()
    {
        close(m_nOut);
        m_nOut = -1;
    }
    pid_t Pid() const { return m_pid; }

    // Reads standard output to its end and waits for the exit; -1 when that
    // takes longer than the limit.
    int Finish(std::string& out, std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;
        char buffer[4096];
        while (m_nOut >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return -1;
            pollfd fd = {m_nOut, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left)) <= 0)
                continue;
            const ssize_t got = read(m_nOut, buffer, sizeof buffer);
            if (got <= 0)
                break;
            out.append(buffer, static_cast<std::size_t>(got));
        }
        while (Clock::now() < deadline) {
            int status = 0;
            const pid_t done = waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_bReaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_nOut = -1;
    bool m_bReaped = false;
};

TEST_F(CliFixture, InterruptFinishesTheCameraInProgressThenCancels)
{
    auto slow = Camera("slow", camsim::Auth::None, camsim::CardState::kMounted);
    slow.delayMs = 1500;
    StartFleet({slow, Camera("after-1", camsim::Auth::None, camsim::CardState::kMounted), Camera("after-2", camsim::Auth::None, camsim::CardState::kMounted)});

    CChild child({FENROW_CLI_PATH, "info", "--json", "--cameras", m_strCamerasPath, "--log", LogPath(), "--lang", "1033"});
    ASSERT_TRUE(child.Started());

    // Interrupt only once the slow camera is being asked, so that the stop
    // lands while it is in progress and not before the first camera.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (m_pSimulator->RequestsOf("slow").empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(m_pSimulator->RequestsOf("slow").empty()) << "the run never reached the slow camera";
    ASSERT_EQ(kill(child.Pid(), SIGINT), 0);

    std::string out;
    const int status = child.Finish(out, std::chrono::seconds(60));
    EXPECT_EQ(status, CliExit::kInterrupted) << out;

    std::vector<long long> codes;
    for (const std::string& line : SplitLines(out)) {
        const auto parsed = minijson::Parse(line);
        ASSERT_TRUE(parsed.has_value()) << line;
        codes.push_back(parsed->members.at("code").number);
    }
    EXPECT_EQ(codes, (std::vector<long long>{1, 5, 3}));
    EXPECT_TRUE(m_pSimulator->RequestsOf("after-1").empty());
    EXPECT_TRUE(m_pSimulator->RequestsOf("after-2").empty());

    const auto log = SplitLines(ReadLog());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[1].find("Mounted.(005)"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find("\t\tProcessing canceled.(003)\r"), std::string::npos) << log[2];
}

TEST_F(CliFixture, AReaderThatGoesAwayDoesNotCostTheLog)
{
    auto slow = Camera("slow", camsim::Auth::None, camsim::CardState::kMounted);
    slow.delayMs = 300;
    StartFleet({slow, Camera("second", camsim::Auth::None, camsim::CardState::kInserted)});

    CChild child({FENROW_CLI_PATH, "info", "--cameras", m_strCamerasPath, "--log", LogPath(), "--lang", "1033"});
    ASSERT_TRUE(child.Started());
    child.CloseOutput();

    std::string out;
    EXPECT_EQ(child.Finish(out, std::chrono::seconds(60)), CliExit::kOk);
    const auto log = SplitLines(ReadLog());
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(log[2].find("Not Mounted.(006)"), std::string::npos) << log[2];
    EXPECT_NE(log[3].find("Processing completed.(002)"), std::string::npos) << log[3];
}

}  // namespace
}  // namespace clitest
