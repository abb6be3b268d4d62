// Several clients' transfers driven by one loop on one thread: all of them
// at once, each coroutine resumed with its own transfer's outcome, a pause
// that lets the other transfers go on, pauses ended in the order they end,
// and the misuses a debug build stops at.
#include "core/camera/CameraEntry.h"
#include "core/camera/HttpClient.h"
#include "core/camera/HttpTimeouts.h"
#include "core/camera/TransferLoop.h"
#include "core/platform/Task.h"
#include "tests/support/Assertions.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/PrintCodes.h"
#include "tools/camsim/Simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct GetResult
{
    HttpCode send = HttpCode::NoRequest;
    uint32_t status = 0;
    std::string body;
};

// One GET as the camera layer makes it, its transfer on loop.
Task<GetResult> Get(TransferLoop& loop, CameraEntry entry, std::string path)
{
    HttpClient client;
    GetResult result;
    if (client.Connect(entry.host, entry.port) != HttpCode::Ok)
        co_return result;
    (void)client.SetCredentials(entry.account, entry.password);
    (void)client.OpenRequest(path);
    result.send = co_await client.SendRequestOn(loop);
    if (result.send == HttpCode::Ok) {
        result.status = client.GetStatusCode();
        (void)client.ReadBody(result.body, HttpClient::kMaxBodyBytes, HttpClient::kWholeBody);
    }
    (void)client.Close();
    co_return result;
}

Task<int> PausesFor(TransferLoop& loop, std::chrono::milliseconds delay)
{
    co_await loop.Pause(delay);
    co_return 0;
}

Task<CURLcode> Transfers(TransferLoop& loop, CURL* curl)
{
    co_return co_await loop.Transfer(curl);
}

class TransferLoopTest : public ::testing::Test
{
protected:
    void SetUp() override { SetHttpTimeoutsForTesting({2000, 2, 2000}); }
    void TearDown() override
    {
        if (m_sim)
            m_sim->Stop();
        ResetHttpTimeoutsForTesting();
    }

    bool Start(std::vector<camsim::CameraConfig> cameras)
    {
        m_sim = std::make_unique<camsim::Simulator>(std::move(cameras));
        std::string error;
        if (!m_sim->Start(&error)) {
            ADD_FAILURE() << "simulator: " << error;
            return false;
        }
        return true;
    }

    CameraEntry EntryOf(const std::string& name) const
    {
        const camsim::CameraConfig& camera = m_sim->Camera(name);
        CameraEntry entry;
        entry.host = camera.address;
        entry.port = camera.port;
        entry.account = camera.account;
        entry.password = camera.password;
        return entry;
    }

    std::unique_ptr<camsim::Simulator> m_sim;
};

// Each camera answers differently and only after a while, so that all of
// them are waited for together; the loop must hand each coroutine the reply
// of its own transfer.
TEST_F(TransferLoopTest, DrivesEveryTransferAtOnceAndHandsEachItsOwnReply)
{
    constexpr int kAnswering = 4;
    std::vector<camsim::CameraConfig> cameras;
    for (int i = 0; i < kAnswering; ++i) {
        camsim::CameraConfig camera;
        camera.name = "cam" + std::to_string(i);
        camera.address = "127.0.2." + std::to_string(10 + i);
        // One connection each, so that the simulator's count of open
        // connections is a count of cameras (a Digest challenge's
        // connection may still be counted as the answer's opens).
        camera.auth = camsim::Auth::None;
        camera.capacityKiB = 1000 + i;  // tells the replies apart
        camera.delayMs = 800;
        if (i == 3)
            camera.fault = camsim::Fault::Status404;
        cameras.push_back(camera);
    }
    camsim::CameraConfig refusing;
    refusing.name = "refusing";
    refusing.address = "127.0.2.20";
    refusing.fault = camsim::Fault::Refuse;
    cameras.push_back(refusing);
    ASSERT_TRUE(Start(cameras));

    TransferLoop loop;
    std::vector<Task<GetResult>> tasks;
    for (const camsim::CameraConfig& camera : cameras)
        tasks.push_back(Get(loop, EntryOf(camera.name), "/cgi-bin/cardctrl?i=1"));
    for (Task<GetResult>& task : tasks)
        task.Start();
    int mostConnections = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!std::all_of(tasks.begin(), tasks.end(), [](const Task<GetResult>& task) { return task.Done(); }) &&
           Clock::now() < deadline) {
        loop.RunOnce();
        mostConnections = std::max(mostConnections, m_sim->ActiveConnections());
    }
    ASSERT_EQ(loop.Pending(), 0);

    for (int i = 0; i < kAnswering; ++i) {
        SCOPED_TRACE("cam" + std::to_string(i));
        ASSERT_TRUE(tasks[static_cast<std::size_t>(i)].Done());
        const GetResult result = tasks[static_cast<std::size_t>(i)].TakeResult();
        EXPECT_EQ(result.send, HttpCode::Ok);
        if (i == 3) {
            EXPECT_EQ(result.status, 404u);
            continue;
        }
        EXPECT_EQ(result.status, 200u);
        EXPECT_NE(result.body.find("sdcc=" + std::to_string(1000 + i)), std::string::npos) << result.body;
    }
    ASSERT_TRUE(tasks.back().Done());
    const GetResult refused = tasks.back().TakeResult();
    EXPECT_EQ(refused.send, HttpCode::SendFailed);
    EXPECT_EQ(refused.status, 0u);
    // Every answering camera had its connection open at the same time.
    EXPECT_EQ(mostConnections, kAnswering);
}

// A coroutine that pauses holds up no other: the transfer started after the
// pause ends first, and the pause lasts at least as long as asked.
TEST_F(TransferLoopTest, APauseLetsTheOtherTransfersGoOn)
{
    camsim::CameraConfig camera;
    camera.name = "cam";
    camera.address = "127.0.2.30";
    ASSERT_TRUE(Start({camera}));
    constexpr std::chrono::milliseconds kPause{1500};

    TransferLoop loop;
    std::vector<std::string> ended;
    Clock::time_point pauseEnded;
    auto pause = [&]() -> Task<int> {
        co_await loop.Pause(kPause);
        pauseEnded = Clock::now();
        ended.push_back("pause");
        co_return 0;
    };
    auto transfer = [&]() -> Task<int> {
        const GetResult result = co_await Get(loop, EntryOf("cam"), "/cgi-bin/cardctrl?i=1");
        ended.push_back("transfer " + std::to_string(result.status));
        co_return 0;
    };
    const auto started = Clock::now();
    Task<int> first = pause();
    Task<int> second = transfer();
    first.Start();
    second.Start();
    while (!(first.Done() && second.Done()))
        loop.RunOnce();

    EXPECT_EQ(ended, (std::vector<std::string>{"transfer 200", "pause"}));
    EXPECT_GE(pauseEnded - started, kPause);
}

// The loop wakes for a transfer's receive time-out itself: a camera that
// takes the request and never answers ends at its time-out, not at whatever
// later moment the loop happens to look again.
TEST_F(TransferLoopTest, ASilentCameraEndsAtItsReceiveTimeOut)
{
    constexpr std::chrono::milliseconds kReceiveTimeOut{700};
    SetHttpTimeoutsForTesting({2000, 0, kReceiveTimeOut.count()});
    camsim::CameraConfig camera;
    camera.name = "cam";
    camera.address = "127.0.2.31";
    camera.fault = camsim::Fault::Silent;
    ASSERT_TRUE(Start({camera}));

    TransferLoop loop;
    const auto started = Clock::now();
    const GetResult result = loop.RunToEnd(Get(loop, EntryOf("cam"), "/cgi-bin/cardctrl?i=1"));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);

    EXPECT_EQ(result.send, HttpCode::SendFailed);
    EXPECT_GE(took, kReceiveTimeOut);
    EXPECT_LT(took, kReceiveTimeOut + std::chrono::milliseconds(150));
}

// Two pauses and no transfer, the longer one asked for first: the loop waits
// for the pause that ends first, so the shorter one goes on first and long
// before the other. Waiting for the later end instead holds the short pause
// for a whole wait of the loop (a second at most) or for the long one.
TEST_F(TransferLoopTest, ThePauseThatEndsFirstGoesOnFirst)
{
    constexpr std::chrono::milliseconds kShort{50};
    constexpr std::chrono::milliseconds kLong{2500};
    // Far above the short pause, below the loop's longest wait.
    constexpr std::chrono::milliseconds kShortEndsWithin{800};

    TransferLoop loop;
    std::vector<std::string> ended;
    std::map<std::string, Clock::duration> took;
    const auto started = Clock::now();
    auto pause = [&](std::string name, std::chrono::milliseconds delay) -> Task<int> {
        co_await loop.Pause(delay);
        took[name] = Clock::now() - started;
        ended.push_back(name);
        co_return 0;
    };
    Task<int> longer = pause("long", kLong);
    Task<int> shorter = pause("short", kShort);
    longer.Start();
    shorter.Start();
    while (!(longer.Done() && shorter.Done()))
        loop.RunOnce();

    EXPECT_EQ(ended, (std::vector<std::string>{"short", "long"}));
    EXPECT_GE(took["short"], kShort);
    EXPECT_LT(took["short"], kShortEndsWithin);
    EXPECT_GE(took["long"], kLong);
}

// A task that awaits the loop must end before the loop does, and must not be
// destroyed while the loop holds its wait: the loop would resume a frame that
// is gone. Only a debug build checks. Each case ends its wait properly
// afterwards, since the check stops only the child process.
TEST(TransferLoopDeathTest, StopsWhenDestroyedWithAPauseLeft)
{
    if (!fenrow::test::kAssertionsChecked)
        GTEST_SKIP() << fenrow::test::kNoAssertionsInReleaseBuild;
    auto loop = std::make_unique<TransferLoop>();
    Task<int> task = PausesFor(*loop, std::chrono::milliseconds(20));
    task.Start();
    EXPECT_DEATH(loop.reset(), "the loop is idle when destroyed");
    while (!task.Done())
        loop->RunOnce();
}

TEST(TransferLoopDeathTest, StopsWhenATaskIsDestroyedInThePause)
{
    if (!fenrow::test::kAssertionsChecked)
        GTEST_SKIP() << fenrow::test::kNoAssertionsInReleaseBuild;
    TransferLoop loop;
    Task<int> task = PausesFor(loop, std::chrono::milliseconds(20));
    task.Start();
    EXPECT_DEATH(task = {}, "a task is not destroyed in the middle of a pause");
    while (!task.Done())
        loop.RunOnce();
}

TEST(TransferLoopDeathTest, StopsWhenATaskIsDestroyedInTheTransfer)
{
    if (!fenrow::test::kAssertionsChecked)
        GTEST_SKIP() << fenrow::test::kNoAssertionsInReleaseBuild;
    const fenrow::test::RefusingLoopbackPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    ASSERT_NE(curl, nullptr);
    const std::string url = "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/";
    ASSERT_EQ(curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str()), CURLE_OK);
    {
        TransferLoop loop;
        Task<CURLcode> task = Transfers(loop, curl.get());
        task.Start();
        ASSERT_EQ(loop.Pending(), 1);
        EXPECT_DEATH(task = {}, "a task is not destroyed in the middle of a transfer");
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!task.Done() && Clock::now() < deadline)
            loop.RunOnce();
        ASSERT_TRUE(task.Done());
        EXPECT_EQ(task.TakeResult(), CURLE_COULDNT_CONNECT);
    }
}

}  // namespace
